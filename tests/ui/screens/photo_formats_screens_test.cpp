// CTest labels: text_and_files

// A set of a phone's HEIC (turned by its irot box), an AVIF and a lossless WebP with alpha, shown
// as a host plays it: the slide show, the roulette, the grid of all photos and an editor's tiles
// show the photos upright, never the placeholder.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/editor_fixture.h"
#include "support/fake_audio.h"
#include "support/image_fixtures.h"
#include "support/photo_format_fixtures.h"
#include "support/virtual_clock.h"
#include "support/wait_for.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/photo_view.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/show_grid.h"

namespace {

namespace pf = photo_format_fixtures;

class PhotoFormatsOnScreen : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    QImage clear(QSize(90, 60), QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.fill(QColor(250, 200, 0));
    paths = {photos.bytes(QStringLiteral("IMG_0042.HEIC"),
                          pf::heif(fixtures::twoColourImage({96, 64}), {.orientation = heif_orientation_rotate_90_cw})),
             photos.bytes(QStringLiteral("ウェブの 画像.avif"),
                          pf::heif(fixtures::twoColourImage({96, 64}, Qt::green, Qt::green), {.codec = pf::Heif::av1})),
             photos.bytes(QStringLiteral("保存した 画像.webp"), pf::webp(clear, {.lossless = true}))};
    model = std::make_shared<PhotoModel>(QStringLiteral("形式 いろいろ"), paths);
  }

  // The photo a view shows once it has been decoded, upright: the HEIC stands, red on top.
  static void expectUprightHeic(PhotoView* view) {
    ASSERT_TRUE(waitFor([&] { return !view->shownImage().isNull(); }, "the photo view to show a decoded photo"));
    const QImage shown = view->shownImage();
    EXPECT_NE(shown, ImageLoader::decodeFile(placeholderFile(), view->deviceBox()));
    EXPECT_GT(shown.height(), shown.width());
    EXPECT_GT(shown.pixelColor(shown.width() / 2, 2).red(), 180);
    EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() - 3).blue(), 180);
  }

  FakeAudio audio;
  PhotoFolder photos;
  QStringList paths;
  PhotoModelPtr model;
};

TEST_F(PhotoFormatsOnScreen, EachViewShowsThePhotosUpright) {
  {
    // The play screens go before the clock they tick on.
    VirtualClock clock;
    AppHarness play(QSize(1280, 720));
    play.nav->showFirst(new SlideScreen(testContext(), model));
    play.top<SlideScreen>()->startButton()->click();
    expectUprightHeic(play.top<SlideScreen>()->photoView());

    // The roulette ticks on the test's clock until it comes to the HEIC.
    play.nav->showFirst(new RouletteScreen(testContext(), model));
    auto* roulette = play.top<RouletteScreen>();
    roulette->startStopButton()->click();
    for (int i = 0; i < 200 && roulette->photoView()->photoPath() != paths[0]; ++i) clock.advance(Millis(20));
    ASSERT_EQ(roulette->photoView()->photoPath(), paths[0]);
    expectUprightHeic(roulette->photoView());

    play.nav->showFirst(new AllImagesScreen(testContext(), model));
    ShowGrid* grid = play.top<AllImagesScreen>()->grid();
    play.nav->grab();
    ASSERT_TRUE(waitFor([&] { return !grid->hasPendingTiles(); }, "every tile in view of the grid to get its photo"));
    const QImage shot = saveScreenshot(play.nav.get(), QStringLiteral("all_images_photo_formats"));
    const QPoint origin = grid->mapTo(play.nav.get(), QPoint(0, 0));
    const auto at = [&](int k, qreal fx, qreal fy) {
      const QRectF r = grid->tileRect(k);
      return shot.pixelColor((r.topLeft() + QPointF(r.width() * fx, r.height() * fy) + origin).toPoint());
    };
    EXPECT_GT(at(0, 0.5, 0.3).red(), 180);  // the HEIC stands: red above blue
    EXPECT_GT(at(0, 0.5, 0.7).blue(), 180);
    EXPECT_GT(at(1, 0.5, 0.5).green(), 180);  // the AVIF
    EXPECT_GT(at(2, 0.5, 0.5).red(), 200);    // the WebP's yellow
    EXPECT_GT(at(2, 0.5, 0.5).green(), 150);
  }

  // An editor's tiles.
  RegisterScreen* s = openRegister();
  s->registerState().appendPhotos(paths);
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(waitFor([&] { return s->grid()->tileAt(k) && s->grid()->tileAt(k)->showsPhoto(); }, "the tile to show its photo")) << k;
  }
  saveScreenshot(app->nav.get(), QStringLiteral("register_photo_formats"));
}

// A phone's HEIC can take longer to decode than a 300 ms tick lasts: the roulette decodes the set
// while it waits for スタート, so each tick shows its own photo, never the one before.
TEST_F(PhotoFormatsOnScreen, TheRouletteDecodesTheSetBeforeItsFirstTick) {
  VirtualClock clock;
  AppHarness play(QSize(1280, 720));
  play.nav->showFirst(new RouletteScreen(testContext(), model));
  auto* roulette = play.top<RouletteScreen>();
  PhotoView* view = roulette->photoView();
  const QSize box = view->deviceBox();
  ImageLoader& images = testContext().images();
  ASSERT_TRUE(waitFor(
      [&] { return std::ranges::all_of(paths, [&](const QString& p) { return images.cached(p, box).has_value(); }); }, "every photo of the set decoded ahead for the roulette's box", 10000));

  roulette->startStopButton()->click();
  for (int tick = 0; tick < 4; ++tick) {
    view->grab();
    const std::optional<QImage> decoded = images.cached(view->photoPath(), box);
    ASSERT_TRUE(decoded) << tick;
    EXPECT_EQ(view->shownImage(), *decoded) << tick;
    clock.advance(Millis(300));
  }
}

}  // namespace
