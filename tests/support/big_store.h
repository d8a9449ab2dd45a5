#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// A store file of `sets` sets of `photos` photos each, as a host with years of parties has it,
// written to `folder`; its photo paths are long Windows paths, so each set is about 9 KB.
inline bool writeBigStore(const QString& folder, int sets, int photos) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int s = 0; s < sets; ++s) {
    nlohmann::ordered_json set;
    set["title"] = QStringLiteral("忘年会 %1").arg(s).toStdString();
    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    for (int p = 0; p < photos; ++p)
      paths.push_back(QStringLiteral("C:\\Users\\hanako\\Pictures\\2024年 夏休み 家族旅行 北海道 函館 小樽 札幌 旭川 富良野 美瑛 "
                                     "写真 整理済み 選り抜き\\set%1\\IMG_%2.jpg")
                          .arg(s)
                          .arg(p, 4, 10, QLatin1Char('0'))
                          .toStdString());
    set["photoPathList"] = std::move(paths);
    list.push_back(set.dump());
  }
  nlohmann::ordered_json store;
  store["pkrmapp.photoListKey"] = std::move(list);
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/pikarimo_preferences.json"));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const std::string bytes = store.dump();
  return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// The titles of the sets a store file holds, or nothing when it is not a whole store.
inline std::optional<QStringList> storedTitles(const QString& storeFile) {
  QFile file(storeFile);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const auto store = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (store.is_discarded() || !store.contains("pkrmapp.photoListKey")) return std::nullopt;
  QStringList titles;
  for (const auto& text : store["pkrmapp.photoListKey"])
    titles << QString::fromStdString(nlohmann::ordered_json::parse(text.get<std::string>())["title"].get<std::string>());
  return titles;
}
