/*
 * Free functions that reach the player service and sound output through the current AppServices.
 */
#include "platform/audio/audio.h"

#include "platform/audio/sdl_audio.h"
#include "platform/system/app_services.h"

AudioService& audio() { return AppServices::current().audio(); }

void openSoundOutput() { AppServices::current().soundOutput().startOpening(); }
