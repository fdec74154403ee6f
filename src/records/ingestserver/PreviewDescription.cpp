/*
 * Converts a preview's address and two ports to and from a QVariant map and a binary stream, and
 * prints them for logs. Both map directions share the three keys, and both stream operators go
 * through the members in one order, so a change on one side needs the same change on the other.
 */
#include "records/ingestserver/PreviewDescription.h"

#include <QDataStream>
#include <QDebug>

namespace {

const QString serverKey = QStringLiteral("server");
const QString videoPortKey = QStringLiteral("video_port");
const QString audioPortKey = QStringLiteral("audio_port");

// Runs during static initialisation. Without the stream operators registered here, a QVariant
// holding this type could not be written to a QDataStream.
const int previewDescriptionMetaTypeId = [] {
    qRegisterMetaType<PreviewDescription>("PreviewDescription");
    qRegisterMetaTypeStreamOperators<PreviewDescription>("PreviewDescription");
    return 0;
}();

// 70000 becomes 4464 and -1 becomes 65535; a value that is no number gives 0, which isValid()
// refuses.
quint16 port(const QVariant &value)
{
    // The low 16 bits, as the servers' own readers take them.
    return quint16(value.toLongLong());
}

} // namespace

PreviewDescription::PreviewDescription(const QHostAddress &host, quint16 videoPort, quint16 audioPort)
    : host(host)
    , videoPort(videoPort)
    , audioPort(audioPort)
{
}

QVariant PreviewDescription::toJSON() const
{
    return QVariantMap {
        {serverKey, host.isNull() ? QString() : host.toString()},
        {videoPortKey, videoPort},
        {audioPortKey, audioPort},
    };
}

PreviewDescription PreviewDescription::fromJSON(const QVariant &value)
{
    // A value that is no map reads as an empty one, so both ports become 0 instead of keeping
    // their default of 65535.
    const QVariantMap map = value.toMap();
    PreviewDescription description;
    // Only address texts: a host name gives the null address.
    description.host = QHostAddress(map.value(serverKey).toString());
    description.videoPort = port(map.value(videoPortKey));
    description.audioPort = port(map.value(audioPortKey));
    return description;
}

bool PreviewDescription::operator==(const PreviewDescription &other) const
{
    return host == other.host && videoPort == other.videoPort && audioPort == other.audioPort;
}

QDataStream &operator<<(QDataStream &stream, const PreviewDescription &description)
{
    stream << description.host << description.videoPort << description.audioPort;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, PreviewDescription &description)
{
    stream >> description.host >> description.videoPort >> description.audioPort;
    return stream;
}

QDebug operator<<(QDebug debug, const PreviewDescription &description)
{
    // Restores the caller's spacing on return, since nospace() changes the stream itself.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "PreviewDescription(" << description.host.toString() << ", video " << description.videoPort
                    << ", audio " << description.audioPort << ")";
    return debug;
}
