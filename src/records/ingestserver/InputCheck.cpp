/*
 * Translates input checks between their bits, their texts and the integers they are streamed as.
 * The texts stand in one place, the switch of inputCheckToString; the parser and the list
 * conversions reach them by walking one array of single-bit checks. A set therefore becomes a list
 * bit by bit, and a list becomes a set again by OR-ing what each text parses to.
 */
#include "records/ingestserver/InputCheck.h"

#include "LibraryLogging.h"
#include "records/ingestserver/EnumStream.h"
#include "util/core/StreamableMetaType.h"

#include <QDebug>

namespace Ingest {

namespace {

// The int serves to make the lambda run during static initialisation; its value carries nothing.
const int metaTypesRegistered = [] {
    registerStreamableMetaType<InputCheck>("Ingest::InputCheck");
    registerStreamableMetaType<InputChecks>("Ingest::InputChecks");
    return 0;
}();

// InputCheckNone is left out because it has no bit to test, so the parser compares "none" by
// itself. A new check needs an entry here as well as in the switch, or it is neither parsed nor
// listed.
const InputCheck checksInBitOrder[] = {InputCheckTimecodeBreak, InputCheckTimecodeRepeat, InputCheckSignalLoss,
    InputCheckCrossingMidnight, InputCheckFramerateChange};

} // namespace

QString inputCheckToString(InputCheck check)
{
    switch (check) {
    case InputCheckNone:
        return QStringLiteral("none");
    case InputCheckTimecodeBreak:
        return QStringLiteral("timecode-break");
    case InputCheckTimecodeRepeat:
        return QStringLiteral("timecode-repeat");
    case InputCheckSignalLoss:
        return QStringLiteral("signal-loss");
    case InputCheckCrossingMidnight:
        return QStringLiteral("crossing-midnight");
    case InputCheckFramerateChange:
        return QStringLiteral("framerate-change");
    }
    // Reached by combined bits too, such as 3, since the switch knows single checks alone.
    return QString();
}

InputCheck stringToInputCheck(const QString &text)
{
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return InputCheckNone;
    for (InputCheck check : checksInBitOrder) {
        if (text.compare(inputCheckToString(check), Qt::CaseInsensitive) == 0)
            return check;
    }
    qCWarning(lcLibrary) << "unknown input check:" << text;
    return InputCheckNone;
}

QStringList inputChecksToStringList(InputChecks checks)
{
    QStringList texts;
    for (InputCheck check : checksInBitOrder) {
        // A set of 5 has bits 1 and 4 and gives "timecode-break", "signal-loss".
        if (checks & check)
            texts.append(inputCheckToString(check));
    }
    return texts;
}

InputChecks stringListToInputChecks(const QStringList &texts)
{
    InputChecks checks;
    // An unknown text adds 0, so the other texts still count, and a repeated one changes nothing.
    for (const QString &text : texts)
        checks |= stringToInputCheck(text);
    return checks;
}

QList<InputCheck> allInputChecks()
{
    return {InputCheckCrossingMidnight, InputCheckSignalLoss, InputCheckTimecodeBreak, InputCheckTimecodeRepeat,
        InputCheckFramerateChange};
}

INGEST_STREAM_AS_INT32(InputCheck)
INGEST_STREAM_AS_INT32(InputChecks)

QDebug operator<<(QDebug debug, InputCheck value)
{
    return debug << "Input Check:" << inputCheckToString(value);
}

} // namespace Ingest
