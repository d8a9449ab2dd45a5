// The store's own files on Windows.
#include <windows.h>

#include <QFileInfo>

#include "platform/store/preferences_file_access.h"
#include "platform/store/store_files.h"

namespace {

// The pointer leads into the string's own data, so it holds only while `path` lives unchanged; a
// temporary would be gone after the full expression.
const wchar_t* wide(const QString& path) { return reinterpret_cast<const wchar_t*>(path.utf16()); }

// Holds the handle and the temporary name until commit or discard. The handle is opened with share
// mode 0, so it has to be closed before the file can be renamed or deleted, and both methods keep
// that order. created_ stays false when CREATE_NEW finds the name taken, so discard never deletes
// a file this object did not make.
class WindowsTempFile final : public PreferencesTempFile {
 public:
  WindowsTempFile(const QString& storeFile, const QString& tempPath) : store_(storeFile), path_(tempPath) {}
  ~WindowsTempFile() override { discard(); }

  bool open() override {
    // CREATE_NEW fails on any existing name, a symbolic link included.
    h_ = ::CreateFileW(wide(path_), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h_ == INVALID_HANDLE_VALUE) return fail();
    created_ = true;
    return true;
  }
  qint64 write(const QByteArray& bytes) override {
    qint64 done = 0;
    while (done < bytes.size()) {
      DWORD n = 0;
      // WriteFile counts in a 32-bit DWORD, so larger data goes in pieces of at most 1 GiB: 2.5
      // GiB takes rounds of 1, 1 and 0.5 GiB if each is written whole.
      const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - done, 1 << 30));
      if (!::WriteFile(h_, bytes.constData() + done, chunk, &n, nullptr)) {
        fail();
        return -1;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }
  bool flush() override { return true; }  // nothing is held in memory
  bool sync() override { return ::FlushFileBuffers(h_) || fail(); }
  qint64 sizeOnDisk() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(h_, &size)) {
        fail();
        return -1;
      }
    return qint64(size.QuadPart);
  }
  bool commit() override {
    ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    // On failure created_ stays true, so discard still removes the temporary file and the store
    // file keeps its old content.
    if (!::MoveFileExW(wide(path_), wide(store_), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return fail();
    created_ = false;
    return true;
  }
  void discard() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    if (created_) ::DeleteFileW(wide(path_));
    created_ = false;
  }
  QString errorString() const override { return error_.text; }
  FileError error() const override { return error_; }

 private:
  bool fail() {
    // Must follow the failed call directly, since a later system call can replace the last error.
    error_ = FileError::fromSystem(int(::GetLastError()));
    return false;
  }

  QString store_;
  QString path_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
  bool created_ = false;
  FileError error_;
};

}  // namespace

namespace store_files {

std::unique_ptr<PreferencesTempFile> makeTempFile(const QString& storeFile, const QString& tempPath) {
  return std::make_unique<WindowsTempFile>(storeFile, tempPath);
}

FileError moveToFreeName(const QString& from, const QString& to) {
  const HANDLE h = ::CreateFileW(wide(to), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FileError::fromSystem(int(::GetLastError()));
  ::CloseHandle(h);
  // Without MOVEFILE_COPY_ALLOWED the move never falls back to copying.
  if (!::MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Saved first, because DeleteFileW can replace the last error.
    const DWORD error = ::GetLastError();
    ::DeleteFileW(wide(to));
    return FileError::fromSystem(int(error));
  }
  return {};
}

}  // namespace store_files
