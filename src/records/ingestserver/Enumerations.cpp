/*
 * Turns the ingest enumerations into internal texts, user texts and stream integers, and reads the
 * internal texts back. The writers are mostly switches in which a number without an enumerator
 * drops out to a fallback, while the table-driven readers go through fromText and get the
 * enumerator 0 when nothing matches. Sets are split by bitTexts, which passes one bit at a time to
 * the single-value writer, so both share one spelling. RS-422 port texts are instead computed from
 * a zero-based id. A new enumerator has to be added to its switch, its table, its list and any bit
 * count.
 */
#include "records/ingestserver/Enumerations.h"

#include "LibraryLogging.h"
#include "records/ingestserver/EnumStream.h"
#include "util/core/StreamableMetaType.h"

#include <QDebug>

#include <cstddef>
#include <utility>

namespace Ingest {

namespace {

// The variable exists only so that the lambda runs during static initialization; its value is not
// used. SourceType takes no part in this and has no stream operators below.
const int metaTypesRegistered = [] {
    registerStreamableMetaType<AudioSource>("Ingest::AudioSource");
    registerStreamableMetaType<AudioSources>("Ingest::AudioSources");
    registerStreamableMetaType<AudioLevelStandard>("Ingest::AudioLevelStandard");
    registerStreamableMetaType<AudioLevelStandards>("Ingest::AudioLevelStandards");
    registerStreamableMetaType<DeviceType>("Ingest::DeviceType");
    registerStreamableMetaType<DeviceTypes>("Ingest::DeviceTypes");
    registerStreamableMetaType<FrameSyncMode>("Ingest::FrameSyncMode");
    registerStreamableMetaType<FrameSyncModes>("Ingest::FrameSyncModes");
    registerStreamableMetaType<JobType>("Ingest::JobType");
    registerStreamableMetaType<JobTypes>("Ingest::JobTypes");
    registerStreamableMetaType<Rs422Port>("Ingest::Rs422Port");
    registerStreamableMetaType<Rs422Ports>("Ingest::Rs422Ports");
    return 0;
}();

const QString unknownText = QStringLiteral("unknown");

// The value whose text equals the given one, compared with the sensitivity given, in the order
// of the table; the fallback when none does.
template<typename E, size_t N>
E fromText(const QString &text, const std::pair<E, const char *> (&table)[N], Qt::CaseSensitivity sensitivity, E none)
{
    // The first match wins, so the table order would matter only if two texts were equal under the
    // given sensitivity.
    for (const auto &entry : table) {
        if (text.compare(QLatin1String(entry.second), sensitivity) == 0)
            return entry.first;
    }
    return none;
}

// The texts of the set bits, lowest first; bits outside the table count for nothing.
template<typename E, typename Text>
QStringList bitTexts(qint32 set, int bits, Text text)
{
    QStringList texts;
    for (int bit = 0; bit < bits; ++bit) {
        // Each set bit becomes a value of its own: ports 5 with 8 bits gives bits 0 and 2, hence
        // the texts of values 1 and 4, "port1" and "port3". An empty set gives an empty list, not
        // the text of the none value.
        if (set & (1 << bit))
            texts.append(text(E(1 << bit)));
    }
    return texts;
}

} // namespace

QString audioSourceToString(AudioSource source)
{
    // There is no default label, so compilers that check enum switches can point out an enumerator
    // left out. A combination such as 3 matches no case and reaches the fallback.
    switch (source) {
    case AudioSourceNone:
        return QStringLiteral("nosource");
    case AudioSourceAIV:
        return QStringLiteral("AIV");
    case AudioSourceAESEBU:
        return QStringLiteral("AES/EBU");
    }
    return unknownText;
}

QString audioSourceToUserString(AudioSource source)
{
    switch (source) {
    case AudioSourceNone:
        return QStringLiteral("Unknown");
    case AudioSourceAIV:
        return QStringLiteral("Embedded");
    case AudioSourceAESEBU:
        return QStringLiteral("AES/EBU");
    }
    return unknownText;
}

AudioSource stringToAudioSource(const QString &text)
{
    // The none value is left out on purpose of the check below: a result of AudioSourceNone can
    // then only mean that nothing matched. As a result "nosource", which audioSourceToString
    // writes, reads back correctly but logs the warning.
    static const std::pair<AudioSource, const char *> table[]
        = {{AudioSourceAIV, "AIV"}, {AudioSourceAESEBU, "AES/EBU"}};
    const AudioSource source = fromText(text, table, Qt::CaseInsensitive, AudioSourceNone);
    if (source == AudioSourceNone)
        qCWarning(lcLibrary) << "unknown audio source:" << text;
    return source;
}

QStringList audioSourcesToStringList(AudioSources sources)
{
    // The 2 is the number of bits the enumeration uses, values 1 and 2. A source added as 4 would
    // be dropped silently from the list until this count is raised.
    return bitTexts<AudioSource>(qint32(sources), 2, audioSourceToString);
}

QList<AudioSource> allAudioSources()
{
    // The none value is not offered here, unlike in allFrameSyncModes and allPorts.
    return {AudioSourceAIV, AudioSourceAESEBU};
}

QString audioLevelStandardToString(AudioLevelStandard standard)
{
    switch (standard) {
    case AudioLevelStandardNone:
        return QStringLiteral("nosource");
    case AudioLevelStandardSMPTE:
        return QStringLiteral("SMPTE");
    case AudioLevelStandardEBU:
        return QStringLiteral("EBU");
    }
    return unknownText;
}

QString audioLevelStandardToUserString(AudioLevelStandard standard)
{
    switch (standard) {
    case AudioLevelStandardNone:
        return QStringLiteral("Unknown");
    case AudioLevelStandardSMPTE:
        return QStringLiteral("SMPTE (20 dB of headroom)");
    case AudioLevelStandardEBU:
        return QStringLiteral("EBU (18 dB of headroom)");
    }
    return unknownText;
}

AudioLevelStandard stringToAudioLevelStandard(const QString &text)
{
    // As with the audio sources, none has no entry, so the zero result below marks an unknown text
    // and "nosource" warns.
    static const std::pair<AudioLevelStandard, const char *> table[]
        = {{AudioLevelStandardSMPTE, "SMPTE"}, {AudioLevelStandardEBU, "EBU"}};
    const AudioLevelStandard standard = fromText(text, table, Qt::CaseInsensitive, AudioLevelStandardNone);
    if (standard == AudioLevelStandardNone)
        qCWarning(lcLibrary) << "unknown audio level standard:" << text;
    return standard;
}

int audioLevelStandardToHeadroomdB(AudioLevelStandard standard)
{
    switch (standard) {
    case AudioLevelStandardSMPTE:
        return 20;
    case AudioLevelStandardEBU:
        return 18;
    // None, and a number outside the enumeration, share the 0 below. A caller cannot tell that
    // from a real headroom of zero decibels.
    case AudioLevelStandardNone:
        break;
    }
    return 0;
}

QStringList audioLevelStandardsToStringList(AudioLevelStandards standards)
{
    // Covers the bits of SMPTE and EBU; a set of 3 gives "SMPTE" and then "EBU".
    return bitTexts<AudioLevelStandard>(qint32(standards), 2, audioLevelStandardToString);
}

QList<AudioLevelStandard> allAudioLevelStandards()
{
    return {AudioLevelStandardSMPTE, AudioLevelStandardEBU};
}

QString DeviceTypeToString(DeviceType type)
{
    switch (type) {
    case DeviceTypeNone:
        return QStringLiteral("none");
    case DeviceTypeVTR:
        return QStringLiteral("vtr");
    case DeviceTypeVideoRouter:
        return QStringLiteral("video router");
    }
    // A null text, not the "unknown" used by the audio writers, so callers can test for it with
    // isNull.
    return QString();
}

DeviceType DeviceTypeFromString(QString text)
{
    // "none" is a proper entry here and also the fallback value, so the caller cannot tell a
    // stored "none" from an unknown text. The match is exact: "VTR" gives DeviceTypeNone.
    static const std::pair<DeviceType, const char *> table[]
        = {{DeviceTypeNone, "none"}, {DeviceTypeVTR, "vtr"}, {DeviceTypeVideoRouter, "video router"}};
    return fromText(text, table, Qt::CaseSensitive, DeviceTypeNone);
}

QString frameSyncModeToString(FrameSyncMode mode)
{
    switch (mode) {
    case FrameSyncNone:
        return QStringLiteral("frame-sync-none");
    case FrameSyncDisabled:
        return QStringLiteral("frame-sync-disabled");
    case FrameSyncRepeat:
        return QStringLiteral("frame-sync-repeat");
    case FrameSyncResample:
        return QStringLiteral("frame-sync-resample");
    }
    return unknownText;
}

QString frameSyncModeToUserString(FrameSyncMode mode)
{
    switch (mode) {
    case FrameSyncNone:
        return QStringLiteral("None");
    case FrameSyncDisabled:
        return QStringLiteral("Disabled");
    case FrameSyncRepeat:
        return QStringLiteral("Drop/repeat video & audio");
    case FrameSyncResample:
        return QStringLiteral("Drop/repeat video, resample audio");
    }
    return unknownText;
}

FrameSyncMode stringToFrameSyncMode(const QString &text)
{
    static const std::pair<FrameSyncMode, const char *> table[]
        = {{FrameSyncRepeat, "frame-sync-repeat"}, {FrameSyncResample, "frame-sync-resample"},
            {FrameSyncDisabled, "frame-sync-disabled"}, {FrameSyncNone, "frame-sync-none"}};
    // The search is done here and not through fromText because FrameSyncNone is a valid entry. Its
    // return value would be the same for "frame-sync-none" and for an unknown text, and only the
    // latter may warn.
    for (const auto &entry : table) {
        if (text.compare(QLatin1String(entry.second), Qt::CaseInsensitive) == 0)
            return entry.first;
    }
    qCWarning(lcLibrary) << "unknown frame sync mode:" << text;
    return FrameSyncNone;
}

const QList<FrameSyncMode> &allFrameSyncModes()
{
    // The list is built once and lives until the program ends, so the returned reference stays
    // valid for callers that keep it.
    static const QList<FrameSyncMode> modes {FrameSyncRepeat, FrameSyncResample, FrameSyncDisabled, FrameSyncNone};
    return modes;
}

QString jobTypeToString(JobType type)
{
    switch (type) {
    case JobTypeNone:
        return QStringLiteral("none");
    case JobTypeUser:
        return QStringLiteral("user");
    case JobTypeFileIngest:
        return QStringLiteral("file ingest");
    case JobTypeScheduled:
        return QStringLiteral("scheduled");
    // The value 7 is the union of user 1, file ingest 2 and scheduled 4, but it is matched here as
    // a value of its own. A partial union such as 3 has no case and gives a null text.
    case JobTypeAny:
        return QStringLiteral("any type");
    }
    return QString();
}

// Differs from jobTypeToString only for file ingest and any. Each writer therefore needs its own
// reader: "file" passed to jobTypeFromString gives JobTypeNone, without a warning.
QString jobTypeToInternalString(JobType type)
{
    switch (type) {
    case JobTypeNone:
        return QStringLiteral("none");
    case JobTypeUser:
        return QStringLiteral("user");
    case JobTypeFileIngest:
        return QStringLiteral("file");
    case JobTypeScheduled:
        return QStringLiteral("scheduled");
    case JobTypeAny:
        return QStringLiteral("any");
    }
    return QString();
}

JobType jobTypeFromString(const QString &text)
{
    static const std::pair<JobType, const char *> table[] = {{JobTypeNone, "none"}, {JobTypeUser, "user"},
        {JobTypeFileIngest, "file ingest"}, {JobTypeScheduled, "scheduled"}, {JobTypeAny, "any type"}};
    return fromText(text, table, Qt::CaseSensitive, JobTypeNone);
}

JobType jobTypeFromInternalString(const QString &text)
{
    static const std::pair<JobType, const char *> table[] = {{JobTypeNone, "none"}, {JobTypeUser, "user"},
        {JobTypeFileIngest, "file"}, {JobTypeScheduled, "scheduled"}, {JobTypeAny, "any"}};
    return fromText(text, table, Qt::CaseSensitive, JobTypeNone);
}

QString rs422PortToString(Rs422Port port)
{
    // None has to be handled first, because rs422PortToId returns -1 for it as well as for a
    // combination and the line below would turn it into "unknown".
    if (port == Rs422PortNone)
        return QStringLiteral("none");
    const qint8 id = rs422PortToId(port);
    // Ids count from 0 and texts from 1: Rs422Port3 has the value 4, so its id is 2 and its text
    // "port3".
    return id < 0 ? unknownText : QStringLiteral("port%1").arg(id + 1);
}

QString rs422PortToUserString(Rs422Port port)
{
    if (port == Rs422PortNone)
        return QStringLiteral("None");
    const qint8 id = rs422PortToId(port);
    return id < 0 ? unknownText : QStringLiteral("Port %1").arg(id + 1);
}

Rs422Port stringToRs422Port(const QString &text)
{
    // Accepted before the loop so that an explicit "none" does not reach the warning.
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return Rs422PortNone;
    // Builds the text of each port in turn and compares, the reverse of rs422PortToString. "port3"
    // matches at id 2 and gives 1 << 2, which is 4. The user text "Port 3" contains a space and so
    // does not match.
    for (qint8 id = 0; id < 8; ++id) {
        if (text.compare(QStringLiteral("port%1").arg(id + 1), Qt::CaseInsensitive) == 0)
            return idToRs422Port(id);
    }
    qCWarning(lcLibrary) << "unknown RS-422 port:" << text;
    return Rs422PortNone;
}

qint8 rs422PortToId(Rs422Port port)
{
    for (qint8 id = 0; id < 8; ++id) {
        // The whole value is compared, not a single bit, so only a lone port matches: 8 gives 3,
        // while 3, which is ports 1 and 2 together, gives -1.
        if (qint32(port) == (1 << id))
            return id;
    }
    return -1;
}

Rs422Port idToRs422Port(qint8 id)
{
    // This is the id rs422PortToId gives for none, so the two functions round-trip without a
    // warning.
    if (id == -1)
        return Rs422PortNone;
    // Keeps the shift below within the eight ports; the highest id, 7, gives 128.
    if (id < -1 || id > 7) {
        qCWarning(lcLibrary) << "unknown RS-422 port id:" << int(id);
        return Rs422PortNone;
    }
    return Rs422Port(1 << id);
}

QStringList rs422PortsToStringList(Rs422Ports ports)
{
    // Bit n is the port with id n, so the 8 here must agree with the loop bounds in rs422PortToId
    // and stringToRs422Port. Since only single bits are passed on, no entry becomes "unknown".
    return bitTexts<Rs422Port>(qint32(ports), 8, rs422PortToString);
}

QStringList rs422PortsToUserStringList(Rs422Ports ports)
{
    return bitTexts<Rs422Port>(qint32(ports), 8, rs422PortToUserString);
}

Rs422Ports stringListToRs422Ports(const QStringList &texts)
{
    Rs422Ports ports;
    // "none" and unknown texts add 0 and repeated ports change nothing: "port1", "port3", "port1"
    // gives 1 | 4, which is 5. An empty list gives the empty set.
    for (const QString &text : texts)
        ports |= stringToRs422Port(text);
    return ports;
}

QList<Rs422Port> allPorts()
{
    return {
        Rs422PortNone, Rs422Port1, Rs422Port2, Rs422Port3, Rs422Port4, Rs422Port5, Rs422Port6, Rs422Port7, Rs422Port8};
}

QString sourceTypeToString(SourceType type)
{
    switch (type) {
    case SourceTypeSDI:
        return QStringLiteral("sdi");
    case SourceTypeFile:
        return QStringLiteral("file");
    case SourceTypeRaw:
        return QStringLiteral("raw");
    case SourceTypeTest:
        return QStringLiteral("test");
    case SourceTypeStream:
        return QStringLiteral("stream");
    // Listed so that the switch names every enumerator; it shares the fallback with numbers
    // outside the enumeration.
    case SourceTypeNone:
        break;
    }
    return unknownText;
}

QString sourceTypeToUserString(SourceType type)
{
    switch (type) {
    case SourceTypeSDI:
        return QStringLiteral("SDI");
    case SourceTypeFile:
        return QStringLiteral("File");
    case SourceTypeRaw:
        return QStringLiteral("Raw");
    case SourceTypeTest:
        return QStringLiteral("Test");
    case SourceTypeStream:
        return QStringLiteral("NDI");
    case SourceTypeNone:
        break;
    }
    // Capitalised for display, unlike the shared fallback text used by the internal form.
    return QStringLiteral("Unknown");
}

SourceType sourceTypeFromString(const QString &text)
{
    // None needs no entry because it is the fallback, so the "unknown" written by
    // sourceTypeToString reads back as SourceTypeNone.
    static const std::pair<SourceType, const char *> table[] = {{SourceTypeSDI, "sdi"}, {SourceTypeFile, "file"},
        {SourceTypeRaw, "raw"}, {SourceTypeTest, "test"}, {SourceTypeStream, "stream"}};
    return fromText(text, table, Qt::CaseSensitive, SourceTypeNone);
}

// These must stay inside the namespace, since the macro names EnumStream without qualification.
// For the set types the QFlags overloads are chosen as the more specialised ones. Each type
// registered at the top has its pair here.
INGEST_STREAM_AS_INT32(AudioSource)
INGEST_STREAM_AS_INT32(AudioSources)
INGEST_STREAM_AS_INT32(AudioLevelStandard)
INGEST_STREAM_AS_INT32(AudioLevelStandards)
INGEST_STREAM_AS_INT32(DeviceType)
INGEST_STREAM_AS_INT32(DeviceTypes)
INGEST_STREAM_AS_INT32(FrameSyncMode)
INGEST_STREAM_AS_INT32(FrameSyncModes)
INGEST_STREAM_AS_INT32(JobType)
INGEST_STREAM_AS_INT32(JobTypes)
INGEST_STREAM_AS_INT32(Rs422Port)
INGEST_STREAM_AS_INT32(Rs422Ports)

QDebug operator<<(QDebug debug, AudioSource value)
{
    return debug << "Audio Source:" << audioSourceToString(value);
}

QDebug operator<<(QDebug debug, AudioLevelStandard value)
{
    return debug << "Audio Level Standard:" << audioLevelStandardToString(value);
}

QDebug operator<<(QDebug debug, AudioLevelStandards value)
{
    // Prints a list of texts, so an empty set shows as an empty list and not as "nosource".
    return debug << "Audio Level Standards:" << audioLevelStandardsToStringList(value);
}

QDebug operator<<(QDebug debug, DeviceType value)
{
    return debug << "Device type:" << DeviceTypeToString(value);
}

QDebug operator<<(QDebug debug, FrameSyncMode value)
{
    return debug << "Frame sync mode:" << frameSyncModeToString(value);
}

QDebug operator<<(QDebug debug, JobType value)
{
    // Logs the job record text, so a file ingest appears as "file ingest" and not as the query
    // form "file".
    return debug << "Job type:" << jobTypeToString(value);
}

QDebug operator<<(QDebug debug, Rs422Port value)
{
    return debug << "RS-422 port:" << rs422PortToString(value);
}

QDebug operator<<(QDebug debug, Rs422Ports value)
{
    return debug << "RS-422 ports:" << rs422PortsToStringList(value);
}

} // namespace Ingest
