/*
 * Keeps one entry of a sequence as a record plus the live clip it is cut from, and moves it
 * between memory, the metadata service and the log table. Name and time getters answer from the
 * record and turn to a valid clip only where the record has nothing. Setters compare with the
 * record, change it and pass through written(), which sends the entry at once or leaves it for a
 * later update(). Pictures come from the record, then the stored thumbnail, then the clip; the
 * thumbnail methods differ in whether they wait and whether they keep what they fetched.
 */
#include "model/sequences/SequenceEntry.h"
#include "LibraryLogging.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/ThumbnailFetcher.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <atomic>

namespace Qorm {

namespace {

std::atomic<int> lastEntryID {0};

// A missing or invalid clip gives -1, so both clip constructors can build the record before the
// clip is checked.
int clipIdOf(const ClipPtr &clip)
{
    return clip && clip->isValid() ? clip->clipID() : -1;
}

} // namespace

int getNewEntryID()
{
    // fetch_add returns the value before the addition: the first call reads 0 and returns 1. Ids
    // handed out therefore never meet the -1 of an unplaced entry until the counter overflows.
    return lastEntryID.fetch_add(1) + 1;
}

SequenceEntry::SequenceEntry(int localId)
    : m_id(localId)
{
}

SequenceEntry::SequenceEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end)
    : SequenceEntryData(clipIdOf(clip), start, end, QString(), QString(), QString())
    , m_clip(clip)
{
    if (!clip || !clip->isValid())
        return;
    const Media::TimecodePeriod period = clip->timecodePeriod();
    if (!period.contains(start))
        qCWarning(lcLibrary) << "invalid start time for sequence entry" << start;
    // Equal times make an empty range, reported against the end even when both lie inside the
    // clip.
    if (!period.contains(end) || start == end)
        qCWarning(lcLibrary) << "invalid end time for sequence entry" << end;
}

SequenceEntry::SequenceEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end,
    const QString &name, const QImage &thumbnail, const QString &comment)
    : SequenceEntryData(clipIdOf(clip), start, end, name, QString(), comment)
    , m_clip(clip)
{
    SequenceEntryData::setThumbnail(thumbnail);
}

// The clip may still be loading when this returns. Until it is valid, name(), start() and end()
// give only what the record holds.
SequenceEntry::SequenceEntry(const SequenceEntryData &data)
    : SequenceEntryData(data)
    , m_clip(Clip::getClip(data.clipID(), Asset::Asynchronous))
{
}

// Written out because std::atomic cannot be copied; a member added to the class must be added here
// and in operator= too. The copy keeps the local id, so it compares equal to its source, and an
// answer already found for isNonClipEntry() comes along without another query.
SequenceEntry::SequenceEntry(const SequenceEntry &other)
    : SequenceEntryData(other)
    , m_clip(other.m_clip)
    , m_id(other.m_id)
    , m_logEntryID(other.m_logEntryID)
    , m_nonClip(other.m_nonClip.load())
{
}

SequenceEntry &SequenceEntry::operator=(const SequenceEntry &other)
{
    SequenceEntryData::operator=(other);
    m_clip = other.m_clip;
    m_id = other.m_id;
    m_logEntryID = other.m_logEntryID;
    m_nonClip.store(other.m_nonClip.load());
    return *this;
}

void SequenceEntry::written(Database::UpdateOption option)
{
    // The test of the option comes first, so a deferred change never reaches update(). A failed
    // write is only logged: the new value stays in the record and the caller is not told.
    if (option == Database::Immediate && !update())
        qCWarning(lcLibrary) << "SequenceEntry: write failed for entry" << databaseEntryID();
}

void SequenceEntry::setName(const QString &name, Database::UpdateOption option)
{
    // Compared with the record's own name, not with name(). Giving an unnamed entry the very name
    // of its clip is thus a change, and the entry keeps that name if the clip is renamed.
    if (name == SequenceEntryData::name())
        return;
    SequenceEntryData::setName(name);
    written(option);
}

void SequenceEntry::setComment(const QString &comment, Database::UpdateOption option)
{
    if (comment == SequenceEntryData::comment())
        return;
    SequenceEntryData::setComment(comment);
    written(option);
}

void SequenceEntry::setThumbnail(const QImage &image, Database::UpdateOption option)
{
    // cacheKey() compares identity, not pixels: a copy of the held image counts as equal, while
    // the same picture loaded a second time counts as new.
    if (image.cacheKey() == SequenceEntryData::thumbnail().cacheKey())
        return;
    SequenceEntryData::setThumbnail(image);
    // Must come before written(), so that the entry is not sent with the old id. With that id left
    // in place, setting a null image would also make thumbnail() fetch the old picture again.
    setThumbnailID(QString());
    written(option);
}

void SequenceEntry::setStart(const Media::Timecode &start, Database::UpdateOption option)
{
    if (start == SequenceEntryData::start())
        return;
    SequenceEntryData::setStart(start);
    written(option);
}

void SequenceEntry::setEnd(const Media::Timecode &end, Database::UpdateOption option)
{
    if (end == SequenceEntryData::end())
        return;
    SequenceEntryData::setEnd(end);
    written(option);
}

QString SequenceEntry::name() const
{
    const QString own = SequenceEntryData::name();
    if (!own.isEmpty())
        return own;
    return m_clip && m_clip->isValid() ? m_clip->clipName() : QString();
}

Media::Timecode SequenceEntry::start() const
{
    const Media::Timecode own = SequenceEntryData::start();
    if (!own.isNull())
        return own;
    return m_clip && m_clip->isValid() ? m_clip->timecodeStart() : Media::Timecode();
}

Media::Timecode SequenceEntry::end() const
{
    const Media::Timecode own = SequenceEntryData::end();
    if (!own.isNull())
        return own;
    return m_clip && m_clip->isValid() ? m_clip->timecodeEnd() : Media::Timecode();
}

Media::TimecodePeriod SequenceEntry::period() const
{
    // Each bound falls back on its own: a record with a start but a null end runs from its own
    // start to the end of the clip.
    return Media::TimecodePeriod(start(), end());
}

QImage SequenceEntry::thumbnail()
{
    if (!thumbnailID().isEmpty() && SequenceEntryData::thumbnail().isNull()) {
        const QImage image = MediaMetaData::ThumbnailFetcher::fetchHere(thumbnailID());
        SequenceEntryData::setThumbnail(image);
        // The picture just fetched is the stored one, so taking it into the record is no change to
        // write back. Only the thumbnail flag is cleared; other pending changes stay dirty.
        clearDirty(SequenceEntryThumbnail);
    }
    const QImage own = SequenceEntryData::thumbnail();
    if (own.isNull() && m_clip)
        return m_clip->thumbnail();
    return own;
}

QImage SequenceEntry::thumbnailWithin(const QSize &box) const
{
    const QImage own = SequenceEntryData::thumbnail();
    if (!own.isNull())
        return own;
    if (!thumbnailID().isEmpty()) {
        const QImage stored = MediaMetaData::ThumbnailFetcher::fetchHere(thumbnailID(), box);
        if (!stored.isNull())
            return stored;
    }
    return m_clip ? m_clip->thumbnailWithin(box) : QImage();
}

QImage SequenceEntry::thumbnailAtHand() const
{
    QImage own = SequenceEntryData::thumbnail();
    if (own.isNull() && !thumbnailID().isEmpty())
        own = MediaMetaData::ThumbnailFetcher::cached(thumbnailID());
    if (own.isNull() && m_clip)
        return m_clip->thumbnailAtHand();
    return own;
}

QImage SequenceEntry::shownThumbnail(const QSize &box) const
{
    const QImage own = SequenceEntryData::thumbnail();
    if (!own.isNull())
        return own;
    if (!thumbnailID().isEmpty()) {
        MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
        const QImage kept = fetcher->picture(thumbnailID(), box);
        // Asked after picture(), which may itself have started the fetch. While one is running the
        // null picture is returned, so the clip's picture does not appear briefly in place of the
        // entry's own.
        if (!kept.isNull() || fetcher->isFetching(thumbnailID()))
            return kept;
    }
    return m_clip ? m_clip->shownThumbnail(box) : QImage();
}

bool SequenceEntry::isValid() const
{
    // Both halves are needed: an entry built from a local id alone has no clip, and one built from
    // a clip has the id -1 until setID() is called.
    return m_id != -1 && m_clip && m_clip->isValid();
}

bool SequenceEntry::add()
{
    return QormAPI::client()->createSequenceEntry(*this);
}

bool SequenceEntry::update()
{
    // Checked before the database id, so a clean entry that was never stored also reports success,
    // without a call to the service.
    if (!isDirty())
        return true;
    if (!Database::Util::isValidDatabaseID(databaseEntryID())) {
        qCWarning(lcLibrary) << "SequenceEntry::update: can update when it hasn't been added";
        return false;
    }
    return QormAPI::client()->updateSequenceEntry(*this);
}

bool SequenceEntry::syncFromDatabase()
{
    if (!Database::Util::isValidDatabaseID(databaseEntryID()))
        return false;
    // Taken before the record is replaced, since the picture in memory is needed below. Only the
    // record part is copied and assigned; the local id and the log entry id survive the sync.
    const SequenceEntryData old = *this;
    SequenceEntryData::operator=(QormAPI::client()->getSequenceEntry(databaseEntryID()));
    m_clip = Clip::getClip(clipID(), Asset::Asynchronous);
    if (m_clip)
        m_clip->refresh(false);
    if (!thumbnailID().isEmpty()) {
        // An unchanged id with a picture in memory saves the blocking fetch. A changed id, or a
        // picture not loaded yet, fetches it again.
        const bool keep = thumbnailID() == old.thumbnailID() && !old.thumbnail().isNull();
        SequenceEntryData::setThumbnail(
            keep ? old.thumbnail() : MediaMetaData::ThumbnailFetcher::fetchHere(thumbnailID()));
        clearDirty(SequenceEntryThumbnail);
    }
    return true;
}

SequenceEntry SequenceEntry::fromLogEntry(int logEntryId, ClipPtr clip)
{
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT thumbnail, in_time, out_time, comment, name FROM velmorant.logging WHERE entry_id = ?"),
        QStringLiteral("velmorant"), 5, {logEntryId});
    if (row.size() != 5)
        return SequenceEntry();

    SequenceEntry entry;
    entry.m_clip = clip;
    entry.setClipID(clipIdOf(clip));
    // Deferred throughout, so that no setter tries to write a half-filled entry. The picture is
    // fetched here and blocks the caller.
    entry.setThumbnail(MediaMetaData::ThumbnailFetcher::fetchHere(row.at(0).toString()), Database::Deferred);
    const Media::FrameRate anyRate;
    entry.setStart(Media::Timecode::fromString(row.at(1).toString(), Media::Timecode::FormatWithRate, anyRate),
        Database::Deferred);
    entry.setEnd(Media::Timecode::fromString(row.at(2).toString(), Media::Timecode::FormatWithRate, anyRate),
        Database::Deferred);
    entry.setComment(row.at(3).toString(), Database::Deferred);
    entry.setName(row.at(4).toString(), Database::Deferred);
    // After the last setter, because what was read from the log is no edit. The local id is still
    // -1, so isValid() stays false until the caller sets one.
    entry.clearDirty();
    entry.m_logEntryID = logEntryId;
    return entry;
}

bool SequenceEntry::isNonClipEntry(int databaseEntryId)
{
    // An entry never stored has no row (and a database failure reads as not either).
    if (!Database::Util::isValidDatabaseID(databaseEntryId))
        return false;
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT type FROM qorm_bins.playlist_extended_entries WHERE sequence_entry_id = ?"),
        QStringLiteral("qorm_bins"), 1, {databaseEntryId});
    return row.size() == 1 && row.first().toInt() != 0;
}

bool SequenceEntry::isNonClipEntry() const
{
    int known = m_nonClip.load();
    if (known < 0) {
        // Threads that find -1 together may each run the query; each then stores its own answer,
        // and later calls read the kept value without touching the database.
        known = isNonClipEntry(databaseEntryID()) ? 1 : 0;
        m_nonClip.store(known);
    }
    return known == 1;
}

} // namespace Qorm
