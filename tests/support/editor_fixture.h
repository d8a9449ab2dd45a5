#pragma once

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "support/app_harness.h"
#include "support/fake_file_dialog.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/store_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/card.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/name_field.h"
#include "ui/widgets/edit_grid.h"

using StoredSet = std::pair<QString, QStringList>;

// The store file exactly as the store writes it for these sets (titles and paths without quotes
// or backslashes, so they need no escaping).
inline QByteArray storeFileFor(const QList<StoredSet>& sets) {
  QByteArray texts;
  for (const auto& [title, paths] : sets) {
    QByteArray list;
    for (const QString& p : paths) list += (list.isEmpty() ? "" : ",") + ("\\\"" + p.toUtf8() + "\\\"");
    texts += (texts.isEmpty() ? "" : ",") + ("\"{\\\"title\\\":\\\"" + title.toUtf8() + "\\\",\\\"photoPathList\\\":[" + list + "]}\"");
  }
  return "{\"pkrmapp.photoListKey\":[" + texts + "]}";
}

// The set editors through the real screens and the real store on disk, with the fake file dialog.
class EditorFixture : public StoreFixture {
 protected:
  void TearDown() override {
    app.reset();
    StoreFixture::TearDown();
  }

  // A small real JPEG in the test's photo folder, named as a host names it.
  QString photo(const QString& name, QSize size = QSize(64, 48)) { return photos.photo(name, size); }

  EditListScreen* openEditList(QSize window = QSize(1280, 720)) {
    if (!app) app = std::make_unique<AppHarness>(window);
    app->nav->showFirst(new EditListScreen(testContext()));
    auto* list = app->top<EditListScreen>();
    EXPECT_TRUE(waitFor([&] { return !list->list()->isReading(); }, "the set list to finish reading"));
    return list;
  }

  // Opens "新規作成" from a set list and waits for the stored sets to be loaded.
  RegisterScreen* openRegister(QSize window = QSize(1280, 720)) {
    QTest::mouseClick(openEditList(window)->newButton(), Qt::LeftButton);
    return loadedEditorOnTop<RegisterScreen>();
  }

  // Taps the card of set i on a fresh set list and waits for the editor's load.
  EditScreen* openEditor(int i, QSize window = QSize(1280, 720)) {
    EditListScreen* list = openEditList(window);
    Card* card = list->list()->cardAt(i);
    EXPECT_NE(card, nullptr);
    if (!card) return nullptr;
    QTest::mouseClick(card, Qt::LeftButton);
    return loadedEditorOnTop<EditScreen>();
  }

  // The editor that the last move opened, once its stored sets are loaded.
  template <class S>
  S* loadedEditorOnTop() {
    app->settle();
    auto* screen = app->top<S>();
    EXPECT_NE(screen, nullptr);
    if (screen) {
      EXPECT_TRUE(waitFor([&] { return !screen->state().isLoading(); }, "the editor to finish loading its set"));
    }
    return screen;
  }

  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  static QWidget* focused() { return QApplication::focusWidget(); }
  // One key press and release, to whatever has the focus, as the keyboard sends it.
  static void key(int k, Qt::KeyboardModifiers mods = {}) {
    QWidget* target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(k), mods);
  }
  // Types each character as a key press carrying its text, as an input method hands over Japanese.
  void type(SetEditorScreen* s, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(s->nameField()->lineEdit(), &press);
    }
  }

  // Presses the remove badge of tile k.
  void removeTile(SetEditorScreen* s, int k) {
    EditTile* tile = s->grid()->tileAt(k);
    ASSERT_NE(tile, nullptr) << "tile " << k;
    click(tile->badge());
  }

  // The set list that a confirmed action or the back arrow opened, once it shows the store.
  EditListScreen* freshList() {
    // It comes once the confirmed change is on the disk, a moment after the press.
    EXPECT_TRUE(waitFor([&] { return app->top<EditListScreen>() != nullptr; }, "the set list after the press"));
    app->settle();
    auto* list = app->top<EditListScreen>();
    EXPECT_NE(list, nullptr);
    if (list) {
      EXPECT_TRUE(waitFor([&] { return !list->list()->isReading(); }, "the set list to finish reading"));
    }
    return list;
  }

  QByteArray savedFile() {
    PreferencesStore::waitForWrites();
    return storeFileBytes();
  }

  // The dialog card on top of the stack, if a dialog is there.
  DialogCard* topDialog() const {
    QWidget* top = app->nav->top();
    return top ? top->findChild<DialogCard*>() : nullptr;
  }

  std::unique_ptr<AppHarness> app;
  FakeFileDialog dialog;
  PhotoFolder photos;
};

// Drops a list of local paths (and web addresses) on the screen as the file manager would; false
// when the screen refuses them at the door.
inline bool dropOn(QWidget* screen, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(screen, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(screen, &drop);
  return true;
}
