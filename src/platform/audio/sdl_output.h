#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opening and closing SDL's audio output, apart from the mixer's bookkeeping so that the opening
// can run on a thread of its own: probing for a sound card that is not there takes ~90 ms, and
// a sound server that hangs would otherwise freeze the window.
namespace sdl_output {

// Opens the output device with the mixer's settings; on failure SDL_GetError() says why. Tests
// put one in place that blocks.
using DeviceOpener = std::function<bool()>;
bool openDevice();

struct Opened {
  bool open = false;   // false: no output at all, the game plays silently
  int channels = 0;    // the mixer's channels when open
  QString driver;      // SDL's audio driver when open
  QStringList lines;   // what to tell the debug console, from the UI thread
};

// Opens the device, falling back to SDL's dummy driver, then loads the MP3 decoder. Any thread.
Opened open(const DeviceOpener& openDevice);
// Frees what SDL keeps for the calling thread; the last call on a thread that SDL did not make.
void endThread();
// Closes what open() opened. Any thread, but not while the mixer's sounds are in use elsewhere.
void close();

}  // namespace sdl_output
