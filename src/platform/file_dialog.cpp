#include "platform/file_dialog.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace {

class NativeFileDialog final : public FileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickFile(QString filterLabel, QStringList extensions) override {
    QStringList patterns;
    for (const QString& ext : std::as_const(extensions)) patterns << QStringLiteral("*.") + ext;
    QPointer<QFileDialog> dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filterLabel + QStringLiteral(" (") + patterns.join(u' ') + u')');
    dialog->open();
    // The dialog is waited for without a nested event loop, so the screens keep running.
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
  }
};

FileDialog* current = nullptr;

}  // namespace

namespace services {

void registerFileDialog() {
  static NativeFileDialog native;
  current = &native;
}

FileDialog* fileDialog() { return current; }

void setFileDialog(FileDialog* dialog) { current = dialog; }

}  // namespace services
