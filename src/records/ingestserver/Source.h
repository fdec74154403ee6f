#pragma once

#include "media/audio/AudioInfo.h"
#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"
#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/IngestStreamFormat.h"
#include "records/ingestserver/SourceProperty.h"
#include "records/ingestserver/TimecodeSource.h"
#include "util/core/Maybe.h"

#include <QBitArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDataStream;
class QDebug;

namespace Ingest {

// One input an ingest server offers for capture: a channel of an input module of one of its
// capture plug-ins, with its names and formats, where its timecode and audio come from, and
// whether a VTR or a video router controls it. The module id is its identity.
class Source
{
public:
    Source() = default;
    Source(const QUuid &moduleID, const QString &pluginID, const QString &internalName, int channel);

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }
    QUuid moduleID() const { return m_moduleID; }
    void setModuleID(const QUuid &id) { m_moduleID = id; }
    unsigned int sourceChannel() const { return m_sourceChannel; }
    void setSourceChannel(unsigned int channel) { m_sourceChannel = channel; }
    QString pluginID() const { return m_pluginID; }
    void setPluginID(const QString &id) { m_pluginID = id; }
    QString internalName() const { return m_internalName; }
    void setInternalName(const QString &name) { m_internalName = name; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    bool hasAncData() const { return m_hasAncData; }
    void setHasAncData(bool has) { m_hasAncData = has; }
    TimecodeSource timecodeSource() const { return m_timecodeSource; }
    void setTimecodeSource(TimecodeSource source) { m_timecodeSource = source; }
    // Kept in memory only.
    Media::Timecode currentTimecode() const { return m_currentTimecode; }
    void setCurrentTimecode(const Media::Timecode &timecode) { m_currentTimecode = timecode; }
    AudioSource audioSource() const { return m_audioSource; }
    void setAudioSource(AudioSource source) { m_audioSource = source; }
    Media::FrameFormat frameFormat() const { return m_frameFormat; }
    void setFrameFormat(const Media::FrameFormat &format) { m_frameFormat = format; }
    IngestStreamFormat streamFormat() const { return m_streamFormat; }
    void setStreamFormat(const IngestStreamFormat &format) { m_streamFormat = format; }
    Media::AudioInfo audioInfo() const { return m_audioInfo; }
    void setAudioInfo(const Media::AudioInfo &info) { m_audioInfo = info; }
    QUuid serverID() const { return m_serverID; }
    void setServerID(const QUuid &id) { m_serverID = id; }
    FrameSyncMode frameSyncMode() const { return m_frameSyncMode; }
    void setFrameSyncMode(FrameSyncMode mode) { m_frameSyncMode = mode; }
    Rs422Port rs422Port() const { return m_rs422Port; }
    void setRs422Port(Rs422Port port) { m_rs422Port = port; }
    // -1: none.
    int routerOutput() const { return m_routerOutput; }
    void setRouterOutput(int output) { m_routerOutput = output; }
    // Absent until set or read; an empty list is present.
    const Maybe<QList<SourceProperty>> &properties() const { return m_properties; }
    void setProperties(const QList<SourceProperty> &properties) { m_properties.set(properties); }

    // The VTR flag for DeviceTypeVTR, the router flag for DeviceTypeVideoRouter, false for any
    // other kind (and setting one does nothing).
    bool hasDeviceControl(DeviceType type) const;
    void setHasDeviceControl(DeviceType type, bool has);
    QBitArray audioChannels() const { return m_audioInfo.sourceChannels(); }
    // The user name, else the internal name, else "plug-in channel"; empty without a plug-in.
    QString displayName() const;
    // A plug-in and a module id.
    bool isValid() const { return !m_pluginID.isEmpty() && !m_moduleID.isNull(); }

    QVariant toJSON() const;
    // Always true. Keys read only when present leave their member as it was.
    bool fromJSON(const QVariant &value);

    // The offered source that stands for a stored one: the first with the same module id, else
    // (or when that one has no plug-in or no id) the first with the same plug-in and channel,
    // and with sameServer also the same server. An invalid source when nothing matches.
    static Source matchingSource(const QList<Source> &sources, const Source &source, bool sameServer);
    // The valid matches of the wanted sources, in their order.
    static QList<Source> matchingSources(const QList<Source> &available, const QList<Source> &wanted, bool sameServer);

    // Member by member (frame formats as their own == compares them).
    bool operator==(const Source &other) const;
    bool operator!=(const Source &other) const { return !(*this == other); }

private:
    SourceType m_sourceType = SourceTypeNone;
    QUuid m_moduleID;
    unsigned int m_sourceChannel = 0;
    QString m_pluginID;
    QString m_internalName;
    QString m_userName;
    bool m_vtrControl = false;
    bool m_hasAncData = false;
    TimecodeSource m_timecodeSource = TimecodeSourceVITC;
    Media::Timecode m_currentTimecode;
    AudioSource m_audioSource = AudioSourceAIV;
    Media::FrameFormat m_frameFormat;
    IngestStreamFormat m_streamFormat;
    Media::AudioInfo m_audioInfo;
    QUuid m_serverID;
    FrameSyncMode m_frameSyncMode = FrameSyncNone;
    Rs422Port m_rs422Port = Rs422PortNone;
    bool m_routerControl = false;
    int m_routerOutput = -1;
    Maybe<QList<SourceProperty>> m_properties;
};

// Plug-in first, then channel as a number.
bool sourcesSortLessThan(const Source &a, const Source &b);
void sort(QList<Source> &sources);

// Sixteen members, server id first and router output last; source type, current timecode,
// stream format and properties do not travel, and a read keeps them. A read that fails changes
// nothing.
QDataStream &operator<<(QDataStream &stream, const Source &source);
QDataStream &operator>>(QDataStream &stream, Source &source);
// Qt's list form (an unsigned count, then the sources); a count that the bytes left cannot hold
// is refused before anything is read.
QDataStream &operator<<(QDataStream &stream, const QList<Source> &sources);
QDataStream &operator>>(QDataStream &stream, QList<Source> &sources);

QDebug operator<<(QDebug debug, const Source &source);

} // namespace Ingest

Q_DECLARE_METATYPE(Ingest::Source)
