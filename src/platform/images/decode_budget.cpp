/*
 * Counts the bytes that running decodes hold, under one mutex. take() blocks until its share fits,
 * then returns a Hold that owns it. The Hold gives the bytes back once, and must not outlive its
 * budget.
 */
#include "platform/images/decode_budget.h"

#include <algorithm>
#include <utility>

// A ceiling below perDecode is raised to it, or a full-size request could never stop waiting.
DecodeBudget::DecodeBudget(qint64 perDecode, qint64 ceiling) : perDecode_(perDecode), ceiling_(std::max(ceiling, perDecode)) {}

DecodeBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Hold& DecodeBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    if (budget_) budget_->give(bytes_);
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

DecodeBudget::Hold::~Hold() {
  if (budget_) budget_->give(bytes_);
}

DecodeBudget::Hold DecodeBudget::take(qint64 bytes) {
  bytes = std::clamp<qint64>(bytes, 0, perDecode_);
  std::unique_lock lock(mutex_);
  // Each decode alone fits under the ceiling, so a waiting one goes on once the others end.
  freed_.wait(lock, [&] { return held_ + bytes <= ceiling_; });
  held_ += bytes;
  peak_ = std::max(peak_, held_);
  return Hold(this, bytes);
}

void DecodeBudget::give(qint64 bytes) {
  {
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  // Waiters want different amounts, so all are woken to check again.
  freed_.notify_all();
}

qint64 DecodeBudget::peak() const {
  const std::lock_guard lock(mutex_);
  return peak_;
}

void DecodeBudget::resetPeak() {
  const std::lock_guard lock(mutex_);
  peak_ = held_;
}
