#pragma once

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QDebug;

namespace Ingest {

// Where an input takes its timecode from; the values are bits, so a set says which sources an
// input can offer.
enum TimecodeSource : qint32 {
    TimecodeSourceNone = 0,
    TimecodeSourceVITC = 1,
    TimecodeSourceLTC = 2,
    TimecodeSourceRS422 = 4,
    TimecodeSourceExternal = 8, // house timecode
    TimecodeSourceTimeOfDay = 16, // the server's clock
};
Q_DECLARE_FLAGS(TimecodeSources, TimecodeSource)

// "vitc", "ltc", "rs422", "external", "timeofday"; empty for any other value.
QString timecodeSourceToString(TimecodeSource source);
// LTC shows as embedded VITC, as users know it.
QString timecodeSourceToUserString(TimecodeSource source);
// Any case; anything else warns and gives 0.
TimecodeSource stringToTimecodeSource(const QString &text);
QStringList timecodeSourcesToStringList(TimecodeSources sources);
// "Embedded VITC" once for VITC, LTC or both.
QStringList timecodeSourcesToUserStringList(TimecodeSources sources);
QList<TimecodeSource> allTimecodeSources();
TimecodeSources stringListToTimecodeSources(const QStringList &texts);

QDataStream &operator<<(QDataStream &stream, const TimecodeSource &value);
QDataStream &operator>>(QDataStream &stream, TimecodeSource &value);
QDataStream &operator<<(QDataStream &stream, const TimecodeSources &value);
QDataStream &operator>>(QDataStream &stream, TimecodeSources &value);

QDebug operator<<(QDebug debug, TimecodeSource value);
QDebug operator<<(QDebug debug, TimecodeSources value);

} // namespace Ingest

Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::TimecodeSources)
Q_DECLARE_METATYPE(Ingest::TimecodeSource)
Q_DECLARE_METATYPE(Ingest::TimecodeSources)
