/*
 * Keeps one file's properties with their change marks, moves them to and from JSON, and turns
 * status bits into texts. The setters and fromJSON set marks, and toJSON consults them in the
 * dirty-only form. The file and its asset share one flat JSON map, and clearing the file's marks
 * clears the asset's as well. The status functions are static and use no record: their flags come
 * from callers such as FileLocationData::status().
 */
#include "records/assets/FileData.h"

namespace Qorm {

namespace {

const QString fileIdKey = QStringLiteral("file_id");
const QString createdKey = QStringLiteral("created");
const QString modifiedKey = QStringLiteral("modified");
const QString ownerKey = QStringLiteral("owner");
const QString typeKey = QStringLiteral("type");
const QString fileSizeKey = QStringLiteral("filesize");
const QString hashKey = QStringLiteral("hash");
const QString isPlaceholderKey = QStringLiteral("is_placeholder");
const QString mxfDescriptorKey = QStringLiteral("mxf_descriptor_data");
const QString mobIdsKey = QStringLiteral("mob_ids");

// The status texts in list order; internal is null for a flag without one.
QStringList statusTexts(unsigned int status, bool internal)
{
    QStringList texts;
    const auto add = [&texts, internal](const char *display, const char *internalText) {
        if (!internal)
            texts << QString::fromLatin1(display);
        else if (internalText)
            texts << QString::fromLatin1(internalText);
    };
    if (status & FileData::FileLocal)
        add("Local", "local");
    if (status & FileData::FileOnline)
        add("Online", "online");
    if (status & FileData::FilePlaceholder)
        add("Placeholder", "placeholder");
    // "Offline" needs all three of archived, online and placeholder to be missing; a local copy
    // does not prevent it. So 0x4 gives "Local", "Offline", "No Proxy", and 0x3 gives "Online",
    // "Archived", "No Proxy".
    if (status & FileData::FileArchived)
        add("Archived", "archived");
    else if (!(status & (FileData::FileOnline | FileData::FilePlaceholder)))
        add("Offline", "offline");
    // This bit works the other way round: its absence adds a text. A caller that does not want the
    // text sets the bit first.
    if (!(status & FileData::FileHasProxy))
        add("No Proxy", "no_proxy");
    if (status & FileData::FileEditingProxy)
        add("Editing Proxy", nullptr);
    return texts;
}

} // namespace

FileData::FileData(Util::FileType type, long long size, const QByteArray &hash, const QDateTime &created,
    const QDateTime &modified, bool isPlaceholder)
    : m_created(created)
    , m_modified(modified)
    , m_type(type)
    , m_fileSize(size)
    , m_hash(hash)
    , m_isPlaceholder(isPlaceholder)
{
}

void FileData::setCreated(QDateTime created)
{
    setField(m_created, created, FileDataCreated);
}

void FileData::setModified(QDateTime modified)
{
    setField(m_modified, modified, FileDataModified);
}

void FileData::setOwner(const QString &owner)
{
    setField(m_owner, owner, FileDataOwner);
}

void FileData::setType(Util::FileType type)
{
    // When the suffixes agree the stored type stays as it is, even if the given one differs in
    // some other respect.
    if (m_type.standardSuffix() == type.standardSuffix())
        return;
    m_type = type;
    markDirty(FileDataType);
}

void FileData::setFileSize(long long size)
{
    // Compared with the given value, so a negative one marks even when 0 is stored already.
    if (m_fileSize == size)
        return;
    m_fileSize = qMax(0LL, size);
    markDirty(FileDataSize);
}

void FileData::setHash(QByteArray hash)
{
    setField(m_hash, hash, FileDataHash);
}

void FileData::setIsPlaceHolder(const bool &isPlaceholder)
{
    setField(m_isPlaceholder, isPlaceholder, FileDataIsPlaceholder);
}

bool FileData::isValid() const
{
    // The ID must be positive, so both -1 and 0 fail. A hash of 16 bytes is too short and one of
    // 17 is enough; a placeholder needs none.
    return m_fileId > 0 && (m_isPlaceholder || m_hash.size() > 16);
}

void FileData::detachFromDatabase()
{
    m_fileId = -1;
    assetData().detachFromDatabase();
}

void FileData::innerClearDirty()
{
    assetData().clearDirty();
}

QVariant FileData::toJSON(int flags) const
{
    QVariantMap map;
    // The asset's keys go in first, and a later insert replaces an earlier one, so on a shared
    // name the file's value would win. Of the flags only DirtyOnly is handed on to the asset.
    if (!(flags & NoAsset))
        assetToJSON(map, flags & DirtyOnly);
    // Written without regard to marks, so that the dirty-only form still tells which row it
    // belongs to.
    if (m_fileId != -1)
        map.insert(fileIdKey, m_fileId);
    // A marked key is written whatever its value in the dirty-only form.
    if (writesField(flags, FileDataCreated, !m_created.isNull()))
        map.insert(createdKey, dateToStringOrNull(m_created));
    if (writesField(flags, FileDataModified, !m_modified.isNull()))
        map.insert(modifiedKey, dateToStringOrNull(m_modified));
    if (writesField(flags, FileDataOwner, !m_owner.isEmpty()))
        map.insert(ownerKey, m_owner);
    const QString suffix = m_type.standardSuffix();
    if (writesField(flags, FileDataType, !suffix.isEmpty()))
        map.insert(typeKey, suffix);
    // A size of 0 is left out of the full form, but a marked 0 appears in the dirty-only form, so
    // that a reset to 0 is passed on.
    if (writesField(flags, FileDataSize, m_fileSize > 0))
        map.insert(fileSizeKey, qint64(m_fileSize));
    // With its size: Qt's QByteArray overload stops at the first zero byte.
    if (writesField(flags, FileDataHash, !m_hash.isEmpty()))
        map.insert(hashKey, QString::fromLatin1(m_hash.constData(), m_hash.size()));
    if (writesField(flags, FileDataIsPlaceholder))
        map.insert(isPlaceholderKey, m_isPlaceholder);
    // The two maps have no field number, so this flag governs them instead of the marks. fromJSON
    // does not read them.
    if (flags & MxfData) {
        if (!m_mxfDescriptor.isEmpty())
            map.insert(mxfDescriptorKey, m_mxfDescriptor);
        if (!m_mobIds.isEmpty())
            map.insert(mobIdsKey, m_mobIds);
    }
    return map;
}

bool FileData::fromJSON(const QVariant &value)
{
    const bool assetRead = assetFromJSON(value);
    const QVariantMap map = value.toMap();
    // An absent key keeps the ID the record already has, so a partial map can be read into an
    // existing record.
    if (map.contains(fileIdKey))
        m_fileId = map.value(fileIdKey).toInt();
    // The key is tested first and the mark is set last, so neither an absent key nor a text that
    // fails to parse leaves a mark.
    if (map.contains(createdKey) && dateFromStringInto(map.value(createdKey).toString(), m_created))
        markDirty(FileDataCreated);
    if (map.contains(modifiedKey) && dateFromStringInto(map.value(modifiedKey).toString(), m_modified))
        markDirty(FileDataModified);
    readField(map, ownerKey, FileDataOwner, [this](const QVariant &v) { m_owner = v.toString(); });
    readField(
        map, typeKey, FileDataType, [this](const QVariant &v) { m_type = Util::FileType::fromSuffix(v.toString()); });
    readField(map, fileSizeKey, FileDataSize, [this](const QVariant &v) { m_fileSize = v.toLongLong(); });
    // The counterpart of fromLatin1 in toJSON: each byte maps to one character and back, so the
    // byte 0xE9 comes through unchanged.
    readField(map, hashKey, FileDataHash, [this](const QVariant &v) { m_hash = v.toString().toLatin1(); });
    // An absent key means that the file is no placeholder, whereas the other fields keep their
    // values when their keys are absent. This reset itself marks nothing.
    m_isPlaceholder = false;
    readField(
        map, isPlaceholderKey, FileDataIsPlaceholder, [this](const QVariant &v) { m_isPlaceholder = v.toBool(); });
    return assetRead;
}

QStringList FileData::statusToStringList(FileStatus status)
{
    return statusTexts(status, false);
}

QStringList FileData::statusToInternalStringList(FileStatus status)
{
    return statusTexts(status, true);
}

// For example 0x1 gives "Online, No Proxy", and 0x9, which includes the proxy bit, gives just
// "Online".
QString FileData::statusToString(FileStatus status)
{
    const QStringList texts = statusToStringList(status);
    return texts.isEmpty() ? QStringLiteral("Offline") : texts.join(QStringLiteral(", "));
}

// Defined here because it needs FileData, which derives from AssetSystemData and so is not yet
// complete where that base is declared. The cast checks nothing; bits without a name simply add no
// text.
QString AssetSystemData::statusText(unsigned int flags)
{
    return FileData::statusToString(FileData::FileStatus(flags));
}

} // namespace Qorm
