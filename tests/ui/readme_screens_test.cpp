// CTest labels: text_and_files

// The evening the README shows, played through the real screens with the sample photos: a set
// made in the editor, chosen, shown as a slide show, a settled roulette and the grid. Each stop
// is saved as readme_*.png under the screenshots folder (scripts/update_readme_screenshots copies
// them into docs/), and each checks what the picture is meant to show.
#include <QCoreApplication>
#include <QTest>

#include "support/console_capture.h"
#include "support/editor_fixture.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/photo_view.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/show_grid.h"
#include "ui/widgets/photo_list.h"

namespace {

using namespace std::chrono_literals;

class ReadmeScreens : public EditorFixture {
 protected:
  void shoot(const char* name) {
    app->settle();
    QCoreApplication::processEvents();
    saveScreenshot(app->nav.get(), QStringLiteral("readme_") + QLatin1String(name));
  }
  static bool decoded(PhotoView* view) { return !view->shownImage().isNull(); }

  VirtualClock clock;
  FakeAudio audio;
};

TEST_F(ReadmeScreens, AnEveningWithTheSamplePhotos) {
  QStringList photos;
  for (int i = 0; i < 10; ++i)
    photos << QCoreApplication::applicationDirPath() + QStringLiteral("/assets/images/%1.jpg").arg(i);
  writeStoreFile(storeFileFor({{"動物", photos.mid(0, 4)}, {"街かど", photos.mid(4, 3)}}));

  app = std::make_unique<AppHarness>(QSize(1280, 720));
  app->nav->showFirst(new HomeScreen(testContext()));
  shoot("home");

  // The editor: a new set of the ten photos, named, with every thumbnail decoded.
  click(app->top<HomeScreen>()->editButton());
  EditListScreen* editList = freshList();
  ASSERT_NE(editList, nullptr);
  click(editList->newButton());
  RegisterScreen* editor = loadedEditorOnTop<RegisterScreen>();
  ASSERT_NE(editor, nullptr);
  type(editor, QStringLiteral("夏の旅行"));
  editor->registerState().appendPhotos(photos);
  ASSERT_TRUE(waitFor(
      [&] {
        for (int i = 0; i < 10; ++i)
          if (editor->grid()->tileAt(i) && !editor->grid()->tileAt(i)->isDecoded()) return false;
        return editor->grid()->tileAt(0) != nullptr;
      }, "the editor's first ten tiles to show their photos"));
  shoot("editor");
  click(editor->registerButton());
  ASSERT_TRUE(waitFor([&] { return app->top<EditListScreen>() != nullptr; }, "the set list after 登録"));
  PreferencesStore::waitForWrites();

  // The chooser with the three sets, then the new one played.
  app->nav->showFirst(new HomeScreen(testContext()));
  click(app->top<HomeScreen>()->playButton());
  app->settle();
  auto* chooser = app->top<PhotoListScreen>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(waitFor([&] { return !chooser->list()->isReading(); }, "the chooser's set list to finish reading"));
  ASSERT_EQ(chooser->list()->sets()->size(), 3);
  shoot("chooser");
  QTest::mouseClick(chooser->list()->cardAt(2), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return app->top<SlideScreen>() != nullptr; }, "the slide show to come on top"));
  auto* slide = app->top<SlideScreen>();
  app->settle();
  slide->startButton()->click();
  clock.advance(6s);  // the second photo
  ASSERT_TRUE(waitFor([&] { return decoded(slide->photoView()); }, "the slide show's photo to be decoded"));
  shoot("slide_show");

  // The roulette, started, stopped and settled on one photo.
  slide->rouletteButton()->click();
  app->settle();
  auto* roulette = app->top<RouletteScreen>();
  ASSERT_NE(roulette, nullptr);
  roulette->startStopButton()->click();
  clock.advance(2200ms);
  roulette->startStopButton()->click();
  clock.advance(6s);
  ASSERT_TRUE(roulette->state().canStart) << "not settled";
  ASSERT_TRUE(waitFor([&] { return decoded(roulette->photoView()); }, "the roulette's photo to be decoded"));
  shoot("roulette_settled");

  // The grid of all ten photos.
  roulette->header()->backButton()->click();
  app->settle();
  slide = app->top<SlideScreen>();
  ASSERT_NE(slide, nullptr);
  slide->allImagesButton()->click();
  app->settle();
  auto* grid = app->top<AllImagesScreen>();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->grid()->paths(), photos);
  app->nav->grab();  // painting asks for the photos in view
  ASSERT_TRUE(waitFor([&] { return !grid->grid()->hasPendingTiles(); }, "every tile in view of the grid of all photos to get its photo"));
  shoot("grid");
}

}  // namespace
