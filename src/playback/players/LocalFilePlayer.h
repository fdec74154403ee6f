#pragma once

#include "model/assets/Clip.h"
#include "playback/players/FilePlayer.h"

#include <QStringList>

// Plays a clip from its media file and its separate audio files on a mounted volume; the
// duration comes from the media file.
class LocalFilePlayer : public FilePlayer
{
    Q_OBJECT

public:
    LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~LocalFilePlayer() override;

    Qorm::ClipPtr clip() const { return m_clip; }

public slots:
    // The clip, its video file and its separate audio files in track order. The clip already
    // held changes nothing, whatever the paths; an empty or invalid clip, or an empty path,
    // gives the invalid state.
    virtual void setClip(Qorm::ClipPtr clip, QString videoFilePath, QStringList audioFilePaths);

private:
    Qorm::ClipPtr m_clip;
};
