/*
 * Keeps one restore job as a live list of entries plus the configuration exchanged with the
 * archive server. Edits change the local copy at once and may start a short timer, whose timeout
 * sends the whole job; start() sends first and asks the server to start only once that send was
 * accepted. Each send gives the entries new restore item ids, and the server's later state and
 * progress signals find their entry through those ids. Lookups and progress sums are cached and
 * dropped or adjusted on change, so code that alters the entries has to go through edit() or call
 * listChanged() afterwards.
 */
#include "ui/restorejobs/KebJob.h"

#include "LibraryLogging.h"

#include "ui/sessions/KebServer.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QReadWriteLock>
#include <QTimer>

#include <algorithm>

namespace Keb {

namespace {

// Entry ids of the whole run; GUI thread only.
int entryCounter = 0;

} // namespace

// Holds the state of a job and receives the server's signals for it. As a QObject child of the job
// it is destroyed with it, which ends the connections and clears the QPointers that pending server
// answers hold.
class KebJob::KebJobPrivate : public QObject
{
public:
    explicit KebJobPrivate(KebJob *job)
        : QObject(job)
        , job(job)
    {
        config.state = JobStateConfiguring;
        refresh.setSingleShot(true);
        refresh.setInterval(KebJob::refreshIntervalMs);
        connect(&refresh, &QTimer::timeout, this, &KebJobPrivate::onRefreshTimeout);
        Server *server = Server::instance();
        connect(server, &Server::restoreStarted, this, &KebJobPrivate::onRestoreStarted);
        connect(server, &Server::restoreCompleted, this, &KebJobPrivate::onRestoreCompleted);
        connect(server, &Server::itemStateChanged, this, &KebJobPrivate::onRestoreItemStateChanged);
        connect(server, &Server::itemProgressChanged, this, &KebJobPrivate::onRestoreItemProgressChanged);
    }

    // A running timer is not restarted, so the first edit of a burst fixes the moment of sending
    // and the edits that follow within the interval share that one send. Loading a configuration
    // from the server must not send it back.
    void scheduleSend()
    {
        if (!loading && !refresh.isActive())
            refresh.start();
    }

    // The list's order changed: the indexes and the totals are made again when next asked.
    void listChanged()
    {
        positionsValid = false;
        itemIndexValid = false;
        totalsValid = false;
    }

    // Entry id to list index, or -1. It takes the read lock itself, and the lock is not recursive,
    // so it must not be called while holding entriesLock for writing.
    int positionOf(int entryId) const
    {
        if (entryId == -1)
            return -1;
        QReadLocker lock(&entriesLock);
        if (!positionsValid) {
            positionIndex.clear();
            for (int i = 0; i < entries.size(); ++i)
                positionIndex.insert(entries.at(i).entryId(), i);
            positionsValid = true;
        }
        return positionIndex.value(entryId, -1);
    }

    // The first entry that carries the restore item id.
    int positionOfItem(const QUuid &itemId) const
    {
        if (!itemIndexValid) {
            // Filled from the back because a later insert() replaces an earlier one: with the same
            // id at positions 5 and 2, position 2 is written last and wins.
            itemIndex.clear();
            for (int i = entries.size() - 1; i >= 0; --i)
                itemIndex.insert(entries.at(i).kebRestoreItemId(), i);
            itemIndexValid = true;
        }
        return itemIndex.value(itemId, -1);
    }

    // The share of an entry in the job's progress. A valid image or file counts a flat 100 and
    // anything else its length in frames, so a clip of 250 frames weighs two and a half images.
    static qint64 weightOf(const KebJobEntry &entry)
    {
        if (entry.image() && entry.image()->isValid())
            return 100;
        if (entry.file() && entry.file()->isValid())
            return 100;
        return entry.period().totalFrames();
    }

    // The weight already restored, rounded down: 33 percent of weight 250 gives 82. Percentages
    // outside 0 to 100 are clamped here, as the entry stores them as reported.
    static qint64 doneOf(const KebJobEntry &entry, qint64 weight)
    {
        return qBound(0, entry.kebRestoreProgress(), 100) * weight / 100;
    }

    // The sums progress(), restored() and failed() answer from, kept up to date by each item
    // signal so that following a job costs the same per signal however many entries it has.
    void ensureTotals() const
    {
        if (totalsValid)
            return;
        weights.resize(entries.size());
        doneSum = 0;
        weightSum = 0;
        restoredCount = 0;
        failedCount = 0;
        for (int i = 0; i < entries.size(); ++i) {
            const KebJobEntry &entry = entries.at(i);
            weights[i] = weightOf(entry);
            doneSum += doneOf(entry, weights[i]);
            weightSum += weights[i];
            restoredCount += entry.kebRestoreState() == JobStateComplete;
            failedCount += entry.kebRestoreState() == JobStateFailed;
        }
        totalsValid = true;
    }

    // Keeps the caches right after one entry changed in place. It needs the entry as it was before
    // and as it is now, and adds only the difference: at weight 100, going from 40 to 55 percent
    // adds 15 to doneSum.
    void noteChange(int position, const KebJobEntry &before, const KebJobEntry &after)
    {
        // Stands before the totals check because the item index is valid or stale independently of
        // the totals.
        if (before.kebRestoreItemId() != after.kebRestoreItemId())
            itemIndexValid = false;
        if (!totalsValid)
            return;
        // Another start or end means another weight, so a difference based on the stored weight
        // would be wrong; the totals are summed again on the next request.
        if (before.storedStart() != after.storedStart() || before.storedEnd() != after.storedEnd()) {
            totalsValid = false;
            return;
        }
        const qint64 weight = weights.value(position);
        doneSum += doneOf(after, weight) - doneOf(before, weight);
        restoredCount
            += int(after.kebRestoreState() == JobStateComplete) - int(before.kebRestoreState() == JobStateComplete);
        failedCount += int(after.kebRestoreState() == JobStateFailed) - int(before.kebRestoreState() == JobStateFailed);
    }

    void rebuildItemIndex() { itemIndexValid = false; }

    // Adds an entry at the position; -1 or a position past the end appends, other negative
    // positions insert at the front. The signal carries the position as passed in, so it is -1 for
    // an append that asked for -1.
    int insert(KebJobEntry entry, int position)
    {
        // Counting up first makes 1 the lowest id, apart from the -1 that means no entry. A copy
        // of an existing entry gets an id of its own here too.
        entry.setEntryId(++entryCounter);
        {
            // The lock ends with this block, before the signal, so that a slot may call back into
            // the job and take it again.
            QWriteLocker lock(&entriesLock);
            if (position == -1 || position >= entries.size())
                entries.append(entry);
            else
                entries.insert(std::max(0, position), entry);
        }
        listChanged();
        scheduleSend();
        emit job->entryAdded(entry, position);
        return entry.entryId();
    }

    // Changes one field of the entry of that id; the copy after the change for a signal, or
    // none when nothing changed.
    template<typename Change>
    bool edit(int entryId, Change change, KebJobEntry *changed)
    {
        // Looked up before the write lock is taken, since positionOf() locks for reading.
        const int position = positionOf(entryId);
        if (position < 0)
            return false;
        QWriteLocker lock(&entriesLock);
        KebJobEntry &entry = entries[position];
        const KebJobEntry before = entry;
        // A change that returns false must leave the entry untouched, because the caches are then
        // not told about it. Callers emit their signal after edit() has returned and released the
        // lock.
        if (!change(entry))
            return false;
        noteChange(position, before, entry);
        *changed = entry;
        return true;
    }

    void setRestoreState(int position, JobState state)
    {
        KebJobEntry changed;
        if (edit(
                entries.at(position).entryId(),
                [state](KebJobEntry &entry) {
                    if (entry.kebRestoreState() == state)
                        return false;
                    entry.setKebRestoreState(state);
                    return true;
                },
                &changed))
            emit job->restoreStateChanged(changed);
    }

    void onRefreshTimeout()
    {
        // The state may have moved on since the edit that started the timer. Sending would put a
        // configured, pending or running job back to configuring, so the edits stay local.
        if (config.id == -1 || !KebJob::isEditableState(config.state))
            return;
        job->update();
    }

    // The server's signals reach all job objects and each picks out its own. A job without an id
    // matches none, not even a signal carrying -1.
    bool mine(int jobId) const { return jobId != -1 && jobId == config.id; }

    void onRestoreStarted(int jobId)
    {
        if (!mine(jobId))
            return;
        qCDebug(lcLibrary) << "KebJob::onRestoreStarted:" << config.name << config.id;
        // State and read-only flag are both set before the first signal, so a slot that asks the
        // job sees the new values.
        config.state = JobStateInProgress;
        readOnly = !KebJob::isEditableState(config.state);
        emit job->stateChanged(config.state);
        emit job->readOnlyChanged(readOnly);
    }

    void onRestoreItemStateChanged(int jobId, const QUuid &itemId, JobState state)
    {
        if (!mine(jobId))
            return;
        qCDebug(lcLibrary) << "KebJob::onRestoreItemStateChanged:" << config.name << config.id << itemId
                           << "State:" << state;
        const int position = positionOfItem(itemId);
        // An id can be unknown when it belongs to an earlier send, as each send replaces the ids.
        // Listeners are still told to read the progress again.
        if (position < 0)
            qCWarning(lcLibrary) << " - failed to find matching restore clip";
        else
            setRestoreState(position, state);
        emit job->progressChanged();
    }

    void onRestoreItemProgressChanged(int jobId, const QUuid &itemId, int percent)
    {
        if (!mine(jobId))
            return;
        qCDebug(lcLibrary) << "KebJob::onRestoreItemProgressChanged:" << config.name << config.id << itemId
                           << "Progress:" << percent;
        const int position = positionOfItem(itemId);
        if (position < 0) {
            qCWarning(lcLibrary) << " - failed to find matching restore clip";
        } else {
            KebJobEntry changed;
            if (edit(
                    entries.at(position).entryId(),
                    [percent](KebJobEntry &entry) {
                        if (entry.kebRestoreProgress() == percent)
                            return false;
                        entry.setKebRestoreProgress(percent);
                        return true;
                    },
                    &changed))
                emit job->restoreStateChanged(changed);
        }
        emit job->progressChanged();
    }

    void onRestoreCompleted(int jobId, bool errors, const QStringList &messages)
    {
        if (!mine(jobId))
            return;
        qCDebug(lcLibrary) << "KebJob::onRestoreCompleted:" << config.name << config.id
                           << "Errors:" << (errors ? "true" : "false") << messages;
        // Both outcomes are editable states, so the job leaves read-only here and can be changed
        // and started again.
        config.state = errors ? JobStateFailed : JobStateComplete;
        config.errors = messages;
        readOnly = !KebJob::isEditableState(config.state);
        emit job->stateChanged(config.state);
        emit job->readOnlyChanged(readOnly);
    }

    // Rebuilds the items and sends the job; then runs with the server's answer.
    bool send(const std::function<void(bool)> &then)
    {
        if (QCoreApplication::closingDown())
            return false;
        if (config.id == -1) {
            qCWarning(lcLibrary) << "KebJob::update: can't update jobs with no id";
            return false;
        }
        // This send carries every edit so far: the one they asked for would send the job
        // again, moving a job that started or ended meanwhile back to configuring.
        refresh.stop();
        QList<RestoreItem> items;
        for (int i = 0; i < entries.size(); ++i) {
            const KebJobEntry current = entries.at(i);
            RestoreItem item;
            // With a new id per send, late reports about a previous run no longer match an entry
            // and cannot disturb the states reset below.
            item.id = QUuid::createUuid();
            item.state = JobStateConfiguring;
            item.name = current.name();
            item.backupId = current.preferredBackupID();
            if (current.clip()) {
                const Qorm::ClipPtr clip = current.clip();
                item.clipId = clip->clipID();
                // A start or end equal to the clip's own is left unset in the item. For a clip
                // from 10:00:00:00 to 10:05:00:00 cut to begin at 10:01:00:00, only the start is
                // sent.
                if (current.start() != clip->timecodeStart())
                    item.start = current.start();
                if (current.end() != clip->timecodeEnd())
                    item.end = current.end();
            } else if (current.image()) {
                item.imageId = current.image()->imageID();
            } else if (current.file()) {
                item.fileId = current.file()->fileID();
            }
            // Copied under the lock and emitted after it, so slots can read the job freely.
            KebJobEntry changed;
            {
                QWriteLocker lock(&entriesLock);
                KebJobEntry &stored = entries[i];
                stored.setKebRestoreItemId(item.id);
                stored.setKebRestoreState(JobStateConfiguring);
                stored.setKebRestoreProgress(0);
                changed = stored;
            }
            // The id is new every time, so every entry changed.
            emit job->restoreStateChanged(changed);
            items << item;
        }
        // The loop above wrote to the entries without edit(), so none of the caches noticed the
        // new ids, states and progress.
        listChanged();
        config.items = items;
        config.state = JobStateConfiguring;
        // The answer may arrive after the job was deleted; the callback then does nothing, and
        // neither updated() nor the continuation runs.
        QPointer<KebJobPrivate> self(this);
        Server::instance()->updateRestoreJob(config, [self, then](const bool &accepted) {
            if (!self)
                return;
            if (accepted) {
                emit self->job->stateChanged(JobStateConfiguring);
                emit self->job->progressChanged();
            } else {
                qCWarning(lcLibrary) << "KebJob::update: failed to update job";
            }
            // Emitted for both answers, and before the continuation, so listeners hear of the
            // update before start() goes on to its second request.
            emit self->job->updated(accepted);
            if (then)
                then(accepted);
        });
        // True means the request went out, not that the server accepted it.
        return true;
    }

    KebJob *job;
    // Follows the state whenever a configuration is loaded or the server moves the job on, but
    // setReadOnly() can set it separately in between.
    bool readOnly = false;
    bool loading = false;
    // Its items are those last loaded or sent; the entries below are the live list and can differ
    // until the next send.
    RestoreJob config;
    QTimer refresh;
    KebJobEntryList entries;
    mutable QReadWriteLock entriesLock;
    // Restore item id to the position of the first entry that carries it, entry id to position.
    mutable QHash<QUuid, int> itemIndex;
    mutable bool itemIndexValid = false;
    mutable QHash<int, int> positionIndex;
    mutable bool positionsValid = false;
    // One weight for each entry, by position, and valid only together with totalsValid.
    // noteChange() reads it instead of weighing the entry again.
    mutable QVector<qint64> weights;
    mutable qint64 doneSum = 0;
    mutable qint64 weightSum = 0;
    mutable int restoredCount = 0;
    mutable int failedCount = 0;
    mutable bool totalsValid = false;
};

KebJob::KebJob(QObject *parent)
    : QObject(parent)
    , d(new KebJobPrivate(this))
{
    qCDebug(lcLibrary) << "KebJob::CTOR";
}

// The private object is not deleted here: it is a child of the job and goes with it in ~QObject.
KebJob::~KebJob()
{
    qCDebug(lcLibrary) << "KebJob::DTOR";
}

int KebJob::jobID() const
{
    return d->config.id;
}

// Only stores the id. Until one is set, update() and start() refuse and the server's signals are
// ignored.
void KebJob::setJobID(int id)
{
    d->config.id = id;
}

RestoreJob KebJob::jobConfig() const
{
    return d->config;
}

// Replaces the whole job with a configuration and rebuilds the entries from its items. The assets
// are requested asynchronously, so an entry may exist before its clip, image or file has loaded.
void KebJob::setJobConfig(const RestoreJob &config)
{
    qCDebug(lcLibrary) << "KebJob::setJobConfig:" << config.name;
    d->config = config;
    // Set before the first insertion, as insertEntry() would otherwise schedule a send of the job
    // just received.
    d->loading = true;
    qCDebug(lcLibrary) << "restoring entries...";
    {
        QWriteLocker lock(&d->entriesLock);
        d->entries.clear();
    }
    d->listChanged();
    for (const RestoreItem &item : config.items) {
        int entryId = -1;
        // The first id above zero decides the kind of entry. An item with none of the three is
        // skipped, so there can be fewer entries than items.
        if (item.clipId > 0)
            entryId
                = insertEntry(Qorm::Clip::getClip(item.clipId, Qorm::Asset::Asynchronous), item.start, item.end, -1);
        else if (item.imageId > 0)
            entryId = insertEntry(Qorm::Image::getImage(item.imageId, Qorm::Asset::Asynchronous), -1);
        else if (item.fileId > 0)
            entryId = insertEntry(Qorm::File::getFile(item.fileId, Qorm::Asset::Asynchronous), -1);
        else
            continue;
        // A handle with just the id is enough, because the setters look up the stored entry by
        // entryId() and ignore the other fields.
        const KebJobEntry entry(entryId);
        setEntryName(entry, item.name);
        setEntryBackup(entry, item.backupId);
        setEntryRestoreItemId(entry, item.id);
        setEntryRestoreState(entry, item.state);
        setEntryRestoreProgress(entry, item.progress);
    }
    d->rebuildItemIndex();
    qCDebug(lcLibrary) << "...restored" << d->entries.size() << "clips to restore job sequence";
    // Worked out after the entries are in place and signalled even when the value stays the same,
    // so listeners can rely on one signal per load.
    d->readOnly = !isEditableState(d->config.state);
    d->loading = false;
    emit readOnlyChanged(d->readOnly);
}

QString KebJob::name() const
{
    return d->config.name;
}

// With send false the name changes locally and is signalled, but no send is scheduled; it still
// goes out with the next one. The same flag works alike in the setters below, which emit no
// signal.
void KebJob::setName(const QString &name, bool send)
{
    if (d->config.name == name)
        return;
    d->config.name = name;
    if (send)
        d->scheduleSend();
    emit nameChanged(name);
}

QString KebJob::restoreTargetSpace() const
{
    return d->config.restoreTargetSpace;
}

void KebJob::setRestoreTargetSpace(const QString &space, bool send)
{
    if (d->config.restoreTargetSpace == space)
        return;
    d->config.restoreTargetSpace = space;
    if (send)
        d->scheduleSend();
}

QString KebJob::restoreTargetLocation() const
{
    return d->config.restoreTargetLocation;
}

void KebJob::setRestoreTargetLocation(const QString &location, bool send)
{
    if (d->config.restoreTargetLocation == location)
        return;
    d->config.restoreTargetLocation = location;
    if (send)
        d->scheduleSend();
}

QDateTime KebJob::restoreAt() const
{
    return d->config.restoreAt;
}

void KebJob::setRestoreAt(const QDateTime &at, bool send)
{
    // Whether the time is null is compared as well, so switching between a null time and one that
    // merely compares equal to it still counts as a change.
    if (d->config.restoreAt == at && d->config.restoreAt.isNull() == at.isNull())
        return;
    d->config.restoreAt = at;
    if (send)
        d->scheduleSend();
}

bool KebJob::linkToSource() const
{
    return d->config.linkToSource;
}

void KebJob::setLinkToSource(bool link, bool send)
{
    if (d->config.linkToSource == link)
        return;
    d->config.linkToSource = link;
    if (send)
        d->scheduleSend();
}

QList<RestoreItem> KebJob::items() const
{
    return d->config.items;
}

QStringList KebJob::errors() const
{
    return d->config.errors;
}

JobState KebJob::state() const
{
    return d->config.state;
}

// Excludes the states between a requested start and its end. Everything else is editable, which
// includes complete and failed jobs, so a finished job can be adjusted and run again.
bool KebJob::isEditableState(JobState state)
{
    return state != JobStateConfigured && state != JobStatePending && state != JobStateInProgress;
}

bool KebJob::canUpdate() const
{
    return isEditableState(d->config.state);
}

bool KebJob::canStart() const
{
    return isEditableState(d->config.state);
}

bool KebJob::canRemove() const
{
    return isEditableState(d->config.state);
}

bool KebJob::isReadOnly() const
{
    return d->readOnly;
}

// Overrides the flag until the next load, start or server report sets it from the state again. It
// does not affect canUpdate(), canStart() or canRemove(), which look at the state alone.
void KebJob::setReadOnly(bool readOnly)
{
    if (d->readOnly == readOnly)
        return;
    d->readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

// Counts the items last loaded or sent, not the live entries, so an entry just added shows up here
// after the next send.
int KebJob::total() const
{
    return d->config.items.size();
}

int KebJob::restored() const
{
    d->ensureTotals();
    return d->restoredCount;
}

int KebJob::failed() const
{
    d->ensureTotals();
    return d->failedCount;
}

// Percentage weighted by entry, rounded down. A clip of 300 frames at 50 percent and a finished
// image give 150 + 100 = 250 of 400, so 62. Before the restore runs it is 0 whatever the entries
// hold, and a total weight of 0 avoids the division.
int KebJob::progress() const
{
    switch (d->config.state) {
    case JobStateInvalid:
    case JobStateConfiguring:
    case JobStateConfigured:
    case JobStatePending:
        return 0;
    default:
        break;
    }
    d->ensureTotals();
    return d->weightSum == 0 ? 0 : int(d->doneSum * 100 / d->weightSum);
}

// Sends at once instead of waiting for the timer. The result says whether a request went out; the
// server's verdict follows in updated().
bool KebJob::update()
{
    return d->send({});
}

// Runs in two requests: the job is sent, then started once that was accepted. False means nothing
// was sent and started() will not follow; after true, started() carries the outcome if the job
// still exists.
bool KebJob::start()
{
    if (d->config.id == -1) {
        qCWarning(lcLibrary) << "KebJob::start: can't start jobs with no id";
        return false;
    }
    if (d->config.restoreTargetSpace.isEmpty() || d->config.restoreTargetLocation.isEmpty()) {
        qCWarning(lcLibrary) << "KebJob::start: can't start jobs with no target";
        return false;
    }
    // Both callbacks hold this guarded pointer, since the job may be deleted while either answer
    // is pending.
    QPointer<KebJobPrivate> self(d);
    return d->send([self](bool accepted) {
        if (!self)
            return;
        if (!accepted) {
            emit self->job->started(false);
            return;
        }
        // Set before the request so that, when the answer comes, a state other than configured
        // shows that the server's restoreStarted signal got there first.
        self->config.state = JobStateConfigured;
        Server::instance()->startRestoreJob(self->config.id, [self](const bool &startedOk) {
            if (!self)
                return;
            KebJob *job = self->job;
            if (!startedOk) {
                qCWarning(lcLibrary) << "KebJob::start: failed to start job";
                // Back to an editable state, so the user can correct the job and start again.
                self->config.state = JobStateConfiguring;
                emit job->started(false);
                return;
            }
            // entries() returns a copy, so changing the stored entries inside the loop is fine.
            // Only entries still configuring advance; those the server has already reported on
            // keep their newer state.
            for (const KebJobEntry &entry : job->entries()) {
                if (entry.kebRestoreState() == JobStateConfiguring)
                    job->setEntryRestoreState(entry, JobStateConfigured);
            }
            // A restore the server reported started before its answer has moved the job on.
            if (self->config.state == JobStateConfigured) {
                self->readOnly = true;
                emit job->stateChanged(JobStateConfigured);
                emit job->readOnlyChanged(true);
            }
            emit job->started(true);
        });
    });
}

// Leaves this object and its entries as they are; the caller drops the job when done gets true.
// The callback does not need the job to be alive, so done can run after its deletion.
void KebJob::remove(const std::function<void(bool)> &done)
{
    QPointer<KebJob> self(this);
    Server::instance()->removeRestoreJob(d->config.id, [self, done](const bool &removed) {
        if (!removed)
            qCWarning(lcLibrary) << "KebJob::remove: failed to remove job";
        if (done)
            done(removed);
    });
}

int KebJob::size() const
{
    return d->entries.size();
}

KebJobEntryList KebJob::entries() const
{
    return d->entries;
}

// A position outside the list gives a default-made entry instead of failing.
KebJobEntry KebJob::entryAt(int position) const
{
    return position >= 0 && position < d->entries.size() ? d->entries.at(position) : KebJobEntry();
}

KebJobEntry KebJob::entryByID(int entryId) const
{
    const int position = d->positionOf(entryId);
    return position < 0 ? KebJobEntry() : d->entries.at(position);
}

// Only the entry id is compared, so an older copy of an entry still finds its current position. -1
// when it is no longer in the job.
int KebJob::indexOfEntry(const KebJobEntry &entry) const
{
    return d->positionOf(entry.entryId());
}

bool KebJob::contains(const Qorm::ClipPtr &clip) const
{
    // An entry without a clip, such as an image, is passed over first, so a null clip matches
    // nothing.
    return std::any_of(d->entries.cbegin(), d->entries.cend(),
        [&clip](const KebJobEntry &entry) { return entry.clip() && entry.clip() == clip; });
}

// Like the other overloads it ends in the private insert(), which assigns the id, drops the
// caches, schedules a send and emits entryAdded(). The new entry id is returned.
int KebJob::insertEntry(
    const Qorm::ClipPtr &clip, const Media::Timecode &start, const Media::Timecode &end, int position)
{
    qCDebug(lcLibrary) << "KebJob::addEntry:" << (clip ? clip->clipName() : QString())
                       << start.toString(Media::Timecode::FormatColon) << end.toString(Media::Timecode::FormatColon)
                       << position;
    return d->insert(KebJobEntry(clip, start, end), position);
}

int KebJob::insertEntry(const Qorm::ImagePtr &image, int position)
{
    return d->insert(KebJobEntry(image), position);
}

int KebJob::insertEntry(const Qorm::FilePtr &file, int position)
{
    return d->insert(KebJobEntry(file), position);
}

int KebJob::insertEntry(const KebJobEntry &entry, int position)
{
    return d->insert(entry, position);
}

// False when the entry is not in the job. No signal is emitted, so the caller has to update its
// own view from the result.
bool KebJob::deleteEntry(const KebJobEntry &entry)
{
    const int position = d->positionOf(entry.entryId());
    if (position < 0)
        return false;
    {
        QWriteLocker lock(&d->entriesLock);
        d->entries.removeAt(position);
    }
    d->listChanged();
    d->scheduleSend();
    return true;
}

// The position is the index the entry has afterwards and must lie inside the list: moving A from 0
// to 2 in A, B, C gives B, C, A, while 3 is refused.
bool KebJob::moveEntry(const KebJobEntry &entry, int position)
{
    const int from = d->positionOf(entry.entryId());
    if (from < 0 || position < 0 || position >= d->entries.size())
        return false;
    {
        QWriteLocker lock(&d->entriesLock);
        d->entries.move(from, position);
    }
    d->listChanged();
    return true;
}

// Neither signals nor schedules a send, even for a new name; setJobConfig() uses it to fill in the
// names while loading.
void KebJob::setEntryName(const KebJobEntry &entry, const QString &name)
{
    KebJobEntry changed;
    d->edit(
        entry.entryId(),
        [&name](KebJobEntry &stored) {
            stored.setName(name);
            return true;
        },
        &changed);
}

// Moves the in point of a clip entry. A timecode outside the clip, or one that does not fit before
// the current end, is logged and ignored, leaving the entry as it was.
void KebJob::setEntryStart(const KebJobEntry &entry, const Media::Timecode &start)
{
    const int position = d->positionOf(entry.entryId());
    if (position < 0)
        return;
    const KebJobEntry current = d->entries.at(position);
    const Qorm::ClipPtr clip = current.clip();
    if (!clip) {
        qCDebug(lcLibrary) << "setEntryStart: not a clip entry";
        return;
    }
    const Media::TimecodePeriod period = clip->timecodePeriod();
    if (!period.isContained(start)) {
        qCWarning(lcLibrary) << "setEntryStart: timecode is outside bounds of file:" << start;
        return;
    }
    // A null end means there is nothing to compare with yet, so just the clip's bounds apply.
    if (!current.end().isNull() && !period.compare(start, current.end())) {
        qCWarning(lcLibrary) << "setEntryStart: timecode is before entry end:" << start;
        return;
    }
    if (current.start() == start)
        return;
    KebJobEntry changed;
    // The edit changes the length of the entry, so noteChange() drops the totals and its weight is
    // worked out again.
    d->edit(
        entry.entryId(),
        [&start](KebJobEntry &stored) {
            stored.setStart(start);
            return true;
        },
        &changed);
    d->scheduleSend();
    emit entryChanged(changed);
}

// Counterpart of setEntryStart() for the out point: the new end must lie within the clip and fit
// after the current start, unless that start is null.
void KebJob::setEntryEnd(const KebJobEntry &entry, const Media::Timecode &end)
{
    const int position = d->positionOf(entry.entryId());
    if (position < 0)
        return;
    const KebJobEntry current = d->entries.at(position);
    const Qorm::ClipPtr clip = current.clip();
    if (!clip) {
        qCDebug(lcLibrary) << "setEntryEnd: not a clip entry";
        return;
    }
    const Media::TimecodePeriod period = clip->timecodePeriod();
    if (!period.isContained(end)) {
        qCWarning(lcLibrary) << "setEntryEnd: timecode is outside bounds of file:" << end;
        return;
    }
    if (!current.start().isNull() && !period.compare(current.start(), end)) {
        qCWarning(lcLibrary) << "setEntryEnd: timecode is before entry end:" << end;
        return;
    }
    if (current.end() == end)
        return;
    KebJobEntry changed;
    d->edit(
        entry.entryId(),
        [&end](KebJobEntry &stored) {
            stored.setEnd(end);
            return true;
        },
        &changed);
    d->scheduleSend();
    emit entryChanged(changed);
}

// Signals through backupChanged() and schedules no send; the chosen backup goes out as the item's
// backupId the next time the job is sent.
void KebJob::setEntryBackup(const KebJobEntry &entry, const int &backupId)
{
    KebJobEntry changed;
    if (d->edit(
            entry.entryId(),
            [backupId](KebJobEntry &stored) {
                if (stored.preferredBackupID() == backupId)
                    return false;
                stored.setPreferredBackupID(backupId);
                return true;
            },
            &changed))
        emit backupChanged(changed);
}

// A new id makes noteChange() drop the item index, so the server's next report for that id is
// looked up in a fresh one.
void KebJob::setEntryRestoreItemId(const KebJobEntry &entry, const QUuid &id)
{
    KebJobEntry changed;
    if (d->edit(
            entry.entryId(),
            [&id](KebJobEntry &stored) {
                if (stored.kebRestoreItemId() == id)
                    return false;
                stored.setKebRestoreItemId(id);
                return true;
            },
            &changed))
        emit restoreStateChanged(changed);
}

// Setting the state an entry already has emits nothing. A real change adjusts the restored and
// failed counts through edit(), without a new pass over the list.
void KebJob::setEntryRestoreState(const KebJobEntry &entry, const JobState &state)
{
    KebJobEntry changed;
    if (d->edit(
            entry.entryId(),
            [state](KebJobEntry &stored) {
                if (stored.kebRestoreState() == state)
                    return false;
                stored.setKebRestoreState(state);
                return true;
            },
            &changed))
        emit restoreStateChanged(changed);
}

// Stored exactly as given; the value is limited to 0 to 100 only when the totals are worked out.
void KebJob::setEntryRestoreProgress(const KebJobEntry &entry, const int &progress)
{
    KebJobEntry changed;
    if (d->edit(
            entry.entryId(),
            [progress](KebJobEntry &stored) {
                if (stored.kebRestoreProgress() == progress)
                    return false;
                stored.setKebRestoreProgress(progress);
                return true;
            },
            &changed))
        emit restoreStateChanged(changed);
}

} // namespace Keb
