#include "platform/system/file_dialog.h"

#include <QCoro/QCoroFuture>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <utility>

#include "platform/system/app_services.h"

namespace {

// One dialog object for the whole run of the app's services: Qt's file dialog writes its history
// and last folder to a settings file of its own (the registry on Windows) when it is destroyed,
// and the store file must stay the only file the app writes.
class NativeFileDialog final : public FileDialog {
 public:
  ~NativeFileDialog() override {
#ifdef Q_OS_WIN
    // Qt's settings cannot be turned away from the registry, so the dialog is left to the end of
    // the process, which writes nothing.
    static_cast<void>(dialog_);
#else
    delete dialog_.data();  // already gone when the window it was open over took it along
    if (!userSettings_.isEmpty()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings_);
#endif
  }

  QCoro::Task<std::optional<QString>> pickFile(QWidget* window, QString filterLabel, QStringList extensions,
                                               QString startIn) override {
    QFileDialog* dialog = this->dialog();
    if (dialog->isVisible()) co_return std::nullopt;  // one dialog at a time
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    dialog->setNameFilter(fileDialogFilter(filterLabel, extensions));
    auto running = run(window, startIn);
    co_return co_await std::move(running);
  }

  QCoro::Task<std::optional<QString>> pickFolder(QWidget* window) override {
    QFileDialog* dialog = this->dialog();
    if (dialog->isVisible()) co_return std::nullopt;
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto running = run(window);
    co_return co_await std::move(running);
  }

 private:
  // Shows the dialog as set up and waits for its end without a nested event loop.
  QCoro::Task<std::optional<QString>> run(QWidget* window, QString startIn = QString()) {
    QFileDialog* dialog = this->dialog();
    // Each opening starts where it is asked to, else where the first did, not in the folder of the
    // last choice.
    if (startIn.isEmpty()) dialog->setDirectoryUrl(startFolder_);
    else dialog->setDirectory(startIn);
    dialog->setHistory({});
    // The name typed or chosen last time must not stay in the field: Qt keeps it, and selectFile()
    // cannot empty it.
    dialog->selectFile(QString());
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
    QWidget* owner = window ? window->window() : nullptr;
    dialog->setParent(owner, dialog->windowFlags());
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    // The dialog is waited for without a nested event loop, so the screens keep running.
    QPointer<QFileDialog> open = dialog;
    // Waited for through a promise kept when the dialog finishes or is destroyed: the window it is
    // open over may take it along, and then finished() never comes.
    auto result = std::make_shared<int>(QDialog::Rejected);
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    const QFuture<void> closing = closed->future();
    QObject::connect(dialog, &QFileDialog::finished, dialog, [closed, result](int r) {
      if (closed->future().isFinished()) return;
      *result = r;
      closed->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, [closed] {
      if (!closed->future().isFinished()) closed->finish();
    });
    co_await closing;
    // The window it was open over may have taken it along, or the app's services ended meanwhile.
    if (!open) co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // A completion list still open over the file name closes with the dialog.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
      if (QWidget* popup = completer->popup(); popup && popup->isVisible()) popup->hide();
    // Kept apart from the window, so closing the window never destroys it.
    dialog->setParent(nullptr, dialog->windowFlags());
    if (*result != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    // As the system writes it: Qt hands back '/' on Windows too, where paths from a drop, a folder
    // or a set read in have '\'.
    co_return QDir::toNativeSeparators(chosen.constFirst());
  }

  QFileDialog* dialog() {
    if (!dialog_) {
      dialog_ = new QFileDialog;
      dialog_->setFileMode(QFileDialog::ExistingFile);
      dialog_->setAcceptMode(QFileDialog::AcceptOpen);
      startFolder_ = dialog_->directoryUrl();
      keepQtSettingsUnwritten();
    }
    return dialog_;
  }

  // Once the dialog has read Qt's settings, they are looked for in a folder that cannot exist
  // (below a regular file) until the dialog is gone, so its write, whenever it is destroyed,
  // finds nowhere to go. The app uses no other Qt settings.
  void keepQtSettingsUnwritten() {
#ifndef Q_OS_WIN
    if (!userSettings_.isEmpty()) return;
    userSettings_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QCoreApplication::applicationFilePath() + QStringLiteral("/nowhere"));
#endif
  }

  QPointer<QFileDialog> dialog_;
  QUrl startFolder_;
  QString userSettings_;  // where Qt's settings are looked for otherwise
};

}  // namespace

QString fileDialogFilter(const QString& label, const QStringList& extensions) {
  QStringList patterns;
  for (QString ext : extensions) {
    if (ext.startsWith(u'.')) ext.remove(0, 1);
    patterns << QStringLiteral("*.") + ext;
  }
  return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::unique_ptr<FileDialog> makeNativeFileDialog() { return std::make_unique<NativeFileDialog>(); }
