/*
 * Builds job events and converts them to JSON and back. The constructors all end in the longest
 * one, which stamps the current time, while toJSON leaves out the optional parts that are unset.
 * fromJSON starts from a cleared event, so a key left out reads back as its default. Severities
 * travel as texts, and the parser compares against the texts the writer produces, so the two
 * cannot drift apart.
 */
#include "records/ingestserver/JobEventData.h"

#include "LibraryLogging.h"
#include "records/base/SystemData.h"
#include "util/json/JSON.h"

#include <QDebug>
#include <QVariantMap>

namespace Ingest {

namespace {

const QString severityKey = QStringLiteral("severity");
const QString messageKeyKey = QStringLiteral("message_key");
const QString descriptionKey = QStringLiteral("description");
const QString timecodeKey = QStringLiteral("timecode");
const QString timeKey = QStringLiteral("time");
const QString typeKey = QStringLiteral("type");

} // namespace

// The time is taken here and is not a parameter; for an event that happened earlier, call setTime
// afterwards. As equality includes the time, two events built from the same arguments usually
// differ.
JobEventData::JobEventData(Severity severity, const QString &messageKey, const QString &description,
    const QString &type, const Media::Timecode &timecode)
    : m_severity(severity)
    , m_messageKey(messageKey)
    , m_description(description)
    , m_timecode(timecode)
    , m_time(QDateTime::currentDateTimeUtc())
    , m_type(type)
{
}

JobEventData::JobEventData(
    Severity severity, const QString &messageKey, const QString &description, const QString &type)
    : JobEventData(severity, messageKey, description, type, Media::Timecode())
{
}

JobEventData::JobEventData(Severity severity, const QString &description, const QString &type)
    : JobEventData(severity, QStringLiteral("UNKNOWN_MESSAGE_KEY"), description, type, Media::Timecode())
{
}

QString JobEventData::severityToString(Severity severity)
{
    switch (severity) {
    case SeverityNone:
        return QStringLiteral("none");
    case SeverityInfo:
        return QStringLiteral("info");
    case SeverityWarning:
        return QStringLiteral("warning");
    case SeverityError:
        return QStringLiteral("error");
    }
    // Reached when a number without an enumerator was cast to Severity.
    qCDebug(lcLibrary) << "Unknown ingest job event severity" << int(severity);
    return QStringLiteral("unkown");
}

JobEventData::Severity JobEventData::severityFromString(const QString &text)
{
    // The comparison is case-sensitive, so "Warning" falls through to none. A new severity has to
    // be added to this list as well as to the switch.
    for (Severity severity : {SeverityInfo, SeverityWarning, SeverityError, SeverityNone}) {
        if (text == severityToString(severity))
            return severity;
    }
    qCDebug(lcLibrary) << "Unknown ingest job event severity" << text;
    return SeverityNone;
}

QVariant JobEventData::toJSON() const
{
    QVariantMap map;
    map.insert(severityKey, severityToString(m_severity));
    map.insert(messageKeyKey, m_messageKey);
    map.insert(descriptionKey, m_description);
    // An unset timecode, time or type is omitted instead of written as null, while severity,
    // message key and description are written even when empty.
    if (!m_timecode.isNull())
        map.insert(timecodeKey, m_timecode.toString(Media::Timecode::FormatWithRate));
    if (m_time.isValid())
        map.insert(timeKey, Qorm::SystemData::dateToStringOrNull(m_time));
    if (!m_type.isEmpty())
        map.insert(typeKey, m_type);
    return map;
}

bool JobEventData::fromJSON(const QVariant &value)
{
    // Needed when an event object is reused: without it, a timecode or type from the earlier event
    // would survive JSON that lacks those keys.
    clear();
    // A value that is not a map gives an empty one, which leaves the event cleared with severity
    // none. The result is true even then, so isValid is what tells a usable event.
    const QVariantMap map = value.toMap();
    m_severity = severityFromString(map.value(severityKey).toString());
    if (map.contains(messageKeyKey))
        m_messageKey = map.value(messageKeyKey).toString();
    if (map.contains(descriptionKey))
        m_description = map.value(descriptionKey).toString();
    // The format has to be the one toJSON writes with. The default frame rate passed along names
    // no particular rate.
    if (map.contains(timecodeKey))
        m_timecode = Media::Timecode::fromString(
            map.value(timecodeKey).toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
    if (map.contains(timeKey))
        m_time = Qorm::SystemData::dateFromString(map.value(timeKey).toString());
    if (map.contains(typeKey))
        m_type = map.value(typeKey).toString();
    return true;
}

bool JobEventData::operator==(const JobEventData &other) const
{
    return m_severity == other.m_severity && m_messageKey == other.m_messageKey && m_description == other.m_description
        && m_timecode == other.m_timecode && m_time == other.m_time && m_type == other.m_type;
}

QDebug operator<<(QDebug debug, const JobEventData &event)
{
    // Puts the caller's quoting back afterwards; otherwise noquote would also affect what is
    // streamed after the event. Quoted output would show the line breaks of the indented JSON as
    // escapes.
    QDebugStateSaver saver(debug);
    return debug.noquote() << JSON::prettyPrint(event.toJSON());
}

} // namespace Ingest
