#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "support/image_fixtures.h"

// Photo files made on the spot, in a folder of the test's own, named as a host names them:
// a Japanese folder name and Japanese file names with spaces and full-width characters. A test
// about something else (the order of names, their extensions) asks for ASCII names on purpose.
class PhotoFolder {
 public:
  enum class Names {
    host,      // "忘年会 ２０２６ の写真/a 旅の写真　１.jpg"
    ascii,     // "photos/a.jpg": the names exactly as given
    longPath,  // host names under nested Japanese folders, the whole path over 200 characters
  };

  explicit PhotoFolder(Names names = Names::host) : names_(names) {
    QString sub = names == Names::ascii ? QStringLiteral("photos") : QStringLiteral("忘年会 ２０２６ の写真");
    if (names == Names::longPath) {
      // Each folder name stays under the 255 bytes a Linux file name may take (three a character).
      const QString words = QStringLiteral("社員旅行 ２０２６年 秋 京都と奈良の写真");
      const QString part = words + QStringLiteral("・") + words + QStringLiteral("・") + words;
      while (tmp_.path().size() + sub.size() < 200) sub += QLatin1Char('/') + part;
    }
    dir_ = QDir(tmp_.filePath(sub));
    dir_.mkpath(QStringLiteral("."));
  }

  QString path() const { return dir_.path(); }
  QDir dir() const { return dir_; }

  // The name, relative to the folder, that a file given as "a.jpg" or "trip/2.jpg" gets: the last
  // part's stem takes the host's words, its extension stays as it is.
  QString fileName(const QString& name) const {
    if (names_ == Names::ascii) return name;
    const QFileInfo given(name);
    const QString folder = given.path() == QStringLiteral(".") ? QString() : given.path() + QLatin1Char('/');
    const QString suffix = given.suffix().isEmpty() ? QString() : QLatin1Char('.') + given.suffix();
    return folder + given.completeBaseName() + QStringLiteral(" 旅の写真　１") + suffix;
  }
  QString filePath(const QString& name) const { return dir_.filePath(fileName(name)); }

  // A JPEG (or "PNG") of `size`, its left half `left` and its right half `right`; the path, or
  // an empty text when it could not be written.
  QString photo(const QString& name, QSize size = QSize(64, 48), const char* format = "JPG",
                QColor left = Qt::red, QColor right = Qt::blue) const {
    const QString path = filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    return fixtures::twoColourImage(size, left, right).save(path, format, 95) ? path : QString();
  }
  // A photo in one colour.
  QString plain(const QString& name, QColor colour, QSize size = QSize(64, 48), const char* format = "PNG") const {
    return photo(name, size, format, colour, colour);
  }
  // A file of these bytes, image or not.
  QString bytes(const QString& name, const QByteArray& content) const {
    const QString path = filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    const QFileInfo info(path);
    return fixtures::writeBytes(info.dir(), info.fileName(), content);
  }

 private:
  Names names_;
  QTemporaryDir tmp_;
  QDir dir_;
};
