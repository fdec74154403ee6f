#include "playback/players/LocalFilePlayer.h"
#include "LibraryLogging.h"

#include "playback/inputs/MediaInput.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

LocalFilePlayer::LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
{
}

LocalFilePlayer::~LocalFilePlayer()
{
    qCDebug(lcLibrary) << "LocalFilePlayer DTOR";
}

void LocalFilePlayer::setClip(Qorm::ClipPtr clip, QString videoFilePath, QStringList audioFilePaths)
{
    if (clip.data() == m_clip.data())
        return;
    reset();
    m_clip = clip;
    if (!clip || !clip->isValid() || videoFilePath.isEmpty()) {
        emit stateChanged(Invalid);
        return;
    }
    if (!QFileInfo::exists(videoFilePath)) {
        qCWarning(lcLibrary) << "FilePlayer::setFile file does not exist:" << videoFilePath;
        emit stateChanged(Invalid);
        return;
    }
    QList<QUrl> audio;
    for (const QString &path : audioFilePaths)
        audio.append(QUrl::fromLocalFile(path));
    MediaInput *input = MediaInput::createLocalInput(QUrl::fromLocalFile(videoFilePath), audio);
    if (!input->init()) {
        qCWarning(lcLibrary) << "LocalFilePlayer::setFile: failed to initialize input" << videoFilePath;
        delete input;
        return;
    }
    setInputWithoutDelayFilter(input);
    setFile(videoFilePath);
    const Media::Timecode start = clip->timecodeStart();
    setRange(start.totalFrames(), input->frameCount(), start.frameRate());
}
