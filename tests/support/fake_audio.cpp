/*
 * Logs each player creation, play and dispose as a timed event, and fails the calls a test has
 * marked. The fake and its players share one log, so a setting changed on the fake also reaches
 * players already made. Each call is recorded before it throws, so failed attempts show among the
 * events. The same log keeps the count of live tick players and its peak.
 */
#include "support/fake_audio.h"
#include "support/test_services.h"

#include <algorithm>
#include <utility>

#include "platform/system/app_services.h"

struct FakeAudio::Log {
  std::vector<Event> events;
  Millis startDelay{0};
  QSet<QString> failingSounds;
  QSet<QString> failingPlayers;
  bool failingDispose = false;
  int nextRandomId = 1;
  int tickPlayersAlive = 0;
  int maxTickPlayersAlive = 0;

  void record(const QString& id, Kind kind, const QString& sound = QString(), bool failed = false) {
    events.push_back({testContext().clock().now(), id, kind, sound, failed});
  }
};

namespace {

bool isTickPlayer(const QString& id) { return id == QLatin1String("2") || id == QLatin1String("3"); }

class FakePlayer final : public AudioPlayer {
 public:
  FakePlayer(std::shared_ptr<FakeAudio::Log> log, QString id) : log_(std::move(log)), id_(std::move(id)) {
    if (isTickPlayer(id_)) {
      ++log_->tickPlayersAlive;
      log_->maxTickPlayersAlive = std::max(log_->maxTickPlayersAlive, log_->tickPlayersAlive);
    }
  }
  // Dropping a player without dispose() still lowers the live count, but logs no Dispose event.
  ~FakePlayer() override { release(); }

  QString playerId() const override { return id_; }

  QCoro::Task<> play(QString soundPath) override {
    const bool fails = log_->failingSounds.contains(soundPath) || disposed_;
    log_->record(id_, FakeAudio::Kind::Play, soundPath, fails);
    if (disposed_) throw AudioError(("play on disposed player " + id_).toStdString());
    if (fails) throw AudioError(("cannot play " + soundPath).toStdString());
    // Read once per play, so a later setStartDelay does not change a wait already begun.
    const Millis delay = log_->startDelay;
    if (delay > Millis(0)) co_await testContext().clock().sleep(delay);
  }

  QCoro::Task<> dispose() override {
    log_->record(id_, FakeAudio::Kind::Dispose, QString(), log_->failingDispose);
    // Released before the throw below, so a player whose dispose fails still counts as gone and
    // its later plays fail.
    release();
    if (log_->failingDispose) throw AudioError(("cannot dispose of player " + id_).toStdString());
    // Makes this a coroutine, so the AudioError above ends up in the returned task instead of
    // being thrown at the caller.
    co_return;
  }

 private:
  void release() {
    // Both dispose() and the destructor come here; the exchange lets only the first lower the
    // count.
    if (std::exchange(disposed_, true)) return;
    if (isTickPlayer(id_)) --log_->tickPlayersAlive;
  }

  std::shared_ptr<FakeAudio::Log> log_;
  QString id_;
  bool disposed_ = false;
};

}  // namespace

FakeAudio::FakeAudio() : log_(std::make_shared<Log>()) { useAudio(this); }
FakeAudio::~FakeAudio() {
  // Another service may have been installed since, and that one must stay.
  if (AppServices::exists() && &AppServices::current().audio() == this) useAudio(nullptr);
}

std::unique_ptr<AudioPlayer> FakeAudio::createPlayer(std::optional<QString> playerId) {
  // value_or's argument is evaluated even when an id is given, so named players use up numbers
  // too: no id, "2", no id gives random-1, 2, random-3.
  const QString id = playerId.value_or(QStringLiteral("random-%1").arg(log_->nextRandomId++));
  const bool fails = log_->failingPlayers.contains(id);
  log_->record(id, Kind::Create, QString(), fails);
  if (fails) throw AudioError(("cannot make player " + id).toStdString());
  return std::make_unique<FakePlayer>(log_, id);
}

void FakeAudio::setStartDelay(Millis delay) { log_->startDelay = delay; }
void FakeAudio::failSound(const QString& soundPath) { log_->failingSounds.insert(soundPath); }
void FakeAudio::failPlayer(const QString& playerId) { log_->failingPlayers.insert(playerId); }
void FakeAudio::failDispose(bool fail) { log_->failingDispose = fail; }

const std::vector<FakeAudio::Event>& FakeAudio::events() const { return log_->events; }

std::vector<FakeAudio::Event> FakeAudio::events(Kind kind) const {
  std::vector<Event> matching;
  for (const Event& e : log_->events)
    if (e.kind == kind) matching.push_back(e);
  return matching;
}

QStringList FakeAudio::soundsPlayed() const {
  QStringList sounds;
  for (const Event& e : log_->events)
    if (e.kind == Kind::Play) sounds.append(e.soundPath);
  return sounds;
}

int FakeAudio::maxTickPlayersAlive() const { return log_->maxTickPlayersAlive; }

const char* toString(FakeAudio::Kind kind) {
  switch (kind) {
    case FakeAudio::Kind::Create: return "create";
    case FakeAudio::Kind::Play: return "play";
    case FakeAudio::Kind::Dispose: return "dispose";
  }
  return "?";
}

// GoogleTest uses this to print events when a comparison fails, for example "0ms 2 play
// sounds/po.mp3 (failed)".
void PrintTo(const FakeAudio::Event& e, std::ostream* os) {
  *os << e.time.count() << "ms " << toString(e.kind) << ' ' << e.playerId.toStdString();
  if (!e.soundPath.isEmpty()) *os << ' ' << e.soundPath.toStdString();
  if (e.failed) *os << " (failed)";
}
