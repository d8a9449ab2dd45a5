#pragma once

#include <QDir>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/store/app_support_folder.h"
#include "support/gated_file_access.h"

// Answers the folder lookup's system calls from plain fields, and counts the known-folder calls.
// A closed folder gate holds the known-folder call, as a network home that does not answer does.
class FakeAppSupportSystem final : public AppSupportSystem {
 public:
  KnownFolder knownFolder{KnownFolderStatus::ok, 0, QString()};
  std::optional<QString> executable = QStringLiteral("/opt/pikarimo/pikarimo_roulette.exe");
  std::map<std::pair<QString, QString>, QString> versionStrings;  // (block, name) -> value
  int knownFolderCalls = 0;
  std::shared_ptr<GatedFileAccess::Gate> folderGate = std::make_shared<GatedFileAccess::Gate>();

  void setNames(const std::optional<QString>& company, const std::optional<QString>& product,
                const QString& block = QStringLiteral("040904e4")) {
    versionStrings.clear();
    if (company) versionStrings[{block, QStringLiteral("CompanyName")}] = *company;
    if (product) versionStrings[{block, QStringLiteral("ProductName")}] = *product;
  }

  KnownFolder roamingAppData() override {
    ++knownFolderCalls;
    folderGate->pass();
    return knownFolder;
  }
  std::optional<QString> executablePath() override { return executable; }
  std::optional<QString> versionString(const QString&, const QString& block, const QString& name) override {
    const auto found = versionStrings.find({block, name});
    if (found == versionStrings.end()) return std::nullopt;
    return found->second;
  }
  std::uint32_t createFolder(const QString& folder) override { return QDir().mkpath(folder) ? 0 : 1; }
};
