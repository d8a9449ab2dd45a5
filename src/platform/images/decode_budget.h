#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// The memory that photo decodes may take: each decode at most perDecode() bytes, and all the
// decodes in flight together at most ceiling(), so several hostile files at once cannot add up.
// A decode asks once, before it allocates anything large, for all it will hold; one that would
// pass the ceiling waits until others have ended. Used from decoder threads.
class DecodeBudget {
 public:
  DecodeBudget(qint64 perDecode, qint64 ceiling);

  qint64 perDecode() const { return perDecode_; }
  qint64 ceiling() const { return ceiling_; }

  // What one decode holds, given back when it goes.
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    ~Hold();
    qint64 bytes() const { return bytes_; }

   private:
    friend class DecodeBudget;
    Hold(DecodeBudget* budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
    DecodeBudget* budget_ = nullptr;
    qint64 bytes_ = 0;
  };

  // Takes `bytes` (at most perDecode()) for the caller, waiting while the decodes in flight hold
  // too much for them to fit under the ceiling.
  Hold take(qint64 bytes);

  // The most that was held at once since the last resetPeak(); for measurements.
  qint64 peak() const;
  void resetPeak();

 private:
  void give(qint64 bytes);

  const qint64 perDecode_;
  const qint64 ceiling_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  qint64 held_ = 0;
  qint64 peak_ = 0;
};
