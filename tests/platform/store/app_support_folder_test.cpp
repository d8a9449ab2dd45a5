// CTest labels: text_and_files

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "platform/store/app_support_folder.h"
#include "support/fake_app_support_system.h"
#include "support/qt_printers.h"

namespace {

using Status = AppSupportSystem::KnownFolderStatus;

// Checks how the app's data folder is found: the system's known folder, then the cleaned company
// and product names, with the executable's name standing in when there is no usable product. A
// fake system supplies these answers, so tests can change or break them between calls to path(). A
// folder once found is kept, while a failure is not, so the same lookup can succeed later. The
// last test leaves the fake aside and creates folders through the platform's own implementation.
TEST(AppSupportFolderName, IsCleanedForUseAsAFolderName) {
  struct Case {
    std::optional<QString> name;
    std::optional<QString> cleaned;
  };
  // Forbidden characters become underscores one for one, and only the end is trimmed. "Name. \t "
  // loses its white space, then its dot, and gives "Name"; " . " becomes " ." and then " ", as
  // white space isn't trimmed a second time. A name with nothing left counts as no name, and a
  // long one is cut to 255 characters.
  const Case cases[] = {
      {QStringLiteral("Pika/rimo Inc."), QStringLiteral("Pika_rimo Inc")},
      {QStringLiteral("a<b>c:d\"e/f\\g|h?i*j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
      {QStringLiteral("Name. \t "), QStringLiteral("Name")},
      // White space goes first, then dots, each once.
      {QStringLiteral("Name ..."), QStringLiteral("Name ")},
      {QStringLiteral(" . "), QStringLiteral(" ")},
      {QStringLiteral("ピカリモ 株式会社"), QStringLiteral("ピカリモ 株式会社")},
      {QStringLiteral("..."), std::nullopt},
      {QStringLiteral("  "), std::nullopt},
      {QStringLiteral(""), std::nullopt},
      {std::nullopt, std::nullopt},
      {QString(300, QLatin1Char('x')), QString(255, QLatin1Char('x'))},
      {QString(300, QLatin1Char('x')) + QStringLiteral(" ."), QString(255, QLatin1Char('x'))},
  };
  for (const Case& c : cases) EXPECT_EQ(AppSupportFolder::cleanName(c.name), c.cleaned) << c.name.value_or("<none>").toStdString();
}

class AppSupportFolderTest : public ::testing::Test {
 protected:
  // Only the fake's answer is set here; the Roaming folder itself doesn't exist yet, so a lookup
  // has to create it along with the rest. This works although the lookup object is already built,
  // because it asks the system only when path() is called.
  void SetUp() override { system->knownFolder = {Status::ok, 0, temp.path() + QStringLiteral("/Roaming")}; }
  QString known() const { return system->knownFolder.path; }
  std::optional<QString> lookUp() { return folder.path(); }

  QTemporaryDir temp;
  std::shared_ptr<FakeAppSupportSystem> system = std::make_shared<FakeAppSupportSystem>();
  // Shares the fake with the fixture, so later changes to it reach this lookup. It must be
  // declared after system, which initialises it.
  AppSupportFolder folder{system};
};

TEST_F(AppSupportFolderTest, JoinsKnownFolderCompanyAndProductAndCreatesTheFolder) {
  struct Case {
    std::optional<QString> company;
    std::optional<QString> product;
    QString block;
    QString subFolder;
  };
  // Names count only under the two language blocks used here: the last case has a company under
  // another block, and it is ignored. A company that cleans to nothing is left out of the path,
  // while a product that does so gives way to the executable's name.
  const Case cases[] = {
      {QStringLiteral("Pikarimo"), QStringLiteral("Roulette"), QStringLiteral("040904e4"), QStringLiteral("Pikarimo/Roulette")},
      {QStringLiteral("Pikarimo"), QStringLiteral("Roulette"), QStringLiteral("040904b0"), QStringLiteral("Pikarimo/Roulette")},
      {QStringLiteral("Pika/rimo."), QStringLiteral("Roulette"), QStringLiteral("040904e4"), QStringLiteral("Pika_rimo/Roulette")},
      {std::nullopt, QStringLiteral("Roulette"), QStringLiteral("040904e4"), QStringLiteral("Roulette")},
      {QStringLiteral("..."), QStringLiteral("Roulette"), QStringLiteral("040904e4"), QStringLiteral("Roulette")},
      // No version information: the executable's name without folder and extension.
      {std::nullopt, std::nullopt, QStringLiteral("040904e4"), QStringLiteral("pikarimo_roulette")},
      {QStringLiteral("Pikarimo"), QStringLiteral("..."), QStringLiteral("040904e4"), QStringLiteral("Pikarimo/pikarimo_roulette")},
      {QStringLiteral("Pikarimo"), std::nullopt, QStringLiteral("other"), QStringLiteral("pikarimo_roulette")},
  };
  for (const Case& c : cases) {
    // A copy of the fake and a new lookup for each case, since a lookup that has found its folder
    // would return it again for the next names.
    auto fake = std::make_shared<FakeAppSupportSystem>(*system);
    fake->setNames(c.company, c.product, c.block);
    AppSupportFolder lookup(fake);
    const QString expected = known() + QLatin1Char('/') + c.subFolder;
    EXPECT_EQ(lookup.path(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir()) << expected.toStdString();
  }
}

TEST_F(AppSupportFolderTest, ExecutableNameDropsOnlyTheLastExtension) {
  // The dot in the folder name app.v2 must not count as the start of an extension, and of the two
  // in the file name only the last does.
  system->executable = QStringLiteral("/opt/app.v2/pikarimo.beta.exe");
  EXPECT_EQ(lookUp(), known() + QStringLiteral("/pikarimo.beta"));
}

TEST_F(AppSupportFolderTest, CreatesTheFolderOnlyUpTo260Characters) {
  for (const qsizetype length : {qsizetype(260), qsizetype(261)}) {
    auto fake = std::make_shared<FakeAppSupportSystem>(*system);
    const QString parent = temp.path() + QStringLiteral("/len%1/").arg(length);
    // Fills the path up to exactly the wanted length: with a parent of 30 characters including its
    // slash, 260 needs 230 letters. The name stays below the 255 characters at which cleaning
    // would cut it.
    fake->setNames(std::nullopt, QString(length - parent.size(), QLatin1Char('p')));
    // The lookup puts its own slash between the parts, so the one at the end of the parent is
    // dropped to keep the length right.
    fake->knownFolder.path = parent.chopped(1);
    AppSupportFolder lookup(fake);
    const std::optional<QString> found = lookup.path();
    // One character too many is no failure: the path is still returned, only the folder isn't
    // made.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), length);
    EXPECT_EQ(QFileInfo(*found).isDir(), length == 260);
  }
}

TEST_F(AppSupportFolderTest, KeepsAFoundFolderForTheRun) {
  system->setNames(QStringLiteral("Pikarimo"), QStringLiteral("Roulette"));
  const std::optional<QString> first = lookUp();
  system->setNames(QStringLiteral("Other"), QStringLiteral("Names"));
  EXPECT_EQ(lookUp(), first);
  // The equal path alone could come from a second lookup that kept just the names; the count shows
  // the system wasn't asked again.
  EXPECT_EQ(system->knownFolderCalls, 1);
}

TEST_F(AppSupportFolderTest, FailuresAndMissingFoldersAreTriedAgain) {
  const QString expected = known() + QStringLiteral("/pikarimo_roulette");
  struct Case {
    const char* what;
    std::function<void(FakeAppSupportSystem&)> breakIt;
    bool throws;
  };
  const Case cases[] = {
      {"invalid argument", [](auto& s) { s.knownFolder.status = Status::invalidArgument; }, true},
      {"general failure", [](auto& s) { s.knownFolder.status = Status::generalFailure; }, true},
      {"other refusal", [](auto& s) { s.knownFolder.status = Status::refused; }, false},
      {"no executable path", [](auto& s) { s.executable.reset(); }, true},
  };
  for (const Case& c : cases) {
    auto fake = std::make_shared<FakeAppSupportSystem>(*system);
    // A copy by value taken before the damage. Assigning it back repairs the very object the
    // lookup holds, so the second call goes through the same lookup that failed.
    const FakeAppSupportSystem working = *fake;
    c.breakIt(*fake);
    AppSupportFolder lookup(fake);
    if (c.throws) {
      EXPECT_THROW(lookup.path(), AppSupportFolderError) << c.what;
    } else {
      // A refusal means that there is no folder for now, which callers see as an empty result and
      // not as an exception.
      EXPECT_EQ(lookup.path(), std::nullopt) << c.what;
    }
    *fake = working;
    EXPECT_EQ(lookup.path(), expected) << c.what;
  }
}

TEST_F(AppSupportFolderTest, AFileInThePlaceOfTheFolderFailsTheLookup) {
  // The parent has to exist before a file can be put where the product folder belongs.
  QDir().mkpath(known());
  QFile blocker(known() + QStringLiteral("/pikarimo_roulette"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(lookUp(), AppSupportFolderError);
  ASSERT_TRUE(blocker.remove());
  // The file's name was the folder's path, so once it is gone the same lookup creates the folder
  // there.
  EXPECT_EQ(lookUp(), blocker.fileName());
}

TEST(PlatformAppSupportSystem, CreatesMissingParentsAndReportsAFileInTheWay) {
  QTemporaryDir temp;
  const std::unique_ptr<AppSupportSystem> system = makePlatformAppSupportSystem();
  const QString folder = temp.path() + QStringLiteral("/Roaming/Pikarimo/PikarimoRoulette");
  EXPECT_EQ(system->createFolder(folder), 0u);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // A folder that already exists is a success too, so start-ups after the first get 0 as well.
  EXPECT_EQ(system->createFolder(folder), 0u);

  QFile blocker(temp.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_NE(system->createFolder(blocker.fileName()), 0u);
  // Here the file stands in the place of a parent, which must be reported just like a file at the
  // end of the path.
  EXPECT_NE(system->createFolder(blocker.fileName() + QStringLiteral("/below")), 0u);
}

}  // namespace
