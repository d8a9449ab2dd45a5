#pragma once

#include <chrono>
#include <memory>

// The saves the host has asked for that have not reached the disk yet. However the process is
// asked to end (the window closed, a signal, the session ending), it finishes them first.
namespace pending_saves {

// How long the end of the process waits for them at most: a hung disk must not keep it alive.
inline constexpr std::chrono::milliseconds endBound{10000};

// Held by a save from the press that asks for it until its write has ended, through a load that
// may still be running.
using Hold = std::shared_ptr<void>;
Hold hold();
int count();

// Runs the event loop until every held save has ended and the store's file thread is idle, at
// most `bound`; writes a console line when the bound is hit. True when everything finished.
bool finish(std::chrono::milliseconds bound = endBound);

// Waits, without the event loop, for the writes already handed to the store's file thread: for
// an exit called from inside the event loop (the display's connection lost).
bool finishWrites(std::chrono::milliseconds bound = endBound);

}  // namespace pending_saves
