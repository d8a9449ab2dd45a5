#include "platform/audio/sdl_output.h"

#include <QByteArray>

// Qt keeps the program's entry point: SDL must not put its own main in front of it.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_mixer.h>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

#include "platform/audio/sdl_mixer.h"

namespace sdl_output {

namespace {

QString sdlError() { return QString::fromUtf8(SDL_GetError()); }

#ifdef Q_OS_LINUX
// ALSA's library writes its own lines to stderr while SDL probes for a card that is not there
// (ten lines on a machine without one). SDL loads the same library, so a quiet error handler set
// here holds for SDL's use of it too; the reason a probe failed still reaches the console
// through SDL's error text.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept loaded for SDL
    if (!alsa) return true;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&ignoreAlsaError);
    return true;
  }();
  Q_UNUSED(done);
}
#else
void quietenAlsa() {}
#endif

}  // namespace

bool openDevice() {
  // SDL would otherwise take SIGINT and SIGTERM for its own event queue, which nobody reads, and
  // the app could no longer be ended by the system.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Where SDL offers its own entry point (Windows), it refuses to start until told that the
  // program's own main has prepared everything.
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
  if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, SdlMixer::chunkFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) < 0) {
    const QByteArray failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetError("%s", failure.constData());
    return false;
  }
  return true;
}

Opened open(const DeviceOpener& openDevice) {
  quietenAlsa();
  Opened opened;
  if (!openDevice()) {
    const QString failure = sdlError();
    // The dummy driver keeps the mixer's callbacks running in real time, so the game's rhythm
    // stays right without a sound device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool silentOutput = openDevice();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    opened.lines << QStringLiteral("audio: cannot open the sound output (%1); playing silently")
                        .arg(silentOutput ? failure : failure + QStringLiteral("; ") + sdlError());
    if (!silentOutput) return opened;
  }
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    opened.lines << QStringLiteral("audio: no MP3 decoder (%1)").arg(sdlError());
  opened.open = true;
  opened.channels = Mix_AllocateChannels(-1);
  opened.driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
  return opened;
}

void endThread() {
  // SDL keeps its error text per thread and frees it only for threads it made itself.
  SDL_TLSCleanup();
}

void close() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();  // joins the audio thread and drops every probe still registered
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace sdl_output
