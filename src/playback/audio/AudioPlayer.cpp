/*
 * Defines the virtual destructor, so that players can be deleted through the base.
 */
#include "playback/audio/AudioPlayer.h"

AudioPlayer::~AudioPlayer() = default;
