/*
 * Drives the set chooser through real mouse clicks and checks what a tap leads to: every path of
 * the tapped set is tested for existence, one console line is printed per path, and then either a
 * slide show or a warning dialog goes on top of the navigator's stack. A test writes its sets to
 * the store file, opens the chooser, taps a card and waits for the stack to deepen before it looks
 * at console, dialogs and screens. The fake disk answers the existence tests, and its gate can
 * hold answers back to stage slow checks. Sets must be stored before the chooser is opened.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "model/photo_model_json.h"
#include "platform/system/app_services.h"
#include "support/app_harness.h"
#include "support/console_capture.h"
#include "support/drain_to_quiet.h"
#include "support/fake_audio.h"
#include "support/fake_file_existence.h"
#include "support/photo_files.h"
#include "support/store_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/card.h"
#include "ui/kit/dialog_card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"

namespace {

// Console lines are the path with one of these two appended directly, with no space between:
// "/p/a.jpg" gives "/p/a.jpgは存在します".
const QString kExists = QStringLiteral("は存在します");
const QString kMissing = QStringLiteral("が存在しません");
const QString kMissingText = QStringLiteral(
    "写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。");

class PhotoListScreenTest : public StoreFixture {
 protected:
  // Each test starts on a fake disk with no files added, so a path counts as missing until
  // addFiles names it.
  void SetUp() override {
    StoreFixture::SetUp();
    useFileExistence(disk);
  }
  // The gate is opened first because a failed ASSERT can leave a test with it closed and a check
  // still waiting behind it. The app itself is a member and outlives this method.
  void TearDown() override {
    disk->gate.open();
    useFileExistence(nullptr);
    StoreFixture::TearDown();
  }

  // Stores one set per path list, titled "set0", "set1", ..., as the store file holds them.
  void storeSets(const QList<QStringList>& pathLists) {
    restartAppServices();  // the store keeps what it read; this file is new
    nlohmann::ordered_json stored = nlohmann::ordered_json::array();
    // Each set is dumped to a JSON string of its own, so the stored array holds strings, not
    // objects. Empty lists are allowed and give a set without photos.
    for (int i = 0; i < pathLists.size(); ++i)
      stored.push_back(photo_model_json::toJson(PhotoModel(QStringLiteral("set%1").arg(i), pathLists[i])).dump());
    nlohmann::ordered_json file;
    file["pkrmapp.photoListKey"] = stored;
    writeStoreFile(QByteArray::fromStdString(file.dump()));
  }

  // Replaces the harness of an earlier call, so screens, cards and dialogs fetched before it must
  // not be used afterwards. The new harness is built before the old one is destroyed.
  PhotoListScreen* open(QSize window = QSize(1280, 720)) {
    app = std::make_unique<AppHarness>(window);
    app->nav->showFirst(new PhotoListScreen(testContext()));
    return waitForList();
  }
  // Also used for a chooser reached by navigation. Returns null, with a failure recorded, when
  // another screen is on top; EXPECT is used because ASSERT cannot leave a function that returns a
  // value.
  PhotoListScreen* waitForList() {
    auto* screen = app->top<PhotoListScreen>();
    EXPECT_NE(screen, nullptr);
    if (screen) {
      EXPECT_TRUE(waitFor([&] { return !screen->list()->isReading(); }, "the screen's set list to finish reading"));
    }
    // A store that has been read answers at once; let the list's own layout catch up.
    QCoreApplication::processEvents();
    return screen;
  }

  // A missing card fails the test but ends only this helper; the caller runs on, and its next wait
  // then reports that nothing opened.
  void tap(PhotoListScreen* screen, int i) {
    Card* card = screen->list()->cardAt(i);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
  }

  // The dialogs on the stack, bottom to top.
  QList<DialogCard*> dialogs() const {
    // Only a card that is a direct child of a stack entry counts, so each entry adds at most one
    // and the list follows the stack's order.
    QList<DialogCard*> found;
    for (int i = 0; i < app->nav->depth(); ++i)
      if (QWidget* e = app->nav->entry(i))
        if (auto* d = e->findChild<DialogCard*>(QString(), Qt::FindDirectChildrenOnly)) found.append(d);
    return found;
  }

  // Waits until the tap has been acted on: a dialog or a slide show above the chooser.
  testing::AssertionResult waitForOutcome(int depth = 2) {
    return waitFor([&] { return app->nav->depth() >= depth; }, "a dialog or a slide show above the chooser");
  }

  // Shared with the installed file test, so a test can still steer the fake and ask it what was
  // queried. The app is declared last and therefore destroyed first, while the fake audio and disk
  // still exist.
  std::shared_ptr<FakeFileExistence> disk = std::make_shared<FakeFileExistence>();
  FakeAudio audio;
  std::unique_ptr<AppHarness> app;
};

// One tap and its expected outcome; when dialog is false, a slide show is expected instead.
struct CheckCase {
  const char* name;
  QStringList paths;
  QStringList existing;
  QStringList lines;  // the console lines of the check, in order
  bool dialog;
};

TEST_F(PhotoListScreenTest, ATapChecksEveryPathInOrderThenPlaysOrWarns) {
  const CheckCase cases[] = {
      {"NoPhotos", {}, {}, {}, false},
      {"AllPresent", {"/p/a.jpg", "/p/b.png"}, {"/p/a.jpg", "/p/b.png"}, {"/p/a.jpg" + kExists, "/p/b.png" + kExists}, false},
      {"EveryPhotoMissing",
       {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"},
       {},
       {"/p/a.jpg" + kMissing, "/p/b.jpg" + kMissing, "/p/c.jpg" + kMissing},
       true},
      {"OnlyTheFirstMissing",
       {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"},
       {"/p/b.jpg", "/p/c.jpg"},
       {"/p/a.jpg" + kMissing, "/p/b.jpg" + kExists, "/p/c.jpg" + kExists},
       true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case keeps the paths asked for earlier out of asked(). It has to be
    // installed again, since the previous object is still the one in use.
    disk = std::make_shared<FakeFileExistence>();
    disk->addFiles(c.existing);
    useFileExistence(disk);
    storeSets({c.paths});
    PhotoListScreen* screen = open();
    // Capture starts only after the chooser has opened, so the lines compared below come from the
    // tap alone.
    ConsoleCapture console;
    tap(screen, 0);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(console.lines(), c.lines);
    // The check does not stop at the first missing photo: in OnlyTheFirstMissing all three paths
    // are asked for, in set order, though the first already decides the outcome.
    EXPECT_EQ(disk->asked(), c.paths);
    // Three missing photos still give a single dialog, so the depth is exactly 2.
    EXPECT_EQ(app->nav->depth(), 2);
    if (c.dialog) {
      ASSERT_EQ(dialogs().size(), 1);
      EXPECT_EQ(dialogs()[0]->title()->text(), kMissingText);
      EXPECT_EQ(app->nav->entry(0), screen);  // the dialog stands over the chooser
    } else {
      auto* slide = app->top<SlideScreen>();
      ASSERT_NE(slide, nullptr);
      EXPECT_EQ(slide->photoModel, screen->list()->sets()->at(0));  // that very set
      // The transition is deliberately not settled before this line; once it ends, the offset that
      // shows the direction is gone.
      EXPECT_GT(slide->x(), 0);  // a forward move slides in from the right
    }
  }
}

TEST_F(PhotoListScreenTest, OnRealDiskAFolderCountsAsMissingAndPhotosPutBackPass) {
  // Takes out the fake that SetUp installed, so the files and the directory made below decide the
  // answers.
  useFileExistence(nullptr);
  const PhotoFolder photos;
  const QString a = photos.filePath(QStringLiteral("a.jpg"));
  const QString moved = photos.filePath(QStringLiteral("moved.jpg"));
  const QString folder = photos.filePath(QStringLiteral("folder.jpg"));
  // The files stay empty: the check asks only whether a file is there, not whether it holds an
  // image.
  for (const QString& p : {a, moved}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // A directory with a photo's name exists on disk but must still be reported as missing.
  ASSERT_TRUE(QDir().mkdir(folder));
  storeSets({{a, folder}, {a, moved}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;

  tap(screen, 0);
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(console.lines(), (QStringList{a + kExists, folder + kMissing}));
  ASSERT_EQ(dialogs().size(), 1);
  // Back to the bare chooser, or the next waitForOutcome would be satisfied by this dialog.
  dialogs()[0]->button(0)->click();

  ASSERT_TRUE(QFile::rename(moved, moved + QStringLiteral(".away")));
  console.clear();
  tap(screen, 1);
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(console.lines(), (QStringList{a + kExists, moved + kMissing}));
  ASSERT_EQ(dialogs().size(), 1);
  dialogs()[0]->button(0)->click();

  ASSERT_TRUE(QFile::rename(moved + QStringLiteral(".away"), moved));  // put back, nothing edited
  console.clear();
  tap(screen, 1);
  // Waits for the slide show itself rather than for depth, as a wrongly shown dialog would also
  // deepen the stack.
  ASSERT_TRUE(waitFor([&] { return app->top<SlideScreen>() != nullptr; }, "the slide show to come on top"));
  EXPECT_EQ(console.lines(), (QStringList{a + kExists, moved + kExists}));
}

TEST_F(PhotoListScreenTest, TheDialogClosesOnlyByItsButtonAndComesBackAtTheNextTap) {
  storeSets({{"/p/gone.jpg"}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;
  tap(screen, 0);
  ASSERT_TRUE(waitForOutcome());
  ASSERT_EQ(dialogs().size(), 1);
  DialogCard* dialog = dialogs()[0];
  ASSERT_NE(dialog->button(0), nullptr);
  EXPECT_EQ(dialog->button(0)->text(), QStringLiteral("戻る"));
  ASSERT_NE(dialog->button(1), nullptr);
  EXPECT_EQ(dialog->button(1)->text(), QStringLiteral("編集する"));

  // A click on the dimmed backdrop beside the card leaves the dialog where it is.
  QWidget* backdrop = app->nav->top();
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs().size(), 1);
  EXPECT_EQ(app->nav->depth(), 2);

  QTest::mouseClick(dialog->button(0), Qt::LeftButton);
  EXPECT_EQ(app->nav->depth(), 1);
  EXPECT_EQ(app->nav->top(), screen);
  EXPECT_TRUE(screen->isVisible());

  tap(screen, 0);  // the whole check again, with its line, and the dialog again
  ASSERT_TRUE(waitForOutcome());
  // The capture is not cleared between the taps, so two equal lines prove that the second tap
  // asked the disk again instead of reusing the first answer.
  EXPECT_EQ(console.lines(), (QStringList{"/p/gone.jpg" + kMissing, "/p/gone.jpg" + kMissing}));
  EXPECT_EQ(dialogs().size(), 1);
}

TEST_F(PhotoListScreenTest, TheDialogNamesTheMissingFilesAndOpensTheSetsEditor) {
  // Seven photos missing from the second set: five names, then how many more; Windows paths too.
  QStringList second{"/p/ok.jpg"};
  for (int k = 1; k <= 6; ++k) second << QStringLiteral("/写真/忘年会 ２０２６/%1 乾杯.jpg").arg(k);
  second << QStringLiteral("C:\\Users\\山田\\Pictures\\社員旅行.JPG");
  // Leaves seven of the second set's eight photos missing: five are named in the dialog and 7 - 5
  // = 2 are counted in its last line.
  disk->addFiles({"/p/ok.jpg"});
  storeSets({{"/p/ok.jpg"}, second});
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    PhotoListScreen* screen = open(window);
    tap(screen, 1);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(dialogs().size(), 1);
    DialogCard* dialog = dialogs()[0];
    EXPECT_EQ(dialog->title()->text(),
              QStringLiteral("写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。"));
    EXPECT_EQ(dialog->body()->text(),
              QStringLiteral("1 乾杯.jpg\n2 乾杯.jpg\n3 乾杯.jpg\n4 乾杯.jpg\n5 乾杯.jpg\nほか 2 枚"));
    // Ends the transition first, so the screenshot and the click that follows find the dialog in
    // its final place.
    app->nav->finishTransition();
    saveScreenshot(app->nav.get(), QStringLiteral("missing_photo_dialog_%1x%2").arg(window.width()).arg(window.height()));
    // "編集する" opens that very set in the editor, at its place in the list.
    QTest::mouseClick(dialog->button(1), Qt::LeftButton);
    app->nav->finishTransition();
    auto* editor = app->top<EditScreen>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->setIndex, 1);
    EXPECT_EQ(editor->photoModel->photoPathList, second);
    EXPECT_TRUE(dialogs().isEmpty());
  }
}

TEST_F(PhotoListScreenTest, ATestThatFailsOutrightEndsTheCheckWithNothingOpened) {
  disk->addFiles({"/p/a.jpg", "/p/c.jpg"});
  disk->failOn("/p/b.jpg");
  storeSets({{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;
  tap(screen, 0);
  // The error line is the second and last one expected; draining afterwards gives a wrongly
  // continued check time to print a third.
  ASSERT_TRUE(waitFor([&] { return console.lines().size() >= 2; }, "two console lines"));
  ASSERT_TRUE(drainToQuiet());
  EXPECT_EQ(console.lines(), (QStringList{"/p/a.jpg" + kExists, "Unhandled error: I/O error on /p/b.jpg"}));
  // c.jpg exists but is never asked about, because the failure on b.jpg ends the check there.
  EXPECT_EQ(disk->asked(), (QStringList{"/p/a.jpg", "/p/b.jpg"}));
  EXPECT_EQ(app->nav->depth(), 1);
  EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(PhotoListScreenTest, EachTapActsOnItsOwnResultAndTheChooserStaysUsable) {
  storeSets({{"/p/gone.jpg"}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;
  // Holds the answers back, so that both taps are made before either check has a result.
  disk->gate.close();  // the file system is slow to answer
  tap(screen, 0);
  tap(screen, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(console.lines().isEmpty());
  EXPECT_EQ(app->nav->depth(), 1);
  disk->gate.open();
  // One chooser and two dialogs: the second tap is neither merged with the first nor ignored while
  // that one is pending.
  ASSERT_TRUE(waitForOutcome(3));
  EXPECT_EQ(console.lines(), (QStringList{"/p/gone.jpg" + kMissing, "/p/gone.jpg" + kMissing}));
  EXPECT_EQ(dialogs().size(), 2);
}

TEST_F(PhotoListScreenTest, ADoubleClickOnACardIsOneTap) {
  disk->addFiles({"/p/a.jpg"});
  storeSets({{"/p/a.jpg"}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;
  Card* card = screen->list()->cardAt(0);
  ASSERT_NE(card, nullptr);
  // What a double click delivers: press, release, press, double click, release.
  QTest::mouseClick(card, Qt::LeftButton);
  // The first click has already started a check; the rest of the sequence must not start another,
  // which would show as a second console line and a depth of 3.
  QTest::mousePress(card, Qt::LeftButton);
  QTest::mouseDClick(card, Qt::LeftButton);
  QTest::mouseRelease(card, Qt::LeftButton);
  ASSERT_TRUE(waitForOutcome());
  ASSERT_TRUE(drainToQuiet());  // a second check, and its slide show, would be done by now
  EXPECT_EQ(console.lines(), QStringList{"/p/a.jpg" + kExists});
  EXPECT_EQ(app->nav->depth(), 2);
}

TEST_F(PhotoListScreenTest, AChooserClosedMidCheckIsLeftAlone) {
  storeSets({{"/p/gone.jpg"}});
  PhotoListScreen* screen = open();
  ConsoleCapture console;
  disk->gate.close();
  tap(screen, 0);
  // Destroys the chooser while its check waits at the gate. The check must still finish and print
  // its line without touching the deleted screen, so the pointer above is dead from here on.
  app.reset();
  disk->gate.open();
  ASSERT_TRUE(waitFor([&] { return !console.lines().isEmpty(); }, "a console line"));
  ASSERT_TRUE(drainToQuiet());
  EXPECT_EQ(console.lines(), QStringList{"/p/gone.jpg" + kMissing});
}

TEST_F(PhotoListScreenTest, AResultArrivingAfterTheChooserWasLeftIsDropped) {
  disk->addFiles({"/p/a.jpg"});
  storeSets({{"/p/a.jpg"}, {"/p/gone.jpg"}});
  for (int card : {0, 1}) {  // one would open the slide show, the other the dialog
    SCOPED_TRACE(card);
    PhotoListScreen* screen = open();
    ConsoleCapture console;
    disk->gate.close();  // a slow or network folder
    tap(screen, card);
    // Going back puts a home screen on top and keeps the chooser below it, so the chooser is alive
    // but no longer on top when the answer arrives.
    screen->header()->backButton()->click();
    ASSERT_NE(app->top<HomeScreen>(), nullptr);
    disk->gate.open();
    // The home screen's own size lines come first; then the check's line and the drop's.
    const QString dropped =
        QStringLiteral("The check of \"set%1\" ended after its set chooser was left; its result is dropped.").arg(card);
    ASSERT_TRUE(waitFor([&] { return console.lines().contains(dropped); }, "the console line of the dropped photo"));
    ASSERT_TRUE(drainToQuiet());
    EXPECT_EQ(console.lines().last(), dropped);
    // Takes the last line but one: with four lines, mid(2, 1) is the third. The check's own line
    // is thus printed even though its result is dropped.
    EXPECT_EQ(console.lines().mid(console.lines().size() - 2, 1),
              QStringList(card == 0 ? QStringLiteral("/p/a.jpg") + kExists : QStringLiteral("/p/gone.jpg") + kMissing));
    EXPECT_NE(app->top<HomeScreen>(), nullptr);
    EXPECT_EQ(app->nav->depth(), 2);
    EXPECT_TRUE(dialogs().isEmpty());
  }
}

TEST_F(PhotoListScreenTest, NoStoredSetLeavesOnlyTheBackArrow) {
  PhotoListScreen* screen = open();
  // An empty optional would mean the list has not been read; here it has been read and holds no
  // sets.
  ASSERT_TRUE(screen->list()->sets().has_value());
  EXPECT_TRUE(screen->list()->sets()->isEmpty());
  EXPECT_EQ(screen->list()->madeCards(), 0);
  saveScreenshot(app->nav.get(), QStringLiteral("photo_list_empty_1280x720"));
}

TEST_F(PhotoListScreenTest, LayoutFollowsTheWidthInsideAFixedMargin) {
  // Three sets give three cards to measure; only the middle one lacks a photo, so tapping it
  // brings up the dialog for the second screenshot.
  storeSets({{}, {"/p/gone.jpg"}, {}});
  for (QSize window : {QSize(1280, 720), QSize(800, 600), QSize(640, 400)}) {
    SCOPED_TRACE(window.width());
    PhotoListScreen* screen = open(window);
    // Floating point on purpose: at 1280 wide, W / 30 is 42.67, which integer division would cut
    // to 42.
    const qreal W = window.width(), H = window.height();
    HeaderRow* header = screen->header();
    EXPECT_EQ(header->geometry().topLeft(), QPoint(20, 20));
    EXPECT_EQ(header->width(), W - 40);
    EXPECT_EQ(header->backButton()->iconExtent(), W / 30);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("どのセットで遊びますか？"));
    EXPECT_NEAR(QFontInfo(header->titleLabel()->font()).pixelSize(), W / 20, 1);
    EXPECT_EQ(header->titleLabel()->font().weight(), QFont::Black);
    const QRect list = screen->list()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge. The
    // tolerance of 1 covers rounding to whole pixels: the gap is 64 at 1280 wide and 32 at 640.
    EXPECT_NEAR(list.top() - (header->geometry().bottom() + 1), W / 20, 1);
    EXPECT_NEAR(H - 20 - (list.bottom() + 1), W / 30, 1);
    EXPECT_EQ(list.left(), 20);
    EXPECT_EQ(list.width(), W - 40);
    ASSERT_NE(screen->list()->cardAt(0), nullptr);
    // Card spacing follows the window's height, not its width: 144 pixels at 720 high, 80 at 400.
    EXPECT_NEAR(screen->list()->cardAt(1)->y() - screen->list()->cardAt(0)->y(), H / 5, 1);
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    saveScreenshot(app->nav.get(), QStringLiteral("photo_list_") + size);
    tap(screen, 1);
    ASSERT_TRUE(waitForOutcome());
    saveScreenshot(app->nav.get(), QStringLiteral("photo_list_missing_dialog_") + size);
  }
}

TEST_F(PhotoListScreenTest, MovesFromHomeToASlideShowAndBackEachOpenAFreshScreen) {
  disk->addFiles({"/p/a.jpg"});
  storeSets({{"/p/a.jpg"}});
  app = std::make_unique<AppHarness>();
  app->nav->showFirst(new HomeScreen(testContext()));
  QTest::mouseClick(app->top<HomeScreen>()->playButton(), Qt::LeftButton);
  ASSERT_NE(app->top<PhotoListScreen>(), nullptr);
  EXPECT_GT(app->top()->x(), 0);  // forward: in from the right
  PhotoListScreen* chooser = waitForList();
  // Finishes the move before the next tap, so the x offset checked later belongs to the new
  // transition alone.
  app->settle();

  tap(chooser, 0);
  ASSERT_TRUE(waitForOutcome(3));
  auto* slide = app->top<SlideScreen>();
  ASSERT_NE(slide, nullptr);
  app->settle();

  slide->header()->backButton()->click();
  ASSERT_NE(app->top<PhotoListScreen>(), nullptr);
  EXPECT_LT(app->top()->x(), 0);  // back-slide: in from the left
  PhotoListScreen* fresh = waitForList();
  // Comparing the addresses is sound because the first chooser is still on the stack, so its
  // memory cannot have been reused.
  EXPECT_NE(fresh, chooser);
  EXPECT_EQ(fresh->list()->sets()->size(), 1);  // read anew
  // Reading the store again builds a new model object, even though the set is the same one.
  EXPECT_NE(fresh->list()->sets()->at(0), slide->photoModel);
  app->settle();

  fresh->header()->backButton()->click();
  auto* home = app->top<HomeScreen>();
  ASSERT_NE(home, nullptr);
  EXPECT_LT(home->x(), 0);
  // Home, chooser, slide show, chooser, home: moving back adds a screen too, so the count grows
  // with each of the four moves.
  EXPECT_EQ(app->nav->depth(), 5);  // nothing was removed on the way
  EXPECT_EQ(app->nav->entry(1), chooser);
}

}  // namespace
