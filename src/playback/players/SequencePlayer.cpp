#include "playback/players/SequencePlayer.h"

SequencePlayer::SequencePlayer(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

SequencePlayer::~SequencePlayer() = default;

void SequencePlayer::setSequence(Qorm::SequencePtr) { }
