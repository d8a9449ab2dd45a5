// CTest labels: text_and_files

// The end of the process waits for the saves asked for, but never longer than its bound.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <chrono>

#include "platform/store/pending_saves.h"
#include "platform/store/preferences_store.h"
#include "platform/system/detached_task.h"
#include "support/console_capture.h"
#include "support/qt_printers.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;

QCoro::Task<> heldSave(QString text, pending_saves::Hold hold) {
  PreferencesStore* store = co_await PreferencesStore::instance();
  auto saving = store->setStringList(QStringLiteral("k"), {text});
  co_await std::move(saving);
  hold.reset();
}

class PendingSaves : public StoreFixture {};

TEST_F(PendingSaves, TheEndWaitsForAHeldSaveAndStopsWaitingAtItsBoundWithALine) {
  // A save still waiting for the store to be made, as one pressed during a load is.
  files->readGate.close();
  runDetached(heldSave(QStringLiteral("忘年会"), pending_saves::hold()));
  EXPECT_EQ(pending_saves::count(), 1);
  files->readGate.open();
  EXPECT_TRUE(pending_saves::finish());
  EXPECT_EQ(pending_saves::count(), 0);
  EXPECT_EQ(storeFileBytes(), QByteArray(R"({"pkrmapp.k":["忘年会"]})"));

  // A disk that never answers: the end gives up at its bound and says so.
  files->writeGate.close();
  runDetached(heldSave(QStringLiteral("新年会"), pending_saves::hold()));
  ConsoleCapture console;
  EXPECT_FALSE(pending_saves::finish(200ms));
  EXPECT_EQ(console.lines(),
            QStringList{QStringLiteral("Ending after 0.2 s with saves still unfinished: the latest change may not be on disk.")});
  files->writeGate.open();
  EXPECT_TRUE(pending_saves::finish());
}

}  // namespace
