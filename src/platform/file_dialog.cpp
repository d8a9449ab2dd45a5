#include "platform/file_dialog.h"

#include <QCoro/QCoroSignal>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

namespace {

// One dialog object for the whole run, never destroyed: Qt's file dialog writes its history and
// last folder to a settings file of its own (the registry on Windows) when it is destroyed, and
// the store file must stay the only file the app writes.
class NativeFileDialog final : public FileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickFile(QWidget* window, QString filterLabel, QStringList extensions) override {
    QFileDialog* dialog = this->dialog();
    if (dialog->isVisible()) co_return std::nullopt;  // one dialog at a time
    // Each opening starts where the first did, not in the folder of the last choice.
    dialog->setDirectoryUrl(startFolder_);
    dialog->setHistory({});
    // The name typed or chosen last time must not stay in the field: Qt keeps it, and selectFile()
    // cannot empty it.
    dialog->selectFile(QString());
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
    dialog->setNameFilter(fileDialogFilter(filterLabel, extensions));
    QWidget* owner = window ? window->window() : nullptr;
    dialog->setParent(owner, dialog->windowFlags());
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    // The dialog is waited for without a nested event loop, so the screens keep running.
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    // A completion list still open over the file name closes with the dialog.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
      if (QWidget* popup = completer->popup(); popup && popup->isVisible()) popup->hide();
    // Kept apart from the window, so closing the window never destroys it.
    dialog->setParent(nullptr, dialog->windowFlags());
    if (result != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.constFirst();
  }

  QFileDialog* current() const { return dialog_; }

 private:
  QFileDialog* dialog() {
    if (!dialog_) {
      dialog_ = new QFileDialog;
      dialog_->setFileMode(QFileDialog::ExistingFile);
      dialog_->setAcceptMode(QFileDialog::AcceptOpen);
      startFolder_ = dialog_->directoryUrl();
    }
    return dialog_;
  }

  QFileDialog* dialog_ = nullptr;
  QUrl startFolder_;
};

FileDialog* current = nullptr;

}  // namespace

QString fileDialogFilter(const QString& label, const QStringList& extensions) {
  QStringList patterns;
  for (QString ext : extensions) {
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    patterns << QStringLiteral("*.") + ext;
  }
  return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

namespace services {

void registerFileDialog() {
  static NativeFileDialog native;
  current = &native;
}

FileDialog* fileDialog() { return current; }

void setFileDialog(FileDialog* dialog) { current = dialog; }

}  // namespace services
