#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

// The desktop's open-file dialog: one existing file, no folders, one file-type filter; and the
// same dialog choosing one existing folder.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Opens the dialog modal over `window`'s window, in the folder `startIn` where one is given;
  // delivers the chosen file's full path as the system gives it, or nothing when the user cancels.
  // Extensions are given without the dot.
  virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* window, QString filterLabel, QStringList extensions,
                                                       QString startIn) = 0;
  // As pickFile, for one folder.
  virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* window) = 0;
};

// The dialog's one filter line, "label (*.a *.b)"; one leading dot of an extension is dropped.
QString fileDialogFilter(const QString& label, const QStringList& extensions);

// Qt's own dialog, native where the platform has one. It writes none of Qt's settings, not even
// when it goes.
std::unique_ptr<FileDialog> makeNativeFileDialog();
