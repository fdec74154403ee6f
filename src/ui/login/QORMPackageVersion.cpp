/*
 * Keeps a package version made of major, minor, date, time and hash, and handles its parsing,
 * printing, streaming and comparison. The constructors keep bad values and at most log them, so a
 * caller has to ask isValid(); fromString() instead returns a default-constructed version at the
 * first part it cannot read. toString(), masked() and compare() choose their fields by a bit mask.
 * Equality covers all five fields, while the ordering operators go through compareOrder(), which
 * leaves the hash out.
 */
#include "ui/login/QORMPackageVersion.h"

#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QStringList>

#include <limits>

const QString QORMPackageVersion::separator = QStringLiteral(".");
// Neither format contains the separator, so a dotted string splits back into its fields. The time
// format stops at seconds: milliseconds do not survive a trip through text.
const QString QORMPackageVersion::dateFormat = QStringLiteral("yyyyMMdd");
const QString QORMPackageVersion::timeFormat = QStringLiteral("hhmmss");

namespace {

// Registered before main, so variants holding a package version stream from the start.
const int packageVersionMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<QORMPackageVersion>("QORMPackageVersion");
    return qRegisterMetaType<QORMPackageVersion>("QORMPackageVersion");
}();

// Looks at the length alone, 7 to 10 characters, and not at what the characters are.
bool isHashLength(const QString &hash)
{
    return hash.size() >= 7 && hash.size() <= 10;
}

// An unset date sorts before every date, an unset time before every time.
qint64 dayNumber(const QDate &date)
{
    return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
}

// Midnight is 0 and an unset time -1, so midnight still sorts after unset.
int milliseconds(const QTime &time)
{
    return time.isNull() ? -1 : time.msecsSinceStartOfDay();
}

template<typename T>
int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QORMPackageVersion::QORMPackageVersion() = default;

QORMPackageVersion::QORMPackageVersion(int major, int minor)
    : m_major(major)
    , m_minor(minor)
{
    warnIfInvalid();
}

QORMPackageVersion::QORMPackageVersion(int major, int minor, const QDate &date, const QTime &time, const QString &hash)
    : m_major(major)
    , m_minor(minor)
    , m_date(date)
    , m_time(time)
    , m_hash(hash)
{
    warnIfInvalid();
}

// Text that is no number becomes 0 and so passes isValid(). Date and time are read in Qt's text
// form here, not in the formats of the dotted string.
QORMPackageVersion::QORMPackageVersion(
    const QString &major, const QString &minor, const QString &date, const QString &time, const QString &hash)
    : m_major(major.toInt(nullptr, 10))
    , m_minor(minor.toInt(nullptr, 10))
    , m_date(QDate::fromString(date, Qt::TextDate))
    , m_time(QTime::fromString(time, Qt::TextDate))
    , m_hash(hash)
{
    warnIfInvalid();
}

// Written out so that a copy is checked too: copying an invalid version logs the warning again.
// fromString() relies on this.
QORMPackageVersion::QORMPackageVersion(const QORMPackageVersion &other)
    : m_major(other.m_major)
    , m_minor(other.m_minor)
    , m_date(other.m_date)
    , m_time(other.m_time)
    , m_hash(other.m_hash)
{
    warnIfInvalid();
}

QORMPackageVersion::QORMPackageVersion(const Version &version)
    : m_major(version.major)
    , m_minor(version.minor)
{
    warnIfInvalid();
}

QORMPackageVersion::QORMPackageVersion(const Version &version, const QString &build)
    : m_major(version.major)
    , m_minor(version.minor)
{
    parseBuild(build);
}

// Expects date, time and hash between dots; empty parts are skipped before counting. The fields
// are stored one by one, so a failure keeps what came before it: with a bad time the date stays
// set, and time and hash stay unset.
void QORMPackageVersion::parseBuild(const QString &build)
{
    const QStringList parts = build.split(separator, Qt::SkipEmptyParts);
    if (parts.size() != 3) {
        qCWarning(lcLibrary).noquote() << "Invalid qorm package version:" << toString(All);
        return;
    }
    const QDate date = QDate::fromString(parts.at(0), dateFormat);
    if (!date.isValid()) {
        qCDebug(lcLibrary) << "Invalid qorm package version; could not parse date:" << parts.at(0);
        return;
    }
    m_date = date;
    const QTime time = QTime::fromString(parts.at(1), timeFormat);
    if (!time.isValid()) {
        qCDebug(lcLibrary) << "Invalid qorm package version; could not parse time:" << parts.at(1);
        return;
    }
    m_time = time;
    // Stored before its length is checked, so a hash of the wrong length stays in the object and
    // makes isValid() false.
    m_hash = parts.at(2);
    if (!isHashLength(m_hash)) {
        qCDebug(lcLibrary) << "Invalid qorm package version; could not parse git hash:" << parts.at(2);
        return;
    }
    warnIfInvalid();
}

void QORMPackageVersion::warnIfInvalid() const
{
    if (!isValid())
        qCWarning(lcLibrary).noquote() << "Invalid qorm package version:" << toString(All);
}

// Unset time and hash are fine, and the date is not looked at. An empty hash that is not null
// fails, as its length 0 is below 7.
bool QORMPackageVersion::isValid() const
{
    if (m_major < 0 || m_minor < 0)
        return false;
    if (!m_time.isNull() && !m_time.isValid())
        return false;
    return m_hash.isNull() || isHashLength(m_hash);
}

// Unset fields are left out without a placeholder. Example: 3.4 with a hash but no date or time
// gives three parts, a count that fromString() refuses.
QString QORMPackageVersion::toString(int fields) const
{
    QStringList texts;
    if (fields & Major)
        texts << QString::number(m_major);
    if (fields & Minor)
        texts << QString::number(m_minor);
    if ((fields & Date) && m_date.isValid())
        texts << m_date.toString(dateFormat);
    if ((fields & Time) && !m_time.isNull())
        texts << m_time.toString(timeFormat);
    if ((fields & Hash) && !m_hash.isEmpty())
        texts << m_hash;
    return texts.join(separator);
}

QORMPackageVersion QORMPackageVersion::fromString(const QString &text)
{
    if (text.isEmpty())
        return QORMPackageVersion();
    const QStringList parts = text.split(separator, Qt::SkipEmptyParts);
    // Date, time and hash come together or not at all, so two parts or five are wanted. Parts
    // after the fifth are not read.
    if (parts.size() < 2 || parts.size() == 3 || parts.size() == 4) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse string:" << text;
        return QORMPackageVersion();
    }
    bool ok = false;
    const int major = parts.at(0).toInt(&ok, 10);
    if (!ok) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse major:" << parts.at(0);
        return QORMPackageVersion();
    }
    const int minor = parts.at(1).toInt(&ok, 10);
    if (!ok) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse minor:" << parts.at(1);
        return QORMPackageVersion();
    }
    QORMPackageVersion result;
    result.m_major = major;
    result.m_minor = minor;
    // The fields were set one by one without a check; the explicit copy runs the one in the copy
    // constructor. Example: "-1.2" parses to major -1, logs the warning and is still returned.
    if (parts.size() == 2)
        return QORMPackageVersion(result);

    const QDate date = QDate::fromString(parts.at(2), dateFormat);
    if (!date.isValid()) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse date:" << parts.at(2);
        return QORMPackageVersion();
    }
    const QTime time = QTime::fromString(parts.at(3), timeFormat);
    if (!time.isValid()) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse time:" << parts.at(3);
        return QORMPackageVersion();
    }
    if (!isHashLength(parts.at(4))) {
        qCDebug(lcLibrary) << "QORMPackageVersion::fromString; could not parse git hash:" << parts.at(4);
        return QORMPackageVersion();
    }
    result.m_date = date;
    result.m_time = time;
    result.m_hash = parts.at(4);
    return QORMPackageVersion(result);
}

// Numbers outside the mask become 0, while date, time and hash stay unset. Example: 3.4 masked to
// Major alone is 3.0.
QORMPackageVersion QORMPackageVersion::masked(int fields) const
{
    QORMPackageVersion result;
    result.m_major = (fields & Major) ? m_major : 0;
    result.m_minor = (fields & Minor) ? m_minor : 0;
    if ((fields & Date) && m_date.isValid())
        result.m_date = m_date;
    if ((fields & Time) && !m_time.isNull())
        result.m_time = m_time;
    if ((fields & Hash) && !m_hash.isEmpty())
        result.m_hash = m_hash;
    return result;
}

// Counts the leading fields that are set and stops at the first gap; the answer is a number from 0
// to 5, not a mask. Example: 3.4 with a time but no date gives 2.
int QORMPackageVersion::significantFlags() const
{
    if (m_major < 0)
        return 0;
    if (m_minor < 0)
        return 1;
    if (!m_date.isValid())
        return 2;
    if (m_time.isNull())
        return 3;
    if (m_hash.isEmpty())
        return 4;
    return 5;
}

// Fields outside the mask are ignored, so a mask of 0 makes any two versions equal.
bool QORMPackageVersion::compare(const QORMPackageVersion &a, const QORMPackageVersion &b, int fields)
{
    if ((fields & Major) && a.m_major != b.m_major)
        return false;
    if ((fields & Minor) && a.m_minor != b.m_minor)
        return false;
    if ((fields & Date) && a.m_date != b.m_date)
        return false;
    if ((fields & Time) && a.m_time != b.m_time)
        return false;
    if ((fields & Hash) && a.m_hash != b.m_hash)
        return false;
    return true;
}

bool QORMPackageVersion::operator==(const QORMPackageVersion &other) const
{
    return compare(*this, other, All);
}

bool QORMPackageVersion::operator!=(const QORMPackageVersion &other) const
{
    return !(*this == other);
}

// The first field that differs decides, from major down to time. The hash has no order and is left
// out: two versions that differ only in it are neither less nor greater, satisfy <= both ways, and
// are still unequal under ==.
int QORMPackageVersion::compareOrder(int major, int minor, const QDate &date, const QTime &time) const
{
    if (const int byMajor = order(m_major, major))
        return byMajor;
    if (const int byMinor = order(m_minor, minor))
        return byMinor;
    if (const int byDate = order(dayNumber(m_date), dayNumber(date)))
        return byDate;
    return order(milliseconds(m_time), milliseconds(time));
}

bool QORMPackageVersion::operator<(const QORMPackageVersion &other) const
{
    return compareOrder(other.m_major, other.m_minor, other.m_date, other.m_time) < 0;
}

bool QORMPackageVersion::operator<=(const QORMPackageVersion &other) const
{
    return compareOrder(other.m_major, other.m_minor, other.m_date, other.m_time) <= 0;
}

bool QORMPackageVersion::operator>(const QORMPackageVersion &other) const
{
    return compareOrder(other.m_major, other.m_minor, other.m_date, other.m_time) > 0;
}

namespace {

// A Version is compared by major and minor alone. Example: 3.4 with a date is neither less nor
// greater than Version 3.4.
int orderAgainst(const QORMPackageVersion &version, const Version &other)
{
    if (const int byMajor = order(version.major(), other.major))
        return byMajor;
    return order(version.minor(), other.minor);
}

} // namespace

bool QORMPackageVersion::operator<(const Version &other) const
{
    return orderAgainst(*this, other) < 0;
}

bool QORMPackageVersion::operator<=(const Version &other) const
{
    return orderAgainst(*this, other) <= 0;
}

bool QORMPackageVersion::operator>(const Version &other) const
{
    return orderAgainst(*this, other) > 0;
}

QDebug operator<<(QDebug debug, const QORMPackageVersion &version)
{
    // Restores the caller's quoting and spacing, which noquote() would otherwise change for
    // whatever is printed next.
    QDebugStateSaver saver(debug);
    debug.noquote() << version.toString(QORMPackageVersion::All);
    return debug;
}

// The fixed width of the numbers and the order of the five fields are the stored format;
// operator>> has to change together with them.
QDataStream &operator<<(QDataStream &stream, const QORMPackageVersion &version)
{
    return stream << qint32(version.m_major) << qint32(version.m_minor) << version.m_date << version.m_time
                  << version.m_hash;
}

// Does not check what it read: the caller has to look at the stream's status and at isValid().
QDataStream &operator>>(QDataStream &stream, QORMPackageVersion &version)
{
    qint32 major = -1;
    qint32 minor = -1;
    stream >> major >> minor >> version.m_date >> version.m_time >> version.m_hash;
    version.m_major = major;
    version.m_minor = minor;
    return stream;
}
