/*
 * Holds the checks and the JSON form of one output location. Every folder, whether set by a caller
 * or read from JSON, passes through setDirectory, the one place that stores a folder text, so the
 * ".." rule applies to both routes. The media space is described by UUID, name and database id,
 * which the two setMediaSpaceData overloads fill together.
 */
#include "records/ingestjobs/JobOutputLocationData.h"

#include "JobJsonValues.h"
#include "LibraryLogging.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/MountPoint.h"
#include "util/files/FileUtils.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace Ingest {

namespace {

const QString mediaSpaceIdKey = QStringLiteral("media_space_id");
const QString mediaSpaceDatabaseIdKey = QStringLiteral("media_space_database_id");
const QString mediaSpaceNameKey = QStringLiteral("media_space_name");
const QString directoryKey = QStringLiteral("directory");
const QString filenameKey = QStringLiteral("filename");
const QString updatePmrKey = QStringLiteral("update_pmr");

// Either separator counts: the cleaning turns backslashes into "/" before the server sees it.
bool leadsOutside(const QString &directory)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Trimming comes first so that a leading blank cannot hide a segment: " ../raw" splits into
    // ".." and "raw".
    const QStringList segments = directory.trimmed().split(separators);
    // Compares whole segments and does not resolve the path. "day..2/raw" passes, while
    // "day\..\raw" is refused, and so is "a/../b", although it would end up inside the space.
    return segments.contains(QStringLiteral(".."));
}

} // namespace

void JobOutputLocationData::setDirectory(const QString &directory)
{
    if (leadsOutside(directory)) {
        qCWarning(lcLibrary) << "JobOutputLocationData: a directory with \"..\" leaves the media space; using the "
                                "space's own folder instead of"
                             << directory;
        // Drops the earlier folder too, so a refused call does not leave the output pointing at
        // the previous one.
        m_directory.clear();
        return;
    }
    m_directory = FileUtils::sanitizeFolder(directory);
}

void JobOutputLocationData::setMediaSpaceData(const Qorm::MediaSpaceData &space)
{
    // All three are replaced in one go, so they describe the same space; a part left over from
    // another space would make the location contradict itself.
    m_mediaSpaceID = space.mediaSpaceUUID();
    m_mediaSpaceName = space.name();
    m_mediaSpaceDatabaseID = space.mediaSpaceID();
}

void JobOutputLocationData::setMediaSpaceData(const Util::MountPoint &mountPoint)
{
    m_mediaSpaceID = mountPoint.mediaSpaceUUID();
    m_mediaSpaceName = mountPoint.mediaSpaceName();
    m_mediaSpaceDatabaseID = mountPoint.mediaSpaceID();
}

QVariant JobOutputLocationData::toJSON() const
{
    QVariantMap map;
    if (!m_mediaSpaceID.isNull())
        map.insert(mediaSpaceIdKey, uuidToStrippedString(m_mediaSpaceID));
    if (m_mediaSpaceDatabaseID > 0)
        map.insert(mediaSpaceDatabaseIdKey, m_mediaSpaceDatabaseID);
    if (!m_mediaSpaceName.isEmpty())
        map.insert(mediaSpaceNameKey, m_mediaSpaceName);
    // The folder and file name are written even when empty, unlike the values above. An empty
    // folder is a real choice, the space's own folder.
    map.insert(directoryKey, m_directory);
    map.insert(filenameKey, m_filename);
    if (m_updatePMR.isPresent())
        map.insert(updatePmrKey, m_updatePMR.value());
    return map;
}

bool JobOutputLocationData::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    m_mediaSpaceID = JobJson::uuidFrom(map.value(mediaSpaceIdKey));
    // An id from 1 on names a space; 0 or less names none, as an absent one, and is not written.
    const int databaseID = map.value(mediaSpaceDatabaseIdKey).toInt();
    if (databaseID > 0)
        m_mediaSpaceDatabaseID = databaseID;
    m_mediaSpaceName = map.value(mediaSpaceNameKey).toString();
    // Uses the setter, not the member, to apply the same check and cleaning. A refused folder does
    // not fail the read: the location is kept with an empty directory.
    setDirectory(map.value(directoryKey).toString());
    m_filename = map.value(filenameKey).toString();
    if (map.contains(updatePmrKey))
        m_updatePMR.set(map.value(updatePmrKey).toBool());
    return true;
}

bool JobOutputLocationData::operator==(const JobOutputLocationData &other) const
{
    // The three space values are compared one by one, so two locations with the same UUID differ
    // when one has database id 5 and the other still has -1.
    return m_mediaSpaceID == other.m_mediaSpaceID && m_mediaSpaceDatabaseID == other.m_mediaSpaceDatabaseID
        && m_mediaSpaceName == other.m_mediaSpaceName && m_directory == other.m_directory
        && m_filename == other.m_filename && m_updatePMR == other.m_updatePMR;
}

} // namespace Ingest
