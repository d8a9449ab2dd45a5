#include "util/shared_preferences_utils.h"

#include "platform/debug_console.h"
#include "platform/json_text.h"
#include "platform/preferences_store.h"

namespace {

const QString kPhotoListKey = QString::fromLatin1(SharedPreferencesUtil::photoListKey);

QCoro::Task<QString> storePhotoTexts(QStringList texts) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto storing = store->setStringList(kPhotoListKey, std::move(texts));
  co_return co_await std::move(storing);
}

}  // namespace

QCoro::Task<QList<PhotoModelPtr>> SharedPreferencesUtil::loadPhotoList() {
  debug_console::print(QStringLiteral("loadPhotoList"));
  const std::optional<QStringList> texts = co_await getPhotoList();
  QList<PhotoModelPtr> photoModelList;
  if (!texts) co_return photoModelList;
  photoModelList.reserve(texts->size());
  for (const QString& text : *texts) {
    const auto json = nlohmann::ordered_json::parse(json_text::toUtf8(text));
    photoModelList.append(std::make_shared<PhotoModel>(PhotoModel::fromJson(json)));
  }
  co_return photoModelList;
}

QCoro::Task<std::optional<QStringList>> SharedPreferencesUtil::getPhotoList() {
  const PreferencesStore* store = co_await PreferencesStore::instance();
  co_return store->getStringList(kPhotoListKey);
}

QCoro::Task<QString> SharedPreferencesUtil::setPhotoList(const QList<PhotoModelPtr>& photoModelList) {
  // Encoded before anything waits, so the sets are stored as they were at the call.
  QStringList texts;
  texts.reserve(photoModelList.size());
  for (const PhotoModelPtr& photoModel : photoModelList)
    texts.append(json_text::fromUtf8(json_text::encode(photoModel->toJson())));
  return storePhotoTexts(std::move(texts));
}
