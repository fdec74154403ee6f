#pragma once

#include "model/assets/Clip.h"
#include "playback/players/FilePlayer.h"

#include <QStringList>

#include <memory>

class MediaInput;

// Plays a clip from its media file and its separate audio files on a mounted volume; the
// duration comes from the media file.
class LocalFilePlayer : public FilePlayer
{
    Q_OBJECT

public:
    LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent);
    ~LocalFilePlayer() override;

    Qorm::ClipPtr clip() const { return m_clip; }

    // Opens the media off the GUI thread (the file lies on a share): setClip then returns at once
    // with the player opening (no input yet, a busy cursor on the widget), and openFinished tells
    // how it went. Off by default, for callers that need the input when setClip returns.
    void setOpenInBackground(bool background) { m_openInBackground = background; }
    bool isOpening() const { return m_opening != nullptr; }

signals:
    // A background open has ended: the input is there, or the media could not be opened.
    void openFinished(bool opened);

public slots:
    // The clip, its video file and its separate audio files in track order. The clip already
    // held changes nothing, whatever the paths; an empty or invalid clip, or an empty path,
    // gives the invalid state.
    virtual void setClip(Qorm::ClipPtr clip, QString videoFilePath, QStringList audioFilePaths);

private:
    struct Opening;

    void adopt(const QString &videoFilePath, MediaInput *input);
    void finishOpening();
    // A background open under way is given up: its input is deleted when it comes.
    void abandonOpening();

    Qorm::ClipPtr m_clip;
    bool m_openInBackground = false;
    std::shared_ptr<Opening> m_opening;
};
