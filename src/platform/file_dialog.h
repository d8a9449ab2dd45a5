#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's open-file dialog: one file, no folders, one file-type filter.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // The chosen file's full path, or nothing when the user cancels.
  virtual QCoro::Task<std::optional<QString>> pickFile(QString filterLabel, QStringList extensions) = 0;
};

namespace services {
void registerFileDialog();
// The registered dialog, or nullptr when registration failed or never ran.
FileDialog* fileDialog();
void setFileDialog(FileDialog* dialog);  // tests put a fake in place
}  // namespace services
