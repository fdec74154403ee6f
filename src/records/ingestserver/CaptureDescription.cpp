/*
 * Converts a running capture to and from JSON and Qt's binary streams, compares two of them and
 * prints one for debugging. The JSON form finds its values by key, while the stream form relies
 * purely on order, so the two stream operators must list the same fields in the same sequence.
 * Lists, both the source names and whole lists of captures, are read through readCheckedList()
 * instead of Qt's own operator. No reader judges the result: callers have to ask isValid()
 * afterwards.
 */
#include "records/ingestserver/CaptureDescription.h"

#include "util/core/DataStreamLists.h"

#include <QDataStream>
#include <QDebug>

namespace {

const QString sourceNamesKey = QStringLiteral("source_names");
const QString serverIdKey = QStringLiteral("server_id");
const QString channelKey = QStringLiteral("channel");
const QString jobIdKey = QStringLiteral("job_id");
const QString captureIdKey = QStringLiteral("capture_id");
const QString clipNameKey = QStringLiteral("clipname");
const QString startKey = QStringLiteral("start");

// Registered before main, so variants, queued signals and streams know the types from the start.
const int captureDescriptionMetaTypeIds = [] {
    // The stream operators are registered besides the type itself, because a QVariant holding one
    // of these can be saved to or loaded from a QDataStream only when Qt knows them.
    qRegisterMetaType<CaptureDescription>("CaptureDescription");
    qRegisterMetaTypeStreamOperators<CaptureDescription>("CaptureDescription");
    qRegisterMetaType<CaptureDescriptionList>("CaptureDescriptionList");
    qRegisterMetaTypeStreamOperators<CaptureDescriptionList>("CaptureDescriptionList");
    return 0;
}();

} // namespace

QVariant CaptureDescription::toJSON() const
{
    // The UUIDs are written with braces. A null one becomes a braced UUID of zeros, which reads
    // back as null, so a capture that is not valid survives the round trip as such.
    return QVariantMap {
        {sourceNamesKey, sourceNames},
        {serverIdKey, serverId.toString()},
        {channelKey, channel},
        {jobIdKey, jobId.toString()},
        {captureIdKey, captureId},
        {clipNameKey, clipName},
        // "--:--:--:--:--" for a null start.
        {startKey, start.toString(Media::Timecode::FormatWithRate)},
    };
}

CaptureDescription CaptureDescription::fromJSON(const QVariant &value)
{
    // A value that is no map gives an empty one here, so every lookup below yields an empty value
    // and the result has null ids, which isValid() rejects.
    const QVariantMap map = value.toMap();
    CaptureDescription description;
    description.sourceNames = map.value(sourceNamesKey).toStringList();
    // Braces are optional; text that is no UUID gives the null UUID.
    description.serverId = QUuid(map.value(serverIdKey).toString());
    // A missing key gives 0 and not the member's default of -1, so -1 cannot be used to detect an
    // absent channel after reading.
    description.channel = map.value(channelKey).toInt();
    description.jobId = QUuid(map.value(jobIdKey).toString());
    description.captureId = map.value(captureIdKey).toInt();
    description.clipName = map.value(clipNameKey).toString();
    // The rate comes from the text.
    description.start = Media::Timecode::fromString(
        map.value(startKey).toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
    return description;
}

// Every field takes part, so two descriptions of the same job differ as soon as, for example, the
// clip name has changed.
bool CaptureDescription::operator==(const CaptureDescription &other) const
{
    return sourceNames == other.sourceNames && serverId == other.serverId && channel == other.channel
        && jobId == other.jobId && captureId == other.captureId && clipName == other.clipName && start == other.start;
}

QDataStream &operator<<(QDataStream &stream, const CaptureDescription &description)
{
    stream << description.sourceNames << description.serverId << description.channel << description.jobId
           << description.captureId << description.clipName << description.start;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CaptureDescription &description)
{
    // This has to come before the other fields because the names are written first. If the stream
    // runs short, the failure shows in the stream's status, which the caller must check.
    readCheckedList(stream, description.sourceNames);
    stream >> description.serverId >> description.channel >> description.jobId >> description.captureId
        >> description.clipName >> description.start;
    return stream;
}

// Writing needs no counterpart, as Qt's list template already uses the element operator. For
// reading, this plain function is preferred over that template.
QDataStream &operator>>(QDataStream &stream, CaptureDescriptionList &descriptions)
{
    return readCheckedList(stream, descriptions);
}

QDebug operator<<(QDebug debug, const CaptureDescription &description)
{
    // The saver restores the caller's spacing when it goes out of scope, so nospace() affects only
    // this output.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "CaptureDescription(" << description.clipName << ", server " << description.serverId
                    << ", channel " << description.channel << ", job " << description.jobId << ", capture "
                    << description.captureId << ", start " << description.start << ", sources "
                    << description.sourceNames << ")";
    return debug;
}
