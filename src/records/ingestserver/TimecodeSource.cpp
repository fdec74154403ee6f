/*
 * Converts timecode sources between enum values, protocol texts and user texts, singly and as
 * sets, and registers both types with the meta-type system. The set functions build on the single
 * ones, so a new source needs its bit, its texts and a place in the lists that are walked here.
 * Protocol texts can be read back; user texts cannot, because two sources share one.
 */
#include "records/ingestserver/TimecodeSource.h"

#include "LibraryLogging.h"
#include "records/ingestserver/EnumStream.h"
#include "util/core/StreamableMetaType.h"

#include <QDebug>

namespace Ingest {

namespace {

// The lambda runs during static initialization to register both types. The constant's 0 carries no
// meaning; it merely gives the call a place to happen.
const int metaTypesRegistered = [] {
    registerStreamableMetaType<TimecodeSource>("Ingest::TimecodeSource");
    registerStreamableMetaType<TimecodeSources>("Ingest::TimecodeSources");
    return 0;
}();

const QString embeddedVitc = QStringLiteral("Embedded VITC");

} // namespace

// Expects a single bit. A combination such as 3 (VITC and LTC) matches no case and gives an empty
// string, so sets go through timecodeSourcesToStringList.
QString timecodeSourceToString(TimecodeSource source)
{
    switch (source) {
    case TimecodeSourceVITC:
        return QStringLiteral("vitc");
    case TimecodeSourceLTC:
        return QStringLiteral("ltc");
    case TimecodeSourceRS422:
        return QStringLiteral("rs422");
    case TimecodeSourceExternal:
        return QStringLiteral("external");
    case TimecodeSourceTimeOfDay:
        return QStringLiteral("timeofday");
    case TimecodeSourceNone:
        break;
    }
    return QString();
}

QString timecodeSourceToUserString(TimecodeSource source)
{
    switch (source) {
    case TimecodeSourceVITC:
    case TimecodeSourceLTC:
        return embeddedVitc;
    case TimecodeSourceRS422:
        return QStringLiteral("RS-422");
    case TimecodeSourceExternal:
        return QStringLiteral("External \"House\" Timecode");
    case TimecodeSourceTimeOfDay:
        return QStringLiteral("Server's \"Time of Day\"");
    case TimecodeSourceNone:
        break;
    }
    return QString();
}

// TimecodeSourceNone is not among the candidates, so the empty text it converts to is not matched
// here: it warns and returns TimecodeSourceNone.
TimecodeSource stringToTimecodeSource(const QString &text)
{
    // The order of the comparisons is the server's.
    for (TimecodeSource source :
        {TimecodeSourceVITC, TimecodeSourceLTC, TimecodeSourceRS422, TimecodeSourceTimeOfDay, TimecodeSourceExternal}) {
        if (text.compare(timecodeSourceToString(source), Qt::CaseInsensitive) == 0)
            return source;
    }
    qCWarning(lcLibrary) << "unknown timecode source:" << text;
    return TimecodeSourceNone;
}

QStringList timecodeSourcesToStringList(TimecodeSources sources)
{
    QStringList texts;
    // The output order follows allTimecodeSources, not the order in which bits were set. For 20,
    // the bits 4 and 16 give "rs422" and "timeofday".
    for (TimecodeSource source : allTimecodeSources()) {
        if (sources & source)
            texts.append(timecodeSourceToString(source));
    }
    return texts;
}

QStringList timecodeSourcesToUserStringList(TimecodeSources sources)
{
    QStringList texts;
    // VITC and LTC are handled together before the loop, so 7 gives "Embedded VITC" once and then
    // "RS-422".
    if (sources & (TimecodeSourceVITC | TimecodeSourceLTC))
        texts.append(embeddedVitc);
    for (TimecodeSource source : {TimecodeSourceRS422, TimecodeSourceExternal, TimecodeSourceTimeOfDay}) {
        if (sources & source)
            texts.append(timecodeSourceToUserString(source));
    }
    return texts;
}

QList<TimecodeSource> allTimecodeSources()
{
    return {
        TimecodeSourceVITC, TimecodeSourceLTC, TimecodeSourceRS422, TimecodeSourceExternal, TimecodeSourceTimeOfDay};
}

TimecodeSources stringListToTimecodeSources(const QStringList &texts)
{
    TimecodeSources sources;
    // An unknown text adds 0 and so drops out with a warning while the others are kept; repeated
    // texts set the same bit again.
    for (const QString &text : texts)
        sources |= stringToTimecodeSource(text);
    return sources;
}

INGEST_STREAM_AS_INT32(TimecodeSource)
INGEST_STREAM_AS_INT32(TimecodeSources)

QDebug operator<<(QDebug debug, TimecodeSource value)
{
    return debug << "Timecode Source:" << timecodeSourceToString(value);
}

QDebug operator<<(QDebug debug, TimecodeSources value)
{
    return debug << "Timecode Sources:" << timecodeSourcesToStringList(value);
}

} // namespace Ingest
