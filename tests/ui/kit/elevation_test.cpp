#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/kit/dialog_card.h"
#include "ui/kit/elevation.h"
#include "ui/kit/raised_button.h"
#include "ui/kit/theme.h"

namespace {

struct Surface {
  const char* name;
  QSize size;  // a one-line question is lower than the kept shadow; a long message is larger
  qreal scale;
};

class SurfaceShadowTest : public ::testing::TestWithParam<Surface> {};

// How much darker than white a pixel of the render is, at a point in the painter's coordinates.
int darkness(const QImage& image, qreal x, qreal y) {
  const qreal scale = image.devicePixelRatio();
  return 255 - qRed(image.pixel(int(x * scale), int(y * scale)));
}

TEST_P(SurfaceShadowTest, FallsEvenlyAroundASurfaceOfAnySize) {
  const Surface s = GetParam();
  constexpr int margin = 120;
  QImage image((s.size + QSize(2 * margin, 2 * margin)) * s.scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(s.scale);
  image.fill(Qt::white);
  const QRectF surface(QPointF(margin, margin), QSizeF(s.size));
  {
    QPainter p(&image);
    paintSurfaceShadow(p, surface, DialogCard::elevation, DialogCard::cornerRadius);
    p.fillRect(surface, Qt::white);
  }

  // Beneath the surface, where the shadow falls, it is dark next to the edge and gone far away.
  EXPECT_GE(darkness(image, surface.center().x(), surface.bottom() + 1), 50);
  EXPECT_LE(darkness(image, surface.center().x(), surface.bottom() + margin - 2), 1);
  EXPECT_LE(darkness(image, surface.left() - margin + 2, surface.center().y()), 1);

  // The same on the left as on the right, and the same all along the bottom: no seam where the
  // kept shadow's pieces meet. Counted in the image's own pixels, the k-th outside each edge.
  const int left = qRound(surface.left() * s.scale);
  const int right = qRound(surface.right() * s.scale);
  const int middle = qRound(surface.center().y() * s.scale);
  const auto dark = [&](int x, int y) { return 255 - qRed(image.pixel(x, y)); };
  for (int k = 1; k < 60 * s.scale; k += 3) {
    SCOPED_TRACE(k);
    EXPECT_GE(dark(left - k, middle), k < 20 * s.scale ? 5 : 0);
    EXPECT_NEAR(dark(left - k, middle), dark(right + k - 1, middle), 1);
  }
  const int below = qRound((surface.bottom() + 8) * s.scale);
  for (int x = left + qRound(70 * s.scale); x < right - qRound(70 * s.scale); ++x)
    ASSERT_NEAR(dark(x, below), dark(left + qRound(70 * s.scale), below), 1) << "at x " << x;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceShadowTest,
                         ::testing::Values(Surface{"OneLineQuestion", {300, 116}, 1}, Surface{"LongMessage", {693, 390}, 1},
                                           Surface{"LongMessageAt150Percent", {693, 390}, 1.5},
                                           Surface{"OneLineQuestionAt200Percent", {300, 116}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A raised widget on a white page: its shadow lies below it, the more the higher it is raised,
// and the page is white again a little way off.
TEST(Elevation, ARaisedButtonCastsItsShadowBelowItselfByItsElevation) {
  QWidget page;
  page.resize(300, 200);
  page.setAutoFillBackground(true);
  QPalette white = page.palette();
  white.setColor(QPalette::Window, Qt::white);
  page.setPalette(white);
  auto* button = new RaisedButton(QStringLiteral("登録"), theme::green, theme::white, &page);
  button->setMetrics(QSizeF(160, 48), 16, false);
  button->move(70, 40);
  const auto darkBelow = [&](qreal elevation) {
    setElevation(button, elevation);
    const QImage shown = page.grab().toImage();
    const int x = button->geometry().center().x();
    const int bottom = button->geometry().bottom();
    EXPECT_EQ(qRed(shown.pixel(x, bottom + 60)), 255) << elevation;
    EXPECT_EQ(qRed(shown.pixel(x, button->geometry().top() - 30)), 255) << elevation;
    return 255 - qRed(shown.pixel(x, bottom + 4));
  };
  const int low = darkBelow(2);
  const int high = darkBelow(8);
  EXPECT_GT(low, 0);
  EXPECT_GT(high, low);
  setElevation(button, 0);
  EXPECT_EQ(button->graphicsEffect(), nullptr);
}

}  // namespace
