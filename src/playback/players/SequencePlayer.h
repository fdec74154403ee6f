#pragma once

#include "model/sequences/Sequence.h"
#include "playback/players/ControlInterface.h"

// Plays the clips of a sequence in order as one timeline. So far its least form: it plays nothing
// (state 0).
class SequencePlayer : public ControlInterface
{
    Q_OBJECT

public:
    SequencePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~SequencePlayer() override;

public slots:
    // An empty sequence empties the player.
    virtual void setSequence(Qorm::SequencePtr sequence);
};
