/*
 * Reads a movie header in either of its two widths into one form and turns its times into UTC
 * dates. Both branches of readFromMvhd() fill the same four optionals, which are tested once
 * before the object is built.
 */
#include "media/mov/MovieHeader.h"

namespace Mov {

namespace {

// 9999-12-31 23:59:59 UTC in seconds since 1904: QDateTime counts milliseconds in 64 bits, so
// far larger values from a file would overflow.
const quint64 LastSecond = 253402300799ULL + 2082844800ULL;

} // namespace

MovieHeader::MovieHeader(
    const QDateTime &creationTime, const QDateTime &modificationTime, int timescale, qint64 duration)
    : m_creationTime(creationTime)
    , m_modificationTime(modificationTime)
    , m_timescale(timescale)
    , m_duration(duration)
{
}

MovieHeader::~MovieHeader() = default;

std::unique_ptr<MovieHeader> MovieHeader::readFromMvhd(Binary::Reader reader)
{
    const Maybe<quint8> version = reader.readUint8();
    // The three bytes after the version are flags, which are not used.
    if (!version || !reader.skipBytes(3))
        return nullptr;
    const bool wide = version.value() == 1;
    Maybe<quint64> creation;
    Maybe<quint64> modification;
    Maybe<qint32> timescale;
    Maybe<qint64> duration;
    if (wide) {
        // Each read runs only if the one before it succeeded, so the duration, read last, is
        // present only when the other values are too.
        creation = reader.readUint64();
        modification = creation ? reader.readUint64() : Maybe<quint64>();
        timescale = modification ? reader.readInt32() : Maybe<qint32>();
        duration = timescale ? reader.readInt64() : Maybe<qint64>();
    } else {
        const Maybe<quint32> created = reader.readUint32();
        const Maybe<quint32> modified = created ? reader.readUint32() : Maybe<quint32>();
        timescale = modified ? reader.readInt32() : Maybe<qint32>();
        // Unsigned: a movie may last past 2^31 units.
        const Maybe<quint32> length = timescale ? reader.readUint32() : Maybe<quint32>();
        // The duration is widened from unsigned: 0xFFFFFFFF becomes 4294967295 and not -1.
        if (length) {
            creation = created.value();
            modification = modified.value();
            duration = qint64(length.value());
        }
    }
    if (!duration)
        return nullptr;
    return std::unique_ptr<MovieHeader>(new MovieHeader(
        toDateTime(creation.value()), toDateTime(modification.value()), timescale.value(), duration.value()));
}

QDateTime MovieHeader::toDateTime(quint64 seconds)
{
    // Tested while still unsigned, before the cast below. 2082844800 passes and gives 1970-01-01
    // 00:00:00 UTC.
    if (seconds == 0 || seconds > LastSecond)
        return QDateTime();
    return QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(seconds));
}

} // namespace Mov
