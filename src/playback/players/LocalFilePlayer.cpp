#include "playback/players/LocalFilePlayer.h"

LocalFilePlayer::LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

LocalFilePlayer::~LocalFilePlayer() = default;

void LocalFilePlayer::setClip(Qorm::ClipPtr, QString, QStringList) { }
