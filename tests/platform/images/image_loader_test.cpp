// CTest labels: text_and_files

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/images/image_loader.h"
#include "platform/images/image_loader_detail.h"
#include "support/await_task.h"
#include "support/console_capture.h"
#include "support/image_fixtures.h"
#include "support/photo_files.h"
#include "support/photo_format_fixtures.h"
#include "support/test_services.h"
#include "support/wait_for.h"

using namespace std::chrono_literals;

namespace {

class ImageLoaderTest : public ::testing::Test {
 protected:
  // A load that does not finish also comes back as a null image, so the check on `finished` is
  // what tells a hang from a file that cannot be decoded.
  QImage loadNow(const QString& path, QSize box) {
    const auto image = awaitTask(testContext().images().load(path, box));
    EXPECT_TRUE(image.finished) << "load did not finish: " << path.toStdString();
    return image.value.value_or(QImage());
  }

  PhotoFolder folder;
  // Must stay below `folder`, since members are initialised in the order of their declaration.
  QDir dir = folder.dir();
};

// The tighter side sets the scale: 6000×4000 in 896×576 is limited by its height, 576 / 4000 =
// 0.144, which gives 864×576. 5000×10 in 100×100 would be 0.2 high and is raised to 1, so no side
// becomes empty.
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
    // png_named.jpg holds PNG data, so it passes only if the decoder goes by the content and not
    // by the extension.
    const QString path = folder.photo(c.name, c.stored, c.format);
    const QImage image = loadNow(path, c.box);
    EXPECT_EQ(image.size(), c.expected) << c.name;
    // Left half red, right half blue, scaled with the image.
    EXPECT_GT(image.pixelColor(1, image.height() / 2).red(), 200) << c.name;
    // Sampled near the edges and at mid-height, well away from the middle, where scaling mixes red
    // and blue.
    EXPECT_GT(image.pixelColor(image.width() - 2, image.height() / 2).blue(), 200) << c.name;
  }
}

TEST_F(ImageLoaderTest, AppliesTheExifOrientation) {
  // Stored 60×40 red|blue, to be turned a quarter clockwise: upright 40×60, red on top.
  const QString path = fixtures::writeExifJpeg(dir, folder.fileName("turned.jpg"), {60, 40}, 6);
  // The first box leaves the image at its full size and the second scales it down. Both must fit
  // the upright 40×60: in 20×20 that is 13×20, while fitting the stored 60×40 would give 20×13.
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
    // A null image kept in the cache would count as a hit here, so a failed load must leave no
    // entry at all.
    EXPECT_FALSE(testContext().images().cached(path, {100, 100})) << path.toStdString();
  }
  const QString fine = folder.photo("fine.png", {10, 10}, "PNG");
  // Even a good file gives a null image when the box is empty.
  EXPECT_TRUE(loadNow(fine, {0, 0}).isNull());
}

TEST_F(ImageLoaderTest, OnlyRegularFilesAreDecodedSoAFifoGivesANullImageAtOnce) {
  // Opening a FIFO blocks until someone writes to it, as a file on a hung network share does.
  const QString fifo = folder.filePath("pipe.jpg");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(loadNow(fifo, {100, 100}).isNull());
  // A device that can be read without end, so a loader that tried to read the whole of it would
  // not come back.
  EXPECT_TRUE(loadNow(QStringLiteral("/dev/zero"), {100, 100}).isNull());
}

TEST_F(ImageLoaderTest, DecodesThatDoNotFinishHoldUpOtherPhotosOnlyBriefly) {
  struct Stuck {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
  };
  // Shared with the decoder, which holds its own copy of the pointer, so the mutex and the
  // condition outlive any decode still waiting on them.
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
  // With every decoder thread stuck and two more requests queued, the good photo can finish within
  // its five seconds only if the loader stops counting on the stuck threads.
  for (int i = 0; i < ImageLoader::decodeThreads + 2; ++i)
    hanging.push_back(loader.load(folder.filePath(QStringLiteral("stuck%1.jpg").arg(i)), {100, 100}));
  const QString fine = folder.photo("fine.jpg", {200, 100}, "JPG");
  const auto image = awaitTask(loader.load(fine, {100, 100}), 5s).value;
  {
    // Released before the ASSERT below, whose early return would otherwise destroy the loader
    // while its decodes still wait.
    const std::lock_guard lock(stuck->mutex);
    stuck->released = true;
    stuck->changed.notify_all();
  }
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), QSize(100, 50));
  for (auto& task : hanging) EXPECT_TRUE(awaitTask(std::move(task), 5s).finished);
  EXPECT_TRUE(loader.end(5s));
}

// A disk whose files read at once and whose decodes each wait until the test lets them end,
// noting the order in which they started and how many ran at once.
struct Gate {
  // Guards the fields below, which the decoder threads and the test thread both use.
  std::mutex mutex;
  std::condition_variable changed;
  QStringList started;
  QStringList released;
  bool all = false;
  int running = 0;
  int mostAtOnce = 0;

  // Takes the owning pointer as an argument so that the lambda keeps the Gate alive; capturing
  // `this` would leave a late decode with a dangling pointer.
  ImageLoader::Decoder decoder(const std::shared_ptr<Gate>& self) {
    return [self](const QString& path, QSize box) {
      // The stuck decoder in the test above makes no such call. Here it comes before the wait, so
      // the wait stands for slow decoding and not for a disk that does not answer.
      image_loader_detail::fileRead();
      // The name as the test gave it, before the words the folder adds.
      const QString name = QFileInfo(path).fileName().section(QLatin1Char(' '), 0, 0);
      std::unique_lock lock(self->mutex);
      self->started << name;
      // Counted up before the comparison, so the maximum includes this decode.
      self->mostAtOnce = std::max(self->mostAtOnce, ++self->running);
      self->changed.notify_all();
      // The condition is tested under the lock before sleeping, so a name released before its
      // decode began is not missed, and after releaseAll later decodes pass straight through.
      self->changed.wait(lock, [&] { return self->all || self->released.contains(name); });
      --self->running;
      // As large as the box, with no fitting, so a caller can expect exactly the box's size.
      QImage image(box, QImage::Format_RGB32);
      image.fill(Qt::white);
      return image;
    };
  }
  // Waits until `count` decodes have started; false if they never do.
  bool waitStarted(qsizetype count) {
    std::unique_lock lock(mutex);
    // `started` only grows: `count` is the total since the Gate was made, not the number running
    // now.
    return changed.wait_for(lock, 60s, [&] { return started.size() >= count; });
  }
  void release(const QString& name) {
    const std::lock_guard lock(mutex);
    released << name;
    changed.notify_all();
  }
  void releaseAll() {
    const std::lock_guard lock(mutex);
    all = true;
    changed.notify_all();
  }
  QStringList startedNow() {
    const std::lock_guard lock(mutex);
    return started;
  }
};

TEST_F(ImageLoaderTest, TheQueueStartsTheMostWantedFirstAndNoMoreThanItsThreadsAtOnce) {
  using P = ImageLoader::Priority;
  const auto gate = std::make_shared<Gate>();
  ImageLoader loader(gate->decoder(gate));
  // However the test ends, its decodes end, so the loader can go.
  const auto ending = qScopeGuard([&] {
    // The guard is declared after the loader, so it runs before the loader's destructor, also when
    // an ASSERT leaves the test early.
    gate->releaseAll();
    loader.end(60s);
  });
  const QSize box(100, 100);
  const auto path = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
  // These two take the threads first; otherwise some of the requests below would start at once
  // instead of being sorted in the queue.
  loader.prefetch(path("busy1"), box, P::onScreen);
  loader.prefetch(path("busy2"), box, P::onScreen);
  ASSERT_TRUE(gate->waitStarted(2));
  QObject screen;
  loader.prefetch(path("off1"), box, P::offScreen, &screen);
  loader.prefetch(path("ahead"), box, P::ahead, &screen);
  loader.prefetch(path("next"), box, P::next, &screen);
  loader.prefetch(path("now"), box, P::onScreen, &screen);
  loader.prefetch(path("off2"), box, P::offScreen, &screen);
  // Wanted again, now on screen: it moves up.
  loader.prefetch(path("off1"), box, P::onScreen, &screen);
  // Six requests but five entries: the second one for off1 raised the entry already waiting.
  EXPECT_EQ(loader.waiting(), 5);
  // One thread frees at a time, so each start is the pick of what waits.
  for (const char* finished : {"busy1", "off1", "now", "busy2", "next"}) {
    // Read before the release, or the new start might already be counted and the wait would ask
    // for one too many.
    const qsizetype before = gate->startedNow().size();
    gate->release(QString::fromUtf8(finished));
    ASSERT_TRUE(gate->waitStarted(before + 1)) << finished;
  }
  gate->releaseAll();
  EXPECT_TRUE(waitFor([&] { return loader.isIdle(); }, "the loader to go idle", 60000));
  // The two first ones started side by side, in either order.
  EXPECT_EQ(gate->startedNow().mid(2), QStringList({"off1", "now", "next", "ahead", "off2"}));
  // Read without the lock, which is fine once the loader is idle and no decode is running.
  EXPECT_EQ(gate->mostAtOnce, ImageLoader::decodeThreads);
  EXPECT_TRUE(loader.end(5s));
}

TEST_F(ImageLoaderTest, ARequestNobodyWantsAnyMoreIsDroppedBeforeItStarts) {
  using P = ImageLoader::Priority;
  const auto gate = std::make_shared<Gate>();
  ImageLoader loader(gate->decoder(gate));
  // However the test ends, its decodes end, so the loader can go.
  const auto ending = qScopeGuard([&] {
    gate->releaseAll();
    loader.end(60s);
  });
  const QSize box(100, 100);
  const auto path = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
  loader.prefetch(path("busy1"), box);
  loader.prefetch(path("busy2"), box);
  ASSERT_TRUE(gate->waitStarted(2));
  // On the heap so that it can be destroyed in the middle of the test, while its requests are
  // still queued.
  auto leaving = std::make_unique<QObject>();
  QObject staying;
  auto left = loader.fetch(path("screen left"), box, P::onScreen, leaving.get());
  auto scrolled = loader.fetch(path("scrolled away"), box, P::offScreen, &staying);
  auto shared = loader.fetch(path("shared"), box, P::ahead, leaving.get());
  loader.prefetch(path("shared"), box, P::ahead, &staying);
  auto unnamed = loader.load(path("unnamed"), box, P::ahead);
  // Five calls, four entries: the two for "shared" have the same path and box and so wait as one.
  EXPECT_EQ(loader.waiting(), 4);

  leaving.reset();  // its screen was left
  loader.withdraw(path("scrolled away"), box, &staying);
  // "shared" stays because `staying` still wants it, and "unnamed" because it was asked for
  // without an owner whose going could drop it.
  EXPECT_EQ(loader.waiting(), 2);
  // The dropped ones answer at once, with no image and no decode.
  const auto leftResult = awaitTask(std::move(left), 5s);
  ASSERT_TRUE(leftResult.finished);
  // Two layers of optional: the outer one says that the task finished, the inner one is empty
  // because the request was dropped.
  EXPECT_FALSE(leftResult.value->has_value());
  const auto scrolledResult = awaitTask(std::move(scrolled), 5s);
  ASSERT_TRUE(scrolledResult.finished);
  EXPECT_FALSE(scrolledResult.value->has_value());

  gate->releaseAll();
  // This fetch was made for the destroyed object, yet it still gets the image, since the other
  // requester kept the decode in the queue.
  const auto sharedResult = awaitTask(std::move(shared), 60s);
  ASSERT_TRUE(sharedResult.finished && sharedResult.value->has_value());
  EXPECT_EQ((*sharedResult.value)->size(), box);
  EXPECT_FALSE(awaitTask(std::move(unnamed), 60s).value->isNull());
  QStringList started = gate->startedNow();
  // The two threads start their work in either order, so only the set of names is compared.
  started.sort();
  EXPECT_EQ(started, QStringList({"busy1", "busy2", "shared", "unnamed"}));
  EXPECT_TRUE(loader.end(5s));
}

TEST_F(ImageLoaderTest, AFileThatFailedIsNotDecodedAgainUntilItChanges) {
  // Atomic because the decoder runs on the loader's threads while the test reads the count.
  std::atomic<int> decodes = 0;
  ImageLoader loader([&decodes](const QString& path, QSize box) {
    ++decodes;
    return ImageLoader::decodeFile(path, box);
  });
  const auto loadWith = [&](const QString& path, QSize b) { return awaitTask(loader.load(path, b), 60s).value.value_or(QImage()); };
  const QByteArray heic = photo_format_fixtures::heif(fixtures::twoColourImage({96, 64}));
  ASSERT_FALSE(heic.isEmpty());
  const QString path = folder.bytes(QStringLiteral("壊れたタイル.heic"), heic.left(heic.size() * 3 / 4));
  ConsoleCapture console;
  for (const QSize box : {QSize(1152, 648), QSize(234, 234), QSize(1152, 648), QSize(1920, 1080)})
    EXPECT_TRUE(loadWith(path, box).isNull());
  // Four loads in three different boxes, one decode: the failure is remembered for the file, not
  // for the size asked for.
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(console.lines().size(), 1) << console.lines().join(QLatin1Char('\n')).toStdString();
  // Another file under the same name: decoded afresh, and told of afresh.
  ASSERT_EQ(folder.bytes(QStringLiteral("壊れたタイル.heic"), heic.left(heic.size() / 2)), path);
  EXPECT_TRUE(loadWith(path, {234, 234}).isNull());
  EXPECT_EQ(decodes, 2);
  EXPECT_EQ(console.lines().size(), 2);
  // Mended: it shows.
  ASSERT_EQ(folder.bytes(QStringLiteral("壊れたタイル.heic"), heic), path);
  // Smaller than the box, so it comes back at its own 96×64.
  EXPECT_EQ(loadWith(path, {234, 234}).size(), QSize(96, 64));
  EXPECT_EQ(decodes, 3);
  EXPECT_TRUE(loader.end(5s));
}

TEST_F(ImageLoaderTest, AFailureIsNotRemembered) {
  // The host may put a moved photo back while the app runs.
  // Several boxes, since a failure that ends fast is where a remembered result would hide.
  const QString path = folder.filePath("back_later.png");
  for (int side = 10; side < 50; ++side) EXPECT_TRUE(loadNow(path, {side, side}).isNull());
  ASSERT_EQ(folder.photo("back_later.png", {100, 100}, "PNG"), path);
  // Unlike the damaged file above, a missing one leaves nothing behind. The photo is square and
  // larger than every box, so each result fills its box exactly.
  for (int side = 10; side < 50; ++side) EXPECT_EQ(loadNow(path, {side, side}).size(), QSize(side, side));
}

TEST_F(ImageLoaderTest, ResumesOnTheUiThreadAndThenAnswersFromTheCacheAtOnce) {
  const QString path = folder.photo("a.jpg", {300, 200}, "JPG");
  ImageLoader& loader = testContext().images();
  EXPECT_FALSE(loader.cached(path, {150, 150}));

  // The path is taken by value, so the coroutine's frame owns a copy that lasts through the
  // suspension.
  auto resumedOn = [](QString p) -> QCoro::Task<QThread*> {
    co_await testContext().images().load(p, {150, 150});
    co_return QThread::currentThread();
  };
  EXPECT_EQ(awaitTask(resumedOn(path)).value, QCoreApplication::instance()->thread());

  const std::optional<QImage> hit = loader.cached(path, {150, 150});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->size(), QSize(150, 100));
  auto again = loader.load(path, {150, 150});
  // A cache hit completes without suspending, so the task is ready before anything awaits it.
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
  // Equal pointers mean that both images share one pixel buffer; two decodes would have filled
  // two, even with the same pixels.
  EXPECT_EQ(a.constBits(), b.constBits());
}

TEST_F(ImageLoaderTest, PrefetchFillsTheCache) {
  const QString path = folder.photo("next.jpg", {640, 480}, "JPG");
  testContext().images().prefetch(path, {320, 320});
  // prefetch gives nothing to await, so the test polls the cache until the photo appears.
  EXPECT_TRUE(waitFor([&] { return testContext().images().cached(path, {320, 320}).has_value(); }, "the photo decoded into the cache at 320x320", 10000));
  EXPECT_EQ(testContext().images().cached(path, {320, 320})->size(), QSize(320, 240));
}

}  // namespace
