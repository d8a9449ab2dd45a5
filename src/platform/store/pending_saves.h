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

// For an exit called from inside the event loop (the display's connection lost), where the event
// loop can no longer run: finishes every held save without it, at most `bound`. A save still
// waiting for its load is carried on by handing back the results of the store's threads (the
// futures' call-outs) and no other event, so no screen is drawn and no input is read; then the
// writes on the store's file thread are waited for. True when everything finished.
bool finishWithoutEventLoop(std::chrono::milliseconds bound = endBound);

// True once finishWithoutEventLoop() runs: a save carried on then writes and shows nothing.
bool endingWithoutEventLoop();

}  // namespace pending_saves
