#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

#include <sys/mount.h>
#include <unistd.h>

// A small memory file system mounted over a test's folder, to be filled up so that writes fail
// the way they do on a full disk. Mounting needs the right to mount (root on a machine that
// allows it); where it is refused, mounted() is false and the test skips.
class FullTmpfs {
 public:
  explicit FullTmpfs(QString folder, int kilobytes = 64) : folder_(std::move(folder)) {
    QDir().mkpath(folder_);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~FullTmpfs() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  FullTmpfs(const FullTmpfs&) = delete;
  FullTmpfs& operator=(const FullTmpfs&) = delete;

  bool mounted() const { return mounted_; }

  // Fills every free block but `leaveFree` pages of 4,096 bytes with a filler file.
  void fill(int leaveFree = 0) {
    QFile filler(folder_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray page(4096, 'f');
    while (filler.write(page) == page.size()) {
    }
    filler.close();
    if (leaveFree > 0) filler.resize(filler.size() - qint64(leaveFree) * page.size());
  }

  // Gives the space back, as a person clearing the disk would.
  void clear() { QFile::remove(folder_ + QStringLiteral("/filler")); }

 private:
  QString folder_;
  bool mounted_ = false;
};
