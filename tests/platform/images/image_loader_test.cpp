// CTest labels: text_and_files

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/images/image_loader.h"
#include "support/await_task.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/test_services.h"
#include "support/wait_for.h"

using namespace std::chrono_literals;

namespace {

class ImageLoaderTest : public ::testing::Test {
 protected:
  QImage loadNow(const QString& path, QSize box) {
    const auto image = awaitTask(testContext().images().load(path, box));
    EXPECT_TRUE(image.finished) << "load did not finish: " << path.toStdString();
    return image.value.value_or(QImage());
  }

  PhotoFolder folder;
  QDir dir = folder.dir();
};

TEST(ImageLoaderFit, ScalesDownKeepingProportionsAndNeverEnlarges) {
  struct Case {
    QSize image, box, expected;
  } cases[] = {
      {{400, 300}, {200, 200}, {200, 150}},  {{300, 600}, {100, 100}, {50, 100}},
      {{400, 300}, {1000, 1000}, {400, 300}}, {{6000, 4000}, {896, 576}, {864, 576}},
      {{5000, 10}, {100, 100}, {100, 1}},     {{40, 60}, {20, 20}, {13, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageLoader::fittedSize(c.image, c.box), c.expected) << c.image.width();
}

TEST_F(ImageLoaderTest, DecodesAtTheSizeOfTheBoxNeverLarger) {
  struct Case {
    const char* name;
    const char* format;
    QSize stored, box, expected;
  } cases[] = {
      {"wide.jpg", "JPG", {400, 300}, {200, 200}, {200, 150}},
      {"tall.png", "PNG", {300, 600}, {100, 100}, {50, 100}},
      {"small.jpg", "JPG", {120, 80}, {1000, 1000}, {120, 80}},
      {"png_named.jpg", "PNG", {200, 100}, {100, 100}, {100, 50}},
  };
  for (const Case& c : cases) {
    const QString path = folder.photo(c.name, c.stored, c.format);
    const QImage image = loadNow(path, c.box);
    EXPECT_EQ(image.size(), c.expected) << c.name;
    // Left half red, right half blue, scaled with the image.
    EXPECT_GT(image.pixelColor(1, image.height() / 2).red(), 200) << c.name;
    EXPECT_GT(image.pixelColor(image.width() - 2, image.height() / 2).blue(), 200) << c.name;
  }
}

TEST_F(ImageLoaderTest, AppliesTheExifOrientation) {
  // Stored 60×40 red|blue, to be turned a quarter clockwise: upright 40×60, red on top.
  const QString path = fixtures::writeExifJpeg(dir, folder.fileName("turned.jpg"), {60, 40}, 6);
  for (QSize box : {QSize(1000, 1000), QSize(20, 20)}) {
    const QImage image = loadNow(path, box);
    EXPECT_EQ(image.size(), ImageLoader::fittedSize({40, 60}, box));
    EXPECT_GT(image.pixelColor(image.width() / 2, 1).red(), 200);
    EXPECT_GT(image.pixelColor(image.width() / 2, image.height() - 2).blue(), 200);
  }
}

TEST_F(ImageLoaderTest, UnusableFilesGiveANullImage) {
  const QString paths[] = {
      folder.filePath("missing.jpg"),
      folder.bytes("text.jpg", "these are not the pixels you are looking for"),
      folder.bytes("empty.png", ""),
      fixtures::writePngClaimingSize(dir, folder.fileName("huge.png"), 100000, 100000),
      fixtures::writeJpegClaimingSize(dir, folder.fileName("huge.jpg"), 60000, 60000),
      dir.path(),
      "",
  };
  for (const QString& path : paths) {
    EXPECT_TRUE(loadNow(path, {100, 100}).isNull()) << path.toStdString();
    EXPECT_FALSE(testContext().images().cached(path, {100, 100})) << path.toStdString();
  }
  const QString fine = folder.photo("fine.png", {10, 10}, "PNG");
  EXPECT_TRUE(loadNow(fine, {0, 0}).isNull());
}

TEST_F(ImageLoaderTest, OnlyRegularFilesAreDecodedSoAFifoGivesANullImageAtOnce) {
  // Opening a FIFO blocks until someone writes to it, as a file on a hung network share does.
  const QString fifo = folder.filePath("pipe.jpg");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(loadNow(fifo, {100, 100}).isNull());
  EXPECT_TRUE(loadNow(QStringLiteral("/dev/zero"), {100, 100}).isNull());
}

TEST_F(ImageLoaderTest, DecodesThatDoNotFinishHoldUpOtherPhotosOnlyBriefly) {
  struct Stuck {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
  };
  const auto stuck = std::make_shared<Stuck>();
  // A loader of its own, whose disk never answers for the stuck files.
  ImageLoader loader([stuck](const QString& path, QSize box) {
    if (path.contains(QStringLiteral("stuck"))) {
      std::unique_lock lock(stuck->mutex);
      stuck->changed.wait(lock, [&] { return stuck->released; });
      return QImage();
    }
    return ImageLoader::decodeFile(path, box);
  });
  // More stuck decodes than there are decoder threads.
  std::vector<QCoro::Task<QImage>> hanging;
  for (int i = 0; i < ImageLoader::decodeThreads + 2; ++i)
    hanging.push_back(loader.load(folder.filePath(QStringLiteral("stuck%1.jpg").arg(i)), {100, 100}));
  const QString fine = folder.photo("fine.jpg", {200, 100}, "JPG");
  const auto image = awaitTask(loader.load(fine, {100, 100}), 5s).value;
  {
    const std::lock_guard lock(stuck->mutex);
    stuck->released = true;
    stuck->changed.notify_all();
  }
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), QSize(100, 50));
  for (auto& task : hanging) EXPECT_TRUE(awaitTask(std::move(task), 5s).finished);
  EXPECT_TRUE(loader.end(5s));
}

TEST_F(ImageLoaderTest, AFailureIsNotRemembered) {
  // The host may put a moved photo back while the app runs.
  // Several boxes, since a failure that ends fast is where a remembered result would hide.
  const QString path = folder.filePath("back_later.png");
  for (int side = 10; side < 50; ++side) EXPECT_TRUE(loadNow(path, {side, side}).isNull());
  ASSERT_EQ(folder.photo("back_later.png", {100, 100}, "PNG"), path);
  for (int side = 10; side < 50; ++side) EXPECT_EQ(loadNow(path, {side, side}).size(), QSize(side, side));
}

TEST_F(ImageLoaderTest, ResumesOnTheUiThreadAndThenAnswersFromTheCacheAtOnce) {
  const QString path = folder.photo("a.jpg", {300, 200}, "JPG");
  ImageLoader& loader = testContext().images();
  EXPECT_FALSE(loader.cached(path, {150, 150}));

  auto resumedOn = [](QString p) -> QCoro::Task<QThread*> {
    co_await testContext().images().load(p, {150, 150});
    co_return QThread::currentThread();
  };
  EXPECT_EQ(awaitTask(resumedOn(path)).value, QCoreApplication::instance()->thread());

  const std::optional<QImage> hit = loader.cached(path, {150, 150});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->size(), QSize(150, 100));
  auto again = loader.load(path, {150, 150});
  EXPECT_TRUE(again.isReady());
  // Another box is another decode.
  EXPECT_FALSE(loader.cached(path, {100, 100}));
}

TEST_F(ImageLoaderTest, IdenticalRequestsShareOneDecode) {
  const QString path = folder.photo("shared.png", {800, 600}, "PNG");
  ImageLoader& loader = testContext().images();
  auto first = loader.load(path, {200, 200});
  auto second = loader.load(path, {200, 200});
  const QImage a = awaitTask(std::move(first)).value.value_or(QImage());
  const QImage b = awaitTask(std::move(second)).value.value_or(QImage());
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a.constBits(), b.constBits());
}

TEST_F(ImageLoaderTest, PrefetchFillsTheCache) {
  const QString path = folder.photo("next.jpg", {640, 480}, "JPG");
  testContext().images().prefetch(path, {320, 320});
  EXPECT_TRUE(waitFor([&] { return testContext().images().cached(path, {320, 320}).has_value(); }, "the photo decoded into the cache at 320x320", 10000));
  EXPECT_EQ(testContext().images().cached(path, {320, 320})->size(), QSize(320, 240));
}

}  // namespace
