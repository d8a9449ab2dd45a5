// CTest labels: text_and_files

#include <QLabel>
#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_harness.h"
#include "support/console_capture.h"
#include "support/malformed_stores.h"
#include "support/store_fixture.h"
#include "support/test_services.h"
#include "support/wait_for.h"
#include "ui/kit/card.h"
#include "ui/kit/header_row.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/raised_button.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/edit_list.h"

namespace {

// Runs the edit list screen against a store file written by each test. The file has to be written
// before open(), which builds the screen and returns once its list has finished reading.
class EditListScreenTest : public StoreFixture {
 protected:
  // Stores sets with these titles, as the store file holds them.
  void storeTitles(const QStringList& titles) {
    // Titles are pasted in unescaped, so they must not contain quotes or backslashes.
    QByteArray sets;
    for (const QString& t : titles) {
      if (!sets.isEmpty()) sets += ',';
      sets += "\"{\\\"title\\\":\\\"" + t.toUtf8() + "\\\",\\\"photoPathList\\\":[]}\"";
    }
    // Each set is a JSON object held as a string inside the array, hence the doubled escapes. A
    // single title "a" gives {"pkrmapp.photoListKey":["{\"title\":\"a\",\"photoPathList\":[]}"]}.
    writeStoreFile("{\"pkrmapp.photoListKey\":[" + sets + "]}");
  }

  // Each call replaces app, so a screen, list or card pointer from an earlier call must not be
  // used after it.
  EditListScreen* open(QSize window = QSize(1280, 720)) {
    app = std::make_unique<AppHarness>(window);
    app->nav->showFirst(new EditListScreen(testContext()));
    auto* screen = app->top<EditListScreen>();
    // The list reads asynchronously and its cards mean nothing until it is done. This is EXPECT
    // and not ASSERT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(waitFor([&] { return !screen->list()->isReading(); }, "the screen's set list to finish reading"));
    return screen;
  }

  std::unique_ptr<AppHarness> app;
};

// A title too long for its card keeps its start and its end, so two that differ only at the end
// stay apart, and the whole title is the card's tooltip.
TEST_F(EditListScreenTest, LongTitlesAreCutInTheMiddleAndReadWholeInTheTooltip) {
  // Both titles share this start and the 40 characters after it, so only the part in brackets
  // tells them apart.
  const QString start = QStringLiteral("忘年会 2026 二次会 ");
  const QString middle = QString(40, QChar(u'宴'));
  const QStringList titles{start + middle + QStringLiteral("（会社の部）"), start + middle + QStringLiteral("（家族の部）")};
  storeTitles(titles);
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    EditListScreen* screen = open(window);
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
      Card* card = screen->list()->cardAt(i);
      ASSERT_NE(card, nullptr);
      const QString line = card->shownLine();
      EXPECT_TRUE(line.startsWith(QStringLiteral("忘年会 2026"))) << line.toStdString();
      // The last five characters take in 会社 or 家族, the only place where the two titles differ, so
      // a cut that lost them would fail here.
      EXPECT_TRUE(line.endsWith(titles[i].right(5))) << line.toStdString();
      EXPECT_TRUE(line.contains(QStringLiteral("…"))) << line.toStdString();
      EXPECT_TRUE(card->toolTip().contains(titles[i])) << card->toolTip().toStdString();
      shown << line;
    }
    EXPECT_NE(shown[0], shown[1]);
    saveScreenshot(app->nav.get(), QStringLiteral("set_list_long_titles_%1x%2").arg(window.width()).arg(window.height()));
  }
}

TEST_F(EditListScreenTest, CardsShowEveryTitleInStoredOrder) {
  storeTitles({"旅行", "", "旅行"});
  EditListScreen* screen = open();
  EditList* list = screen->list();
  ASSERT_EQ(list->sets()->size(), 3);
  for (int i = 0; i < 3; ++i) ASSERT_NE(list->cardAt(i), nullptr);
  EXPECT_EQ(list->cardAt(0)->text(), QStringLiteral("旅行"));
  EXPECT_EQ(list->cardAt(1)->text(), QString());  // a card without text
  EXPECT_EQ(list->cardAt(2)->text(), QStringLiteral("旅行"));
  EXPECT_NE(list->sets()->at(0), list->sets()->at(2));  // same title, each its own set
  // The distance from card to card follows the window's height, 720 / 5 = 144 pixels, while the
  // title's size on the next line follows its width, 1280 / 20 = 64.
  EXPECT_NEAR(list->cardAt(1)->y() - list->cardAt(0)->y(), 720 / 5.0, 1);
  EXPECT_NEAR(QFontInfo(list->cardAt(0)->font()).pixelSize(), 1280 / 20.0, 1);
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_1280x720"));
}

TEST_F(EditListScreenTest, ATitleTooLongForItsCardIsCutOnOneLine) {
  const QString long_ = QStringLiteral("二〇二六年 忘年会 第二部 ビンゴのあとの写真で一言大会 部長の名言を集めた特別編 ").repeated(4);
  storeTitles({long_, "旅行"});
  for (QSize window : {QSize(1280, 720), QSize(640, 400)}) {
    EditListScreen* screen = open(window);
    Card* card = screen->list()->cardAt(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), long_);  // the whole title stays with the set
    // The text's dark pixels lie in one band of a line's height in the card's middle, and reach
    // the card's right part: the line is cut with "…", not wrapped and clipped.
    const QImage shown = card->grab().toImage();
    // The bounds start inside out, so if no dark pixel is found bottom stays at -1 and the
    // ASSERT_GE below fails instead of measuring nothing.
    int top = shown.height(), bottom = -1, right = -1;
    // Inside the card's edges, where its shadow does not reach.
    for (int y = 4; y < shown.height() - 4; ++y)
      for (int x = 4; x < shown.width() - 4; ++x)
        if (shown.pixelColor(x, y).lightness() < 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          right = std::max(right, x);
        }
    ASSERT_GE(bottom, top);
    // A second line of text would make the band taller than one line's height.
    EXPECT_LE(bottom - top, QFontMetrics(card->font()).height());
    EXPECT_GT(right, shown.width() * 0.85);
    // The scan ends at width - 5, so text running on to the card's edge would land in the last
    // columns scanned and break this limit.
    EXPECT_LT(right, shown.width() - 8);
    saveScreenshot(app->nav.get(), QStringLiteral("edit_list_long_title_%1x%2").arg(window.width()).arg(window.height()));
  }
}

TEST_F(EditListScreenTest, NoSetsLeavesTheAreaEmpty) {
  EditListScreen* screen = open();
  // An empty store yields a list with no sets in it, unlike a failed read, which leaves sets()
  // without a value.
  EXPECT_TRUE(screen->list()->sets()->isEmpty());
  EXPECT_EQ(screen->list()->madeCards(), 0);
}

TEST_F(EditListScreenTest, AMalformedStoreLeavesTheAreaEmptyAndTheBackArrowWorks) {
  // Valid JSON throughout, but the title is a number where a string belongs.
  writeStoreFile("{\"pkrmapp.photoListKey\":[\"{\\\"title\\\":1}\"]}");
  EditListScreen* screen = open();
  EXPECT_FALSE(screen->list()->sets().has_value());
  EXPECT_EQ(screen->list()->madeCards(), 0);
  QTest::mouseClick(screen->header()->backButton(), Qt::LeftButton);
  EXPECT_NE(app->top<HomeScreen>(), nullptr);
  // The back arrow pushes a home screen on top of this one, so the depth grows to 2.
  EXPECT_EQ(app->nav->depth(), 2);
}

TEST_F(EditListScreenTest, AStoreThatCannotBeReadSaysSoInPlaceOfTheCards) {
  QList<QByteArray> files = malformed_stores::notJson() + malformed_stores::withBadPhotoLists();
  // The brackets all match, but 50,000 levels of nesting must end in the same failure line as
  // broken text.
  files.append("{\"x\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}");
  for (const QByteArray& file : files) {
    // Cut to 80 bytes because the nested file is over 100,000 bytes long.
    SCOPED_TRACE(file.left(80).toStdString());
    // The services are started afresh for each file, since the store keeps what it has read.
    restartAppServices();
    writeStoreFile(file);
    // Has to exist before open(), because the two lines counted below are written while the list
    // reads. A new capture each round keeps that count at 2.
    ConsoleCapture console;
    EditList* list = open(QSize(1280, 720))->list();
    const QLabel* line = list->failureLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("保存されたセットを読み込めませんでした"));
    EXPECT_EQ(line->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(list->viewport()->rect().contains(line->geometry()));
    EXPECT_EQ(line->width(), list->viewport()->width());
    EXPECT_NEAR(QFontInfo(line->font()).pixelSize(), 1280 / 20.0, 1);  // a card title's size
    EXPECT_EQ(list->madeCards(), 0);
    ASSERT_EQ(console.lines().size(), 2);
    EXPECT_EQ(console.lines()[0], QStringLiteral("loadPhotoList"));
    EXPECT_TRUE(console.lines()[1].startsWith(QStringLiteral("Unhandled error: "))) << console.lines()[1].toStdString();
    // A failed read must leave the user's file as it was, byte for byte.
    EXPECT_EQ(storeFileBytes(), file);
  }
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_unreadable_1280x720"));
  EXPECT_TRUE(open(QSize(640, 400))->list()->failureLine()->isVisible());  // the smallest window
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_unreadable_640x400"));
}

TEST_F(EditListScreenTest, AMendedStoreShowsItsCardsAtTheNextBuild) {
  writeStoreFile("{");
  EditListScreen* screen = open(QSize(1280, 720));
  EXPECT_TRUE(screen->list()->failureLine()->isVisible());
  // No restartAppServices() here: the test relies on a failed read not being kept, so that the
  // build caused by the resize reads the new file.
  storeTitles({"mended"});
  app->resize(QSize(800, 600));
  EXPECT_TRUE(waitFor([&] { return !screen->list()->isReading(); }, "the screen's set list to finish reading"));
  EXPECT_FALSE(screen->list()->failureLine()->isVisible());
  ASSERT_NE(screen->list()->cardAt(0), nullptr);
  EXPECT_EQ(screen->list()->cardAt(0)->text(), QStringLiteral("mended"));
}

TEST_F(EditListScreenTest, CardsKeepClearOfTheFloatingScrollBar) {
  storeTitles({"a", "b"});
  EditList* few = open(QSize(800, 600))->list();
  ASSERT_NE(few->cardAt(0), nullptr);
  EXPECT_EQ(few->cardAt(0)->width(), few->width() - 8);  // nothing to scroll: the whole width
  QStringList titles;
  for (int i = 0; i < 40; ++i) titles << QStringLiteral("セット%1").arg(i);
  restartAppServices();  // the store keeps what it read; this file is new
  storeTitles(titles);
  EditList* list = open(QSize(800, 600))->list();
  ASSERT_NE(list->cardAt(0), nullptr);
  // The viewport keeps the list's full width because the bar floats over it; it is the cards that
  // give way.
  EXPECT_EQ(list->viewport()->width(), list->width());
  const QList<QScrollBar*> bars = list->findChildren<QScrollBar*>();
  // The scroll area has scroll bars of its own among its children, so the one on show is found by
  // its visibility.
  const auto shown = std::find_if(bars.begin(), bars.end(), [](QScrollBar* b) { return b->isVisible(); });
  ASSERT_NE(shown, bars.end());
  EXPECT_EQ((*shown)->geometry().right(), list->width() - 1);
  EXPECT_EQ(list->cardAt(0)->width(), list->width() - (*shown)->width() - 8);
  EXPECT_LT(list->cardAt(0)->geometry().right(), (*shown)->geometry().left());
  (*shown)->setValue((*shown)->maximum());
  // Moving the visible bar must carry the list's own scroll position along.
  EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
  ASSERT_NE(list->cardAt(39), nullptr);
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_40_800x600"));
}

TEST_F(EditListScreenTest, ManySetsScrollByDragAndCardsAreMadeOnlyInView) {
  QStringList titles;
  for (int i = 0; i < 40; ++i) titles << QStringLiteral("セット%1").arg(i);
  storeTitles(titles);
  EditListScreen* screen = open(QSize(800, 600));
  EditList* list = screen->list();
  // At a height of 600 a card takes 120 pixels, so about five fit in view; the bound leaves room
  // for a few more but not for all 40.
  EXPECT_LT(list->madeCards(), 8);
  EXPECT_EQ(list->cardAt(39), nullptr);
  QWidget* viewport = list->viewport();
  EXPECT_TRUE(QScroller::hasScroller(viewport));
  const int x = viewport->width() / 2;
  // The scroller applies a drag on its animation ticks, so the moves are spread over real time.
  QTest::mousePress(viewport, Qt::LeftButton, {}, {x, viewport->height() - 10});
  // The pointer moves up from near the bottom edge to 10 pixels below the top, which scrolls the
  // list down.
  for (int y = viewport->height() - 20; y >= 10; y -= 10) {
    QTest::mouseMove(viewport, {x, y});
    QTest::qWait(10);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, {x, 10});
  // The scroll must be at rest before the position is set below, or its remaining motion could
  // move the list away from the end again.
  EXPECT_TRUE(waitFor([&] { return QScroller::scroller(viewport)->state() == QScroller::Inactive; }, "the kinetic scroll to come to rest"));
  EXPECT_GT(list->verticalScrollBar()->value(), 100);
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  ASSERT_NE(list->cardAt(39), nullptr);
  EXPECT_EQ(list->cardAt(1), nullptr);  // only the first card, which has the keyboard focus, stays made
  EXPECT_LT(list->madeCards(), 9);
  // 600 / 5 = 120 from card to card, of which 8 pixels are the gap, so the card is about 112 high.
  EXPECT_NEAR(list->cardAt(39)->height() + 8, 600 / 5.0, 1);
}

TEST_F(EditListScreenTest, ResizingReadsAgainAndScales) {
  storeTitles({"a"});
  EditListScreen* screen = open(QSize(1280, 720));
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_one_1280x720"));
  app->resize(QSize(800, 600));
  // The read may already be over by now, so a card on show is accepted as well as a read still
  // running.
  EXPECT_TRUE(screen->list()->isReading() || screen->list()->cardAt(0));  // every build reads again
  EXPECT_TRUE(waitFor([&] { return !screen->list()->isReading(); }, "the screen's set list to finish reading"));
  ASSERT_NE(screen->list()->cardAt(0), nullptr);
  EXPECT_NEAR(screen->list()->cardAt(0)->height() + 8, 600 / 5.0, 1);
  // Both sides come from the window's width: 800 / 3 and 800 / 15 round to 267 by 53.
  EXPECT_EQ(screen->newButton()->size(), QSizeF(800 / 3.0, 800 / 15.0).toSize());
  saveScreenshot(app->nav.get(), QStringLiteral("edit_list_one_800x600"));
}

}  // namespace
