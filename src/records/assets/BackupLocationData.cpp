/*
 * Describes one backup copy of a file, converts it to and from a map and works out which media
 * space it came from. Both constructors send the path through fixupForEscapedUnicode, which scans
 * for escapes with escapeAt and replaces them in place. fromJSON assigns the path directly and
 * does not decode it.
 */
#include "records/assets/BackupLocationData.h"

namespace Qorm {

namespace {

const QString fileIdKey = QStringLiteral("file_id");
const QString backupIdKey = QStringLiteral("backup_location_id");
const QString backupTypeKey = QStringLiteral("backup_type");
const QString tagKey = QStringLiteral("tag");
const QString pathKey = QStringLiteral("path");
const QString whenKey = QStringLiteral("when");
const QString tapesKey = QStringLiteral("tapes");

constexpr int escapeLength = 6;

// The code of the escape at index (a backslash after a character that is no backslash, "u" or
// "U", four hex digits), or -1.
int escapeAt(const QString &text, int index)
{
    if (index < 1 || index + escapeLength > text.size() || text.at(index) != QLatin1Char('\\')
        || text.at(index - 1) == QLatin1Char('\\'))
        return -1;
    const QChar u = text.at(index + 1);
    if (u != QLatin1Char('u') && u != QLatin1Char('U'))
        return -1;
    int code = 0;
    for (int i = index + 2; i < index + escapeLength; ++i) {
        const ushort c = text.at(i).unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        // Each digit shifts the earlier ones up by four bits: "0041" runs through 0, 0, 4 and 4 *
        // 16 + 1 = 65, the letter A.
        code = code * 16 + digit;
    }
    return code;
}

} // namespace

BackupLocationData::BackupLocationData(
    BackupType type, const QString &tag, const QString &path, int fileId, const QStringList &tapes)
    : m_type(type)
    , m_fileId(fileId)
    , m_tag(tag)
    , m_path(fixupForEscapedUnicode(path))
    , m_tapes(tapes)
{
}

BackupLocationData::BackupLocationData(BackupType type, const QString &tag, const QString &path, int fileId,
    int backupId, const QDateTime &backedUpAt, const QStringList &tapes)
    : m_backupId(backupId)
    , m_type(type)
    , m_fileId(fileId)
    , m_tag(tag)
    , m_path(fixupForEscapedUnicode(path))
    , m_backedUpAt(backedUpAt)
    , m_tapes(tapes)
{
}

QString BackupLocationData::mediaSpaceBackedUpFrom() const
{
    // The fourth folder of the path counts, and only with the ending "_1", which is cut off:
    // "/a/b/c/Space_1" gives "Space". Skipping empty parts keeps the leading slash from shifting
    // the positions.
    if (m_type == TapeBackup) {
        const QStringList parts = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() < 4 || !parts.at(3).endsWith(QLatin1String("_1")))
            return QString();
        return parts.at(3).chopped(2);
    }
    if (m_type == DiskBackup) {
        QStringList parts = m_tag.split(QLatin1Char('-'));
        if (parts.size() < 5)
            return QString();
        // The first three parts and the last one are dropped and the rest is joined again, so a
        // name may itself contain hyphens: "a-b-c-My-Space-7" gives "My-Space". The minimum of
        // five parts leaves at least one for the name.
        parts.removeLast();
        return parts.mid(3).join(QLatin1Char('-'));
    }
    return QString();
}

void BackupLocationData::detachFromDatabase()
{
    m_backupId = -1;
    m_fileId = -1;
}

QVariant BackupLocationData::toJSON(int) const
{
    QVariantMap map;
    map.insert(fileIdKey, m_fileId);
    map.insert(backupIdKey, m_backupId);
    map.insert(backupTypeKey,
        m_type == TapeBackup       ? QStringLiteral("tape")
            : m_type == DiskBackup ? QStringLiteral("disk")
                                   : QStringLiteral("unknown"));
    map.insert(tagKey, m_tag);
    map.insert(pathKey, m_path);
    map.insert(whenKey, dateToStringOrNull(m_backedUpAt));
    // An empty list writes no key; fromJSON turns the absent key back into an empty list.
    if (!m_tapes.isEmpty())
        map.insert(tapesKey, m_tapes);
    return map;
}

bool BackupLocationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_fileId = map.value(fileIdKey).toInt();
    m_backupId = map.value(backupIdKey).toInt();
    const QString type = map.value(backupTypeKey).toString();
    // "unknown" and any text other than the two names, an absent key included, give UnknownBackup.
    m_type = type == QLatin1String("disk") ? DiskBackup : type == QLatin1String("tape") ? TapeBackup : UnknownBackup;
    m_tag = map.value(tagKey).toString();
    m_path = map.value(pathKey).toString();
    m_backedUpAt = dateFromString(map.value(whenKey).toString());
    m_tapes = map.value(tapesKey).toStringList();
    return true;
}

QString fixupForEscapedUnicode(const QString &text)
{
    if (!text.contains(QLatin1String("\\u"), Qt::CaseInsensitive))
        return text;
    QString result = text;
    // Starts at 1 because escapeAt accepts no escape without a character before it.
    int index = 1;
    while (index + escapeLength <= result.size()) {
        const int code = escapeAt(result, index);
        if (code < 0) {
            ++index;
            continue;
        }
        const QChar character = QChar(ushort(code));
        if (character.isHighSurrogate()) {
            // A high half is useful only with its partner directly behind it. If no low half
            // follows, the code goes on to the check below, which leaves the lone half as text.
            const int low = escapeAt(result, index + escapeLength);
            if (low >= 0 && QChar::isLowSurrogate(uint(low))) {
                result.replace(index, 2 * escapeLength, QString(character) + QChar(ushort(low)));
                // The pair's low half leads the next escape.
                index += 2;
                continue;
            }
        }
        // NUL, control characters and lone surrogate halves would corrupt the path: leave them.
        if (character.category() == QChar::Other_Control || character.isSurrogate()) {
            // Skips all six characters of the escape that is kept. Its last hex digit then
            // precedes whatever follows, so an escape directly behind it can still be decoded.
            index += escapeLength;
            continue;
        }
        result.replace(index, escapeLength, character);
        // The inserted character may lead an escape that follows directly.
        ++index;
    }
    return result;
}

} // namespace Qorm
