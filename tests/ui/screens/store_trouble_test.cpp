// CTest labels: text_and_files

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>

#include "support/console_capture.h"
#include "support/editor_fixture.h"
#include "support/malformed_stores.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/widgets/photo_list.h"
#include "sets/store_messages.h"

namespace {

// Dialog texts compared in full. The first title means that saving was refused because the load
// had failed, the second that the write itself failed; the third is the label of the button that
// moves the broken file away.
const QString kNotLoaded = QStringLiteral("保存されたセットを読み込めないため、保存しませんでした。");
const QString kNotSaved = QStringLiteral("セットを保存できませんでした。");
const QString kSetAside = QStringLiteral("壊れたファイルを退避して新しく始める");

// A message's text as read: the break points that let a long path wrap taken out.
QString plain(const QString& text) { return QString(text).remove(QChar(0x200B)); }

// No word of the program's technical language: every letter is Japanese, apart from the path.
bool japaneseApartFrom(const QString& text, const QString& path) {
  // The break points must go before the path is removed, or a path broken up by them would not
  // match and its letters would count as foreign words. Only the letters A to Z in either case are
  // refused; digits and punctuation pass. With an empty path nothing is removed, so no such letter
  // may appear anywhere.
  return !plain(text).remove(QDir::toNativeSeparators(path)).contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Adds views of the store's folder to the editor fixture, so that tests can check what became of a
// broken file by its name and its exact bytes.
class StoreTrouble : public EditorFixture {
 protected:
  // The files of the store's folder besides the store file: those set aside.
  QStringList setAside() const {
    return QDir(folder()).entryList({QStringLiteral("pikarimo_preferences.broken-*")}, QDir::Files);
  }
  // Gives a null array when the file cannot be opened, so a missing file fails the comparison with
  // the expected bytes instead of needing its own check.
  QByteArray bytesOf(const QString& name) const {
    QFile file(QDir(folder()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool isSetAsideName(const QString& name) {
    // Anchored at both ends: eight digits, a hyphen, six digits and the extension, as in
    // pikarimo_preferences.broken-12345678-123456.json. The folder filter in setAside() is looser
    // and would also list a name of another shape, which is why the name is checked separately.
    static const QRegularExpression pattern(QStringLiteral("^pikarimo_preferences\\.broken-\\d{8}-\\d{6}\\.json$"));
    return pattern.match(name).hasMatch();
  }
};

// Takes each malformed file through the whole route: a refused save, the dialog that explains it,
// the move of the broken file, and the completion of the same save without a second press.
TEST_F(StoreTrouble, AnUnreadableStoreIsSaidInJapaneseWithThePathAndCanBeSetAsideFromTheEditor) {
  const QList<QByteArray> files = malformed_stores::notJson() + malformed_stores::notAnObject() + malformed_stores::withBadPhotoLists();
  for (const QByteArray& file : files) {
    SCOPED_TRACE(file.left(60).toStdString());
    // The order matters. The old screens go before the services are restarted, and the folder is
    // emptied before the next file is written, since exactly one file set aside is expected later
    // and one left from the previous round would make two.
    app.reset();
    restartAppServices();
    QDir(folder()).removeRecursively();
    writeStoreFile(file);
    const QString a = photo("a.jpg");
    // The screens are built only now, with the malformed bytes already on disk, so that their
    // first load meets them.
    app = std::make_unique<AppHarness>(QSize(1280, 720));
    app->nav->showFirst(new EditListScreen(testContext()));
    app->nav->pushNamed(QStringLiteral("register_screen"));
    auto* s = loadedEditorOnTop<RegisterScreen>();
    type(s, QStringLiteral("新しい"));
    // Adds the photo through the editor's state, which keeps any file chooser out of the test.
    s->registerState().appendPhotos({a});
    // Capturing starts after the editor has finished its own load, so that only the lines caused
    // by the press are counted below.
    ConsoleCapture console;
    click(s->registerButton());
    ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
    DialogCard* d = topDialog();
    EXPECT_EQ(d->title()->text(), kNotLoaded);
    ASSERT_NE(d->body(), nullptr);
    EXPECT_TRUE(plain(d->body()->text()).contains(QDir::toNativeSeparators(storeFile())));
    EXPECT_TRUE(plain(d->body()->text()).contains(QStringLiteral("壊れて")));
    EXPECT_TRUE(japaneseApartFrom(d->body()->text(), storeFile())) << d->body()->text().toStdString();
    // The exact technical text goes to the console.
    ASSERT_EQ(console.lines().size(), 2);  // the load asked for again, and why it failed
    EXPECT_TRUE(console.lines()[1].startsWith(QStringLiteral("Nothing was saved, the stored sets could not be loaded: ")));
    // Cuts at the first colon and space, which end the fixed prefix, and skips those two
    // characters. An error text with colons of its own is therefore compared whole.
    EXPECT_EQ(console.lines()[1].mid(console.lines()[1].indexOf(QStringLiteral(": ")) + 2), s->state().loadError);
    ASSERT_EQ(d->buttonCount(), 2);
    EXPECT_EQ(d->button(0)->text(), QStringLiteral("戻る"));
    EXPECT_EQ(d->button(1)->text(), kSetAside);
    // Until the host chooses to set it aside, the broken file stays as it was, byte for byte.
    EXPECT_EQ(storeFileBytes(), file);

    click(d->button(1));
    // The file being moved is not enough: the editor must also have finished loading and hold a
    // list, or the checks below could run halfway through the recovery.
    ASSERT_TRUE(waitFor([&] { return !setAside().isEmpty() && !s->state().isLoading() && s->state().photoModelList; }, "the broken store set aside and the editor's sets loaded"));
    const QStringList moved = setAside();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(isSetAsideName(moved[0])) << moved[0].toStdString();
    EXPECT_EQ(bytesOf(moved[0]), file);  // the original bytes, exactly
    const QString movedTo = QDir::toNativeSeparators(QDir(folder()).filePath(moved[0]));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("The unreadable store file \"%1\" was moved to \"%2\"; the store starts empty.")
                                           .arg(QDir::toNativeSeparators(storeFile()), movedTo)));
    // The "登録" that led here is finished: the set is in the new store file, the set list opens,
    // and one message tells the file's new name and that the set was saved.
    ASSERT_TRUE(waitFor([&] { return app->top<RegisterScreen>() != s && topDialog() != nullptr; }, "a fresh screen on top with a dialog over it"));
    // The new store holds just the set typed before the failure, so the entered name and photo
    // survived the recovery.
    EXPECT_EQ(savedFile(), storeFileFor({{"新しい", {a}}}));
    EXPECT_EQ(bytesOf(moved[0]), file);
    EXPECT_EQ(topDialog()->title()->text(), QStringLiteral("壊れたファイルを退避しました。"));
    const QString said = plain(topDialog()->body()->text());
    EXPECT_TRUE(said.contains(movedTo)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("「登録」したセットは、新しい保存ファイルに保存しました。"))) << said.toStdString();
    // The picture has one name for all files, so it is taken for the first only instead of being
    // overwritten in each round.
    if (file == files.first()) saveScreenshot(app->nav.get(), QStringLiteral("set_aside_then_saved"));
    click(topDialog()->button(0));
    ASSERT_NE(freshList(), nullptr);
  }
}

// Runs each malformed file through both screens that list sets, the edit list and the chooser,
// because both must offer the same way out.
TEST_F(StoreTrouble, TheSetListsSetAnUnreadableStoreAsideAndShowItEmpty) {
  const QList<QByteArray> files = malformed_stores::notJson() + malformed_stores::notAnObject() + malformed_stores::withBadPhotoLists();
  for (const QByteArray& file : files) {
    for (int chooser = 0; chooser < 2; ++chooser) {
      SCOPED_TRACE(file.left(60).toStdString() + (chooser ? " chooser" : " edit list"));
      app.reset();
      restartAppServices();
      QDir(folder()).removeRecursively();
      writeStoreFile(file);
      app = std::make_unique<AppHarness>(QSize(800, 600));
      // Both screens hand out their list through this common type, so that the steps after the
      // branch are shared.
      SetList* list = nullptr;
      if (chooser) {
        app->nav->showFirst(new PhotoListScreen(testContext()));
        list = app->top<PhotoListScreen>()->list();
      } else {
        app->nav->showFirst(new EditListScreen(testContext()));
        list = app->top<EditListScreen>()->list();
      }
      ASSERT_TRUE(waitFor([&] { return !list->isReading(); }, "the set list to finish reading"));
      EXPECT_TRUE(list->failureLine()->isVisible());
      EXPECT_EQ(list->failureLine()->text(), QStringLiteral("保存されたセットを読み込めませんでした"));
      RaisedButton* button = list->setAsideButton();
      ASSERT_TRUE(button->isVisible());
      EXPECT_EQ(button->text(), kSetAside);
      // The button must be reachable without scrolling in the 800 by 600 window, and the next
      // check keeps it below the message instead of over it.
      EXPECT_TRUE(list->viewport()->rect().contains(button->geometry()));
      EXPECT_GT(button->y(), list->failureLine()->geometry().bottom());
      if (file == files.first()) {
        saveScreenshot(app->nav.get(), QStringLiteral("set_list_unreadable_%1").arg(chooser ? "chooser" : "edit_list"));
      }
      // Begins after the failed read, so its lines stay out of the count of two below.
      ConsoleCapture console;
      click(button);
      // Waits for the move and for the read that follows it; sets() has a value only when a read
      // has succeeded, so an empty store is told apart from a failed one.
      ASSERT_TRUE(waitFor([&] { return !setAside().isEmpty() && !list->isReading() && list->sets(); }, "the broken store set aside and the set list read"));
      EXPECT_EQ(bytesOf(setAside().value(0)), file);
      // No file takes the old one's place yet. From the editor a set is waiting to be saved and a
      // new file is written, but here there is nothing to write.
      EXPECT_TRUE(storeFileBytes().isNull());
      EXPECT_FALSE(list->failureLine()->isVisible());
      EXPECT_FALSE(button->isVisible());
      EXPECT_TRUE(list->sets()->isEmpty());
      EXPECT_EQ(console.lines().size(), 2);  // where the file went, and the list's new read
      // The host is told where the file went, by its new name.
      ASSERT_NE(topDialog(), nullptr);
      EXPECT_EQ(topDialog()->title()->text(), QStringLiteral("壊れたファイルを退避しました。"));
      EXPECT_TRUE(plain(topDialog()->body()->text()).contains(QDir::toNativeSeparators(QDir(folder()).filePath(setAside().value(0)))))
          << plain(topDialog()->body()->text()).toStdString();
    }
  }
}

TEST_F(StoreTrouble, AFailedSetAsideLeavesEverythingAsItWasAndSaysSo) {
  const QByteArray file = malformed_stores::notJson().first();
  writeStoreFile(file);
  // The system's own words in the host's language: the cause comes from the code all the same.
  files->failRenames({QStringLiteral("許可されていません"), FileError::Cause::noPermission});
  // Opened after the rename failure is in place, so the button press below is sure to meet it.
  EditList* list = openEditList(QSize(800, 600))->list();
  ConsoleCapture console;
  click(list->setAsideButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  DialogCard* d = topDialog();
  EXPECT_EQ(d->title()->text(), QStringLiteral("壊れたファイルを退避できませんでした。"));
  EXPECT_TRUE(plain(d->body()->text()).contains(QDir::toNativeSeparators(storeFile())));
  // The injected system text does not contain this word, so it can only come from the error's
  // cause.
  EXPECT_TRUE(d->body()->text().contains(QStringLiteral("権限")));
  EXPECT_TRUE(japaneseApartFrom(d->body()->text(), storeFile()));
  // Compares the whole output, so exactly one line may be printed, and it keeps the system's own
  // words that the dialog replaces with an explanation.
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("Could not move the unreadable store file \"%1\" aside; nothing was changed: 許可されていません")
                            .arg(QDir::toNativeSeparators(storeFile()))});
  EXPECT_EQ(storeFileBytes(), file);
  EXPECT_TRUE(setAside().isEmpty());
  EXPECT_TRUE(list->failureLine()->isVisible());
  EXPECT_TRUE(list->setAsideButton()->isVisible());
  click(d->button(0));
  // The store still refuses to be written over.
  RegisterScreen* s = openRegister();
  click(s->registerButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  // The failed move must not count as permission to start afresh: the save is still refused, and
  // the broken bytes are still in place afterwards.
  EXPECT_EQ(topDialog()->title()->text(), kNotLoaded);
  EXPECT_EQ(savedFile(), file);
}

TEST_F(StoreTrouble, AStoreWithoutAFolderOffersNoSetAside) {
  // The system reports no usable folder and gives an empty path, so there is no file that could be
  // moved.
  system->knownFolder = {AppSupportSystem::KnownFolderStatus::invalidArgument, 0x80070057, {}};
  EditList* list = openEditList()->list();
  EXPECT_TRUE(list->failureLine()->isVisible());
  EXPECT_FALSE(list->setAsideButton()->isVisible());
  RegisterScreen* s = openRegister();
  click(s->registerButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  // One button only, where an unreadable store offers two: with nothing to set aside, the host can
  // just go back.
  EXPECT_EQ(topDialog()->buttonCount(), 1);
  EXPECT_TRUE(japaneseApartFrom(topDialog()->body()->text(), QString()));
}

// A network home or a mounted folder that hangs: the window never waits on it. The lists and the
// editors say the folder does not answer once the bound has passed, and find the store once it does.
TEST_F(StoreTrouble, AFolderThatDoesNotAnswerIsSaidAndTheWindowGoesOn) {
  restartAppServices();
  VirtualClock clock;
  // The gate is closed before the folder object is made and handed to the store, so that even the
  // first lookup is held.
  system->folderGate->close();
  useAppSupportFolder(std::make_shared<AppSupportFolder>(system));
  usePreferencesFileAccess(files);
  // A good store file is there all along. The failure below therefore comes from the silent folder
  // alone, and the same file can be found once the gate opens.
  writeStoreFile(storeFileFor({{"残っていた", {photo("a.jpg")}}}));
  app = std::make_unique<AppHarness>(QSize(1280, 720));
  app->nav->showFirst(new EditListScreen(testContext()));
  EditList* list = app->top<EditListScreen>()->list();
  // The look is held on the store's thread while this one goes on.
  ASSERT_TRUE(waitFor([&] { return system->folderGate->held() == 1; }, "the store folder's lookup held at its gate"));
  // One millisecond before the bound the list must still be reading and show no failure; the
  // single millisecond after it crosses the bound.
  clock.advance(PreferencesStore::folderAnswerWithin - Millis(1));
  EXPECT_TRUE(list->isReading());
  EXPECT_FALSE(list->failureLine()->isVisible());
  clock.advance(Millis(1));
  ASSERT_TRUE(waitFor([&] { return !list->isReading(); }, "the set list to finish reading"));
  EXPECT_TRUE(list->failureLine()->isVisible());
  // The comparison with store_messages shows which problem was recognised, and the literal words
  // checked next keep that message from losing its meaning unnoticed.
  EXPECT_EQ(list->failureLine()->text(), store_messages::listFailedLine(store_messages::LoadProblem::NotAnswering));
  EXPECT_TRUE(list->failureLine()->text().contains(QStringLiteral("応答しません")));
  // A silent folder says nothing about the file's contents, so the list does not offer to move it
  // away.
  EXPECT_FALSE(list->setAsideButton()->isVisible());
  saveScreenshot(app->nav.get(), QStringLiteral("set_list_folder_not_answering"));

  // 登録 loads again, waits as long, and saves nothing.
  click(app->top<EditListScreen>()->newButton());
  app->settle();
  auto* s = app->top<RegisterScreen>();
  ASSERT_NE(s, nullptr);
  type(s, QStringLiteral("新しい"));
  click(s->registerButton());
  // The editor's own load gives up, and the press tries once more, as a mended store file is
  // read afresh.
  clock.advance(PreferencesStore::folderAnswerWithin * 2 + Millis(1000));
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  EXPECT_EQ(topDialog()->title()->text(), kNotLoaded);
  EXPECT_TRUE(topDialog()->body()->text().contains(QStringLiteral("応答しません")));
  EXPECT_TRUE(japaneseApartFrom(topDialog()->body()->text(), QString()));
  EXPECT_EQ(topDialog()->buttonCount(), 1);
  // Asked of the class and not of one list, so it describes the store as a whole. It is checked
  // again at the end, where it must have dropped.
  EXPECT_TRUE(PreferencesStore::folderNotAnswering());

  // The folder answers: the next list shows what the file holds.
  system->folderGate->open();
  click(topDialog()->button(0));
  // A new screen is opened after the gate, because it is a new read that has to find the store.
  app->nav->showFirst(new EditListScreen(testContext()));
  EditListScreen* fresh = app->top<EditListScreen>();
  ASSERT_TRUE(waitFor([&] { return !fresh->list()->isReading() && fresh->list()->sets(); }, "the fresh set list to finish reading with sets"));
  EXPECT_FALSE(fresh->list()->failureLine()->isVisible());
  // Only the set written at the start is there; the one typed during the silence was not saved
  // behind the host's back.
  EXPECT_EQ(fresh->list()->sets()->size(), 1);
  EXPECT_FALSE(PreferencesStore::folderNotAnswering());
}

struct WriteFailure {
  const char* name;
  FileError error;
  QString cause;  // what the dialog says of it; empty when the error tells nothing
};

// CTest lists each case by its name.
void PrintTo(const WriteFailure& c, std::ostream* out) { *out << c.name; }

// StoreTrouble already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class AFailedWrite : public StoreTrouble, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(AFailedWrite, IsSaidInJapaneseWithItsLikelyCauseAndThePath) {
  RegisterScreen* s = openRegister();
  // Set after the editor is open, so that opening works as usual and the failure strikes the save.
  files->failWrites(GetParam().error);
  ConsoleCapture console;
  click(s->registerButton());
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  DialogCard* d = topDialog();
  EXPECT_EQ(d->title()->text(), kNotSaved);
  const QString body = plain(d->body()->text());
  EXPECT_TRUE(body.contains(QStringLiteral("保存されていません")));
  EXPECT_TRUE(body.contains(QDir::toNativeSeparators(storeFile())));
  EXPECT_TRUE(japaneseApartFrom(body, storeFile())) << body.toStdString();
  // Each of the three cause words must appear exactly when it is this case's cause. DiskFull needs
  // 空き容量 and forbids the other two, while a case with an empty cause forbids all three, so the
  // dialog may not guess.
  for (const WriteFailure& other : {WriteFailure{"", {}, QStringLiteral("空き容量")}, WriteFailure{"", {}, QStringLiteral("権限")},
                                    WriteFailure{"", {}, QStringLiteral("読み取り専用")}})
    EXPECT_EQ(body.contains(other.cause), other.cause == GetParam().cause) << other.cause.toStdString();
  EXPECT_TRUE(console.lines().contains(QStringLiteral("Error saving preferences to disk: ") + GetParam().error.text));
  // Beneath the dialog, the fresh list shows the set, as the store keeps it in memory.
  auto* list = qobject_cast<EditListScreen*>(app->nav->entry(app->nav->depth() - 2));
  // The dialog is the last entry, so depth minus two is the screen just beneath it. The cast gives
  // null when that is another kind of screen, and the test stops here before using it.
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return !list->list()->isReading(); }, "the set list to finish reading"));
  // Fatal because the next line reads through the optional. The set is listed even though it never
  // reached the disk.
  ASSERT_TRUE(list->list()->sets().has_value());
  EXPECT_EQ(list->list()->sets()->size(), 1);
  saveScreenshot(app->nav.get(), QStringLiteral("write_failed_%1").arg(QString::fromLatin1(GetParam().name)));
  // An empty error ends the injected failure, so nothing after this point meets it.
  files->failWrites({});
}

// Two codes may share one cause, as a full disk and a used-up quota do. WordsWithoutACode carries
// the text of a full disk but no code and expects no cause, which shows that the text is not
// searched for hints. The names become part of the test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Causes, AFailedWrite,
    ::testing::Values(WriteFailure{"DiskFull", FileError::fromSystem(ENOSPC), QStringLiteral("空き容量")},
                      WriteFailure{"QuotaUsedUp", FileError::fromSystem(EDQUOT), QStringLiteral("空き容量")},
                      WriteFailure{"NoPermission", FileError::fromSystem(EACCES), QStringLiteral("権限")},
                      WriteFailure{"ReadOnly", FileError::fromSystem(EROFS), QStringLiteral("読み取り専用")},
                      // The words are the system's in the host's language; only the code tells the cause.
                      WriteFailure{"JapaneseWords", {QStringLiteral("許可されていません"), FileError::Cause::noPermission},
                                   QStringLiteral("権限")},
                      WriteFailure{"WordsWithoutACode", FileError::plain(QStringLiteral("No space left on device")), QString()},
                      WriteFailure{"Unknown", FileError::fromSystem(EIO), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes pictures of both error dialogs at three window sizes. It checks only that the dialogs
// appear; their words are checked by the tests above.
TEST_F(StoreTrouble, ErrorDialogScreenshots) {
  for (QSize size : {QSize(1280, 720), QSize(800, 600), QSize(640, 400)}) {
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    app.reset();
    restartAppServices();
    // The array and the object are never closed, so this cannot be read as JSON.
    writeStoreFile("{\"pkrmapp.photoListKey\":[");
    RegisterScreen* s = openRegister(size);
    click(s->registerButton());
    ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
    saveScreenshot(app->nav.get(), QStringLiteral("error_unreadable_store_") + at);
    click(topDialog()->button(0));

    // Starts again from fresh services, so that the failed load of the first half does not carry
    // over and hide the write error wanted next.
    app.reset();
    restartAppServices();
    // A valid store without sets: the load succeeds, and the save gets as far as the failing
    // write.
    writeStoreFile(storeFileFor({}));
    s = openRegister(size);
    files->failWrites(FileError::fromSystem(ENOSPC));
    click(s->registerButton());
    ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
    saveScreenshot(app->nav.get(), QStringLiteral("error_write_failed_") + at);
    // Lifts the failure before the next window size begins its round.
    files->failWrites({});
  }
}

}  // namespace
