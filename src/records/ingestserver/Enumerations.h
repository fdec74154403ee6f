#pragma once

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;
class QDebug;

// The small closed value sets of the ingest records. The numbers travel in data streams and
// settings, so they never change; each has an internal text (JSON records, REST queries) and
// most a user text. Unknown values give a fixed fallback text, unknown texts the value 0.
namespace Ingest {

enum AudioSource : qint32 {
    AudioSourceNone = 0,
    AudioSourceAIV = 1, // embedded in the video signal
    AudioSourceAESEBU = 2,
};
Q_DECLARE_FLAGS(AudioSources, AudioSource)

enum AudioLevelStandard : qint32 {
    AudioLevelStandardNone = 0,
    AudioLevelStandardSMPTE = 1,
    AudioLevelStandardEBU = 2,
};
Q_DECLARE_FLAGS(AudioLevelStandards, AudioLevelStandard)

// The kind of device that controls a source.
enum DeviceType : qint32 {
    DeviceTypeNone = 0,
    DeviceTypeVTR = 1, // transport control over RS-422
    DeviceTypeVideoRouter = 2,
};
Q_DECLARE_FLAGS(DeviceTypes, DeviceType)

enum FrameSyncMode : qint32 {
    FrameSyncNone = 0,
    FrameSyncDisabled = 1,
    FrameSyncRepeat = 2,
    FrameSyncResample = 4,
};
Q_DECLARE_FLAGS(FrameSyncModes, FrameSyncMode)

enum JobType : qint32 {
    JobTypeNone = 0,
    JobTypeUser = 1,
    JobTypeFileIngest = 2,
    JobTypeScheduled = 4,
    JobTypeAny = 7,
};
Q_DECLARE_FLAGS(JobTypes, JobType)

enum Rs422Port : qint32 {
    Rs422PortNone = 0,
    Rs422Port1 = 1,
    Rs422Port2 = 2,
    Rs422Port3 = 4,
    Rs422Port4 = 8,
    Rs422Port5 = 16,
    Rs422Port6 = 32,
    Rs422Port7 = 64,
    Rs422Port8 = 128,
};
Q_DECLARE_FLAGS(Rs422Ports, Rs422Port)

// Consecutive values, not bits.
enum SourceType : qint32 {
    SourceTypeNone = 0,
    SourceTypeSDI = 1,
    SourceTypeFile = 2,
    SourceTypeRaw = 3,
    SourceTypeTest = 4,
    SourceTypeStream = 5, // a network stream; shown as "NDI"
};

// "nosource", "AIV", "AES/EBU"; "unknown" otherwise.
QString audioSourceToString(AudioSource source);
// "Unknown", "Embedded", "AES/EBU"; "unknown" otherwise.
QString audioSourceToUserString(AudioSource source);
// "AIV" or "AES/EBU" in any case; anything else warns and gives 0.
AudioSource stringToAudioSource(const QString &text);
// The internal texts of the set bits, lowest first.
QStringList audioSourcesToStringList(AudioSources sources);
QList<AudioSource> allAudioSources();

// "nosource", "SMPTE", "EBU"; "unknown" otherwise.
QString audioLevelStandardToString(AudioLevelStandard standard);
QString audioLevelStandardToUserString(AudioLevelStandard standard);
// "SMPTE" or "EBU" in any case; anything else warns and gives 0.
AudioLevelStandard stringToAudioLevelStandard(const QString &text);
// 20 for SMPTE, 18 for EBU, 0 otherwise.
int audioLevelStandardToHeadroomdB(AudioLevelStandard standard);
QStringList audioLevelStandardsToStringList(AudioLevelStandards standards);
QList<AudioLevelStandard> allAudioLevelStandards();

// "none", "vtr", "video router"; a null text otherwise.
QString DeviceTypeToString(DeviceType type);
// Exact texts only, without a warning.
DeviceType DeviceTypeFromString(QString text);

QString frameSyncModeToString(FrameSyncMode mode);
QString frameSyncModeToUserString(FrameSyncMode mode);
// Any case; anything else warns and gives 0.
FrameSyncMode stringToFrameSyncMode(const QString &text);
// Repeat, resample, disabled, none: one list, made on first use.
const QList<FrameSyncMode> &allFrameSyncModes();

// The text of job records ("file ingest", "any type").
QString jobTypeToString(JobType type);
// The text of job queries ("file", "any").
QString jobTypeToInternalString(JobType type);
// Exact texts only, without a warning.
JobType jobTypeFromString(const QString &text);
JobType jobTypeFromInternalString(const QString &text);

QString rs422PortToString(Rs422Port port);
QString rs422PortToUserString(Rs422Port port);
// "none" or "port1" to "port8" in any case; anything else warns and gives 0.
Rs422Port stringToRs422Port(const QString &text);
// The zero-based number of a single port; -1 for none and for several ports.
qint8 rs422PortToId(Rs422Port port);
// -1 gives none; an id outside -1 to 7 warns and gives none.
Rs422Port idToRs422Port(qint8 id);
QStringList rs422PortsToStringList(Rs422Ports ports);
QStringList rs422PortsToUserStringList(Rs422Ports ports);
// The union of the ports the texts name; each unknown text warns.
Rs422Ports stringListToRs422Ports(const QStringList &texts);
// None first, then port 1 to port 8.
QList<Rs422Port> allPorts();

QString sourceTypeToString(SourceType type);
QString sourceTypeToUserString(SourceType type);
// Exact texts only, without a warning.
SourceType sourceTypeFromString(const QString &text);

// Each value and each set as one signed 32-bit integer; whatever number arrives is stored.
QDataStream &operator<<(QDataStream &stream, const AudioSource &value);
QDataStream &operator>>(QDataStream &stream, AudioSource &value);
QDataStream &operator<<(QDataStream &stream, const AudioSources &value);
QDataStream &operator>>(QDataStream &stream, AudioSources &value);
QDataStream &operator<<(QDataStream &stream, const AudioLevelStandard &value);
QDataStream &operator>>(QDataStream &stream, AudioLevelStandard &value);
QDataStream &operator<<(QDataStream &stream, const AudioLevelStandards &value);
QDataStream &operator>>(QDataStream &stream, AudioLevelStandards &value);
QDataStream &operator<<(QDataStream &stream, const DeviceType &value);
QDataStream &operator>>(QDataStream &stream, DeviceType &value);
QDataStream &operator<<(QDataStream &stream, const DeviceTypes &value);
QDataStream &operator>>(QDataStream &stream, DeviceTypes &value);
QDataStream &operator<<(QDataStream &stream, const FrameSyncMode &value);
QDataStream &operator>>(QDataStream &stream, FrameSyncMode &value);
QDataStream &operator<<(QDataStream &stream, const FrameSyncModes &value);
QDataStream &operator>>(QDataStream &stream, FrameSyncModes &value);
QDataStream &operator<<(QDataStream &stream, const JobType &value);
QDataStream &operator>>(QDataStream &stream, JobType &value);
QDataStream &operator<<(QDataStream &stream, const JobTypes &value);
QDataStream &operator>>(QDataStream &stream, JobTypes &value);
QDataStream &operator<<(QDataStream &stream, const Rs422Port &value);
QDataStream &operator>>(QDataStream &stream, Rs422Port &value);
QDataStream &operator<<(QDataStream &stream, const Rs422Ports &value);
QDataStream &operator>>(QDataStream &stream, Rs422Ports &value);

// A label, then the text.
QDebug operator<<(QDebug debug, AudioSource value);
QDebug operator<<(QDebug debug, AudioLevelStandard value);
QDebug operator<<(QDebug debug, AudioLevelStandards value);
QDebug operator<<(QDebug debug, DeviceType value);
QDebug operator<<(QDebug debug, FrameSyncMode value);
QDebug operator<<(QDebug debug, JobType value);
QDebug operator<<(QDebug debug, Rs422Port value);
QDebug operator<<(QDebug debug, Rs422Ports value);

} // namespace Ingest

Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::AudioSources)
Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::AudioLevelStandards)
Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::DeviceTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::FrameSyncModes)
Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::JobTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(Ingest::Rs422Ports)

Q_DECLARE_METATYPE(Ingest::AudioSource)
Q_DECLARE_METATYPE(Ingest::AudioSources)
Q_DECLARE_METATYPE(Ingest::AudioLevelStandard)
Q_DECLARE_METATYPE(Ingest::AudioLevelStandards)
Q_DECLARE_METATYPE(Ingest::DeviceType)
Q_DECLARE_METATYPE(Ingest::DeviceTypes)
Q_DECLARE_METATYPE(Ingest::FrameSyncMode)
Q_DECLARE_METATYPE(Ingest::FrameSyncModes)
Q_DECLARE_METATYPE(Ingest::JobType)
Q_DECLARE_METATYPE(Ingest::JobTypes)
Q_DECLARE_METATYPE(Ingest::Rs422Port)
Q_DECLARE_METATYPE(Ingest::Rs422Ports)
