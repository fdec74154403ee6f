/*
 * Opens a clip's video and audio files as one input, on the calling thread or on a pool worker,
 * and gives it to the player in adopt(). A worker's result counts only while its Opening is still
 * m_opening.
 */
#include "playback/players/LocalFilePlayer.h"
#include "LibraryLogging.h"

#include "playback/inputs/MediaInput.h"

#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QUrl>
#include <QtConcurrent>

// What a background open shares with its worker: the player may go, or move on, meanwhile.
struct LocalFilePlayer::Opening : FilePlayer::BackgroundOpening
{
    // Written by the worker, read in finishOpening() to tell a missing file from one that would
    // not open.
    bool missing = false; // no file at the path
    QString path;
};

namespace {

// Touches no player state, so either thread may call it. The caller owns the result; an input that
// fails to initialise is deleted here.
MediaInput *openLocal(const QString &videoFilePath, const QStringList &audioFilePaths)
{
    QList<QUrl> audio;
    for (const QString &path : audioFilePaths)
        audio.append(QUrl::fromLocalFile(path));
    std::unique_ptr<MediaInput> input(MediaInput::createLocalInput(QUrl::fromLocalFile(videoFilePath), audio));
    return input->init() ? input.release() : nullptr;
}

} // namespace

LocalFilePlayer::LocalFilePlayer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
{
}

LocalFilePlayer::~LocalFilePlayer()
{
    qCDebug(lcLibrary) << "LocalFilePlayer DTOR";
    abandonOpening();
}

void LocalFilePlayer::setClip(Qorm::ClipPtr clip, QString videoFilePath, QStringList audioFilePaths)
{
    // m_clip is set before the open is tried, so a clip whose media failed counts as held too and
    // is not tried again until another has been set.
    if (clip.data() == m_clip.data())
        return;
    // The reset() below is the base class's and knows nothing of m_opening.
    abandonOpening();
    reset();
    m_clip = clip;
    if (!clip || !clip->isValid() || videoFilePath.isEmpty()) {
        emit stateChanged(Invalid);
        return;
    }
    if (m_openInBackground) {
        auto opening = std::make_shared<Opening>();
        opening->path = videoFilePath;
        m_opening = opening;
        if (widget())
            widget()->setCursor(Qt::BusyCursor);
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, opening] {
            watcher->deleteLater();
            if (opening == m_opening)
                finishOpening();
        });
        watcher->setFuture(QtConcurrent::run([opening, videoFilePath, audioFilePaths] {
            // Checked on the worker too, since a slow share can hold up even this call.
            const bool exists = QFileInfo::exists(videoFilePath);
            std::unique_ptr<MediaInput> input(exists ? openLocal(videoFilePath, audioFilePaths) : nullptr);
            QMutexLocker lock(&opening->mutex);
            opening->missing = !exists;
            if (!opening->abandoned)
                opening->input = input.release();
        }));
        return;
    }
    if (!QFileInfo::exists(videoFilePath)) {
        qCWarning(lcLibrary) << "FilePlayer::setFile file does not exist:" << videoFilePath;
        emit stateChanged(Invalid);
        return;
    }
    MediaInput *input = openLocal(videoFilePath, audioFilePaths);
    if (!input) {
        qCWarning(lcLibrary) << "LocalFilePlayer::setFile: failed to initialize input" << videoFilePath;
        return;
    }
    adopt(videoFilePath, input);
}

// Needs m_clip, which setClip has set. The clip gives the start and the input the length: a start
// at frame 90000 with 250 frames ends at 90249.
void LocalFilePlayer::adopt(const QString &videoFilePath, MediaInput *input)
{
    swapInput(input);
    setFile(videoFilePath);
    const Media::Timecode start = m_clip->timecodeStart();
    setRange(start.totalFrames(), input->frameCount(), start.frameRate());
}

void LocalFilePlayer::finishOpening()
{
    const std::shared_ptr<Opening> opening = std::move(m_opening);
    m_opening.reset();
    MediaInput *input = endOpening(*opening);
    // Comes before the input check, as a missing file also leaves the input null but must give the
    // invalid state. Each way out emits openFinished once.
    if (opening->missing) {
        qCWarning(lcLibrary) << "FilePlayer::setFile file does not exist:" << opening->path;
        emit stateChanged(Invalid);
        emit openFinished(false);
        return;
    }
    if (!input) {
        qCWarning(lcLibrary) << "LocalFilePlayer::setFile: failed to initialize input" << opening->path;
        emit openFinished(false);
        return;
    }
    adopt(opening->path, input);
    emit openFinished(true);
}

void LocalFilePlayer::abandonOpening()
{
    if (!m_opening)
        return;
    const std::shared_ptr<Opening> opening = std::move(m_opening);
    m_opening.reset();
    // Deletes an input that is already there. A worker still busy runs to its end and deletes its
    // own.
    delete endOpening(*opening);
}
