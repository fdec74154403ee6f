/*
 * Joins a file with the lists of places where it is or was stored and derives its status, path,
 * names and display values from them. These are worked out on each call from the lists, the local
 * file and the file record, so they follow a change in any of them. The name functions all build
 * on filePath(), and the status texts on status(). Reading JSON replaces all four lists, while the
 * local file has no part in the JSON.
 */
#include "records/assets/FileLocationData.h"

#include "records/base/RecordList.h"
#include "util/files/FileSize.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString fileKey = QStringLiteral("file");
const QString backupLocationsKey = QStringLiteral("backup_locations");
const QString locationsKey = QStringLiteral("locations");
const QString goneLocationsKey = QStringLiteral("gone_locations");
const QString archiveLocationsKey = QStringLiteral("archive_locations");

template<typename Record>
void insertList(QVariantMap &map, const QString &key, const QList<Record> &records)
{
    // An empty list leaves no key, which readList turns back into an empty list. The flags are
    // passed as 0, so DirtyOnly does not reach the locations and they are not reduced to their
    // marked fields.
    if (!records.isEmpty())
        map.insert(key, recordListToJSON(records, 0));
}

// Every element gives a record, whatever its reading reported.
template<typename Record>
QList<Record> readList(const QVariantMap &map, const QString &key)
{
    QList<Record> records;
    const QVariant value = map.value(key);
    // An absent key gives an invalid QVariant, which fails this test as well. So does a
    // QStringList, which is a type of its own.
    if (value.userType() != QMetaType::QVariantList)
        return records;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Record record;
        record.fromJSON(element);
        records.append(record);
    }
    return records;
}

} // namespace

FileLocationData::FileLocationData(const FileData &file)
    : m_file(file)
{
}

FileLocationData::FileLocationData(const FileData &file, const QList<LocationData> &locations,
    const QList<LocationData> &goneLocations, const QList<LocationData> &archiveLocations,
    const QList<BackupLocationData> &backupLocations)
    : m_file(file)
    , m_locations(locations)
    , m_goneLocations(goneLocations)
    , m_archiveLocations(archiveLocations)
    , m_backupLocations(backupLocations)
{
}

unsigned int FileLocationData::status() const
{
    // Any backup counts as archived. Of the location lists only m_locations is consulted, where
    // each entry adds either the archived or the online bit: one backup and one ordinary location
    // give 0x2 | 0x1 = 0x3.
    unsigned int status = m_backupLocations.isEmpty() ? 0u : unsigned(FileData::FileArchived);
    for (const LocationData &location : m_locations)
        status |= location.isArchiveLocation() ? FileData::FileArchived : FileData::FileOnline;
    if (m_localFile.exists())
        status |= FileData::FileLocal;
    // Has to follow the loop, which may have set the online bit that is removed here. A
    // placeholder with one ordinary location goes from 0x1 to 0x10, and with a local file as well
    // from 0x5 to 0x14.
    if (m_file.isPlaceholder()) {
        status &= ~unsigned(FileData::FileOnline);
        status |= FileData::FilePlaceholder;
    }
    return status;
}

QString FileLocationData::statusString() const
{
    // status() never sets the proxy bit, so this text includes "No Proxy", unlike the one from
    // insertDisplayValues.
    return FileData::statusToString(FileData::FileStatus(status()));
}

QString FileLocationData::filePath() const
{
    // An existing local file takes precedence. After it comes the first entry of the first list
    // that is not empty, so a gone location still supplies a path, and through it a name, when
    // there is no current one.
    if (m_localFile.exists())
        return m_localFile.absoluteFilePath();
    for (const QList<LocationData> *list : {&m_locations, &m_goneLocations, &m_archiveLocations}) {
        if (!list->isEmpty())
            return list->first().userFullPath();
    }
    return QString();
}

QString FileLocationData::fileName() const
{
    const QString path = filePath();
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

// Ends at the first dot, where completeBaseName() ends at the last: "a.b.mov" gives "a" here and
// "a.b" there.
QString FileLocationData::baseName() const
{
    const QString path = filePath();
    return path.isEmpty() ? QString() : QFileInfo(path).baseName();
}

QString FileLocationData::completeBaseName() const
{
    const QString path = filePath();
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

bool FileLocationData::isTovaxPlaceholderFileName() const
{
    // The count is tested first, which keeps the two at() calls within range.
    // "clip7.placeholder.AVI" matches; "clip7.v2.placeholder.avi" has four parts and does not, nor
    // does "clip7.Placeholder.avi", because only the suffix ignores case.
    const QStringList parts = fileName().split(QLatin1Char('.'));
    return parts.size() == 3 && parts.at(1) == QLatin1String("placeholder")
        && parts.at(2).compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
}

void FileLocationData::detachFromDatabase()
{
    m_file.detachFromDatabase();
    // The loop goes over pointers so that the member lists themselves are changed and not copies
    // of them.
    for (QList<LocationData> *list : {&m_locations, &m_goneLocations, &m_archiveLocations}) {
        for (LocationData &location : *list)
            location.detachFromDatabase();
    }
    for (BackupLocationData &backup : m_backupLocations)
        backup.detachFromDatabase();
}

void FileLocationData::innerClearDirty()
{
    m_file.clearDirty();
}

QVariant FileLocationData::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(fileKey, m_file.toJSON(flags));
    insertList(map, backupLocationsKey, m_backupLocations);
    insertList(map, locationsKey, m_locations);
    insertList(map, goneLocationsKey, m_goneLocations);
    insertList(map, archiveLocationsKey, m_archiveLocations);
    // These values are for display only; fromJSON reads none of them back.
    if (flags & DisplayText)
        insertDisplayValues(map, true);
    return map;
}

void FileLocationData::insertDisplayValues(QVariantMap &map, bool placeholderComments) const
{
    // With the proxy bit forced on, so that "No Proxy" is never shown.
    const auto shown = FileData::FileStatus(status() | FileData::FileHasProxy);
    map.insert(QStringLiteral("status_text"), FileData::statusToString(shown));
    map.insert(QStringLiteral("status_flags"), FileData::statusToInternalStringList(shown));
    // Raised to 0 before the cast, because -1 as a quint64 would show as an enormous size.
    map.insert(QStringLiteral("display_filesize"),
        FileSize::toString(quint64(qMax(0LL, m_file.fileSize())), FileSize::Base1024, 2));
    QString name = completeBaseName();
    // A placeholder may have no path to take a name from; its asset's comments then serve as the
    // name, if the caller allows it.
    if (placeholderComments && name.isEmpty() && m_file.isPlaceholder())
        name = m_file.assetData().comments();
    map.insert(QStringLiteral("display_name"), name);
    map.insert(QStringLiteral("display_filetype"), m_file.type().standardSuffix());
}

bool FileLocationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // The lists are read whatever this returns, and the method's result speaks for the file alone.
    // A list whose key is absent ends up empty.
    const bool fileRead = m_file.fromJSON(map.value(fileKey));
    m_backupLocations = readList<BackupLocationData>(map, backupLocationsKey);
    m_locations = readList<LocationData>(map, locationsKey);
    m_goneLocations = readList<LocationData>(map, goneLocationsKey);
    m_archiveLocations = readList<LocationData>(map, archiveLocationsKey);
    return fileRead;
}

QDebug operator<<(QDebug debug, const FileLocationData &fileLocation)
{
    // Copies of a QDebug share one stream, so without the saver nospace() would also affect what
    // the caller prints next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "FileLocationData: @" << static_cast<const void *>(&fileLocation)
                    << " FileID: " << fileLocation.fileData().fileID();
    return debug;
}

} // namespace Qorm
