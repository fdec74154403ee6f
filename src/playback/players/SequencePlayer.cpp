#include "playback/players/SequencePlayer.h"
#include "LibraryLogging.h"

#include "media/audio/OwnedInterleavedAudio.h"
#include "media/pictures/OwnedPicture.h"
#include "model/mounts/MountUtils.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/ImagePlayer.h"
#include "playback/players/LocalFilePlayer.h"
#include "util/settings/Settings.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <limits>
#include <memory>

namespace {

// Posted by the creation thread whenever it has made a player.
class PlayerCreatedEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(QEvent::User + 2);
    PlayerCreatedEvent()
        : QEvent(eventType)
    {
    }
};

const int maximumDelayedPictures = 8;

Qorm::ClipPtr clipOf(FilePlayer *player)
{
    if (auto *stream = qobject_cast<HttpFileStreamer *>(player))
        return stream->clip();
    if (auto *local = qobject_cast<LocalFilePlayer *>(player))
        return local->clip();
    if (auto *image = qobject_cast<ImagePlayer *>(player))
        return image->clip();
    return Qorm::ClipPtr();
}

bool isMediaPlayer(FilePlayer *player)
{
    return qobject_cast<HttpFileStreamer *>(player) || qobject_cast<LocalFilePlayer *>(player);
}

QString nameOf(const Qorm::ClipPtr &clip)
{
    return clip ? clip->clipName() : QString();
}

bool boolSetting(const char *key)
{
    return Settings::instance()->value(Settings::Key(key), true).toBool();
}

} // namespace

// A player for a clip: its proxy streamed from the server when "play-proxy-file" is on and the
// clip has one, else its local media. Null when neither plays, and why in why.
static FilePlayer *createPlayerForClip(const Qorm::ClipPtr &clip, MediaPlayerWidget *widget, ImagePlayer::Words *why)
{
    *why = ImagePlayer::Words::NoProxy;
    if (!clip || !clip->isValid())
        return nullptr;
    if (boolSetting("play-proxy-file") && !clip->proxyFileName().isEmpty()) {
        auto *stream = new HttpFileStreamer(widget, nullptr);
        stream->setClip(clip);
        if (stream->state() == PreviewInterface::Invalid) {
            // Nobody else knows it yet, on whichever thread it was made.
            delete stream;
            qCWarning(lcLibrary) << "The proxy file for" << nameOf(clip) << "is not available.";
            *why = ImagePlayer::Words::ProxyUnreadable;
            return nullptr;
        }
        return stream;
    }
    const MountUtils::ResolvedClipPaths paths = MountUtils::resolvedClipPaths(clip, MountUtils::MountedOnly);
    if (!paths.isValid())
        return nullptr;
    auto *local = new LocalFilePlayer(widget, nullptr);
    local->setClip(clip, paths.videoPath, paths.audioPaths);
    // A local file that does not open would leave the entry silent and black: the placeholder
    // says more.
    if (!local->haveInput()) {
        delete local;
        *why = ImagePlayer::Words::MediaUnreadable;
        return nullptr;
    }
    return local;
}

// Makes players for queued clips off the GUI thread, one per pass, and hands them over moved
// to the main thread.
class PlayerCreationThread : public QThread
{
public:
    struct Created
    {
        FilePlayer *player = nullptr;
        Qorm::ClipPtr clip;
        bool used = false;
    };

    explicit PlayerCreationThread(QObject *owner)
        : m_owner(owner)
    {
    }
    ~PlayerCreationThread() override
    {
        qCDebug(lcLibrary) << "PlayerCreationThread >> DTOR";
        stop();
        // Qt's join is not seen by the thread checker: what the thread did comes before this.
        Thread::takeOver(this);
        for (const Created &created : qAsConst(created))
            delete created.player;
        qCDebug(lcLibrary) << "PlayerCreationThread << DTOR";
    }

    // Ends the thread: the poll wakes on the stop flag, and an open waiting on the server has its
    // requests ended, so the join never waits on the network. Destroying a running thread would
    // abort the process.
    void stop()
    {
        if (!isRunning())
            return;
        {
            QMutexLocker lock(&mutex);
            m_stop = true;
            m_wake.wakeAll();
        }
        m_cancellation->cancel();
        wait();
    }

    // All under mutex.
    QMutex mutex;
    QList<Qorm::ClipPtr> queue;
    QList<Created> created;
    // The clips no player could be made for since the owner last looked, and why.
    QList<QPair<Qorm::ClipPtr, ImagePlayer::Words>> failed;

    bool createdFor(const Qorm::ClipPtr &clip) const
    {
        for (const Created &entry : created)
            if (entry.clip == clip)
                return true;
        return false;
    }

protected:
    void run() override
    {
        const Thread::Cancellation::Scope scope(m_cancellation);
        createPlayers();
        Thread::handOver(this);
    }

private:
    void createPlayers()
    {
        QMutexLocker lock(&mutex);
        while (!m_stop) {
            m_wake.wait(&mutex, 100);
            if (m_stop || queue.isEmpty())
                continue;
            const Qorm::ClipPtr clip = queue.takeFirst();
            lock.unlock();
            qCDebug(lcLibrary) << "PlayerCreationThread - creating player:" << nameOf(clip);
            // Without the widget: it may go before the sequence player, and the players made
            // here only feed the sequence player's own control of it.
            ImagePlayer::Words why = ImagePlayer::Words::NoProxy;
            FilePlayer *player = createPlayerForClip(clip, nullptr, &why);
            if (player)
                player->moveToThread(QCoreApplication::instance()->thread());
            lock.relock();
            if (!player) {
                qCWarning(lcLibrary) << "PlayerCreationThread - could not create player for clip" << nameOf(clip);
                // The placeholder that stands for it says why.
                failed.append({clip, why});
                QCoreApplication::postEvent(m_owner, new PlayerCreatedEvent);
                continue;
            }
            queue.removeAll(clip);
            created.append({player, clip, false});
            QCoreApplication::postEvent(m_owner, new PlayerCreatedEvent);
        }
    }

    QObject *const m_owner;
    bool m_stop = false;
    QWaitCondition m_wake;
    const std::shared_ptr<Thread::Cancellation> m_cancellation = std::make_shared<Thread::Cancellation>();
};

class SequencePlayer::SequencePlayerPrivate : public QObject
{
public:
    struct Entry
    {
        FilePlayer *player = nullptr;
        int in = 0;
        int out = 0;
        int entryId = -1;
        int databaseEntryId = -1;
        Qorm::ClipPtr clip;
        QDateTime lastUse;
        bool requested = false;
        int length() const { return out - in + 1; }
    };

    SequencePlayerPrivate(SequencePlayer *owner, MediaPlayerWidget *widget)
        : QObject(owner)
        , owner(owner)
        , creation(this)
        , widget(widget)
        , placeholder(new ImagePlayer(widget, this))
    {
        placeholder->setSize(Media::FrameSize(1920, 1080));
        const int stored = Settings::instance()->value(Settings::Key("maximum-player-count"), 10).toInt();
        maximumPlayers = stored > 50 ? 50 : stored < 3 ? 2 : stored;
        preroll = boolSetting("preroll-players");
        asyncCreation = boolSetting("async-players");
        qCDebug(lcLibrary) << "SequencePlayer:";
        qCDebug(lcLibrary) << "  maximum number of players (maximum-player-count):" << maximumPlayers;
        qCDebug(lcLibrary) << "            preroll players (preroll-players):     " << (preroll ? "true" : "false");
        qCDebug(lcLibrary) << "      async player creation (async-players):       "
                           << (asyncCreation ? "true" : "false");
        if (asyncCreation)
            creation.start(QThread::InheritPriority);
        proxyRetry.setSingleShot(true);
        proxyRetry.setInterval(ImagePlayer::proxyRetryMs);
        connect(&proxyRetry, &QTimer::timeout, this, [this] { retryProxies(); });
    }
    ~SequencePlayerPrivate() override
    {
        creation.stop();
        delayed.clear();
        // Players the sequence player still holds go with it.
        for (FilePlayer *player : qAsConst(players))
            delete player;
        players.clear();
        qDeleteAll(entries);
        entries.clear();
    }

    // Under the mutex.
    int entryIndexAt(int pos, int *offset) const
    {
        if (pos < 0)
            return -1;
        int r = pos;
        for (int i = 0; i < entries.size(); ++i) {
            const int length = entries.at(i)->length();
            if (r < length) {
                if (offset)
                    *offset = r;
                return i;
            }
            r -= length;
        }
        return -1;
    }
    int firstFrameOf(int index) const
    {
        int sum = 0;
        for (int i = 0; i < index && i < entries.size(); ++i)
            sum += entries.at(i)->length();
        return sum;
    }
    // Under the mutex.
    FilePlayer *currentPlayerLocked() const
    {
        const int index = entryIndexAt(position.load(), nullptr);
        if (index >= 0 && entries.at(index)->player)
            return entries.at(index)->player;
        return placeholder;
    }
    FilePlayer *currentPlayer() const
    {
        QMutexLocker lock(&mutex);
        return currentPlayerLocked();
    }

    // Whether in or out changed.
    static bool computeRange(Entry *record, const Qorm::SequenceEntry &entry)
    {
        if (!record->clip || !record->clip->isValid() || !entry.clip())
            return false;
        const Media::Timecode clipStart = record->clip->timecodeStart();
        const int in = Media::Timecode::diff(clipStart, entry.start());
        const int out = qMax(0, Media::Timecode::diff(clipStart, entry.end()));
        const bool changed = in != record->in || out != record->out;
        record->in = in;
        record->out = out;
        return changed;
    }

    // Under the mutex.
    void updateFrameCounts()
    {
        qint64 total = 0;
        for (const Entry *entry : qAsConst(entries))
            total += entry->length();
        owner->setDuration(total);
        owner->setInFrame(0);
        owner->setOutFrame(0);
        if (sequence) {
            const Media::Timecode start = sequence->timecodeStart();
            owner->setFrameRate(start.frameRate());
            owner->setInFrame(owner->startFrame());
            owner->setOutFrame(owner->startFrame() + total - 1);
            placeholder->setPeriod(Media::TimecodePeriod(start, sequence->timecodeEnd()));
        }
    }

    // Under the mutex.
    void addEntry(const Qorm::SequenceEntry &entry, int index)
    {
        qCDebug(lcLibrary) << "SequencePlayer::addEntry";
        const Qorm::ClipPtr clip = entry.clip();
        if (clip) {
            disconnect(clip.data(), &Qorm::Asset::valueChanged, this, nullptr);
            Qorm::Clip *sender = clip.data();
            connect(clip.data(), &Qorm::Asset::valueChanged, this,
                [this, sender](Qorm::Field field) { onClipChanged(sender, field); });
        }
        auto *record = new Entry;
        record->entryId = entry.id();
        record->databaseEntryId = entry.databaseEntryID();
        record->clip = clip;
        if (index >= 0 && index < entries.size())
            entries.insert(index, record);
        else
            entries.append(record);
        computeRange(record, entry);
    }

    void storeCurrentPos()
    {
        if (!positionSet)
            return;
        QMutexLocker lock(&mutex);
        storedEntryId = -1;
        storedDatabaseEntryId = -1;
        storedClipFrame = -1;
        // The speed asked for, not the one the thread plays yet: a press of play that the thread
        // has not taken when a player arrives must not be undone by the restore.
        storedSpeed = widget ? widget->requestedSpeed() : 0.0;
        int offset = 0;
        const int index = entryIndexAt(position.load(), &offset);
        if (index < 0)
            return;
        const Entry *entry = entries.at(index);
        storedEntryId = entry->entryId;
        storedDatabaseEntryId = entry->databaseEntryId;
        storedClipFrame = entry->in + offset;
    }

    void restoreCurrentPos()
    {
        qCDebug(lcLibrary) << "restoreCurrentPos >>>";
        if (!positionSet) {
            qCDebug(lcLibrary) << "restoreCurrentPos <<<";
            return;
        }
        int next = 0;
        if (storedEntryId != -1 && storedClipFrame != -1) {
            QMutexLocker lock(&mutex);
            for (int i = 0; i < entries.size(); ++i) {
                const Entry *entry = entries.at(i);
                const bool matches = (storedDatabaseEntryId != -1 && storedDatabaseEntryId == entry->databaseEntryId)
                    || storedEntryId == entry->entryId;
                if (!matches)
                    continue;
                next = firstFrameOf(i) + qMax(entry->in, qMin(entry->out, storedClipFrame)) - entry->in;
                break;
            }
        }
        if (widget)
            widget->setSpeed(storedSpeed);
        position = next;
        inSyncFlag = false;
        if (widget)
            widget->setCurrentTimecode(owner->startTime() + owner->position());
        qCDebug(lcLibrary) << "restoreCurrentPos <<<";
    }

    // Under the mutex. A player for the clip from those alive or made.
    FilePlayer *findPlayer(const Qorm::ClipPtr &clip)
    {
        if (!clip || !clip->isValid())
            return nullptr;
        for (FilePlayer *player : qAsConst(players))
            if (isMediaPlayer(player) && clipOf(player) == clip)
                return player;
        // Also when players are made here: the thread makes the proxies' retries.
        if (asyncCreation || creation.isRunning()) {
            qCDebug(lcLibrary) << "PlayerCreationThread - get player:" << nameOf(clip);
            QMutexLocker lock(&creation.mutex);
            qCDebug(lcLibrary) << "PlayerCreationThread - created players:" << creation.created.size();
            if (creation.queue.contains(clip))
                qCDebug(lcLibrary) << "PlayerCreationThread - clip is still queued" << nameOf(clip);
            for (int i = 0; i < creation.created.size(); ++i) {
                if (creation.created.at(i).clip != clip)
                    continue;
                FilePlayer *player = creation.created.takeAt(i).player;
                players.append(player);
                return player;
            }
            qCDebug(lcLibrary) << "PlayerCreationThread - no player for clip" << nameOf(clip);
        }
        for (FilePlayer *player : qAsConst(players))
            if (qobject_cast<ImagePlayer *>(player) && clipOf(player) == clip)
                return player;
        return nullptr;
    }

    // Under the mutex, on either thread.
    void request(Entry *entry)
    {
        entry->lastUse = QDateTime::currentDateTime();
        entry->requested = true;
        if (entry->player)
            return;
        if (FilePlayer *found = findPlayer(entry->clip)) {
            entry->player = found;
            qCDebug(lcLibrary) << " - re-using existing player";
            return;
        }
        // Players are made on the GUI thread or the creation thread, never here, and never
        // while the mutex is held.
        QMetaObject::invokeMethod(
            this, [this] { onNewPlayerNeeded(); }, Qt::QueuedConnection);
    }

    void seek(int pos, bool relative)
    {
        if (entriesChanging.load() || playersUpdating.load())
            return;
        positionSet = true;
        if (relative)
            pos += position.load();
        pos = int(qMin<qint64>(pos, owner->duration() - 1));
        position = pos;
        bool served = false;
        {
            QMutexLocker lock(&mutex);
            int r = pos;
            for (int i = 0; i < entries.size(); ++i) {
                Entry *entry = entries.at(i);
                if (r >= entry->length()) {
                    r -= entry->length();
                    continue;
                }
                request(entry);
                if (entry->player) {
                    entry->player->seek(entry->in + r, false);
                    served = true;
                }
                if (preroll && entry->clip) {
                    const int left = entry->out - (entry->in + r) + 1;
                    const int fps = entry->clip->timecodeStart().frameRate().nearestWholeFps();
                    if (left < 2 * fps && i + 1 < entries.size()) {
                        Entry *next = entries.at(i + 1);
                        if (next->requested) {
                            qCDebug(lcLibrary) << "queuing up next - already queued";
                        } else {
                            qCDebug(lcLibrary) << "queuing up next";
                            request(next);
                        }
                    }
                }
                break;
            }
        }
        if (!served)
            placeholder->seek(pos, false);
    }

    // GUI thread. Whether any entry's player changed or any player went.
    bool updatePlayers()
    {
        playersUpdating = true;
        bool changed = false;
        QList<Qorm::ClipPtr> toCreate;
        {
            QMutexLocker lock(&mutex);
            for (Entry *entry : qAsConst(entries)) {
                if (!entry->requested)
                    continue;
                FilePlayer *found = findPlayer(entry->clip);
                if (found && found != entry->player) {
                    qCDebug(lcLibrary) << "swapping in full player";
                    entry->player = found;
                    if (isMediaPlayer(found))
                        failedClips.remove(entry->clip.data());
                    changed = true;
                } else if (!found && !asyncCreation && !toCreate.contains(entry->clip)) {
                    toCreate.append(entry->clip);
                }
            }
        }
        QList<QPair<Qorm::ClipPtr, FilePlayer *>> made;
        for (const Qorm::ClipPtr &clip : qAsConst(toCreate)) {
            ImagePlayer::Words why = ImagePlayer::Words::NoProxy;
            if (FilePlayer *player = createPlayerForClip(clip, widget, &why))
                made.append({clip, player});
            else
                noteFailure(clip.data(), why);
        }
        {
            QMutexLocker lock(&mutex);
            for (Entry *entry : qAsConst(entries)) {
                if (!entry->requested || entry->player)
                    continue;
                if (!asyncCreation) {
                    for (const auto &pair : qAsConst(made)) {
                        if (pair.first != entry->clip)
                            continue;
                        entry->player = pair.second;
                        if (!players.contains(pair.second))
                            players.append(pair.second);
                        changed = true;
                        break;
                    }
                } else {
                    queueForCreation(entry->clip);
                }
                if (!entry->player) {
                    FilePlayer *substitute = nullptr;
                    for (FilePlayer *player : qAsConst(players))
                        if (qobject_cast<ImagePlayer *>(player) && clipOf(player) == entry->clip)
                            substitute = player;
                    if (!substitute) {
                        auto *image = new ImagePlayer(widget, this);
                        // While its player is being made the placeholder says so; "No proxy file"
                        // only once nothing could be made.
                        const bool making = asyncCreation && !failedClips.contains(entry->clip.data());
                        image->setClip(entry->clip,
                            making ? ImagePlayer::Words::Opening
                                   : failedClips.value(entry->clip.data(), ImagePlayer::Words::NoProxy));
                        players.append(image);
                        substitute = image;
                    }
                    entry->player = substitute;
                    changed = true;
                }
            }
            for (const auto &pair : qAsConst(made))
                if (!players.contains(pair.second))
                    delete pair.second;

            for (int i = players.size() - 1; i >= 0; --i) {
                FilePlayer *player = players.at(i);
                if (isUsed(player))
                    continue;
                qCDebug(lcLibrary) << " - removing unused player:" << player;
                players.removeAt(i);
                delete player;
                changed = true;
            }
            if (players.size() > maximumPlayers) {
                qCDebug(lcLibrary) << " - too many players.  removing oldest ones";
                while (players.size() > maximumPlayers) {
                    evictOldest();
                    changed = true;
                }
            }
        }
        playersUpdating = false;
        return changed;
    }

    // Under the mutex.
    bool isUsed(FilePlayer *player) const
    {
        for (const Entry *entry : entries)
            if (entry->player == player)
                return true;
        return false;
    }
    void queueForCreation(const Qorm::ClipPtr &clip)
    {
        qCDebug(lcLibrary) << "PlayerCreationThread - request player:" << nameOf(clip);
        QMutexLocker lock(&creation.mutex);
        if (creation.queue.contains(clip)) {
            qCDebug(lcLibrary) << "PlayerCreationThread - clip already queued";
        } else if (creation.createdFor(clip)) {
            qCDebug(lcLibrary) << "PlayerCreationThread - player already created";
        } else {
            creation.queue.append(clip);
            qCDebug(lcLibrary) << "PlayerCreationThread - queued clips:" << creation.queue.size();
        }
    }
    QDateTime ageOf(FilePlayer *player) const
    {
        QDateTime age;
        for (const Entry *entry : entries)
            if (entry->player == player && entry->lastUse.isValid() && (!age.isValid() || entry->lastUse > age))
                age = entry->lastUse;
        return age;
    }
    void evictOldest()
    {
        qCDebug(lcLibrary) << "findOldest:" << players.size();
        FilePlayer *oldest = nullptr;
        QDateTime oldestAge;
        for (FilePlayer *player : qAsConst(players)) {
            const QDateTime age = ageOf(player);
            qCDebug(lcLibrary) << "entry:" << player << age.time();
            if (!oldest) {
                oldest = player;
                oldestAge = age;
            } else if (!age.isValid() || (oldestAge.isValid() && oldestAge > age)) {
                oldest = player;
                oldestAge = age;
            }
        }
        qCDebug(lcLibrary) << "oldest:" << oldest << oldestAge.time();
        for (Entry *entry : qAsConst(entries)) {
            if (entry->player != oldest)
                continue;
            entry->player = nullptr;
            entry->lastUse = QDateTime();
            entry->requested = false;
        }
        players.removeAll(oldest);
        delete oldest;
    }

    void onNewPlayerNeeded()
    {
        qCDebug(lcLibrary) << "SequencePlayer::needNewPlayer" << QThread::currentThread();
        storeCurrentPos();
        if (updatePlayers())
            restoreCurrentPos();
    }

    void customEvent(QEvent *event) override
    {
        if (event->type() != PlayerCreatedEvent::eventType)
            return;
        qCDebug(lcLibrary) << "player created";
        storeCurrentPos();
        const bool told = takeCreationFailures();
        if (updatePlayers() || told)
            restoreCurrentPos();
    }

    // GUI thread. The placeholders of clips the thread could make no player for say why; true
    // when one changed.
    bool takeCreationFailures()
    {
        QList<QPair<Qorm::ClipPtr, ImagePlayer::Words>> failures;
        {
            QMutexLocker lock(&creation.mutex);
            failures.swap(creation.failed);
        }
        bool changed = false;
        QMutexLocker lock(&mutex);
        for (const auto &[clip, why] : qAsConst(failures)) {
            noteFailure(clip.data(), why);
            for (FilePlayer *player : qAsConst(players)) {
                auto *image = qobject_cast<ImagePlayer *>(player);
                if (image && image->clip() == clip && image->words() != why) {
                    image->setClip(clip, why);
                    changed = true;
                }
            }
        }
        return changed;
    }

    // GUI thread. A proxy that could not be opened is tried again soon: its server may be back.
    void noteFailure(Qorm::Clip *clip, ImagePlayer::Words why)
    {
        failedClips.insert(clip, why);
        if (why == ImagePlayer::Words::ProxyUnreadable && !proxyRetry.isActive())
            proxyRetry.start();
    }

    // GUI thread. The clips in use whose proxy could not be opened get their player made again,
    // always on the creation thread, which never waits on the server here; their placeholders keep
    // saying that they are tried again until a player comes.
    void retryProxies()
    {
        QList<Qorm::ClipPtr> clips;
        {
            QMutexLocker lock(&mutex);
            for (const Entry *entry : qAsConst(entries)) {
                if (entry->requested && entry->clip && !clips.contains(entry->clip)
                    && failedClips.value(entry->clip.data(), ImagePlayer::Words::NoProxy)
                        == ImagePlayer::Words::ProxyUnreadable)
                    clips.append(entry->clip);
            }
        }
        if (clips.isEmpty())
            return;
        if (!creation.isRunning())
            creation.start(QThread::InheritPriority);
        for (const Qorm::ClipPtr &clip : qAsConst(clips))
            queueForCreation(clip);
    }

    // GUI thread. A clip no player could be made for is tried again once its record changes
    // (it comes whole, or its files or proxy do), its placeholder saying so meanwhile.
    void retryFailedClip(Qorm::Clip *clip)
    {
        {
            QMutexLocker lock(&mutex);
            if (!failedClips.remove(clip))
                return;
            // Its placeholders go, so that a player is looked for anew; a new placeholder says
            // what comes of it.
            for (Entry *entry : qAsConst(entries)) {
                if (entry->clip.data() == clip && qobject_cast<ImagePlayer *>(entry->player))
                    entry->player = nullptr;
            }
            for (int i = players.size() - 1; i >= 0; --i) {
                auto *image = qobject_cast<ImagePlayer *>(players.at(i));
                if (image && image->clip().data() == clip)
                    delete players.takeAt(i);
            }
        }
        storeCurrentPos();
        updatePlayers();
        restoreCurrentPos();
    }

    int indexOfEntryId(int id) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i)->entryId == id)
                return i;
        return -1;
    }

    void onEntryAdded(const Qorm::SequenceEntry &entry, int index)
    {
        qCDebug(lcLibrary) << "SequencePlayer::onEntryAdded" << entry.id() << index;
        storeCurrentPos();
        {
            QMutexLocker lock(&mutex);
            addEntry(entry, index);
            updateFrameCounts();
        }
        restoreCurrentPos();
        qCDebug(lcLibrary) << "There are" << entries.size();
        emit owner->stateChanged(owner->state());
    }

    void onEntryRemoved(const Qorm::SequenceEntry &entry, int index)
    {
        qCDebug(lcLibrary) << "SequencePlayer::onEntryRemoved" << entry.id() << index;
        storeCurrentPos();
        {
            QMutexLocker lock(&mutex);
            int at = indexOfEntryId(entry.id());
            if (at < 0 && index >= 0 && index < entries.size())
                at = index;
            if (at >= 0) {
                Entry *record = entries.takeAt(at);
                bool shared = false;
                for (const Entry *other : qAsConst(entries))
                    shared = shared || other->clip == record->clip;
                if (record->clip && !shared)
                    disconnect(record->clip.data(), &Qorm::Asset::valueChanged, this, nullptr);
                delete record;
            }
            updateFrameCounts();
        }
        restoreCurrentPos();
        emit owner->stateChanged(owner->state());
    }

    void onEntryMoved(const Qorm::SequenceEntry &entry, int from, int to)
    {
        qCDebug(lcLibrary) << "SequencePlayer::onEntryMoved" << entry.id() << from << to;
        storeCurrentPos();
        {
            QMutexLocker lock(&mutex);
            if (from >= 0 && from < entries.size() && to >= 0 && to < entries.size())
                entries.move(from, to);
        }
        restoreCurrentPos();
    }

    void onEntryEdgeChanged(const Qorm::SequenceEntry &entry, bool setFrame, bool in)
    {
        qCDebug(lcLibrary) << (in ? "SequencePlayer::onEntryInChanged" : "SequencePlayer::onEntryOutChanged")
                           << entry.id() << setFrame;
        if (!setFrame)
            storeCurrentPos();
        int frame = -1;
        {
            QMutexLocker lock(&mutex);
            const int index = indexOfEntryId(entry.id());
            if (index < 0)
                return;
            computeRange(entries.at(index), sequence ? sequence->entryByID(entry.id()) : entry);
            updateFrameCounts();
            frame = in ? firstFrameOf(index) : firstFrameOf(index + 1) - 1;
        }
        if (setFrame) {
            position = frame;
            emit owner->durationChanged();
        } else {
            restoreCurrentPos();
        }
    }

    void onSequenceEntriesChanged()
    {
        qCDebug(lcLibrary) << "SequencePlayer::onSequenceEntriesChanged";
        entriesChanging = true;
        if (sequence) {
            storeCurrentPos();
            bool requestFirst = false;
            {
                QMutexLocker lock(&mutex);
                QList<Entry *> old = entries;
                entries.clear();
                const QList<Qorm::SequenceEntry> list = sequence->entries();
                for (const Qorm::SequenceEntry &entry : list) {
                    Entry *kept = nullptr;
                    for (Entry *record : qAsConst(old))
                        if (record->entryId == entry.id())
                            kept = record;
                    if (kept) {
                        old.removeAll(kept);
                        entries.append(kept);
                    } else {
                        addEntry(entry, -1);
                    }
                }
                updateFrameCounts();
                if (!list.isEmpty() && list.first().clip() && list.first().clip()->isValid())
                    placeholder->setSize(list.first().clip()->videoEssenceData().frameSize());
                qDeleteAll(old);
                if (!entries.isEmpty() && !entries.first()->player) {
                    entries.first()->lastUse = QDateTime::currentDateTime();
                    entries.first()->requested = true;
                    requestFirst = true;
                }
            }
            if (requestFirst)
                updatePlayers();
        }
        entriesChanging = false;
        restoreCurrentPos();
    }

    void onClipChanged(Qorm::Clip *clip, Qorm::Field field)
    {
        if (clip && clip->isValid() && (field == Qorm::FieldValid || field == Qorm::FieldStatus))
            retryFailedClip(clip);
        if (!clip || !clip->isValid() || (field != Qorm::FieldValid && field != Qorm::FieldIndexFile))
            return;
        bool changed = false;
        {
            QMutexLocker lock(&mutex);
            for (Entry *entry : qAsConst(entries))
                if (entry->clip.data() == clip && sequence)
                    changed = computeRange(entry, sequence->entryByID(entry->entryId)) || changed;
            if (changed)
                updateFrameCounts();
        }
        if (changed)
            emit owner->durationChanged();
    }

    void connectSequence()
    {
        Qorm::Sequence *s = sequence.data();
        connect(s, &Qorm::Sequence::entryAdded, this, &SequencePlayerPrivate::onEntryAdded);
        connect(s, &Qorm::Sequence::entryRemoved, this, &SequencePlayerPrivate::onEntryRemoved);
        connect(s, &Qorm::Sequence::entryMoved, this, &SequencePlayerPrivate::onEntryMoved);
        connect(s, &Qorm::Sequence::entryInChanged, this,
            [this](const Qorm::SequenceEntry &entry, bool setFrame) { onEntryEdgeChanged(entry, setFrame, true); });
        connect(s, &Qorm::Sequence::entryOutChanged, this,
            [this](const Qorm::SequenceEntry &entry, bool setFrame) { onEntryEdgeChanged(entry, setFrame, false); });
        connect(s, &Qorm::Sequence::entriesChanged, this, &SequencePlayerPrivate::onSequenceEntriesChanged);
    }

    SequencePlayer *const owner;
    Qorm::SequencePtr sequence;
    mutable QMutex mutex;
    QList<FilePlayer *> players;
    QList<Entry *> entries;
    PlayerCreationThread creation;
    // The clips no player could be made for, and why; GUI thread.
    QHash<Qorm::Clip *, ImagePlayer::Words> failedClips;
    // GUI thread; runs while a proxy that could not be opened waits to be tried again.
    QTimer proxyRetry;
    MediaPlayerWidget *const widget;
    std::atomic<int> position {0};
    std::atomic<bool> positionSet {false};
    int storedEntryId = -1;
    int storedDatabaseEntryId = -1;
    int storedClipFrame = -1;
    double storedSpeed = 0.0;
    std::atomic<bool> entriesChanging {false};
    std::atomic<bool> playersUpdating {false};
    int maximumPlayers = 10;
    bool preroll = true;
    bool asyncCreation = true;
    mutable std::atomic<bool> inSyncFlag {true};
    // The last answer of inSync.
    mutable std::atomic<bool> syncParity {true};
    ImagePlayer *placeholder;
    // Player thread. At normal speed pictures are given up to 7 frames after they were read,
    // each with the position it was read at.
    struct DelayedPicture
    {
        Media::OwnedPicture picture;
        int position = 0;
        // A card of a placeholder player, not a frame of the clip.
        bool card = false;
    };
    std::deque<DelayedPicture> delayed;
    int lastRead = -1;
    // The form of the sound read last, and the silence of that form given with a picture while
    // nothing new is read; it lives until the next call.
    Media::AudioSpec lastAudioSpec;
    int lastAudioSets = 0;
    Media::OwnedInterleavedAudio silence;
    // Copies of what a player gave, handed on in its place: the GUI thread may delete that
    // player as soon as the mutex is let go, and the frame is used after that. They live until
    // the next call.
    Media::OwnedPicture given;
    Media::OwnedInterleavedAudio givenAudio;
    // The position of the picture given last while pictures are delayed; -1 while they are not.
    std::atomic<int> shown {-1};
    // Whether the picture given last is a card.
    std::atomic<bool> shownCard {false};
    std::atomic<bool> normalSpeed {false};
    // The last seek went to a position of its own, not a step from the last one.
    std::atomic<bool> jumped {false};
    // A reset since the last read: what was read before is of another sequence.
    std::atomic<bool> restarted {false};
};

SequencePlayer::SequencePlayer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
    , d(new SequencePlayerPrivate(this, widget))
{
}

SequencePlayer::~SequencePlayer()
{
    qCDebug(lcLibrary) << "SequencePlayer DTOR";
    // The player thread must not read the entries while they go.
    if (widget() && widget()->controlInterface() == this)
        widget()->setControlInterface(nullptr);
    if (d->sequence)
        disconnect(d->sequence.data(), nullptr, d, nullptr);
    delete d;
    d = nullptr;
}

bool SequencePlayer::haveInput() const
{
    return d && d->currentPlayer()->haveInput();
}

bool SequencePlayer::inSync() const
{
    // The thread shows the picture again when the answer differs from the one before, so the
    // answer after a restore is the opposite of the last one given, whatever came between: a
    // parity of the restores alone would match a plain answer given meanwhile every other time.
    if (d->inSyncFlag.exchange(true)) {
        d->syncParity = true;
        return true;
    }
    const bool answer = !d->syncParity.load();
    d->syncParity = answer;
    return answer;
}

FrameInput *SequencePlayer::input()
{
    return d ? d->currentPlayer()->input() : nullptr;
}

const FrameInput *SequencePlayer::input() const
{
    return d ? d->currentPlayer()->input() : nullptr;
}

int SequencePlayer::position() const
{
    return d->position.load();
}

int SequencePlayer::shownPosition() const
{
    const int shown = d->shown.load();
    return shown >= 0 ? shown : d->position.load();
}

bool SequencePlayer::showsCard() const
{
    return d && d->shownCard.load();
}

void SequencePlayer::readPicture(const Media::Timecode &time)
{
    // The entry's own player reads it, at the entry's position in that clip.
    const qint64 position = time.isNull() ? -1 : time.totalFrames() - startFrame();
    const FrameInput *source = nullptr;
    qint64 at = -1;
    {
        QMutexLocker lock(&d->mutex);
        int offset = 0;
        const int index
            = position < 0 || position > std::numeric_limits<int>::max() ? -1 : d->entryIndexAt(int(position), &offset);
        if (index >= 0 && d->entries.at(index)->player) {
            source = d->entries.at(index)->player->input();
            at = d->entries.at(index)->in + offset;
        }
    }
    readInputPicture(source, at, time);
}

void SequencePlayer::seek(int n, bool relative)
{
    d->jumped = !relative;
    d->seek(n, relative);
}

void SequencePlayer::shutdown()
{
    QMutexLocker lock(&d->mutex);
    for (FilePlayer *player : qAsConst(d->players))
        player->shutdown();
}

Media::Frame SequencePlayer::getFrame()
{
    if (d->restarted.exchange(false)) {
        d->delayed.clear();
        d->lastRead = -1;
        d->shown = -1;
    }
    const bool normal = d->normalSpeed.load();
    if (!normal && !d->delayed.empty()) {
        // Normal play has ended: the pictures read after the one on screen were never shown, so
        // the new speed starts from the one on screen, unless a jump went elsewhere.
        const int onScreen = d->delayed.front().position;
        d->delayed.clear();
        d->shown = -1;
        if (!d->jumped.load() && onScreen != d->position.load())
            d->seek(onScreen, false);
    }
    d->jumped = false;

    // The GUI thread deletes players under the mutex: none goes while it is read.
    QMutexLocker lock(&d->mutex);
    const int at = d->position.load();
    if (normal && !d->delayed.empty() && at == d->lastRead) {
        // Reading has not moved on (the end of the sequence): the pictures read ahead still
        // show one by one, in silence, without reading again.
        if (d->delayed.size() > 1)
            d->delayed.pop_front();
        d->shown = d->delayed.front().position;
        d->shownCard = d->delayed.front().card;
        d->silence = Media::OwnedInterleavedAudio();
        if (!d->lastAudioSpec.isNull() && d->lastAudioSets > 0) {
            d->silence = Media::OwnedInterleavedAudio(d->lastAudioSpec, d->lastAudioSets);
            d->silence.audioRef().setSilent();
        }
        return Media::Frame(d->delayed.front().picture.picture(), d->silence.audio(), Media::Data());
    }
    FilePlayer *player = d->currentPlayerLocked();
    const Media::Frame frame = player->getFrame();
    if (frame.isNull())
        return frame;
    const bool card = player->showsCard();
    d->lastRead = at;
    const Media::InterleavedAudio read = frame.audio();
    d->givenAudio = read.isNull() ? Media::OwnedInterleavedAudio() : Media::OwnedInterleavedAudio::createByCopy(read);
    const Media::InterleavedAudio audio = read.isNull() ? read : d->givenAudio.audio();
    if (!normal) {
        d->shown = -1;
        d->shownCard = card;
        d->given = Media::OwnedPicture::createByCopying(frame.picture());
        return Media::Frame(d->given.picture(), audio, frame.data());
    }
    d->lastAudioSpec = audio.channelCount() > 0 ? audio.spec() : Media::AudioSpec();
    d->lastAudioSets = audio.channelCount() > 0 ? audio.sampleSetCount() : 0;
    if (int(d->delayed.size()) >= maximumDelayedPictures)
        d->delayed.pop_front();
    d->delayed.push_back({Media::OwnedPicture::createByCopying(frame.picture()), at, card});
    d->shown = d->delayed.front().position;
    d->shownCard = d->delayed.front().card;
    return Media::Frame(d->delayed.front().picture.picture(), audio, Media::Data());
}

void SequencePlayer::setInputSpeed(double speed)
{
    d->normalSpeed = speed == 1.0;
    QMutexLocker lock(&d->mutex);
    for (FilePlayer *player : qAsConst(d->players))
        player->setInputSpeed(speed);
}

Qorm::SequencePtr SequencePlayer::sequence() const
{
    return d->sequence;
}

QList<FilePlayer *> SequencePlayer::players() const
{
    QMutexLocker lock(&d->mutex);
    return d->players;
}

FilePlayer *SequencePlayer::playerOfEntry(int index) const
{
    QMutexLocker lock(&d->mutex);
    return index >= 0 && index < d->entries.size() ? d->entries.at(index)->player : nullptr;
}

FilePlayer *SequencePlayer::placeholder() const
{
    return d->placeholder;
}

int SequencePlayer::maximumPlayers() const
{
    return d->maximumPlayers;
}

bool SequencePlayer::preroll() const
{
    return d->preroll;
}

bool SequencePlayer::asyncCreation() const
{
    return d->asyncCreation;
}

void SequencePlayer::setSequence(Qorm::SequencePtr sequence)
{
    if (sequence == d->sequence)
        return;
    reset();
    d->sequence = sequence;
    d->storedEntryId = -1;
    d->storedDatabaseEntryId = -1;
    d->storedClipFrame = -1;
    d->storedSpeed = 0.0;
    if (!sequence || !sequence->isValid()) {
        emit stateChanged(Invalid);
        return;
    }
    setStartFrame(sequence->timecodeStart().totalFrames());
    d->connectSequence();
    d->onSequenceEntriesChanged();
}

void SequencePlayer::reset()
{
    if (d->sequence)
        disconnect(d->sequence.data(), nullptr, d, nullptr);
    QList<FilePlayer *> players;
    QList<SequencePlayerPrivate::Entry *> entries;
    {
        QMutexLocker lock(&d->mutex);
        players.swap(d->players);
        entries.swap(d->entries);
        for (const SequencePlayerPrivate::Entry *entry : qAsConst(entries))
            if (entry->clip)
                disconnect(entry->clip.data(), &Qorm::Asset::valueChanged, d, nullptr);
        d->failedClips.clear();
    }
    d->position = 0;
    d->shown = -1;
    d->restarted = true;
    setInFrame(0);
    setOutFrame(0);
    setStartFrame(0);
    setDuration(0);
    d->positionSet = false;
    for (FilePlayer *player : qAsConst(players)) {
        player->reset();
        player->deleteLater();
    }
    qDeleteAll(entries);
}
