#include "util/shared_preferences_utils.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>
#include <memory>

#include "platform/debug_console.h"
#include "platform/preferences_store.h"
#include "platform/serial_pool.h"

namespace {

const QString kPhotoListKey = QString::fromLatin1(SharedPreferencesUtil::photoListKey);

// Sets are decoded and encoded on a thread of their own, not on the UI thread: every build of a
// set list loads them all, every save stores them all, and a thousand sets take tens of
// milliseconds each way. One thread keeps the saves' texts in the order the saves were asked for.
struct SetTexts;

struct Decoded {
  QList<PhotoModelPtr> sets;
  std::exception_ptr error;
};

QFuture<QStringList> encodeOffThread(QList<PhotoModelPtr> sets) {
  auto encoding = std::make_shared<QPromise<QStringList>>();
  QFuture<QStringList> texts = encoding->future();
  encoding->start();
  serialPool<SetTexts>().start([encoding, sets = std::move(sets)] {
    try {
      encoding->addResult(encodePhotoModels(sets));
    } catch (...) {
      encoding->setException(std::current_exception());
    }
    encoding->finish();
  });
  return texts;
}

QCoro::Task<QString> storePhotoTexts(QFuture<QStringList> texts) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto storing = store->setStringList(kPhotoListKey, std::move(texts));
  co_return co_await std::move(storing);
}

}  // namespace

QCoro::Task<QList<PhotoModelPtr>> SharedPreferencesUtil::loadPhotoList() {
  debug_console::print(QStringLiteral("loadPhotoList"));
  // The texts are looked up in the store's memory now (and waited for while a save still makes
  // them), so a load asked for after a save decodes the saved list, whenever the decoding runs.
  const std::optional<QStringList> texts = co_await getPhotoList();
  if (!texts) co_return QList<PhotoModelPtr>();
  QFuture<Decoded> decoding = QtConcurrent::run(&serialPool<SetTexts>(), [texts = *texts] {
    try {
      return Decoded{decodePhotoModels(texts), {}};
    } catch (...) {
      return Decoded{{}, std::current_exception()};
    }
  });
  Decoded decoded = co_await decoding;
  if (decoded.error) std::rethrow_exception(decoded.error);
  co_return std::move(decoded.sets);
}

QCoro::Task<std::optional<QStringList>> SharedPreferencesUtil::getPhotoList() {
  const PreferencesStore* store = co_await PreferencesStore::instance();
  auto reading = store->getStringList(kPhotoListKey);
  co_return co_await std::move(reading);
}

QCoro::Task<QString> SharedPreferencesUtil::setPhotoList(const QList<PhotoModelPtr>& photoModelList) {
  // Copied before anything waits, so the sets are stored as they were at the call. Only the
  // fields are copied here (their texts share their data); turning them into the stored texts takes
  // tens of milliseconds for a thousand sets, and that runs off the UI thread.
  QList<PhotoModelPtr> sets;
  sets.reserve(photoModelList.size());
  for (const PhotoModelPtr& set : photoModelList) sets.append(std::make_shared<PhotoModel>(*set));
  return storePhotoTexts(encodeOffThread(std::move(sets)));
}
