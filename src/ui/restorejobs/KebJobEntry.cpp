/*
 * Works out what one entry shows and restores from the clip, image or file it holds. Each
 * constructor fills at most one of the three asset pointers and nothing here changes them later,
 * so the accessors walk through the pointers and answer from the one that is set. A name, start or
 * end stored on the entry wins over the asset's own, which is looked up on each call and not
 * copied in. An entry built from an asset keeps the id -1, and so is not valid, until setEntryId()
 * gives it another.
 */
#include "ui/restorejobs/KebJobEntry.h"

#include "LibraryLogging.h"

namespace Keb {

namespace {

QList<Qorm::BackupLocationData> backupsOf(const Qorm::FileLocationData &location)
{
    return location.backupLocations();
}

// The first location of the file: where it is, else where it was, else where it is archived.
QString spaceOf(const Qorm::FileLocationData &location)
{
    // The first list that holds anything decides, even if its first location has an empty space
    // name; the later lists are not tried then. With no present location and two gone ones, the
    // first gone one names the space.
    for (const QList<Qorm::LocationData> &list :
        {location.mediaSpaceLocations(), location.goneMediaSpaceLocations(), location.archiveMediaSpaceLocations()}) {
        if (!list.isEmpty())
            return list.first().mediaSpaceName();
    }
    return QString();
}

} // namespace

// Holds an id and no asset, so isValid() is false for it. As operator== compares ids alone, it
// still equals the full entry of that id.
KebJobEntry::KebJobEntry(int entryId)
    : m_entryId(entryId)
{
}

KebJobEntry::KebJobEntry(const Qorm::ClipPtr &clip, const Media::Timecode &start, const Media::Timecode &end)
    : m_clip(clip)
    , m_start(start)
    , m_end(end)
{
    // Without a valid clip there is no period to check against; the times are stored as given.
    if (!clip || !clip->isValid())
        return;
    const Media::TimecodePeriod period = clip->timecodePeriod();
    // Used for the check alone: a null time stays null in the member, so start() and end() go on
    // following the clip.
    const Media::Timecode effectiveStart = start.isNull() ? clip->timecodeStart() : start;
    const Media::Timecode effectiveEnd = end.isNull() ? clip->timecodeEnd() : end;
    if (!period.contains(effectiveStart))
        qCWarning(lcLibrary) << "invalid start time for an keb entry";
    // An end equal to the start, a section of no length, is warned about too.
    if (!period.contains(effectiveEnd) || effectiveEnd == effectiveStart)
        qCWarning(lcLibrary) << "invalid end time for an keb entry";
}

KebJobEntry::KebJobEntry(const Qorm::ImagePtr &image)
    : m_image(image)
{
}

KebJobEntry::KebJobEntry(const Qorm::FilePtr &file)
    : m_file(file)
{
}

bool KebJobEntry::isValid() const
{
    if (m_entryId == -1)
        return false;
    if (m_image && m_image->isValid())
        return true;
    if (m_clip && m_clip->isValid())
        return true;
    return m_file && m_file->isValid();
}

QString KebJobEntry::name() const
{
    // Setting an empty name therefore brings the asset's name back.
    if (!m_name.isEmpty())
        return m_name;
    if (m_clip && m_clip->isValid())
        return m_clip->clipName();
    if (m_image && m_image->isValid())
        return m_image->fileLocationData().fileName();
    if (m_file && m_file->isValid())
        return m_file->fileLocationData().fileName();
    return QString();
}

void KebJobEntry::setName(const QString &name)
{
    if (m_name != name)
        m_name = name;
}

QImage KebJobEntry::shownThumbnail(const QSize &box) const
{
    if (m_clip && m_clip->isValid())
        return m_clip->shownThumbnail(box);
    if (m_image && m_image->isValid())
        return m_image->shownThumbnail(box);
    if (m_file && m_file->isValid())
        return m_file->shownThumbnail(box);
    return QImage();
}

int KebJobEntry::status() const
{
    if (m_clip && m_clip->isValid())
        return m_clip->status();
    if (m_image && m_image->isValid())
        return m_image->status();
    if (m_file && m_file->isValid())
        return m_file->status();
    return 0;
}

QString KebJobEntry::extension() const
{
    // Only the pointer is tested here, not isValid(), unlike in name() and status().
    if (m_clip)
        return m_clip->extension();
    if (m_image)
        return m_image->fileLocationData().fileData().type().standardSuffix();
    if (m_file)
        return m_file->fileLocationData().fileData().type().standardSuffix();
    return QString();
}

Media::Timecode KebJobEntry::start() const
{
    // A stored time is returned without looking at the clip, so it does not depend on the clip
    // being valid.
    if (!m_start.isNull())
        return m_start;
    if (m_clip && m_clip->isValid())
        return m_clip->timecodeStart();
    return Media::Timecode();
}

Media::Timecode KebJobEntry::end() const
{
    if (!m_end.isNull())
        return m_end;
    if (m_clip && m_clip->isValid())
        return m_clip->timecodeEnd();
    return Media::Timecode();
}

void KebJobEntry::setStart(const Media::Timecode &start)
{
    if (m_start != start)
        m_start = start;
}

void KebJobEntry::setEnd(const Media::Timecode &end)
{
    if (m_end != end)
        m_end = end;
}

// Each end falls back by itself: a clip from 10:00:00:00 to 10:01:00:00 with a stored start of
// 10:00:20:00 and no stored end gives 10:00:20:00 to 10:01:00:00.
Media::TimecodePeriod KebJobEntry::period() const
{
    return Media::TimecodePeriod(start(), end());
}

QList<Qorm::BackupLocationData> KebJobEntry::getBackups() const
{
    if (m_clip)
        return backupsOf(m_clip->primaryFileLocationData());
    if (m_image)
        return backupsOf(m_image->fileLocationData());
    if (m_file)
        return backupsOf(m_file->fileLocationData());
    return {};
}

bool KebJobEntry::hasBackups() const
{
    return !getBackups().isEmpty();
}

Qorm::BackupLocationData KebJobEntry::getPreferredBackup() const
{
    // Ids of 0 and below, the default -1 among them, mean that no backup was chosen.
    if (m_preferredBackupId <= 0)
        return Qorm::BackupLocationData();
    QList<Qorm::BackupLocationData> candidates;
    if (m_clip)
        candidates << backupsOf(m_clip->primaryFileLocationData());
    if (m_image)
        candidates << backupsOf(m_image->fileLocationData());
    if (m_file)
        candidates << backupsOf(m_file->fileLocationData());
    // If none of the asset's backups carries the id, the result is a default-constructed location,
    // the same as for no choice. qAsConst keeps the loop from detaching the list.
    for (const Qorm::BackupLocationData &backup : qAsConst(candidates)) {
        if (backup.backupDatabaseID() == m_preferredBackupId)
            return backup;
    }
    return Qorm::BackupLocationData();
}

QString KebJobEntry::getOriginalSpaceName() const
{
    QList<Qorm::FileLocationData> locations;
    if (m_clip)
        locations << m_clip->primaryFileLocationData();
    if (m_image)
        locations << m_image->fileLocationData();
    if (m_file)
        locations << m_file->fileLocationData();
    for (const Qorm::FileLocationData &location : qAsConst(locations)) {
        const QString space = spaceOf(location);
        if (!space.isEmpty())
            return space;
    }
    return QString();
}

} // namespace Keb
