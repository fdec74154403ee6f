#pragma once

#include "model/assets/Clip.h"
#include "playback/players/ControlInterface.h"

#include <QStringList>

// Plays a clip from its media file and its separate audio files on a mounted volume. So far its
// least form: it plays nothing (state 0).
class LocalFilePlayer : public ControlInterface
{
    Q_OBJECT

public:
    LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~LocalFilePlayer() override;

public slots:
    // The clip, its video file and its separate audio files in track order; an empty clip
    // empties the player.
    virtual void setClip(Qorm::ClipPtr clip, QString videoFilePath, QStringList audioFilePaths);
};
