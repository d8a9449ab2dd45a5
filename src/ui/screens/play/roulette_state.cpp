#include "ui/screens/play/roulette_state.h"

#include <QPointer>

#include <exception>

#include "platform/system/debug_console.h"
#include "platform/system/detached_task.h"

namespace {
const QString kTickSound = QStringLiteral("sounds/po.mp3");

// A sound that fails is reported and skipped: the spin keeps its rhythm on a machine without
// audio output instead of stopping with Start disabled for good.
void reportSoundFailure(const std::exception& e) {
  debug_console::print(QStringLiteral("Sound failed: ") + QString::fromUtf8(e.what()));
}
}  // namespace

RouletteState::RouletteState(AppContext context, std::function<int()> photoCount)
    : context_(context), effectPlayer(context.audio().createPlayer()), photoCount_(std::move(photoCount)) {}

RouletteState::~RouletteState() = default;

void RouletteState::start() {
  if (!startEnabled()) return;
  canStart = false;
  isStopped = false;
  isPhotoShown = true;
  Q_EMIT changed();
  runDetached(startLoop());
}

void RouletteState::pass() { playEffect("sounds/migoto.mp3"); }

void RouletteState::tooBad() { playEffect("sounds/zanen.mp3"); }

void RouletteState::playEffect(const char* sound) { runDetached(effectPlayer->play(QString::fromLatin1(sound))); }

// One tick: make the player, sound it, wait, cut it off, wait, advance. False when the
// screen went away meanwhile.
QCoro::Task<bool> RouletteState::tick(const QString& playerId, Millis wait, int wrap) {
  QPointer<RouletteState> self(this);
  std::unique_ptr<AudioPlayer> player;
  try {
    player = context_.audio().createPlayer(playerId);
  } catch (const std::exception& e) {
    reportSoundFailure(e);
  }
  if (player) {
    try {
      co_await player->play(kTickSound);
    } catch (const std::exception& e) {
      reportSoundFailure(e);
    }
    if (!self) co_return false;
  }
  co_await context_.clock().sleep(wait);
  if (!self) co_return false;
  if (player) {
    try {
      co_await player->dispose();
    } catch (const std::exception& e) {
      reportSoundFailure(e);
    }
    player.reset();
    if (!self) co_return false;
  }
  co_await context_.clock().sleep(wait);
  if (!self) co_return false;
  if (++currentIndex == wrap) currentIndex = 0;
  Q_EMIT changed();
  co_return true;
}

QCoro::Task<> RouletteState::runSpin(int wrap) {
  QPointer<RouletteState> self(this);
  while (!isStopped) {
    if (left_) co_return;
    if (!co_await tick(QStringLiteral("2"), tickWait, wrap) || !self) co_return;
  }
  for (int i = 1; i <= slowingTicks; ++i) {
    if (left_) co_return;
    if (!co_await tick(QStringLiteral("3"), i * tickWait, wrap) || !self) co_return;
  }
  canStart = true;
  Q_EMIT changed();
  playEffect("sounds/kime.mp3");
}
