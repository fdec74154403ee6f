/*
 * Builds, parses, prints, streams and orders version numbers of up to four parts. Text is parsed
 * into a local array first, so a failed parse yields the same all-unset value as the default
 * constructor, never a half-filled one. The ordering operators share compareOrder(), which agrees
 * with operator== on when two versions are the same. Both treat an unset sub-revision as 0, while
 * compare() takes the stored numbers as they are.
 */
#include "util/app/Version.h"
#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QStringList>

namespace {

// Registered before main, so queued signals, variants and streams know the type from the start.
const int versionMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<Version>("Version");
    return qRegisterMetaType<Version>("Version");
}();

int subRevisionOrZero(int subRevision)
{
    return subRevision < 0 ? 0 : subRevision;
}

} // namespace

// Logs nothing, unlike the other constructors: fromString() returns this value on failure and
// masked() starts from it.
Version::Version()
    : major(-1)
    , minor(-1)
    , revision(-1)
    , subRevision(-1)
{
}

Version::Version(int major, int minor, int revision, int subRevision)
    : major(major)
    , minor(minor)
    , revision(revision)
    , subRevision(subRevision)
{
    warnIfInvalid();
}

// Text that is not a number becomes 0 rather than unset, because toInt() returns 0 on failure:
// ("1", "2", "", "") gives 1.2.0.0.
Version::Version(const QString &major, const QString &minor, const QString &revision, const QString &subRevision)
    : major(major.toInt())
    , minor(minor.toInt())
    , revision(revision.toInt())
    , subRevision(subRevision.toInt())
{
    warnIfInvalid();
}

void Version::warnIfInvalid() const
{
    if (!isValid())
        qCWarning(lcLibrary) << "Invalid version:" << *this;
}

// The major part alone decides, so a version with an unset minor is still valid.
bool Version::isValid() const
{
    return major >= 0;
}

// Major and minor are written even when unset, the other two only when set. A part left out leaves
// no gap: 1.2.3 with Major | Revision gives "1.3".
QString Version::toString(int parts) const
{
    QStringList texts;
    if (parts & Major)
        texts << QString::number(major);
    if (parts & Minor)
        texts << QString::number(minor);
    if ((parts & Revision) && revision >= 0)
        texts << QString::number(revision);
    if ((parts & SubRevision) && subRevision >= 0)
        texts << QString::number(subRevision);
    return texts.join(QLatin1Char('.'));
}

Version Version::masked(int parts) const
{
    Version result;
    result.major = (parts & Major) ? major : 0;
    result.minor = (parts & Minor) ? minor : 0;
    result.revision = ((parts & Revision) && revision >= 0) ? revision : 0;
    result.subRevision = ((parts & SubRevision) && subRevision >= 0) ? subRevision : 0;
    return result;
}

// Stops at the first unset part, so 1, 2, -1, 5 gives 2.
int Version::significantFlags() const
{
    if (major < 0)
        return 0;
    if (minor < 0)
        return 1;
    if (revision < 0)
        return 2;
    if (subRevision < 0)
        return 3;
    return 4;
}

Version Version::fromString(const QString &text)
{
    if (text.isEmpty())
        return Version();

    // Empty pieces are dropped before counting, so "1..2" reads as 1.2, while "7" and "7." are
    // refused.
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) {
        qCDebug(lcLibrary) << "Version::fromString; could not parse string:" << text;
        return Version();
    }

    static const char *const failures[] = {
        "Version::fromString; could not parse major:",
        "Version::fromString; could not parse minor:",
        "Version::fromString; could not parse revision:",
        "Version::fromString; could not parse sub-revision:",
    };
    // Parts the text lacks stay unset: "1.2" ends as 1, 2, -1, -1.
    int values[4] = {-1, -1, -1, -1};
    // Pieces after the fourth are never looked at.
    const int count = qMin(pieces.size(), 4);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = pieces.at(i).toInt(&ok, 10);
        // One bad piece discards the whole version: "1.2.3b" does not fall back to 1.2.
        if (!ok) {
            qCDebug(lcLibrary) << failures[i] << pieces.at(i);
            return Version();
        }
    }

    Version result;
    result.major = values[0];
    result.minor = values[1];
    result.revision = values[2];
    result.subRevision = values[3];
    return result;
}

bool Version::compare(const Version &a, const Version &b, int parts)
{
    if ((parts & Major) && a.major != b.major)
        return false;
    if ((parts & Minor) && a.minor != b.minor)
        return false;
    if ((parts & Revision) && a.revision != b.revision)
        return false;
    if ((parts & SubRevision) && a.subRevision != b.subRevision)
        return false;
    return true;
}

// Only the sub-revision is evened out: 1.2 with an unset revision does not equal 1.2.0.
bool Version::operator==(const Version &other) const
{
    return major == other.major && minor == other.minor && revision == other.revision
        && subRevisionOrZero(subRevision) == subRevisionOrZero(other.subRevision);
}

bool Version::operator!=(const Version &other) const
{
    return !(*this == other);
}

// Negative, zero or positive as this sorts before, with or after other.
int Version::compareOrder(const Version &other) const
{
    // The first differing part decides, compared as a number: 1.10.0 sorts after 1.9.5. An unset
    // revision sorts before revision 0.
    if (major != other.major)
        return major < other.major ? -1 : 1;
    if (minor != other.minor)
        return minor < other.minor ? -1 : 1;
    if (revision != other.revision)
        return revision < other.revision ? -1 : 1;
    const int mine = subRevisionOrZero(subRevision);
    const int theirs = subRevisionOrZero(other.subRevision);
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    return 0;
}

bool Version::operator<(const Version &other) const
{
    return compareOrder(other) < 0;
}

bool Version::operator<=(const Version &other) const
{
    return compareOrder(other) <= 0;
}

bool Version::operator>(const Version &other) const
{
    return compareOrder(other) > 0;
}

QDebug operator<<(QDebug debug, const Version &version)
{
    // Passed as a char pointer because QDebug would put quotes around a QString.
    debug << version.toString(Version::All).toLocal8Bit().constData();
    return debug;
}

// The order and the 32-bit width must match operator>>; unset parts travel as -1.
QDataStream &operator<<(QDataStream &stream, const Version &version)
{
    return stream << qint32(version.major) << qint32(version.minor) << qint32(version.revision)
                  << qint32(version.subRevision);
}

QDataStream &operator>>(QDataStream &stream, Version &version)
{
    qint32 major = 0;
    qint32 minor = 0;
    qint32 revision = 0;
    qint32 subRevision = 0;
    // A part that cannot be read arrives as 0, not as unset, so only the stream's status tells a
    // short read from real zeros.
    stream >> major >> minor >> revision >> subRevision;
    version.major = major;
    version.minor = minor;
    version.revision = revision;
    version.subRevision = subRevision;
    return stream;
}
