#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/store_content.h"

class PreferencesStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The per-user key-value store: one JSON object in one file in the application-support folder.
// There is one store object per process, made by the first request; from then on every read is
// answered from its copy in memory, and every change rewrites the whole file.
class PreferencesStore {
 public:
  static constexpr auto keyPrefix = store_content::keyPrefix;
  static constexpr auto fileName = "pikarimo_preferences.json";

  // The store object, made at the first request by reading the store file. Requests that come
  // while it is being made wait and are answered in the order they came. A failed making is not
  // kept, so the next request reads the file again.
  static QCoro::Task<PreferencesStore*> instance();

  // The list of texts under `key`; nothing when the key is absent. Throws PreferencesStoreError
  // when the value is not a list of texts. The copy shares its data, so it costs nothing.
  std::optional<QStringList> getStringList(const QString& key) const;

  // Replaces the value in memory before returning to the caller, then writes the whole store to
  // its file. The task ends when the write has ended and delivers why it failed, or an empty text
  // when the file was written; a failure is also reported on the debug console, never thrown.
  QCoro::Task<QString> setStringList(QString key, QStringList value);

  // Blocks until every write asked for so far has reached the disk.
  static void waitForWrites();

  // Forgets the store object so that the next request reads the file again.
  static void resetForTesting();

 private:
  explicit PreferencesStore(StoreContent content);
  friend struct StoreMaking;

  // What reads are answered from, on the UI thread.
  QHash<QString, QStringList> lists_;
  QSet<QString> otherKeys_;
  // The file's whole object, foreign members included. Only the file thread touches it, so a save
  // changes and encodes it there, in the order the saves were asked for.
  std::shared_ptr<nlohmann::ordered_json> fileObject_;
};
