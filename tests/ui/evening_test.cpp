// CTest labels: text_and_files

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "support/console_capture.h"
#include "support/editor_fixture.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/play/roulette_state.h"
#include "ui/screens/play/slide_show_state.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"

namespace {

using namespace std::chrono_literals;

// A whole evening through the real screens and the real store on disk: a set is made, played,
// renamed, and refused once one of its files has gone.
class Evening : public EditorFixture {
 protected:
  // A null result is recorded as a failure but still returned and the test runs on, so a caller
  // about to use the pointer relies on that screen being on top.
  template <class S>
  S* top() {
    app->settle();
    auto* s = app->top<S>();
    EXPECT_NE(s, nullptr);
    return s;
  }
  // For a screen that comes only after work that ends later, such as the check of a set's files;
  // top() then settles the app and fetches it.
  template <class S>
  S* waitForTop() {
    EXPECT_TRUE(waitFor([&] { return app->top<S>() != nullptr; }, "the screen to come on top"));
    return top<S>();
  }
  // Needs the home screen on top. It returns once the list has been read, so the caller can click
  // a card at once.
  PhotoListScreen* openChooserFromHome() {
    click(top<HomeScreen>()->playButton());
    auto* chooser = top<PhotoListScreen>();
    EXPECT_TRUE(waitFor([&] { return !chooser->list()->isReading(); }, "the chooser's set list to finish reading"));
    return chooser;
  }
  // Made with the fixture, after the test's services and before the test body opens a screen, so
  // timers started there wait for advance().
  VirtualClock clock;
  FakeAudio audio;
};

TEST_F(Evening, MakePlayRenameAndMissAPhoto) {
  const QStringList photos{photo("0.jpg"), photo("1.jpg"), photo("2.jpg")};
  app = std::make_unique<AppHarness>();
  app->nav->showFirst(new HomeScreen(testContext()));

  // Make a set of three photos.
  click(top<HomeScreen>()->editButton());
  EditListScreen* list = top<EditListScreen>();
  ASSERT_TRUE(waitFor([&] { return !list->list()->isReading(); }, "the set list to finish reading"));
  click(list->newButton());
  RegisterScreen* reg = top<RegisterScreen>();
  type(reg, QStringLiteral("夜"));
  for (const QString& p : photos) {
    // The path is queued before the click because the click is what opens the file dialog.
    dialog.queue(p);
    click(reg->addButton());
  }
  click(reg->registerButton());
  list = freshList();
  ASSERT_EQ(list->list()->sets()->size(), 1);
  EXPECT_EQ(savedFile(), storeFileFor({{"夜", photos}}));

  // Play it: chooser, check, slide show to its second photo.
  click(list->header()->backButton());
  PhotoListScreen* chooser = openChooserFromHome();
  {
    // This capture ends with the block, before the refusal further down starts one of its own.
    ConsoleCapture console;
    click(chooser->list()->cardAt(0));
    auto* slide = waitForTop<SlideScreen>();
    ASSERT_NE(slide, nullptr);
    QStringList expected;
    for (const QString& p : photos) expected << p + QStringLiteral("は存在します");
    EXPECT_EQ(console.lines().filter(QStringLiteral("存在")), expected);
    click(slide->startButton());
    // advance() also fires a deadline that falls exactly on its target, so one showTime is enough
    // to go from photo 0 to photo 1.
    clock.advance(SlideShowState::showTime);
    EXPECT_EQ(slide->state().currentIndex, 1);

    // The roulette settles six photos on, with the decision sound.
    click(slide->rouletteButton());
    auto* roulette = top<RouletteScreen>();
    EXPECT_EQ(roulette->photoModel, slide->photoModel);
    click(roulette->startStopButton());
    clock.advance(1000ms);
    // Read before the stop click, because the six further steps are counted from the photo showing
    // at that moment.
    const int onShow = roulette->state().currentIndex;
    click(roulette->startStopButton());
    clock.advance(10s);
    // Six steps over three photos are two full rounds, so the roulette ends where it was: from 1,
    // (1 + 6) % 3 = 1.
    EXPECT_EQ(roulette->state().currentIndex, (onShow + 6) % 3);
    EXPECT_EQ(audio.soundsPlayed().last(), QStringLiteral("sounds/kime.mp3"));

    // Back to a fresh slide show, into the grid and back, and back to a fresh chooser.
    click(roulette->header()->backButton());
    auto* slide2 = top<SlideScreen>();
    ASSERT_NE(slide2, slide);
    click(slide2->allImagesButton());
    click(top<AllImagesScreen>()->header()->backButton());
    auto* slide3 = top<SlideScreen>();
    ASSERT_NE(slide3, slide2);
    click(slide3->header()->backButton());
    auto* chooser2 = top<PhotoListScreen>();
    ASSERT_NE(chooser2, chooser);
    // Carries the new chooser out of the block; the steps below must not go on with the earlier
    // one.
    chooser = chooser2;
  }

  // Rename the set in the editor.
  ASSERT_TRUE(waitFor([&] { return !chooser->list()->isReading(); }, "the chooser's set list to finish reading"));
  click(chooser->header()->backButton());
  click(top<HomeScreen>()->editButton());
  list = top<EditListScreen>();
  ASSERT_TRUE(waitFor([&] { return list->list()->cardAt(0) != nullptr; }, "the first set's card"));
  click(list->list()->cardAt(0));
  EditScreen* edit = top<EditScreen>();
  ASSERT_TRUE(waitFor([&] { return !edit->editState().isLoading(); }, "the editor to finish loading its set"));
  // The typed text joins the loaded name, 夜 and 更け making 夜更け, which is why the editor has to
  // finish loading first.
  type(edit, QStringLiteral("更け"));
  click(edit->registerButton());
  list = freshList();
  EXPECT_EQ(list->list()->cardAt(0)->text(), QStringLiteral("夜更け"));

  // One file goes; the chooser refuses the set.
  ASSERT_TRUE(QFile::remove(photos[1]));
  click(list->header()->backButton());
  chooser = openChooserFromHome();
  ConsoleCapture console;
  click(chooser->list()->cardAt(0));
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }, "a dialog on top"));
  EXPECT_EQ(topDialog()->title()->text(),
            QStringLiteral("写真名が変更、もしくは元のフォルダから移動しています。\n「セットを作成・編集」で編集してください。"));
  // The line for the third photo shows that the check goes on past the missing second one.
  EXPECT_EQ(console.lines().filter(QStringLiteral("存在")),
            QStringList({photos[0] + QStringLiteral("は存在します"), photos[1] + QStringLiteral("が存在しません"),
                         photos[2] + QStringLiteral("は存在します")}));
  // The refusal leaves the store as it was: the renamed set still lists all three paths, the
  // removed file's included.
  EXPECT_EQ(savedFile(), storeFileFor({{"夜更け", photos}}));
}

}  // namespace
