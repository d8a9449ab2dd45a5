// A folder that answers every lookup of a name slowly, as a network share, a waking USB disk or a
// synced cloud folder does: mounts `source` at `mountpoint` through FUSE, and every lookup of a
// path (not a read or a write through a file already open) waits `delay-ms` first. Runs until it
// is ended (SIGTERM unmounts it).
//   pikarimo_slow_folder <source> <mountpoint> <delay-ms>
#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace slow {

std::string source;
int delayMs = 500;

std::string real(const char* path) { return source + path; }
void slowly() { std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); }
int result(int r) { return r < 0 ? -errno : r; }

void* init(fuse_conn_info*, fuse_config* config) {
  // The kernel keeps what it looked up for a second, as a network share's client does; a name
  // not there is looked up again every time.
  config->entry_timeout = 1;
  config->attr_timeout = 1;
  config->negative_timeout = 0;
  config->use_ino = 1;
  return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (fi) return result(::fstat(int(fi->fh), st));
  slowly();
  return result(::lstat(real(path).c_str(), st));
}

int access(const char* path, int mask) { return result(::access(real(path).c_str(), mask)); }
int readlink(const char* path, char* buf, size_t size) {
  const ssize_t n = ::readlink(real(path).c_str(), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = '\0';
  return 0;
}

int readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  DIR* dir = ::opendir(real(path).c_str());
  if (!dir) return -errno;
  while (dirent* entry = ::readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = mode_t(entry->d_type) << 12;
    if (fill(buf, entry->d_name, &st, 0, fuse_fill_dir_flags(0))) break;
  }
  ::closedir(dir);
  return 0;
}

int mkdir(const char* path, mode_t mode) { return result(::mkdir(real(path).c_str(), mode)); }
int unlink(const char* path) { return result(::unlink(real(path).c_str())); }
int rmdir(const char* path) { return result(::rmdir(real(path).c_str())); }
int symlink(const char* to, const char* path) { return result(::symlink(to, real(path).c_str())); }
int link(const char* from, const char* to) { return result(::link(real(from).c_str(), real(to).c_str())); }
int rename(const char* from, const char* to, unsigned int flags) {
  return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}
int chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  return result(fi ? ::fchmod(int(fi->fh), mode) : ::chmod(real(path).c_str(), mode));
}
int chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  return result(fi ? ::fchown(int(fi->fh), uid, gid) : ::lchown(real(path).c_str(), uid, gid));
}
int truncate(const char* path, off_t size, fuse_file_info* fi) {
  return result(fi ? ::ftruncate(int(fi->fh), size) : ::truncate(real(path).c_str(), size));
}
int utimens(const char* path, const timespec times[2], fuse_file_info* fi) {
  return result(fi ? ::futimens(int(fi->fh), times) : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}
int create(const char* path, mode_t mode, fuse_file_info* fi) {
  const int fd = ::open(real(path).c_str(), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}
int open(const char* path, fuse_file_info* fi) {
  const int fd = ::open(real(path).c_str(), fi->flags);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}
int read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  return result(int(::pread(int(fi->fh), buf, size, offset)));
}
int write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  // Opened for appending, a write goes to the end whatever offset the kernel passes.
  if (fi->flags & O_APPEND) return result(int(::write(int(fi->fh), buf, size)));
  return result(int(::pwrite(int(fi->fh), buf, size, offset)));
}
int statfs(const char* path, struct statvfs* st) { return result(::statvfs(real(path).c_str(), st)); }
int release(const char*, fuse_file_info* fi) { return result(::close(int(fi->fh))); }
int fsync(const char*, int dataOnly, fuse_file_info* fi) {
  return result(dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

}  // namespace slow

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <source> <mountpoint> <delay-ms>\n", argv[0]);
    return 2;
  }
  slow::source = argv[1];
  slow::delayMs = std::atoi(argv[3]);
  fuse_operations ops {};
  ops.init = slow::init;
  ops.getattr = slow::getattr;
  ops.access = slow::access;
  ops.readlink = slow::readlink;
  ops.readdir = slow::readdir;
  ops.mkdir = slow::mkdir;
  ops.unlink = slow::unlink;
  ops.rmdir = slow::rmdir;
  ops.symlink = slow::symlink;
  ops.link = slow::link;
  ops.rename = slow::rename;
  ops.chmod = slow::chmod;
  ops.chown = slow::chown;
  ops.truncate = slow::truncate;
  ops.utimens = slow::utimens;
  ops.create = slow::create;
  ops.open = slow::open;
  ops.read = slow::read;
  ops.write = slow::write;
  ops.statfs = slow::statfs;
  ops.release = slow::release;
  ops.fsync = slow::fsync;
  char* args[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-o"), const_cast<char*>("fsname=pikarimo-slow")};
  return fuse_main(5, args, &ops, nullptr);
}
