#include "util/shared_preferences_utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <exception>

#include "platform/debug_console.h"
#include "platform/preferences_store.h"
#include "platform/serial_pool.h"

namespace {

const QString kPhotoListKey = QString::fromLatin1(SharedPreferencesUtil::photoListKey);

// Sets are decoded on a thread of their own, not on the UI thread: every build of a set list
// loads them all, and a thousand sets take tens of milliseconds.
struct SetDecoding;

struct Decoded {
  QList<PhotoModelPtr> sets;
  std::exception_ptr error;
};

QCoro::Task<QString> storePhotoTexts(QStringList texts) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto storing = store->setStringList(kPhotoListKey, std::move(texts));
  co_return co_await std::move(storing);
}

}  // namespace

QCoro::Task<QList<PhotoModelPtr>> SharedPreferencesUtil::loadPhotoList() {
  debug_console::print(QStringLiteral("loadPhotoList"));
  // The texts are taken from the store's memory now, so a load asked for after a save decodes
  // the saved list, whenever the decoding runs.
  const std::optional<QStringList> texts = co_await getPhotoList();
  if (!texts) co_return QList<PhotoModelPtr>();
  QFuture<Decoded> decoding = QtConcurrent::run(&serialPool<SetDecoding>(), [texts = *texts] {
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
  co_return store->getStringList(kPhotoListKey);
}

QCoro::Task<QString> SharedPreferencesUtil::setPhotoList(const QList<PhotoModelPtr>& photoModelList) {
  // Encoded before anything waits, so the sets are stored as they were at the call.
  return storePhotoTexts(encodePhotoModels(photoModelList));
}
