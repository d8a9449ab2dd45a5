// CTest labels: text_and_files

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "platform/system/app_services.h"
#include "platform/system/file_dialog.h"
#include "support/await_task.h"
#include "support/test_services.h"

namespace {

TEST(FileDialogFilter, OneLeadingDotIsDropped) {
  EXPECT_EQ(fileDialogFilter(QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral(".png")}),
            QStringLiteral("images (*.jpg *.png)"));
  EXPECT_EQ(fileDialogFilter(QStringLiteral("x"), {QStringLiteral("..a")}), QStringLiteral("x (*..a)"));
}

// The real dialog, offscreen: opened over a window, answered through its own API.
class RealFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    AppServices::current().registerFileDialog();
    window.resize(800, 600);
    window.show();
    QDir(photos.path()).mkdir(QStringLiteral("sub"));
    for (const char* name : {"a.jpg", "sub/b.png"}) {
      QFile f(photos.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  // Starts a pick and returns the dialog that it opened.
  QFileDialog* open(QCoro::Task<std::optional<QString>>& picking) {
    picking = AppServices::current().fileDialog()->pickFile(&window, QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral(".png")}, QString());
    QFileDialog* d = window.findChild<QFileDialog*>();
    EXPECT_TRUE(d && d->isVisible());
    return d;
  }

  QTemporaryDir photos;
  std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();
  QWidget& window = *owner;

  QStringList settingsFiles() const { return QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
};

TEST_F(RealFileDialog, APickedFileArrivesACancelGivesNothingAndNothingIsWritten) {
  const QStringList before = settingsFiles();
  QCoro::Task<std::optional<QString>> picking;
  QFileDialog* d = open(picking);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("images (*.jpg *.png)")});
  EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(d->isModal());
  EXPECT_EQ(d->parentWidget(), &window);
  const QUrl start = d->directoryUrl();
  const QString chosen = photos.filePath(QStringLiteral("sub/b.png"));
  d->setDirectory(photos.filePath(QStringLiteral("sub")));
  d->selectFile(chosen);
  static_cast<QDialog*>(d)->accept();
  const auto picked = awaitTask(std::move(picking));
  ASSERT_TRUE(picked.finished && !picked.failed());
  EXPECT_EQ(picked.value, std::optional<QString>(chosen));
  EXPECT_EQ(d->parentWidget(), nullptr);  // closing the window can never destroy it

  // The next opening starts where the first did, not in the folder of the last choice.
  // It also starts with an empty name field, so a name typed now is not added to the last one.
  d = open(picking);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->directoryUrl(), start);
  auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text().isEmpty());
  d->setDirectory(photos.path());
  QTest::keyClicks(name, QStringLiteral("a.jpg"));
  static_cast<QDialog*>(d)->accept();
  const auto typed = awaitTask(std::move(picking));
  ASSERT_TRUE(typed.value.has_value());
  EXPECT_EQ(*typed.value, std::optional<QString>(photos.filePath(QStringLiteral("a.jpg"))));

  d = open(picking);
  ASSERT_NE(d, nullptr);
  d->reject();
  const auto cancelled = awaitTask(std::move(picking));
  ASSERT_TRUE(cancelled.finished);
  ASSERT_TRUE(cancelled.value.has_value());
  EXPECT_EQ(*cancelled.value, std::nullopt);
  // Qt's dialog writes its history and last folder to a settings file of its own when it is
  // destroyed, here with the services; the store file must stay the only file the app writes.
  const QPointer<QFileDialog> gone = d;
  restartAppServices();
  EXPECT_TRUE(gone.isNull());
  QCoreApplication::processEvents();
  EXPECT_EQ(settingsFiles(), before);
  EXPECT_FALSE(QFile::exists(config + QStringLiteral("/QtProject.conf")));
}

TEST_F(RealFileDialog, AWindowClosedOverAnOpenDialogTakesItAlongAndNothingIsWritten) {
  const QStringList before = settingsFiles();
  QCoro::Task<std::optional<QString>> picking;
  const QPointer<QFileDialog> d = open(picking);
  ASSERT_FALSE(d.isNull());
  owner.reset();
  EXPECT_TRUE(d.isNull());
  QCoreApplication::processEvents();
  EXPECT_EQ(settingsFiles(), before);
  // The next pick opens a dialog of its own.
  QWidget other;
  other.show();
  picking = AppServices::current().fileDialog()->pickFile(&other, QStringLiteral("images"), {QStringLiteral("jpg")}, QString());
  QFileDialog* next = other.findChild<QFileDialog*>();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->isVisible());
  next->reject();
  const auto cancelled = awaitTask(std::move(picking));
  ASSERT_TRUE(cancelled.value.has_value());
  EXPECT_EQ(*cancelled.value, std::nullopt);
  restartAppServices();
  EXPECT_EQ(settingsFiles(), before);
}

}  // namespace
