#include "LoggingModelPrivate.h"

#include "LibraryLogging.h"
#include "LogDataProviderInterface.h"
#include "LoggingModel.h"
#include "util/images/UtilImage.h"

#include "model/custom/CustomConfiguration.h"
#include "model/users/User.h"

#include "model/markers/MarkerRegister.h"
#include "model/sequences/SequenceEntry.h"
#include "model/undo/QormSignals.h"
#include "util/core/CheckedConnect.h"
#include "util/uuid/Uuid.h"

#include <QDateTime>
#include <QMutex>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>

#include <atomic>
#include <optional>
#include <utility>

namespace Logging {

namespace {

const int StatusOnline = 0x1;
const int StatusSourceClip = 0x80;
const int StatusSourceOnline = 0x100;

bool clipHasPeriod(const Qorm::ClipPtr &clip)
{
    return clip && clip->isValid() && !clip->timecodeStart().isNull() && !clip->timecodeEnd().isNull();
}

// Asked of a ganged sequence, logID() warns; such a sequence logs no single capture.
bool logsCapture(const Qorm::SequencePtr &sequence, int captureID)
{
    return sequence && sequence->gangedLogIDs().isEmpty() && sequence->logID() == captureID;
}

// A ganged sequence logs each of its captures.
bool logsCaptureOrGanged(const Qorm::SequencePtr &sequence, int captureID)
{
    return sequence && (sequence->gangedLogIDs().contains(captureID) || logsCapture(sequence, captureID));
}

Media::TimecodePeriod clipPeriod(const Qorm::ClipPtr &clip)
{
    return Media::TimecodePeriod(clip->timecodeStart(), clip->timecodeEnd());
}

} // namespace

// One flush: copies of the pending entries and the deletions, sent where the provider's calls
// belong (the worker for a provider that waits on a server), and what came of them.
struct FlushItem
{
    LogListEntry *local;
    LogListEntry before;
    LogListEntry sent;
    quint64 changes;
    // Some record's create may have reached the service already: it is looked for first.
    bool lookUp = false;
    bool tried = false;
    bool createTried = false;
};

struct FlushJob
{
    Media::FrameRate rate;
    QList<FlushItem> items;
    QList<int> deletions;
    QList<int> deleted;
    QList<QUuid> uuidDeletions;
    QList<QUuid> deletedUuids;
    bool unreachable = false;
    bool refused = false;
    // The read again after the flush was answered with something other than the entries: the
    // pause grows as for a service out of reach, but it answered.
    bool otherAnswer = false;
    // The network's or the service's word on the last failure.
    QString failure;
    // Shown sequences whose entries could not be read, for the load of that serial: read again
    // once what was to send went through, and what came of it.
    QList<EntryLoad> reads;
    int readSerial = 0;
    bool readTried = false;
    EntryRead read;

    ~FlushJob() { qDeleteAll(read.entries); }

    QMutex mutex;
    QWaitCondition finishedCondition;
    bool finished = false;
    bool abandoned = false;

    bool isAbandoned()
    {
        QMutexLocker lock(&mutex);
        return abandoned;
    }
};

// The models' side of the worker: results are handed over while the model lives; once it is
// shut down, calls still queued on the worker leave the provider alone.
struct WorkerLink
{
    QMutex mutex;
    bool alive = true;
};

namespace {

enum class SendResult { Done, Refused, Unreachable };

std::atomic<int> flushThreadsRunning {0};

// How long the close waits for the journal at least, whatever the flush took: a local disk
// takes the last writes in milliseconds.
const int JournalCloseWaitMs = 2000;

// Sends one entry's addition or update. An abandoned flush asks the provider nothing more once its
// call returns: nobody takes its results.
SendResult sendEntry(LogDataProviderInterface *provider, FlushItem &item, FlushJob &job)
{
    LogListEntry &entry = item.sent;
    const auto failure = [provider, &job] {
        if (job.isAbandoned())
            return SendResult::Unreachable;
        job.failure = provider->lastFailureText();
        return provider->lastFailureWasRefusal() ? SendResult::Refused : SendResult::Unreachable;
    };
    if (!entry.haveDatabaseID()) {
        if (!provider->canAddEntry(entry))
            return SendResult::Done;
        // A create whose answer was lost (a close, a crash, a time-out) may have stored the
        // record: what the service holds under the record's UUID is taken, not made again.
        if (item.lookUp && !provider->findStored(entry))
            return failure();
        if (!entry.haveDatabaseID()) {
            item.createTried = true;
            provider->addEntry(entry);
            if (!entry.haveDatabaseID())
                return failure();
        }
    }
    if (entry.needsUpdate()) {
        provider->updateEntry(entry);
        if (entry.needsUpdate())
            return failure();
    }
    return SendResult::Done;
}

// A call the service does not answer ends the flush: with the service down, one time-out per
// flush instead of one per pending entry.
void runFlush(LogDataProviderInterface *provider, FlushJob &job)
{
    if (job.isAbandoned())
        return;
    provider->init(job.rate);
    for (FlushItem &item : job.items) {
        if (job.unreachable || job.isAbandoned())
            return;
        item.tried = true;
        const SendResult result = sendEntry(provider, item, job);
        if (result == SendResult::Unreachable)
            job.unreachable = true;
        else if (result == SendResult::Refused)
            job.refused = true;
    }
    const auto remove = [provider, &job](const LogListEntry &gone) {
        if (provider->deleteEntry(gone))
            return true;
        if (job.isAbandoned())
            return false;
        job.failure = provider->lastFailureText();
        if (provider->lastFailureWasRefusal())
            job.refused = true;
        else
            job.unreachable = true;
        return false;
    };
    for (int databaseID : qAsConst(job.deletions)) {
        if (job.unreachable || job.isAbandoned())
            return;
        LogListEntry gone;
        gone.setDatabaseID(databaseID);
        if (remove(gone))
            job.deleted << databaseID;
    }
    for (const QUuid &uuid : qAsConst(job.uuidDeletions)) {
        if (job.unreachable || job.isAbandoned())
            return;
        LogListEntry gone;
        gone.data(-1).setUuid(uuid);
        if (remove(gone))
            job.deletedUuids << uuid;
    }
}

// The entries that could not be read, read again when the service took what was to send; a read
// it does not answer makes the next flush wait longer, as a send does.
void rereadAfterFlush(LogDataProviderInterface *provider, FlushJob &job)
{
    if (job.reads.isEmpty() || job.unreachable || job.isAbandoned())
        return;
    job.read = LoggingModelPrivate::readEntries(provider, job.reads, [&job] { return job.isAbandoned(); });
    job.readTried = true;
    if (!job.read.failed.isEmpty() && !job.read.refused) {
        job.unreachable = true;
        job.otherAnswer = job.read.otherAnswer;
        job.failure = job.read.failure;
    }
}

// A record to be created carries a UUID of its own, made here: a create whose answer was lost is
// found by it.
void giveUuids(LogListEntry *entry)
{
    const LogListEntry *reading = entry;
    for (int captureID : entry->captureIDs()) {
        const Qorm::LogEntryData &record = reading->data(captureID);
        if (record.databaseEntryID() == -1 && record.uuid().isNull())
            entry->data(captureID).setUuid(createRandomUuid());
    }
}

} // namespace

bool timecodeIsInFile(const Media::Timecode &timecode, Qorm::ClipPtr clip)
{
    return clip && clip->isValid() && clipPeriod(clip).contains(timecode);
}

bool timecodeIsInSequence(const Media::Timecode &timecode, Qorm::SequencePtr sequence)
{
    return sequence && sequence->isValid()
        && Media::TimecodePeriod(sequence->timecodeStart(), sequence->timecodeEnd()).contains(timecode);
}

LoggingModelPrivate::LoggingModelPrivate(QObject *parent)
    : QObject(parent)
    , flushTimer(new FlushTimer)
    , workerLink(std::make_shared<WorkerLink>())
{
    Markers::MarkerRegister *remote = Markers::MarkerRegister::instance();
    checked_connect(remote, SIGNAL(clipLogEntryAdded(int, int)), this, SLOT(onRemoteLogEntryAdded(int, int)));
    checked_connect(remote, SIGNAL(clipLogEntryUpdated(int, int)), this, SLOT(onRemoteLogEntryUpdated(int, int)));
    checked_connect(remote, SIGNAL(clipLogEntryDeleted(int, int)), this, SLOT(onRemoteLogEntryDeleted(int, int)));
    // Changes come in bursts (a drop, an import, a typed entry's several fields): one walk after them.
    m_journalTimer.setSingleShot(true);
    m_journalTimer.setInterval(0);
    connect(&m_journalTimer, &QTimer::timeout, this, &LoggingModelPrivate::journalChanges);
    m_slowTimer.setSingleShot(true);
    connect(&m_slowTimer, &QTimer::timeout, this, [this] {
        m_slow = bool(runningFlush);
        announceUnsent();
    });
}

LoggingModelPrivate::~LoggingModelPrivate()
{
    shutdown(0);
    for (const LogListEntry *entry : qAsConst(entries)) {
        if (!entry->haveDatabaseID() || entry->needsUpdate())
            qCWarning(lcLibrary) << "Entry was still to be updated:"
                                 << entry->in().toString(Media::Timecode::FormatColon);
    }
    for (const LogListEntry *entry : qAsConst(outbox))
        qCWarning(lcLibrary) << "Entry was still to be updated:" << entry->in().toString(Media::Timecode::FormatColon);
    m_journalled.clear();
    qDeleteAll(entries);
    qDeleteAll(outbox);
}

void LoggingModelPrivate::resetTimer()
{
    if (flushTimer->isActive()) {
        flushTimer->stop();
        disconnect(flushTimer.get(), &FlushTimer::timeout, this, &LoggingModelPrivate::onTimeout);
    }
    connect(flushTimer.get(), &FlushTimer::timeout, this, &LoggingModelPrivate::onTimeout, Qt::UniqueConnection);
    flushTimer->start(flushInterval + backoff);
}

void LoggingModelPrivate::setFlushTimer(std::unique_ptr<FlushTimer> timer)
{
    flushTimer->stop();
    flushTimer = std::move(timer);
    resetTimer();
}

Qorm::ClipPtr LoggingModelPrivate::clipForEntry(const LogListEntry *entry) const
{
    if (!entry)
        return Qorm::ClipPtr();
    const int captureID = entry->captureID();
    const Media::Timecode in = entry->in();
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (!sequence || !sequence->isValid() || !logsCapture(sequence, captureID))
            continue;
        const QList<Qorm::SequenceEntry> clips = sequence->entries();
        for (const Qorm::SequenceEntry &sequenceEntry : clips) {
            const Qorm::ClipPtr clip = sequenceEntry.clip();
            if (clipHasPeriod(clip) && clipPeriod(clip).contains(in))
                return clip;
        }
    }
    return Qorm::ClipPtr();
}

Qorm::SequencePtr LoggingModelPrivate::sequenceForEntry(const LogListEntry *entry) const
{
    if (!entry)
        return Qorm::SequencePtr();
    const int captureID = entry->captureID();
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (logsCaptureOrGanged(sequence, captureID))
            return sequence;
    }
    return Qorm::SequencePtr();
}

Media::TimecodePeriod LoggingModelPrivate::timecodePeriod(int captureID) const
{
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (!logsCapture(sequence, captureID))
            continue;
        const Media::Timecode start = sequence->timecodeStart();
        const Media::Timecode end = sequence->timecodeEnd();
        if (start.isValid() && end.isValid())
            return Media::TimecodePeriod(start, end);
        if (start.isValid()) {
            // Still recording: a period round the whole day, so every point lies in it and compare() orders by
            // the distance from the start.
            return Media::TimecodePeriod(
                start, Media::Timecode::fromFrameCount(start.totalFrames() - 1, start.frameRate()));
        }
    }
    return Media::TimecodePeriod();
}

Media::Timecode LoggingModelPrivate::nullTimecodeWithFrameRate() const
{
    if (sequences.isEmpty() || !sequences.first())
        return Media::Timecode();
    return Media::Timecode::fromFrameCount(0, sequences.first()->frameRate());
}

int LoggingModelPrivate::rowStatus(int row) const
{
    const LogListEntry *entry = entries.value(row, nullptr);
    if (!entry || entry->in().isNull() || entry->out().isNull())
        return 0;
    const Qorm::ClipPtr clip = clipForEntry(entry);
    if (clip && clip->isValid()) {
        int status = clip->status();
        // Flags, set rather than added: the clip's own word may already hold the online bit.
        if (clip->isPeriodOnline(Media::TimecodePeriod(entry->in(), entry->out()))) {
            status |= StatusOnline;
            if (status & StatusSourceClip)
                status |= StatusSourceOnline;
        }
        return status;
    }
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (sequence && sequence->isValid() && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_LOGGING)
            return StatusOnline;
    }
    return 0;
}

bool LoggingModelPrivate::rowIsDragable(int row) const
{
    const LogListEntry *entry = entries.value(row, nullptr);
    return entry && !entry->in().isNull() && !entry->out().isNull();
}

ClipSpanList LoggingModelPrivate::decomposeEntry(const LogListEntry *entry) const
{
    ClipSpanList spans;
    if (!entry || sequences.isEmpty())
        return spans;
    Media::TimecodePeriod remaining(entry->in(), entry->out());
    if (!remaining.isValid())
        return spans;
    const int captureID = entry->captureID();
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (!sequence || !sequence->isValid() || !logsCapture(sequence, captureID))
            continue;
        const QList<Qorm::SequenceEntry> clips = sequence->entries();
        for (const Qorm::SequenceEntry &sequenceEntry : clips) {
            const Qorm::ClipPtr clip = sequenceEntry.clip();
            if (!clipHasPeriod(clip))
                continue;
            const Media::TimecodePeriod period = clipPeriod(clip);
            const bool hasStart = period.contains(remaining.start());
            const bool hasEnd = period.contains(remaining.end());
            if (hasStart && hasEnd) {
                spans << ClipSpan(clip, remaining.start(), remaining.end());
                break;
            }
            if (hasStart) {
                spans << ClipSpan(clip, remaining.start(), clip->timecodeEnd());
                const Media::Timecode end = clip->timecodeEnd();
                remaining = Media::TimecodePeriod(
                    Media::Timecode::fromFrameCount(end.totalFrames() + 1, end.frameRate()), remaining.end());
            }
        }
    }
    for (const ClipSpan &span : qAsConst(spans)) {
        qCDebug(lcLibrary) << span.clip->clipName() << span.start.toString(Media::Timecode::FormatColon)
                           << span.end.toString(Media::Timecode::FormatColon);
    }
    return spans;
}

LogListEntry *LoggingModelPrivate::createEntry(const QImage &picture, const QString &name, const Media::Timecode &in,
    const Media::Timecode &out, const QString &comment, const QColor &color, int rating,
    const QMap<QString, QVariant> &custom, int id)
{
    QList<int> captureIDs;
    if (!sequences.isEmpty() && sequences.last()) {
        captureIDs = sequences.last()->gangedLogIDs();
        if (captureIDs.isEmpty())
            captureIDs << sequences.last()->logID();
    }
    auto *created = new LogListEntry(captureIDs, picture, name, in, out, comment, qBound(0, rating, 5), id);
    created->setColor(color);
    created->setCustomData(custom);
    initializeValues(created);
    return created;
}

void LoggingModelPrivate::initializeValues(LogListEntry *entry)
{
    entry->setUser(User::current().userName());
    if (!defaultValueProvider)
        return;
    const QList<int> captureIDs = entry->captureIDs();
    for (const CustomModelField &column : qAsConst(customColumns)) {
        for (int captureID : captureIDs) {
            const QVariant answer = defaultValueProvider->defaultValue(column.field.name(), captureID);
            if (answer.isNull())
                continue;
            QVariant value = answer;
            if (value.convert(int(column.type))) {
                entry->setCustomData(column.key, value, captureID);
            } else {
                qCWarning(lcLibrary) << "LoggingModel::initializeValues: default value for" << column.field.name()
                                     << "was wrong type" << answer;
            }
        }
    }
}

void LoggingModelPrivate::updateCustomColumns()
{
    customColumns.clear();
    CustomUI *custom = CustomUI::instance();
    if (custom && custom->configuration().isValid()) {
        const Qorm::CustomConfiguration &configuration = custom->configuration();
        qCDebug(lcLibrary) << "LoggingModel: using template:" << configuration.name();
        const QList<Qorm::CustomMetaDataFieldData> fields = configuration.fields(Qorm::CustomMetaDataFieldData::Logs);
        for (const Qorm::CustomMetaDataFieldData &field : fields) {
            const CustomModelField column(field);
            qCDebug(lcLibrary) << "Adding custom column:" << column.name << column.type;
            customColumns << column;
        }
    }
    if (dataProvider)
        dataProvider->setCustomColumns(customColumns);
}

bool LoggingModelPrivate::isCustomColumn(const QModelIndex &index) const
{
    return index.isValid() && isCustomColumn(index.column());
}

bool LoggingModelPrivate::isCustomColumn(int column) const
{
    return column > 11;
}

bool LoggingModelPrivate::itemIsCheckable(const QModelIndex &index) const
{
    if (!isCustomColumn(index))
        return false;
    const int custom = index.column() - 12;
    return custom < customColumns.size() && customColumns.at(custom).type == QVariant::Bool;
}

bool LoggingModelPrivate::rowIsEditable(int) const
{
    return !isReadOnly();
}

bool LoggingModelPrivate::isReadOnly() const
{
    return readOnly || storedSequenceShown;
}

namespace {

bool holdsLocalID(const LogListEntry *entry, int id)
{
    return entry->id() == id;
}

bool holdsDatabaseID(const LogListEntry *entry, int databaseID)
{
    return entry->holdsDatabaseID(databaseID);
}

} // namespace

void LoggingModelPrivate::indexFrom(int from) const
{
    if (from <= 0) {
        m_rowsByLocalID.clear();
        m_rowsByDatabaseID.clear();
        from = 0;
    }
    // Rows before from are indexed right; a key found there stays, as a key this pass gave an
    // earlier row: the first row holding an id wins, as a walk from the top would find it.
    const auto take = [this, from](QHash<int, int> &rows, int key, int row, bool (*holds)(const LogListEntry *, int)) {
        const auto known = rows.find(key);
        if (known == rows.end()) {
            rows.insert(key, row);
            return;
        }
        const int earlier = known.value();
        if (earlier < from || (earlier < row && holds(entries.at(earlier), key)))
            return;
        known.value() = row;
    };
    for (int row = from; row < entries.size(); ++row) {
        const LogListEntry *entry = entries.at(row);
        take(m_rowsByLocalID, entry->id(), row, &holdsLocalID);
        const QList<int> captureIDs = entry->captureIDs();
        for (int captureID : captureIDs) {
            const int databaseID = entry->databaseID(captureID);
            if (databaseID != -1)
                take(m_rowsByDatabaseID, databaseID, row, &holdsDatabaseID);
        }
    }
    m_validRows = entries.size();
}

void LoggingModelPrivate::rowsLeftFrom(int row) const
{
    m_validRows = qMin(m_validRows, qMax(row, 0));
}

void LoggingModelPrivate::appendEntry(LogListEntry *entry)
{
    entries.append(entry);
    // A row appended to a table indexed to its end is indexed at once.
    if (m_validRows == entries.size() - 1)
        indexFrom(entries.size() - 1);
}

void LoggingModelPrivate::indexDatabaseIDs(const LogListEntry *entry) const
{
    const int row = rowOfEntry(entry->id());
    if (row < 0 || row >= m_validRows || entries.at(row) != entry)
        return;
    const QList<int> captureIDs = entry->captureIDs();
    for (int captureID : captureIDs) {
        const int databaseID = entry->databaseID(captureID);
        if (databaseID == -1)
            continue;
        const auto known = m_rowsByDatabaseID.constFind(databaseID);
        if (known == m_rowsByDatabaseID.constEnd() || known.value() >= m_validRows || known.value() > row
            || !entries.at(known.value())->holdsDatabaseID(databaseID))
            m_rowsByDatabaseID.insert(databaseID, row);
    }
}

int LoggingModelPrivate::indexedRow(
    const QHash<int, int> &rows, int key, bool (*holds)(const LogListEntry *, int)) const
{
    const auto find = [&]() {
        const auto known = rows.constFind(key);
        if (known == rows.constEnd())
            return -1;
        const int row = known.value();
        return row < m_validRows && row < entries.size() && holds(entries.at(row), key) ? row : -1;
    };
    int row = find();
    if (row >= 0)
        return row;
    // Rows changed since they were indexed (removed, added behind the index's back): index them.
    if (m_validRows < entries.size()) {
        indexFrom(m_validRows);
        row = find();
        if (row >= 0)
            return row;
    }
    // Entries changed behind the index's back (a list set from outside, ids given): a walk
    // settles it, and a find there means the index is wrong.
    for (row = 0; row < entries.size(); ++row) {
        if (holds(entries.at(row), key)) {
            indexFrom(0);
            return row;
        }
    }
    return -1;
}

int LoggingModelPrivate::rowOfEntry(int id) const
{
    return indexedRow(m_rowsByLocalID, id, &holdsLocalID);
}

void LoggingModelPrivate::deleteDatabaseEntry(LogListEntry *entry)
{
    const int row = rowOfEntry(entry->id());
    if (row >= 0 && entries.at(row) == entry) {
        entries.removeAt(row);
        rowsLeftFrom(row);
    } else if (entries.removeOne(entry)) {
        rowsLeftFrom(0);
    }
    if (entry->databaseID() == -1)
        qCWarning(lcLibrary) << "No entry id - don't need to delete from the database";
    // A ganged entry is stored once per capture: every one of those records goes, also one whose
    // create is out or may have reached the service before (by its UUID).
    const LogListEntry *reading = entry;
    const bool createOut = inFlight.contains(entry);
    const QList<int> captureIDs = entry->captureIDs();
    for (int captureID : captureIDs) {
        const Qorm::LogEntryData &record = reading->data(captureID);
        const int databaseID = record.databaseEntryID();
        if (databaseID != -1 && !pendingDeletions.contains(databaseID))
            pendingDeletions << databaseID;
        const QUuid uuid = record.uuid();
        if (databaseID == -1 && !uuid.isNull() && (createOut || m_mayBeStored.contains(uuid))
            && !pendingUuidDeletions.contains(uuid))
            pendingUuidDeletions << uuid;
    }
    // The deletion is kept before the entry's file goes.
    journalChanges();
    discard(entry);
    if (!pendingDeletions.isEmpty() && dataProvider && dataProvider->preferImmediateUpdates())
        onTimeout();
}

void LoggingModelPrivate::addDatabaseEntry(LogListEntry *entry)
{
    appendEntry(entry);
    if (dataProvider && dataProvider->preferImmediateUpdates())
        onTimeout();
}

void LoggingModelPrivate::updateDatabaseEntry(LogListEntry *)
{
    // The entry's marks already make it pending.
    if (dataProvider && dataProvider->preferImmediateUpdates())
        onTimeout();
}

bool LoggingModelPrivate::databaseEntryExistsLocally(int databaseID, bool) const
{
    return rowOfDatabaseID(databaseID) >= 0;
}

void LoggingModelPrivate::finalize()
{
    onTimeout();
}

void LoggingModelPrivate::renumberFrom(int row)
{
    // "No." counts the model's rows: the rows after a removed one show new numbers.
    if (row < entries.size())
        emit model->dataChanged(model->index(row, ColumnNumber), model->index(entries.size() - 1, ColumnNumber));
}

void LoggingModelPrivate::discard(LogListEntry *entry)
{
    inFlight.remove(entry);
    const auto journalled = m_journalled.find(entry);
    if (journalled != m_journalled.end()) {
        if (m_journal)
            m_journal->remove(journalled->key);
        m_journalled.erase(journalled);
    }
    delete entry;
    scheduleJournal();
}

bool LoggingModelPrivate::stillToSend(const LogListEntry *entry) const
{
    return entry->haveCaptureID() && (!entry->haveDatabaseID() || entry->needsUpdate());
}

void LoggingModelPrivate::syncFromDataProvider(const QList<Qorm::SequencePtr> &list)
{
    // A load still out is for other sequences, and what they could not read is not read again.
    ++loadSerial;
    setLoading(false);
    if (!m_unread.isEmpty()) {
        m_unread.clear();
        m_unreadFailure.clear();
        emit model->unreadChanged();
    }
    // What the flush could not send stays in the outbox instead of being lost.
    for (LogListEntry *entry : qAsConst(entries)) {
        if (stillToSend(entry))
            outbox << entry;
        else
            discard(entry);
    }
    entries.clear();
    rowsLeftFrom(0);
    for (const Qorm::SequencePtr &sequence : qAsConst(sequences)) {
        if (sequence)
            disconnect(sequence.data(), SIGNAL(validChanged(bool)), this, SLOT(onSequenceValidChanged(bool)));
    }
    sequences = list;
    if (list.isEmpty())
        return;
    if (!dataProvider) {
        qCWarning(lcLibrary) << "LoggingModel::sync - no log provider, can't sync";
        return;
    }
    QList<EntryLoad> loads;
    for (const Qorm::SequencePtr &sequence : list) {
        if (!sequence)
            continue;
        connect(sequence.data(), SIGNAL(validChanged(bool)), this, SLOT(onSequenceValidChanged(bool)));
        const bool stored = sequence->sequenceType() == Qorm::Sequence::SEQUENCE_DATABASE;
        loads << EntryLoad {sequence->frameRate(), sequence->sequenceType(),
            stored ? sequence->db_id() : sequence->logID(), sequence->project(), sequence->name()};
    }
    if (!dataProvider->waitsOnService()) {
        EntryRead read = readEntries(dataProvider.get(), loads);
        entries << std::exchange(read.entries, {});
        restoreFromOutbox();
        setUnread(read);
        return;
    }
    // Read on the worker, after a flush that is out; a later load makes this one's result stale.
    const int serial = ++loadSerial;
    setLoading(true);
    onWorker([loads](LogDataProviderInterface *provider) { return readEntries(provider, loads); },
        [this, serial](EntryRead read) {
            if (serial != loadSerial) {
                qDeleteAll(read.entries);
                return;
            }
            model->beginResetModel();
            // Entries added while the load was out stay, after the stored ones.
            const QList<LogListEntry *> added = entries;
            entries = std::exchange(read.entries, {});
            entries << added;
            rowsLeftFrom(0);
            restoreFromOutbox();
            model->endResetModel();
            setUnread(read);
            setLoading(false);
        },
        [](const EntryRead &read) { qDeleteAll(read.entries); });
}

EntryRead LoggingModelPrivate::readEntries(
    LogDataProviderInterface *provider, const QList<EntryLoad> &loads, const std::function<bool()> &stop)
{
    EntryRead read;
    for (const EntryLoad &load : loads) {
        if (stop && stop())
            break;
        provider->init(load.rate);
        const QList<LogListEntry *> got = provider->getEntries(load.type, load.id, load.project);
        read.entries << got;
        // An empty list from a read that failed is not the sequence's: it is read again.
        if (provider->lastReadFailed()) {
            read.failed << load;
            read.failure = provider->lastFailureText();
            read.refused = provider->lastFailureWasRefusal();
            read.otherAnswer = provider->lastFailureWasOtherAnswer();
        }
    }
    return read;
}

void LoggingModelPrivate::setUnread(const EntryRead &read)
{
    const LoggingModel::Unread before = unread();
    m_unread = read.failed;
    m_unreadSerial = loadSerial;
    m_unreadRefused = read.refused;
    m_unreadOtherAnswer = read.otherAnswer;
    m_unreadFailure = read.failed.isEmpty() ? QString() : read.failure;
    const LoggingModel::Unread now = unread();
    if (now.names == before.names && now.reason == before.reason && now.detail == before.detail)
        return;
    if (now.worthTelling())
        qCWarning(lcLibrary).noquote() << "Log entries could not be read:" << now.names.join(QStringLiteral(", "))
                                       << "-" << now.detail;
    else if (before.worthTelling())
        qCInfo(lcLibrary) << "Log entries: all read";
    if (model)
        emit model->unreadChanged();
}

LoggingModel::Unread LoggingModelPrivate::unread() const
{
    LoggingModel::Unread state;
    if (m_unread.isEmpty())
        return state;
    for (const EntryLoad &load : m_unread)
        state.names << load.name;
    state.reason = m_unreadRefused ? LoggingModel::Unsent::Refused
        : m_unreadOtherAnswer      ? LoggingModel::Unsent::OtherAnswer
                                   : LoggingModel::Unsent::Unreachable;
    state.detail = m_unreadFailure;
    return state;
}

void LoggingModelPrivate::takeReread(QList<LogListEntry *> read)
{
    // The same record by its database ids, or by its UUID while its create's answer is out.
    const auto heldHere = [this](const LogListEntry *fetched) {
        for (int captureID : fetched->captureIDs()) {
            const int databaseID = fetched->databaseID(captureID);
            if (databaseID == -1)
                continue;
            if (rowOfDatabaseID(databaseID) >= 0 || pendingDeletions.contains(databaseID))
                return true;
            for (const LogListEntry *waiting : qAsConst(outbox)) {
                if (waiting->holdsDatabaseID(databaseID))
                    return true;
            }
        }
        const QUuid uuid = fetched->data(-1).uuid();
        if (uuid.isNull())
            return false;
        for (const QList<LogListEntry *> *list : {&entries, &outbox}) {
            for (const LogListEntry *local : *list) {
                if (static_cast<const LogListEntry *>(local)->data(-1).uuid() == uuid)
                    return true;
            }
        }
        return false;
    };
    QList<LogListEntry *> taken;
    for (LogListEntry *fetched : read) {
        if (heldHere(fetched))
            delete fetched;
        else
            taken << fetched;
    }
    if (taken.isEmpty())
        return;
    model->beginResetModel();
    // The stored ones first, as a load that answered at once shows them.
    entries = taken + entries;
    rowsLeftFrom(0);
    restoreFromOutbox();
    model->endResetModel();
}

void LoggingModelPrivate::setLoading(bool loading)
{
    if (loading == this->loading)
        return;
    this->loading = loading;
    emit model->loadingChanged(loading);
}

template<typename Work, typename Done, typename Drop>
void LoggingModelPrivate::onWorker(Work &&work, Done &&done, Drop &&drop)
{
    startWorker();
    const std::shared_ptr<WorkerLink> link = workerLink;
    // The call keeps the provider: the model may let go of it (or go) while the call runs.
    const std::shared_ptr<LogDataProviderInterface> provider = dataProvider;
    QMetaObject::invokeMethod(
        flushContext,
        [this, link, provider, work, done, drop] {
            {
                QMutexLocker lock(&link->mutex);
                if (!link->alive)
                    return;
            }
            auto result = work(provider.get());
            QMutexLocker lock(&link->mutex);
            if (!link->alive) {
                drop(result);
                return;
            }
            // Posted under the lock: the model's shutdown takes it before the model goes.
            QMetaObject::invokeMethod(
                this, [done, result] { done(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LoggingModelPrivate::startWorker()
{
    if (flushThread)
        return;
    flushThread = new QThread;
    flushThread->setObjectName(QStringLiteral("LogFlush"));
    flushContext = new QObject;
    flushContext->moveToThread(flushThread);
    ++flushThreadsRunning;
    // The calls queued behind the last one to run (a close leaves them) go with the context, on
    // the worker as it ends, and with them what they hold: the provider among it.
    QObject *context = flushContext;
    connect(
        flushThread, &QThread::finished, flushThread,
        [context] {
            delete context;
            --flushThreadsRunning;
        },
        Qt::DirectConnection);
    flushThread->start();
}

void LoggingModelPrivate::restoreFromOutbox()
{
    const QList<LogListEntry *> waiting = outbox;
    for (LogListEntry *entry : waiting) {
        bool shown = false;
        for (const Qorm::SequencePtr &sequence : qAsConst(sequences)) {
            if (sequence && sequence->sequenceType() != Qorm::Sequence::SEQUENCE_DATABASE
                && logsCaptureOrGanged(sequence, entry->captureID()))
                shown = true;
        }
        if (!shown)
            continue;
        outbox.removeOne(entry);
        int row = entry->haveDatabaseID() ? rowOfDatabaseID(entry->databaseID()) : -1;
        // A record whose create reached the service in an earlier run, read from there: the same
        // record, by its UUID.
        const QUuid uuid = static_cast<const LogListEntry *>(entry)->data(-1).uuid();
        for (int i = 0; row < 0 && !uuid.isNull() && i < entries.size(); ++i) {
            if (static_cast<const LogListEntry *>(entries.at(i))->data(-1).uuid() == uuid)
                row = i;
        }
        if (row >= 0) {
            discard(entries.takeAt(row));
            rowsLeftFrom(row);
        }
        entries << entry;
    }
    // A stored record whose deletion is still to send (from an earlier run) is gone to the user.
    for (int row = entries.size() - 1; row >= 0 && !pendingDeletions.isEmpty(); --row) {
        LogListEntry *entry = entries.at(row);
        bool deleted = false;
        for (int captureID : entry->captureIDs())
            deleted = deleted || pendingDeletions.contains(entry->databaseID(captureID));
        if (!deleted)
            continue;
        entries.removeAt(row);
        rowsLeftFrom(row);
        discard(entry);
    }
}

int LoggingModelPrivate::rowOfDatabaseID(int databaseID) const
{
    if (databaseID == -1)
        return -1;
    return indexedRow(m_rowsByDatabaseID, databaseID, &holdsDatabaseID);
}

void LoggingModelPrivate::onTimeout()
{
    if (!dataProvider || flushing || runningFlush || shutDown)
        return;
    auto job = std::make_shared<FlushJob>();
    job->rate = sequences.isEmpty() || !sequences.first() ? Media::FrameRate() : sequences.first()->frameRate();
    // Row order, then the outbox; copies, so that typing goes on in the entries while they are sent.
    const auto send = [this, &job](LogListEntry *entry) {
        giveUuids(entry);
        FlushItem item {entry, *entry, *entry, entry->changeCount()};
        item.lookUp = mayBeStored(*entry);
        job->items << item;
    };
    const quint64 epoch = LogListEntry::changeEpoch();
    if (!m_quiet || m_quietEpoch != epoch || m_quietEntries != entries) {
        bool quiet = true;
        for (LogListEntry *entry : qAsConst(entries)) {
            if (!entry->haveCaptureID()) {
                qCWarning(lcLibrary) << "No chain id or sequence id in entry - can't insert/update";
                quiet = false;
            } else if (stillToSend(entry)) {
                send(entry);
                quiet = false;
            }
        }
        m_quiet = quiet;
        m_quietEpoch = epoch;
        m_quietEntries = quiet ? entries : QList<LogListEntry *>();
    }
    const QList<LogListEntry *> waiting = outbox;
    for (LogListEntry *entry : waiting) {
        if (stillToSend(entry)) {
            send(entry);
        } else {
            if (!entry->haveCaptureID())
                qCWarning(lcLibrary) << "No chain id or sequence id in entry - can't insert/update";
            outbox.removeOne(entry);
            discard(entry);
        }
    }
    job->deletions = pendingDeletions;
    job->uuidDeletions = pendingUuidDeletions;
    job->reads = m_unread;
    job->readSerial = m_unreadSerial;
    for (const FlushItem &item : qAsConst(job->items))
        inFlight.insert(item.local);

    // The flush keeps the provider: a close or another provider may abandon the flush while it
    // is out, and it still calls the provider until it ends.
    const std::shared_ptr<LogDataProviderInterface> provider = dataProvider;
    if (!provider->waitsOnService()) {
        // Provider calls may re-enter (a provider's signal asking for an immediate flush): that
        // flush waits for the next tick.
        flushing = true;
        runFlush(provider.get(), *job);
        rereadAfterFlush(provider.get(), *job);
        flushing = false;
        applyFlush(*job);
        return;
    }
    startWorker();
    runningFlush = job;
    m_slowTimer.start(slowAfter);
    QMetaObject::invokeMethod(
        flushContext,
        [this, job, provider] {
            runFlush(provider.get(), *job);
            rereadAfterFlush(provider.get(), *job);
            QMutexLocker lock(&job->mutex);
            // An abandoned flush's model may be gone: nothing of it is touched.
            if (job->abandoned)
                return;
            job->finished = true;
            job->finishedCondition.wakeAll();
            // Posted while the lock is held: the model waits on it before it can be destroyed,
            // and its posted events go with it.
            QMetaObject::invokeMethod(
                this,
                [this, job] {
                    if (runningFlush != job)
                        return;
                    runningFlush.reset();
                    applyFlush(*job);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LoggingModelPrivate::applyFlush(FlushJob &job)
{
    m_slowTimer.stop();
    for (FlushItem &item : job.items) {
        LogListEntry *local = item.local;
        const LogListEntry &sent = item.sent;
        // What the flush learnt of each record's create: stored, or perhaps stored.
        for (int captureID : sent.captureIDs()) {
            const Qorm::LogEntryData &record = sent.data(captureID);
            if (record.uuid().isNull())
                continue;
            if (record.databaseEntryID() != -1)
                m_mayBeStored.remove(record.uuid());
            else if (item.createTried)
                m_mayBeStored.insert(record.uuid());
        }
        if (!inFlight.remove(local)) {
            // Gone meanwhile: what its create stored must not stay behind on the service.
            for (int captureID : sent.captureIDs()) {
                const Qorm::LogEntryData &record = sent.data(captureID);
                const int databaseID = record.databaseEntryID();
                if (databaseID != -1 && item.before.databaseID(captureID) == -1) {
                    if (!pendingDeletions.contains(databaseID))
                        pendingDeletions << databaseID;
                    pendingUuidDeletions.removeOne(record.uuid());
                }
            }
            continue;
        }
        if (!item.tried)
            continue;
        if (local->changeCount() == item.changes)
            local->takeRecords(sent);
        else
            mergeSent(local, item);
        indexDatabaseIDs(local);
        if (item.lookUp)
            dropStoredCopies(local);
        if (!stillToSend(local) && outbox.removeOne(local))
            discard(local);
    }
    for (int databaseID : qAsConst(job.deleted))
        pendingDeletions.removeOne(databaseID);
    for (const QUuid &uuid : qAsConst(job.deletedUuids)) {
        pendingUuidDeletions.removeOne(uuid);
        m_mayBeStored.remove(uuid);
    }
    const int outcome = job.unreachable && job.otherAnswer ? int(LoggingModel::Unsent::OtherAnswer)
        : job.unreachable                                  ? int(LoggingModel::Unsent::Unreachable)
        : job.refused                                      ? int(LoggingModel::Unsent::Refused)
                                                           : int(LoggingModel::Unsent::None);
    m_outcome = outcome;
    m_failure = outcome == int(LoggingModel::Unsent::None) ? QString() : job.failure;
    m_slow = false;
    journalChanges();
    // Growing pause while the service cannot be reached; back to the plain interval once a flush goes through.
    const int nextBackoff = job.unreachable ? qMin(maximumBackoff, backoff == 0 ? flushInterval : backoff * 2) : 0;
    if (nextBackoff != backoff) {
        backoff = nextBackoff;
        if (flushTimer->isActive())
            resetTimer();
    }
    // Entries read again for sequences still shown.
    if (job.readTried && job.readSerial == loadSerial && job.readSerial == m_unreadSerial) {
        EntryRead read = std::exchange(job.read, EntryRead());
        takeReread(std::exchange(read.entries, {}));
        setUnread(read);
    }
}

bool LoggingModelPrivate::waitForFlush(FlushJob &job, qint64 deadline)
{
    QMutexLocker lock(&job.mutex);
    while (!job.finished) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0 || !job.finishedCondition.wait(&job.mutex, quint64(left))) {
            if (job.finished)
                break;
            job.abandoned = true;
            return false;
        }
    }
    return true;
}

int LoggingModelPrivate::flushThreads()
{
    return flushThreadsRunning;
}

void LoggingModelPrivate::shutdown(int milliseconds)
{
    if (shutDown)
        return;
    flushTimer->stop();
    // The close reads nothing again.
    m_unread.clear();
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + qMax(0, milliseconds);
    bool hung = false;
    const auto finish = [&] {
        const std::shared_ptr<FlushJob> job = runningFlush;
        runningFlush.reset();
        if (waitForFlush(*job, deadline))
            applyFlush(*job);
        else
            hung = true;
    };
    // The flush that is out, then one of what is left.
    if (runningFlush)
        finish();
    if (!hung) {
        onTimeout();
        if (runningFlush)
            finish();
    }
    shutDown = true;
    m_journalTimer.stop();
    m_slowTimer.stop();
    inFlight.clear();
    {
        QMutexLocker lock(&workerLink->mutex);
        workerLink->alive = false;
    }
    ++loadSerial;
    if (flushThread) {
        flushThread->quit();
        if (hung) {
            // Still waiting on the service: it ends when the request does. Kept, not deleted:
            // a running thread must not be destroyed.
            static QList<QThread *> *const left = new QList<QThread *>;
            *left << flushThread;
            qCWarning(lcLibrary) << "The log-entry flush did not end in" << milliseconds << "ms; left to finish";
        } else {
            flushThread->wait();
            delete flushThread;
        }
        flushThread = nullptr;
        flushContext = nullptr;
    }
    // What is left stays in the journal for the next start, once the disk has it.
    if (m_journal) {
        journalChanges();
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        const bool written = m_journal->waitWritten(int(qMax<qint64>(JournalCloseWaitMs, left)));
        int unsent = 0;
        for (const QList<LogListEntry *> *list : {&entries, &outbox}) {
            for (const LogListEntry *entry : *list)
                unsent += stillToSend(entry) ? 1 : 0;
        }
        // Only what the disk took is said to be kept.
        if (!written)
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("Unsent log entries: %1, not all of them kept for the next start (the journal's "
                                  "last writes failed: %2)")
                       .arg(unsent)
                       .arg(m_journal->failure().isEmpty() ? QStringLiteral("the disk is slow") : m_journal->failure());
        else if (unsent > 0)
            qCInfo(lcLibrary) << "Unsent log entries kept for the next start:" << unsent;
        m_journal.reset();
    }
}

void LoggingModelPrivate::setJournal(const QString &folder, const QString &oldOutboxFile)
{
    if (m_journal || folder.isEmpty())
        return;
    m_journal = std::make_unique<LogJournal>(folder);
    connect(m_journal.get(), &LogJournal::restored, this, &LoggingModelPrivate::takeRestored);
    connect(m_journal.get(), &LogJournal::setAside, this, [this](int count, const QString &folder) {
        m_setAside = count;
        m_setAsideFolder = folder;
        announceUnsent();
    });
    connect(m_journal.get(), &LogJournal::failureChanged, this, [this](const QString &failure) {
        m_notKept = failure;
        announceUnsent();
    });
    m_journal->open(oldOutboxFile);
    // What the table holds already is kept from now on.
    scheduleJournal();
}

void LoggingModelPrivate::takeRestored(
    const QList<LogJournal::Kept> &kept, const QList<int> &databaseIDs, const QList<QUuid> &uuids)
{
    if (shutDown)
        return;
    m_journalRead = true;
    for (const LogJournal::Kept &one : kept) {
        auto *entry = new LogListEntry(one.entry);
        // On disk already, under its key.
        m_journalled.insert(entry, Journalled {one.key, entry->changeCount()});
        // Its create may have been out when that run ended.
        for (int captureID : entry->captureIDs()) {
            const Qorm::LogEntryData &record = static_cast<const LogListEntry *>(entry)->data(captureID);
            if (record.databaseEntryID() == -1 && !record.uuid().isNull())
                m_mayBeStored.insert(record.uuid());
        }
        outbox << entry;
    }
    for (int databaseID : databaseIDs) {
        if (!pendingDeletions.contains(databaseID))
            pendingDeletions << databaseID;
    }
    for (const QUuid &uuid : uuids) {
        if (!pendingUuidDeletions.contains(uuid))
            pendingUuidDeletions << uuid;
        m_mayBeStored.insert(uuid);
    }
    m_journalledDeletions = databaseIDs;
    m_journalledUuidDeletions = uuids;
    // A capture shown now shows them in place of their stored copies; a load still out does so
    // when it comes.
    if (!kept.isEmpty() && !sequences.isEmpty() && !loading) {
        model->beginResetModel();
        restoreFromOutbox();
        rowsLeftFrom(0);
        model->endResetModel();
    }
    journalChanges();
}

void LoggingModelPrivate::scheduleJournal()
{
    if (!shutDown)
        m_journalTimer.start();
}

void LoggingModelPrivate::journalChanges()
{
    m_journalTimer.stop();
    m_unsentDeletions = pendingDeletions.size() + pendingUuidDeletions.size();
    int count = m_unsentDeletions;
    for (const QList<LogListEntry *> *list : {&entries, &outbox}) {
        for (LogListEntry *entry : *list) {
            const bool unsent = stillToSend(entry);
            count += unsent ? 1 : 0;
            if (!m_journal)
                continue;
            auto journalled = m_journalled.find(entry);
            if (!unsent) {
                if (journalled != m_journalled.end()) {
                    m_journal->remove(journalled->key);
                    m_journalled.erase(journalled);
                }
                continue;
            }
            giveUuids(entry);
            if (journalled == m_journalled.end()) {
                journalled = m_journalled.insert(entry, Journalled {LogJournal::newKey(), ~entry->changeCount()});
            }
            if (journalled->changes != entry->changeCount()) {
                m_journal->write(journalled->key, *entry);
                journalled->changes = entry->changeCount();
            }
        }
    }
    if (m_journal && (m_journalledDeletions != pendingDeletions || m_journalledUuidDeletions != pendingUuidDeletions)) {
        m_journal->writeDeletions(pendingDeletions, pendingUuidDeletions);
        m_journalledDeletions = pendingDeletions;
        m_journalledUuidDeletions = pendingUuidDeletions;
    }
    m_unsentCount = count;
    announceUnsent();
}

LoggingModel::Unsent LoggingModelPrivate::unsent() const
{
    LoggingModel::Unsent state;
    state.count = m_unsentCount;
    state.deletions = m_unsentDeletions;
    state.setAside = m_setAside;
    state.setAsideFolder = m_setAsideFolder;
    state.notKept = m_journal ? m_notKept : QString();
    state.kept = m_journal && m_notKept.isEmpty();
    if (state.count == 0)
        return state;
    if (!state.notKept.isEmpty()) {
        // Each entry by what the journal holds of it.
        int whole = 0;
        int earlier = 0;
        for (const QList<LogListEntry *> *list : {&entries, &outbox}) {
            for (const LogListEntry *entry : *list) {
                if (!stillToSend(entry))
                    continue;
                const auto journalled = m_journalled.constFind(entry);
                const LogJournal::Held held
                    = journalled == m_journalled.cend() ? LogJournal::Held::None : m_journal->held(journalled->key);
                whole += held == LogJournal::Held::Latest ? 1 : 0;
                earlier += held == LogJournal::Held::Earlier ? 1 : 0;
            }
        }
        state.keptWhole = qMin(whole, state.count - m_unsentDeletions);
        state.keptEarlier = qMin(earlier, state.count - m_unsentDeletions - state.keptWhole);
    }
    if (m_outcome != int(LoggingModel::Unsent::None)) {
        state.reason = LoggingModel::Unsent::Reason(m_outcome);
        state.detail = m_failure;
    } else {
        state.reason = m_slow ? LoggingModel::Unsent::Slow : LoggingModel::Unsent::Sending;
    }
    return state;
}

void LoggingModelPrivate::announceUnsent()
{
    const LoggingModel::Unsent now = unsent();
    if (now.count == m_announced.count && now.deletions == m_announced.deletions && now.reason == m_announced.reason
        && now.detail == m_announced.detail && now.notKept == m_announced.notKept && now.kept == m_announced.kept
        && now.keptWhole == m_announced.keptWhole && now.keptEarlier == m_announced.keptEarlier
        && now.setAside == m_announced.setAside)
        return;
    // The log tells what the window tells: when entries start to be held up, and when they are stored.
    static const char *const reasons[] = {"none", "on their way", "the service is slow",
        "the service cannot be reached", "the service refused them", "the service answered with something else"};
    if (now.worthTelling() && (now.reason != m_announced.reason || now.notKept != m_announced.notKept))
        qCWarning(lcLibrary).noquote() << "Log entries not stored yet:" << now.count << "-" << reasons[now.reason]
                                       << now.detail
                                       << (now.notKept.isEmpty() ? QString() : QStringLiteral("; not kept:"))
                                       << now.notKept;
    else if (now.count == 0 && m_announced.worthTelling())
        qCInfo(lcLibrary) << "Log entries: all stored";
    m_announced = now;
    if (model)
        emit model->unsentChanged();
}

bool LoggingModelPrivate::mayBeStored(const LogListEntry &entry) const
{
    if (m_mayBeStored.isEmpty())
        return false;
    for (int captureID : entry.captureIDs()) {
        const Qorm::LogEntryData &record = entry.data(captureID);
        if (record.databaseEntryID() == -1 && m_mayBeStored.contains(record.uuid()))
            return true;
    }
    return false;
}

void LoggingModelPrivate::mergeSent(LogListEntry *local, const FlushItem &item)
{
    const QList<int> captureIDs = local->captureIDs();
    for (int captureID : captureIDs) {
        const Qorm::LogEntryData &before = item.before.data(captureID);
        const Qorm::LogEntryData &sent = item.sent.data(captureID);
        if (before.captureID() != captureID || sent.captureID() != captureID)
            continue;
        Qorm::LogEntryData &mine = local->data(captureID);
        if (mine.databaseEntryID() == -1)
            mine.setDatabaseEntryID(sent.databaseEntryID());
        // The fields changed here since the copy was sent: those whose values differ from it.
        Qorm::LogEntryData changedHere = mine;
        changedHere.flattenDirtyFields(before);
        QSet<int> changed = changedHere.dirty();
        if (mine.user() == before.user())
            changed.remove(Qorm::LogEntryFieldUser);
        if (mine.approved() == before.approved())
            changed.remove(Qorm::LogEntryFieldApproved);
        const bool pictureChanged = mine.thumbnail().cacheKey() != before.thumbnail().cacheKey()
            || mine.thumbnailID() != before.thumbnailID();
        if (pictureChanged)
            changed.insert(Qorm::LogEntryFieldThumbnail);
        else
            changed.remove(Qorm::LogEntryFieldThumbnail);
        const QSet<QString> changedCustom = changedHere.dirtyCustomFields();
        // The fields the flush stored (marked in the copy, no longer in what came back) are no
        // longer pending where they did not change since.
        const QSet<int> stored = before.dirty() - sent.dirty();
        for (int field : stored) {
            if (!changed.contains(field))
                mine.clearDirty(field);
        }
        const QSet<QString> storedCustom = before.dirtyCustomFields() - sent.dirtyCustomFields();
        for (const QString &field : storedCustom) {
            if (!changedCustom.contains(field))
                mine.clearDirty(field);
        }
        // The name the service gave the uploaded picture.
        if (!pictureChanged)
            mine.setThumbnailID(sent.thumbnailID());
    }
}

void LoggingModelPrivate::dropStoredCopies(const LogListEntry *local)
{
    // A record found by its UUID may show already, as read from the service: one row for it.
    for (int row = entries.size() - 1; row >= 0; --row) {
        LogListEntry *other = entries.at(row);
        if (other == local)
            continue;
        bool same = false;
        for (int captureID : local->captureIDs()) {
            const int databaseID = local->databaseID(captureID);
            same = same || (databaseID != -1 && other->holdsDatabaseID(databaseID));
        }
        if (!same || stillToSend(other))
            continue;
        model->beginRemoveRows(QModelIndex(), row, row);
        entries.removeAt(row);
        rowsLeftFrom(row);
        model->endRemoveRows();
        renumberFrom(row);
        QormSignals::instance()->emitSignalLogRemoved(other->id());
        discard(other);
    }
}

void LoggingModelPrivate::onEntryAdded(LogListEntry *entry)
{
    if (!entry)
        return;
    emit model->selectEntryUI(entry);
    const int row = rowOfEntry(entry->id());
    if (row >= 0)
        emit model->dataChanged(model->index(row, ColumnNumber), model->index(row, ColumnColor));
    QormSignals::instance()->emitSignalLogAdded(entry->id());
}

void LoggingModelPrivate::onEntryFetched(LogListEntry *entry)
{
    if (!entry)
        return;
    const QList<Qorm::SequencePtr> shown = sequences;
    for (const Qorm::SequencePtr &sequence : shown) {
        if (!logsCaptureOrGanged(sequence, entry->captureID()))
            continue;
        const int row = entries.size();
        model->beginInsertRows(QModelIndex(), row, row);
        appendEntry(entry);
        if (dataProvider && dataProvider->preferImmediateUpdates())
            onTimeout();
        model->endInsertRows();
        return;
    }
    delete entry;
}

void LoggingModelPrivate::onEntryEdited(LogListEntry *entry)
{
    if (!entry)
        return;
    const int row = rowOfDatabaseID(entry->databaseID());
    if (row < 0) {
        qCWarning(lcLibrary) << "LoggingModelPrivate::onEntryEdited: no model entry with id" << entry->databaseID();
        return;
    }
    LogListEntry *local = entries.at(row);
    local->setThumbnail(entry->thumbnail());
    emit model->selectEntryUI(local);
    emit model->dataChanged(model->index(row, ColumnNumber), model->index(row, ColumnColor));
    emit model->loadEntry();
}

void LoggingModelPrivate::onEntryDeleted(int) { }

void LoggingModelPrivate::onRemoteLogEntryAdded(int captureID, int databaseID)
{
    if (!dataProvider) {
        qCWarning(lcLibrary) << "LoggingModel::onRemoteLogEntryAdded - no log provider, can't add";
        return;
    }
    if (sequences.isEmpty())
        return;
    const auto add = [this, captureID, databaseID](LogListEntry *fetched) {
        // Read on the worker: the capture may no longer be shown, or the entry come meanwhile.
        if (!fetched)
            return;
        bool shown = false;
        for (const Qorm::SequencePtr &sequence : qAsConst(sequences))
            shown = shown || logsCaptureOrGanged(sequence, captureID);
        if (!shown || databaseEntryExistsLocally(databaseID, false)) {
            delete fetched;
            return;
        }
        const int row = entries.size();
        model->beginInsertRows(QModelIndex(), row, row);
        appendEntry(fetched);
        model->endInsertRows();
        QormSignals::instance()->emitSignalLogAdded(fetched->id());
    };
    const bool later = dataProvider->waitsOnService();
    if (!later)
        emit model->remoteLogEntryChangeStart();
    const QList<Qorm::SequencePtr> shown = sequences;
    for (const Qorm::SequencePtr &sequence : shown) {
        if (!logsCaptureOrGanged(sequence, captureID) || databaseEntryExistsLocally(databaseID, false))
            continue;
        const Qorm::Sequence::SequenceType type = sequence->sequenceType();
        if (!later) {
            add(dataProvider->getEntry(type, databaseID, false));
            continue;
        }
        onWorker([type, databaseID](
                     LogDataProviderInterface *provider) { return provider->getEntry(type, databaseID, false); },
            [this, add](LogListEntry *fetched) {
                emit model->remoteLogEntryChangeStart();
                add(fetched);
                emit model->remoteLogEntryChangeEnd();
            },
            [](LogListEntry *fetched) { delete fetched; });
    }
    if (!later)
        emit model->remoteLogEntryChangeEnd();
}

namespace {

// The stored entry of one of the sequences' types that holds the id; null when a read fails.
LogListEntry *fetchUpdated(
    LogDataProviderInterface *provider, const QList<Qorm::Sequence::SequenceType> &types, int databaseID)
{
    for (Qorm::Sequence::SequenceType type : types) {
        LogListEntry *candidate = provider->getEntry(type, databaseID, true);
        if (!candidate)
            return nullptr;
        if (candidate->holdsDatabaseID(databaseID))
            return candidate;
        delete candidate;
    }
    return nullptr;
}

} // namespace

void LoggingModelPrivate::onRemoteLogEntryUpdated(int captureID, int databaseID)
{
    if (!dataProvider) {
        qCWarning(lcLibrary) << "LoggingModel::onRemoteLogEntryUpdated - no log provider, can't update";
        return;
    }
    const int known = sequences.isEmpty() ? -1 : rowOfDatabaseID(databaseID);
    if (known < 0)
        return;
    QList<Qorm::Sequence::SequenceType> types;
    for (const Qorm::SequencePtr &sequence : qAsConst(sequences)) {
        if (logsCaptureOrGanged(sequence, captureID))
            types << sequence->sequenceType();
    }
    const auto apply = [this, databaseID](LogListEntry *fetched) {
        // The provider's call may have changed the table, or the worker's time.
        const int row = rowOfDatabaseID(databaseID);
        if (!fetched || row < 0) {
            delete fetched;
            return;
        }
        LogListEntry *local = entries.at(row);
        mergeRemote(local, *fetched);
        delete fetched;
        // Every field may have changed: the whole row, so that views repaint and sorted or filtered
        // views place the row again.
        emit model->dataChanged(model->index(row, ColumnNumber), model->index(row, model->columnCount() - 1));
        QormSignals::instance()->emitSignalLogUpdated(local->id());
    };
    if (!dataProvider->waitsOnService()) {
        apply(fetchUpdated(dataProvider.get(), types, databaseID));
        return;
    }
    // The picture too, when it is not the one at hand: the merge takes it from the fetched entry.
    const Qorm::LogEntryData &shownRecord = static_cast<const LogListEntry *>(entries.at(known))->data(-1);
    const QString shownPicture = shownRecord.thumbnail().isNull() ? QString() : shownRecord.thumbnailID();
    onWorker(
        [types, databaseID, shownPicture](LogDataProviderInterface *provider) {
            LogListEntry *fetched = fetchUpdated(provider, types, databaseID);
            if (fetched && fetched->thumbnailID() != shownPicture)
                fetched->fetchThumbnail();
            return fetched;
        },
        apply, [](LogListEntry *fetched) { delete fetched; });
}

void LoggingModelPrivate::mergeRemote(LogListEntry *local, const LogListEntry &fetched)
{
    const Qorm::LogEntryData &from = fetched.data(-1);
    // Fetched once, and only for a record whose picture changed.
    std::optional<QImage> fetchedPicture;
    const auto picture = [&] {
        if (!fetchedPicture)
            fetchedPicture = fetched.thumbnail();
        return *fetchedPicture;
    };
    const QList<int> captureIDs = local->captureIDs();
    for (int captureID : captureIDs) {
        Qorm::LogEntryData &record = local->data(captureID);
        // A field changed here and not sent yet keeps its value and its mark; the others take
        // the stored value and are no longer pending.
        const auto take = [&record](int field, const auto &set) {
            if (record.isDirty(field))
                return;
            set();
            record.clearDirty(field);
        };
        take(Qorm::LogEntryFieldInTime, [&] { record.setInTime(from.inTime()); });
        take(Qorm::LogEntryFieldOutTime, [&] { record.setOutTime(from.outTime()); });
        take(Qorm::LogEntryFieldMarkTime, [&] { record.setMarkTime(from.markTime()); });
        take(Qorm::LogEntryFieldName, [&] { record.setName(from.name(), false); });
        take(Qorm::LogEntryFieldEvent, [&] { record.setEvent(from.event()); });
        take(Qorm::LogEntryFieldComment, [&] { record.setComment(from.comment()); });
        take(Qorm::LogEntryFieldRating, [&] { record.setRating(from.rating()); });
        take(Qorm::LogEntryFieldColor, [&] { record.setColor(from.color()); });
        take(Qorm::LogEntryFieldThumbnail, [&] {
            // The same picture as the one at hand: it stays, rather than be fetched again (and
            // be missed, as the blank, while the service is still filing it).
            if (from.thumbnailID() == record.thumbnailID() && !record.thumbnail().isNull())
                return;
            record.setThumbnailID(from.thumbnailID());
            record.setThumbnail(picture());
        });
        QMap<QString, QVariant> custom = from.customData();
        const QSet<QString> changedHere = record.dirtyCustomFields();
        for (const QString &key : changedHere)
            custom.insert(key, record.customData(key));
        record.setCustomData(custom);
    }
}

void LoggingModelPrivate::onRemoteLogEntryDeleted(int, int databaseID)
{
    if (!dataProvider) {
        qCWarning(lcLibrary) << "LoggingModel::onRemoteLogEntryDeleted - no log provider, can't delete";
        return;
    }
    if (sequences.isEmpty())
        return;
    const int row = rowOfDatabaseID(databaseID);
    if (row < 0)
        return;
    model->beginRemoveRows(QModelIndex(), row, row);
    LogListEntry *gone = entries.takeAt(row);
    rowsLeftFrom(row);
    model->endRemoveRows();
    renumberFrom(row);
    QormSignals::instance()->emitSignalLogRemoved(gone->id());
    discard(gone);
}

void LoggingModelPrivate::onSequenceValidChanged(bool)
{
    model->refreshThumbnails();
}

} // namespace Logging
