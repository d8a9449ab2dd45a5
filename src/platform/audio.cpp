/*
 * Forwards to the current AppServices, so callers need no reference to it.
 */
#include "platform/audio.h"

#include "platform/app_services.h"
#include "platform/sdl_audio.h"

AudioService& audio() { return AppServices::current().audio(); }

void openSoundOutput() { AppServices::current().soundOutput().startOpening(); }
