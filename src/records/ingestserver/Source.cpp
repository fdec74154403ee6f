/*
 * Turns ingest sources into QVariant maps, binary streams and log text, and finds the offered
 * source that a stored one refers to. The map form leaves out many members at their "none" value,
 * while the stream form has a fixed member order and no keys, so its writer and reader must change
 * together. A stream read fills locals and touches the source only once all of them have arrived.
 * Matching goes by module id first and falls back on plug-in and channel; equality is much
 * stricter and is not used for it.
 */
#include "records/ingestserver/Source.h"

#include "LibraryLogging.h"
#include "util/core/DataStreamLists.h"
#include "util/core/StreamableMetaType.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace Ingest {

namespace {

// Runs during static initialisation. The list type is registered under its own name because
// registering Source does not cover QList<Source>.
const int metaTypesRegistered = [] {
    registerStreamableMetaType<Source>("Ingest::Source");
    registerStreamableMetaType<QList<Source>>("QList<Ingest::Source>");
    return 0;
}();

// The fewest bytes a source takes on a stream: two ids (16 each), three texts and the channel
// (4 each, null texts), the shortest frame format (the unversioned form: height, rate, dominance
// and packing, 19), audio information without channels (16), four enumerations and the router
// output (4 each) and three flags (1 each).
const qint64 minimumSourceBytes = 2 * 16 + 4 * 4 + 19 + 16 + 5 * 4 + 3;

// These texts are the data format, used by toJSON() and fromJSON() alike: changing one makes maps
// written earlier lose that value on reading.
const QString inputIdKey = QStringLiteral("input_id");
const QString inputIndexKey = QStringLiteral("input_index");
const QString providerKey = QStringLiteral("provider");
const QString typeKey = QStringLiteral("type");
const QString typeDisplayNameKey = QStringLiteral("type_display_name");
const QString inputNameKey = QStringLiteral("input_name");
const QString inputUserNameKey = QStringLiteral("input_user_name");
const QString transportControlKey = QStringLiteral("has_transport_control");
const QString ancDataKey = QStringLiteral("anc_data");
const QString timecodeSourceKey = QStringLiteral("timecode_source");
const QString audioSourceKey = QStringLiteral("audio_source");
const QString frameSyncModeKey = QStringLiteral("frame_sync_mode");
const QString rs422PortKey = QStringLiteral("rs422_port");
const QString routerControlKey = QStringLiteral("has_router_control");
const QString routerOutputKey = QStringLiteral("router_output");
const QString frameFormatKey = QStringLiteral("frame_format");
const QString audioInfoKey = QStringLiteral("audio_info");
const QString serverUuidKey = QStringLiteral("server_uuid");
const QString streamingKey = QStringLiteral("streaming");
const QString propertiesKey = QStringLiteral("properties");

} // namespace

// The cast turns a negative channel into a large one: -1 becomes 4294967295. The server id stays
// null and the source type none until they are set.
Source::Source(const QUuid &moduleID, const QString &pluginID, const QString &internalName, int channel)
    : m_moduleID(moduleID)
    , m_sourceChannel(static_cast<unsigned int>(channel))
    , m_pluginID(pluginID)
    , m_internalName(internalName)
{
}

// The two controls are separate flags, so one source can have both a VTR and a router. With no
// default label, a compiler can warn here when a new device type is added.
bool Source::hasDeviceControl(DeviceType type) const
{
    switch (type) {
    case DeviceTypeVTR:
        return m_vtrControl;
    case DeviceTypeVideoRouter:
        return m_routerControl;
    case DeviceTypeNone:
        break;
    }
    return false;
}

void Source::setHasDeviceControl(DeviceType type, bool has)
{
    if (type == DeviceTypeVTR)
        m_vtrControl = has;
    else if (type == DeviceTypeVideoRouter)
        m_routerControl = has;
}

QString Source::displayName() const
{
    if (!m_userName.isEmpty())
        return m_userName;
    if (!m_internalName.isEmpty())
        return m_internalName;
    // The channel is appended as it is stored, not counted from one: plug-in "Card" with channel 0
    // gives "Card 0".
    if (!m_pluginID.isEmpty())
        return QStringLiteral("%1 %2").arg(m_pluginID).arg(m_sourceChannel);
    return QString();
}

QVariant Source::toJSON() const
{
    QVariantMap map;
    map.insert(inputIdKey, uuidToStrippedString(m_moduleID));
    map.insert(inputIndexKey, m_sourceChannel);
    map.insert(providerKey, m_pluginID);
    // The type and its display text are written together or not at all. The text is derived from
    // the type, so fromJSON() reads only the type.
    if (m_sourceType != SourceTypeNone) {
        map.insert(typeKey, sourceTypeToString(m_sourceType));
        map.insert(typeDisplayNameKey, sourceTypeToUserString(m_sourceType));
    }
    map.insert(inputNameKey, m_internalName);
    if (!m_userName.isEmpty())
        map.insert(inputUserNameKey, m_userName);
    // From here on a flag is written only when true, so a missing key stands for false when the
    // map is read into a new source.
    if (m_vtrControl)
        map.insert(transportControlKey, true);
    if (m_hasAncData)
        map.insert(ancDataKey, true);
    if (m_timecodeSource != TimecodeSourceNone)
        map.insert(timecodeSourceKey, timecodeSourceToString(m_timecodeSource));
    if (m_audioSource != AudioSourceNone)
        map.insert(audioSourceKey, audioSourceToString(m_audioSource));
    if (m_frameSyncMode != FrameSyncNone)
        map.insert(frameSyncModeKey, frameSyncModeToString(m_frameSyncMode));
    if (m_rs422Port != Rs422PortNone)
        map.insert(rs422PortKey, rs422PortToString(m_rs422Port));
    if (m_routerControl)
        map.insert(routerControlKey, true);
    // Tests for -1 and not for zero, because output 0 is a real value and has to be written.
    if (m_routerOutput != -1)
        map.insert(routerOutputKey, m_routerOutput);
    map.insert(frameFormatKey, m_frameFormat.toJSON());
    map.insert(audioInfoKey, m_audioInfo.toJSON());
    map.insert(serverUuidKey, uuidToStrippedString(m_serverID));
    if (m_streamFormat.isValid())
        map.insert(streamingKey, m_streamFormat.toJSON());
    // Tests presence, not emptiness: a list that was set but has no entries is still written,
    // which keeps it apart from one never set.
    if (m_properties.isPresent())
        map.insert(propertiesKey, sourcePropertiesToJSON(m_properties.value()));
    return map;
}

bool Source::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Calls the reader only when the key exists. A plain map.value() would give an invalid
    // QVariant for a missing key, and converting that would overwrite the member with false, 0 or
    // an empty text.
    const auto present = [&map](const QString &key, auto read) {
        const auto found = map.constFind(key);
        if (found != map.constEnd())
            read(*found);
    };
    // The ids, channel, plug-in, both names, frame format and audio information are read without
    // that test, so a missing key resets them. Reading into a source already in use therefore
    // mixes reset members with kept ones; start from a new Source when only the map should count.
    m_moduleID = QUuid(map.value(inputIdKey).toString());
    m_sourceChannel = map.value(inputIndexKey).toUInt();
    m_pluginID = map.value(providerKey).toString();
    present(typeKey, [this](const QVariant &v) { m_sourceType = sourceTypeFromString(v.toString()); });
    m_internalName = map.value(inputNameKey).toString();
    m_userName = map.value(inputUserNameKey).toString();
    present(transportControlKey, [this](const QVariant &v) { m_vtrControl = v.toBool(); });
    present(ancDataKey, [this](const QVariant &v) { m_hasAncData = v.toBool(); });
    present(timecodeSourceKey, [this](const QVariant &v) { m_timecodeSource = stringToTimecodeSource(v.toString()); });
    present(audioSourceKey, [this](const QVariant &v) { m_audioSource = stringToAudioSource(v.toString()); });
    present(frameSyncModeKey, [this](const QVariant &v) { m_frameSyncMode = stringToFrameSyncMode(v.toString()); });
    present(rs422PortKey, [this](const QVariant &v) { m_rs422Port = stringToRs422Port(v.toString()); });
    present(routerControlKey, [this](const QVariant &v) { m_routerControl = v.toBool(); });
    present(routerOutputKey, [this](const QVariant &v) { m_routerOutput = v.toInt(); });
    m_frameFormat = Media::FrameFormat::fromJSON(map.value(frameFormatKey));
    m_audioInfo = Media::AudioInfo::fromJSON(map.value(audioInfoKey));
    m_serverID = QUuid(map.value(serverUuidKey).toString());
    present(propertiesKey, [this](const QVariant &v) { setProperties(sourcePropertiesFromJSON(v)); });
    return true;
}

// For example, a stored source of plug-in "Card", channel 2, whose module id is no longer offered
// gets the first offered "Card" source with channel 2. The result is a copy, so changing it does
// not change the list.
Source Source::matchingSource(const QList<Source> &sources, const Source &source, bool sameServer)
{
    qCDebug(lcLibrary) << "matchingSource for" << source;
    Source match;
    // The module id alone decides in this pass; sameServer has no say, so a source with the same
    // id is taken even if its server id differs.
    for (const Source &candidate : sources) {
        if (candidate.m_moduleID == source.m_moduleID) {
            match = candidate;
            break;
        }
    }
    // A null wanted id can only hit a candidate whose id is null too. Such a candidate is not
    // valid, so the search goes on by plug-in and channel instead of stopping at it.
    if (!match.isValid()) {
        for (const Source &candidate : sources) {
            if (candidate.m_pluginID == source.m_pluginID && candidate.m_sourceChannel == source.m_sourceChannel
                && (!sameServer || candidate.m_serverID == source.m_serverID)) {
                // This candidate may itself lack a module id, so callers still have to test
                // isValid(), as matchingSources() does.
                match = candidate;
                break;
            }
        }
    }
    qCDebug(lcLibrary) << "matched:" << match;
    return match;
}

QList<Source> Source::matchingSources(const QList<Source> &available, const QList<Source> &wanted, bool sameServer)
{
    // The result can be shorter than the wanted list, so positions in the two need not correspond.
    // Two wanted sources that lead to the same offered one put it in the result twice.
    QList<Source> matches;
    for (const Source &source : wanted) {
        const Source match = matchingSource(available, source, sameServer);
        if (match.isValid())
            matches.append(match);
    }
    return matches;
}

// Compares state, not identity: two copies of one input differ as soon as their current timecode
// does. A new member has to be added here by hand, or changes to it go unnoticed.
bool Source::operator==(const Source &other) const
{
    return m_sourceType == other.m_sourceType && m_moduleID == other.m_moduleID
        && m_sourceChannel == other.m_sourceChannel && m_pluginID == other.m_pluginID
        && m_internalName == other.m_internalName && m_userName == other.m_userName
        && m_vtrControl == other.m_vtrControl && m_hasAncData == other.m_hasAncData
        && m_timecodeSource == other.m_timecodeSource && m_currentTimecode == other.m_currentTimecode
        && m_audioSource == other.m_audioSource && m_frameFormat == other.m_frameFormat
        && m_streamFormat == other.m_streamFormat && m_audioInfo == other.m_audioInfo && m_serverID == other.m_serverID
        && m_frameSyncMode == other.m_frameSyncMode && m_rs422Port == other.m_rs422Port
        && m_routerControl == other.m_routerControl && m_routerOutput == other.m_routerOutput
        && m_properties == other.m_properties;
}

bool sourcesSortLessThan(const Source &a, const Source &b)
{
    // Comparing channels as numbers puts channel 2 before channel 10. Equal sources compare false
    // both ways, which std::sort requires.
    if (a.pluginID() == b.pluginID())
        return a.sourceChannel() < b.sourceChannel();
    return a.pluginID() < b.pluginID();
}

void sort(QList<Source> &sources)
{
    // std::sort is not stable, so sources with the same plug-in and channel may end up in either
    // order.
    std::sort(sources.begin(), sources.end(), sourcesSortLessThan);
}

// The order and widths here are the binary format. The casts fix channel and router output at 32
// bits; a channel of 4294967295 travels as -1, and the reader's cast turns it back. A member added
// here also changes the sum in minimumSourceBytes.
QDataStream &operator<<(QDataStream &stream, const Source &source)
{
    return stream << source.serverID() << source.pluginID() << source.moduleID() << source.internalName()
                  << qint32(source.sourceChannel()) << source.userName() << source.frameFormat() << source.audioInfo()
                  << source.audioSource() << source.timecodeSource() << source.hasAncData()
                  << source.hasDeviceControl(DeviceTypeVTR) << source.frameSyncMode() << source.rs422Port()
                  << source.hasDeviceControl(DeviceTypeVideoRouter) << qint32(source.routerOutput());
}

QDataStream &operator>>(QDataStream &stream, Source &source)
{
    // Locals take the values first, in exactly the order they were written; their initial values
    // never reach the source if the read fails.
    QUuid serverID;
    QString pluginID;
    QUuid moduleID;
    QString internalName;
    qint32 channel = 0;
    QString userName;
    Media::FrameFormat frameFormat;
    Media::AudioInfo audioInfo;
    AudioSource audioSource = AudioSourceNone;
    TimecodeSource timecodeSource = TimecodeSourceNone;
    bool hasAncData = false;
    bool vtrControl = false;
    FrameSyncMode frameSyncMode = FrameSyncNone;
    Rs422Port rs422Port = Rs422PortNone;
    bool routerControl = false;
    qint32 routerOutput = 0;
    stream >> serverID >> pluginID >> moduleID >> internalName >> channel >> userName >> frameFormat >> audioInfo
        >> audioSource >> timecodeSource >> hasAncData >> vtrControl >> frameSyncMode >> rs422Port >> routerControl
        >> routerOutput;
    // QDataStream keeps its first error, so one test after the last read covers them all,
    // including an error from before this call.
    if (stream.status() != QDataStream::Ok)
        return stream;
    source.setServerID(serverID);
    source.setPluginID(pluginID);
    source.setModuleID(moduleID);
    source.setInternalName(internalName);
    source.setSourceChannel(static_cast<unsigned int>(channel));
    source.setUserName(userName);
    source.setFrameFormat(frameFormat);
    source.setAudioInfo(audioInfo);
    source.setAudioSource(audioSource);
    source.setTimecodeSource(timecodeSource);
    source.setHasAncData(hasAncData);
    source.setHasDeviceControl(DeviceTypeVTR, vtrControl);
    source.setFrameSyncMode(frameSyncMode);
    source.setRs422Port(rs422Port);
    source.setHasDeviceControl(DeviceTypeVideoRouter, routerControl);
    source.setRouterOutput(routerOutput);
    return stream;
}

// For this element type the compiler prefers these plain functions to Qt's list templates, so the
// reader below can check the count first.
QDataStream &operator<<(QDataStream &stream, const QList<Source> &sources)
{
    stream << quint32(sources.size());
    for (const Source &source : sources)
        stream << source;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, QList<Source> &sources)
{
    // Cleared before the count is read, so a failed read does not leave the caller with the old
    // sources.
    sources.clear();
    quint32 count = 0;
    stream >> count;
    // The smallest source is 106 bytes. With 1000 bytes left at most 9 sources fit, since 9 take
    // 954 and 10 would need 1060, so a count of 10 is refused.
    return appendCountedElements(stream, sources, count, minimumSourceBytes);
}

QDebug operator<<(QDebug debug, const Source &source)
{
    // Undoes noquote() for whatever the caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote();
    // Neither the module id nor the server id is printed, so in the matchingSource() log two
    // sources that differ only in those look the same.
    debug << "Source:\n " << source.pluginID() << source.internalName() << "on" << source.sourceChannel()
          << "(" + source.userName() + ")\n";
    debug << " VtrControl:" << source.hasDeviceControl(DeviceTypeVTR) << "\n";
    debug << " Format:" << source.frameFormat() << "\n";
    debug << " Audio:" << source.audioSource() << "Channels:" << source.audioInfo().channelCount() << "\n";
    debug << " Timecode:" << source.timecodeSource() << "\n";
    debug << " FrameSync:" << source.frameSyncMode() << "\n";
    debug << " Rs422Port:" << source.rs422Port() << " RouterControl:" << source.hasDeviceControl(DeviceTypeVideoRouter)
          << "\n";
    debug << " RouterOutput:" << source.routerOutput();
    return debug;
}

} // namespace Ingest
