#pragma once

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QDebug;

namespace Ingest {

// The checks a server can run on an input while it records; each makes it split, stop or pause
// the recording (the source properties describe which). Bits, so that an input has a set.
enum InputCheck : qint32 {
    InputCheckNone = 0,
    InputCheckTimecodeBreak = 1,
    InputCheckTimecodeRepeat = 2,
    InputCheckSignalLoss = 4,
    InputCheckCrossingMidnight = 8,
    InputCheckFramerateChange = 16,
};
Q_DECLARE_FLAGS(InputChecks, InputCheck)

// "none", "timecode-break" ...; empty for any other value.
QString inputCheckToString(InputCheck check);
// Any case; "none" gives 0 quietly, anything else unknown warns and gives 0.
InputCheck stringToInputCheck(const QString &text);
// The texts of the set bits, lowest first; never "none".
QStringList inputChecksToStringList(InputChecks checks);
InputChecks stringListToInputChecks(const QStringList &texts);
// In the order users are offered them: crossing midnight, signal loss, timecode break, timecode
// repeat, frame-rate change.
QList<InputCheck> allInputChecks();

QDataStream &operator<<(QDataStream &stream, const InputCheck &value);
QDataStream &operator>>(QDataStream &stream, InputCheck &value);
QDataStream &operator<<(QDataStream &stream, const InputChecks &value);
QDataStream &operator>>(QDataStream &stream, InputChecks &value);

QDebug operator<<(QDebug debug, InputCheck value);

} // namespace Ingest

Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::InputChecks)
Q_DECLARE_METATYPE(Ingest::InputCheck)
Q_DECLARE_METATYPE(Ingest::InputChecks)
