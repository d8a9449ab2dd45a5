#include "sets/shared_preferences_utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>
#include <memory>

#include "model/photo_model_json.h"
#include "platform/store/preferences_store.h"
#include "platform/system/app_services.h"
#include "platform/system/debug_console.h"

namespace {

const QString kPhotoListKey = QString::fromLatin1(SharedPreferencesUtil::photoListKey);

// Sets are decoded on a thread of their own, not on the UI thread: every build of a set list
// loads them all, and a thousand sets take tens of milliseconds.
struct SetDecoding;

struct Decoded {
  QList<PhotoModelPtr> sets;
  std::exception_ptr error;
};

QCoro::Task<FileError> storePhotoSets(QList<PhotoModelPtr> sets, std::optional<qint64> kept) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  // Turning a thousand sets into their texts takes tens of milliseconds: the store does it on a
  // worker thread of its own.
  auto storing = store->setStringListFrom(kPhotoListKey, [sets = std::move(sets)] { return encodePhotoModels(sets); }, kept);
  co_return co_await std::move(storing);
}

}  // namespace

QCoro::Task<QList<PhotoModelPtr>> SharedPreferencesUtil::loadPhotoList() {
  debug_console::print(QStringLiteral("loadPhotoList"));
  // The texts are looked up in the store's memory now (and waited for while a save still makes
  // them), so a load asked for after a save decodes the saved list, whenever the decoding runs.
  const std::optional<QStringList> texts = co_await getPhotoList();
  if (!texts) co_return QList<PhotoModelPtr>();
  QFuture<Decoded> decoding = QtConcurrent::run(&PreferencesStore::services().serialPool(AppServices::tagOf<SetDecoding>()), [texts = *texts] {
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

QCoro::Task<FileError> SharedPreferencesUtil::setPhotoList(const QList<PhotoModelPtr>& photoModelList,
                                                          std::optional<qint64> kept) {
  // Copied before anything waits, so the sets are stored as they were at the call; the copies
  // share their texts' data with the sets, so this costs next to nothing.
  QList<PhotoModelPtr> sets;
  sets.reserve(photoModelList.size());
  for (const PhotoModelPtr& set : photoModelList) sets.append(std::make_shared<PhotoModel>(*set));
  return storePhotoSets(std::move(sets), kept);
}
