#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The desktop's open-file dialog: one existing file, no folders, one file-type filter.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Opens the dialog modal over `window`'s window; delivers the chosen file's full path as the
  // system gives it, or nothing when the user cancels. Extensions are given without the dot.
  virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* window, QString filterLabel,
                                                       QStringList extensions) = 0;
};

// The dialog's one filter line, "label (*.a *.b)"; one leading dot of an extension is dropped.
QString fileDialogFilter(const QString& label, const QStringList& extensions);

namespace services {
void registerFileDialog();
// The registered dialog, or nullptr when registration failed or never ran.
FileDialog* fileDialog();
void setFileDialog(FileDialog* dialog);  // tests put a fake in place
}  // namespace services
