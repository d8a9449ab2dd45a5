#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

#include "sets/host_sets.h"
#include "sets/transfer/set_folder.h"
#include "sets/transfer/set_write_out.h"
#include "support/editor_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/screens/editor/write_out_card.h"

// Holds a write-out before photo `at` until it is opened, as a slow disk would; opens by itself
// when it goes, so a failed test never leaves the write-out thread waiting.
class WriteOutGate {
 public:
  explicit WriteOutGate(int at, std::function<void()> whenReached = {}) {
    testContext().sets().setWriteOutPace([this, at, whenReached](int index) {
      if (index != at) return;
      if (whenReached) whenReached();
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.wait(lock, [this] { return open_; });
    });
  }
  ~WriteOutGate() {
    open();
    testContext().sets().setWriteOutPace({});
  }
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// The editors and the set list with a destination folder of the test's own for write-outs.
class SetTransferFixture : public EditorFixture {
 protected:
  void TearDown() override {
    testContext().sets().setWriteOutPace({});
    EditorFixture::TearDown();
  }

  // Presses "書き出す" on the editor of set 0 with `destination` as the chosen folder.
  WriteOutCard* startWriteOut(const QString& destination, QSize window = QSize(1280, 720)) {
    EditScreen* editor = openEditor(0, window);
    if (!editor) return nullptr;
    dialog.queue(destination);
    click(editor->writeOutButton());
    EXPECT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
    return qobject_cast<WriteOutCard*>(topDialog());
  }

  // The message that ends a write-out or a read-in, once it is on top.
  DialogCard* messageOnTop() {
    EXPECT_TRUE(waitFor([&] { return topDialog() && !qobject_cast<WriteOutCard*>(topDialog()); }, "the write-out's outcome dialog", 10000));
    return topDialog();
  }

  // The body text as a person reads it, without the marks that let paths wrap.
  static QString bodyOf(DialogCard* card) {
    return card && card->body() ? card->body()->text().remove(QChar(0x200B)) : QString();
  }

  // Presses "読み込む" on a fresh set list with `chosen` as the chosen folder or file; the message.
  DialogCard* readIn(const QString& chosen, QSize window = QSize(1280, 720)) {
    if (app) {
      // A message left from before is closed first, as a person would close it.
      if (DialogCard* left = topDialog()) click(left->button(0));
    }
    EditListScreen* list = openEditList(window);
    dialog.queue(chosen);
    click(list->readInButton());
    return messageOnTop();
  }

  // Every entry under `folder`, hidden ones too, as paths relative to it.
  static QStringList entriesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
  }

  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir destinationRoot;
  // The chosen destination, Japanese-named as a host's USB stick folder would be.
  QString destination() const {
    const QString path = destinationRoot.filePath(QStringLiteral("USB メモリ／パーティー"));
    QDir().mkpath(path);
    return path;
  }
};
