/*
 * Checks the audio fake through the service that the test context hands out: what it logs and
 * when, how it fails on request, and that it uninstalls itself. The timing test steps a virtual
 * clock by hand, so the 40 ms start delay is checked to the millisecond.
 */
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/fake_audio.h"
#include "support/test_services.h"
#include "support/virtual_clock.h"

using namespace std::chrono_literals;
using Kind = FakeAudio::Kind;

namespace {

TEST(FakeAudio, RecordsEachCallAtItsTimeAndHoldsPlaysForTheStartDelay) {
  VirtualClock clock;
  FakeAudio fake;
  EXPECT_EQ(&testContext().audio(), &fake);
  fake.setStartDelay(40ms);

  const auto effect = testContext().audio().createPlayer();
  auto tick = testContext().audio().createPlayer(QStringLiteral("2"));
  const auto played = startTask(tick->play(QStringLiteral("sounds/po.mp3")));
  // One millisecond short of the delay the play must still be pending; the next step completes it.
  clock.advance(39ms);
  EXPECT_FALSE(played->finished);
  clock.advance(1ms);
  EXPECT_TRUE(played->finished);
  // Must come before the reassignment: createPlayer runs while tick still holds the old player, so
  // without the dispose both would count and the peak would be 2.
  startTask(tick->dispose());
  tick = testContext().audio().createPlayer(QStringLiteral("3"));

  const std::vector<FakeAudio::Event> expected = {
      {0ms, QStringLiteral("random-1"), Kind::Create, QString()},
      {0ms, QStringLiteral("2"), Kind::Create, QString()},
      {0ms, QStringLiteral("2"), Kind::Play, QStringLiteral("sounds/po.mp3")},
      {40ms, QStringLiteral("2"), Kind::Dispose, QString()},
      {40ms, QStringLiteral("3"), Kind::Create, QString()},
  };
  EXPECT_EQ(fake.events(), expected);
  EXPECT_EQ(fake.maxTickPlayersAlive(), 1);

  // Player "3" is still alive in tick, so this second tick player raises the peak to 2.
  const auto overlapping = testContext().audio().createPlayer(QStringLiteral("2"));
  EXPECT_EQ(fake.maxTickPlayersAlive(), 2);
}

TEST(FakeAudio, FailsWhereToldAndRecordsTheAttempt) {
  VirtualClock clock;
  FakeAudio fake;
  fake.failSound(QStringLiteral("sounds/kime.mp3"));
  fake.failPlayer(QStringLiteral("3"));
  fake.failDispose();

  EXPECT_THROW(testContext().audio().createPlayer(QStringLiteral("3")), AudioError);
  const auto player = testContext().audio().createPlayer();
  EXPECT_TRUE(startTask(player->play(QStringLiteral("sounds/kime.mp3")))->failedWith<AudioError>());
  EXPECT_FALSE(startTask(player->play(QStringLiteral("sounds/po.mp3")))->failed());
  EXPECT_TRUE(startTask(player->dispose())->failedWith<AudioError>());
  EXPECT_TRUE(startTask(player->play(QStringLiteral("sounds/po.mp3")))->failedWith<AudioError>());  // disposed

  EXPECT_EQ(fake.soundsPlayed(), (QStringList{QStringLiteral("sounds/kime.mp3"), QStringLiteral("sounds/po.mp3"),
                                              QStringLiteral("sounds/po.mp3")}));
  std::vector<bool> failed;
  for (const auto& e : fake.events()) failed.push_back(e.failed);
  // In order: creating "3", creating the random player, playing kime, playing po, the dispose, and
  // po again after it.
  EXPECT_EQ(failed, (std::vector<bool>{true, false, true, false, true, true}));
}

TEST(FakeAudio, RestoresTheRealServiceWhenItGoes) {
  AudioService* real = &testContext().audio();
  {
    // The inner scope destroys the fake before the last check.
    FakeAudio fake;
    EXPECT_NE(&testContext().audio(), real);
  }
  EXPECT_EQ(&testContext().audio(), real);
}

}  // namespace
