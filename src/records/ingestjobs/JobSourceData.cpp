/*
 * Builds, changes and serialises one source of a job, whose role decides whether it counts as
 * valid. The constructors and setJobSourceClipDataList() set the role along with the data that
 * belongs to it, while the black setters change only the black state and the name. toJSON() leaves
 * out most unset values, and fromJSON() first calls clear() and then fills in the keys it finds,
 * so absent keys end up at their defaults, the device name excepted. Clips and outputs are nested
 * lists whose elements convert themselves.
 */
#include "records/ingestjobs/JobSourceData.h"

#include "JobJsonValues.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString roleKey = QStringLiteral("role");
const QString sourceIdKey = QStringLiteral("source_id");
const QString sourceNameKey = QStringLiteral("source_name");
const QString timecodeSourceKey = QStringLiteral("timecode_source");
const QString sourceClipsKey = QStringLiteral("source_clips");
const QString sequenceStartKey = QStringLiteral("sequence_start_timecode");
const QString sequenceIdKey = QStringLiteral("sequence_id");
const QString deviceNameKey = QStringLiteral("device_name");
const QString routerInputKey = QStringLiteral("router_input");
const QString outputsKey = QStringLiteral("outputs");
const QString blackDurationKey = QStringLiteral("black_duration");

const QString blackName = QStringLiteral("BLACK");

} // namespace

JobSourceData::JobSourceData(
    const QUuid &sourceID, const QString &sourceName, TimecodeSource timecodeSource, int routerInput)
    : m_sourceID(sourceID)
    , m_sourceName(sourceName)
    , m_sourceTimecodeSource(timecodeSource)
    , m_routerInput(routerInput)
    , m_role(SourceRoleSDIIngest)
{
}

JobSourceData::JobSourceData(const QString &sourceName)
    : m_sourceName(sourceName)
    , m_role(SourceRoleSDIIngest)
{
}

// Delegates to the list constructor, so a single clip and a list of one give the same source, role
// included.
JobSourceData::JobSourceData(const JobSourceClipData &clip)
    : JobSourceData(QList<JobSourceClipData> {clip})
{
}

JobSourceData::JobSourceData(const QList<JobSourceClipData> &clips)
    : m_clips(clips)
    , m_role(SourceRoleFileIngest)
{
}

JobSourceData::JobSourceData(const QList<JobSourceClipData> &clips, const Media::Timecode &sequenceStart)
    : m_clips(clips)
    , m_sequenceStart(sequenceStart)
    , m_role(SourceRoleFileIngest)
{
}

QString JobSourceData::roleToString(SourceRole role)
{
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when a role is added. A value outside the enum, such as 7 cast to a role, drops out of the
    // switch to the last return.
    switch (role) {
    case SourceRoleNotSet:
        return QStringLiteral("not_set");
    case SourceRoleSDIIngest:
        return QStringLiteral("sdi_ingest");
    case SourceRoleFileIngest:
        return QStringLiteral("file_ingest");
    case SourceRolePlayout:
        return QStringLiteral("playout");
    }
    return QStringLiteral("invalid");
}

JobSourceData::SourceRole JobSourceData::roleFromString(const QString &text)
{
    // Matching against roleToString() keeps the texts in one place. A new role must also be added
    // to this list, or its text reads back as not set.
    for (SourceRole role : {SourceRoleSDIIngest, SourceRoleFileIngest, SourceRolePlayout}) {
        if (text == roleToString(role))
            return role;
    }
    return SourceRoleNotSet;
}

void JobSourceData::setJobSourceClipDataList(
    const QList<JobSourceClipData> &clips, const Media::Timecode &sequenceStart)
{
    m_clips = clips;
    m_sequenceStart = sequenceStart;
    m_role = SourceRoleFileIngest;
    // A file source has no live input, so what identified one is reset. The sequence id, device
    // name, router input, outputs and black state stay as they were.
    m_sourceID = QUuid();
    m_sourceName.clear();
    m_sourceTimecodeSource = TimecodeSourceNone;
}

void JobSourceData::setBlack(const Media::Timecode &duration)
{
    // The role is left alone, so a default-constructed source made black is still not valid until
    // a role is set.
    m_black = true;
    m_blackDuration = duration;
    m_sourceName = blackName;
}

void JobSourceData::setBlack(bool black)
{
    if (black) {
        // The Timecode argument selects the other overload, so this does not call itself, and the
        // name is set there as well.
        setBlack(Media::Timecode(0, 0, 0, 1, Media::FrameRate(Media::FrameRate::Rate25)));
        return;
    }
    m_black = false;
    m_blackDuration = Media::Timecode();
}

bool JobSourceData::isValid() const
{
    return m_role == SourceRoleSDIIngest || m_role == SourceRoleFileIngest || m_role == SourceRolePlayout;
}

void JobSourceData::clear()
{
    // The name has to be copied first, because the assignment overwrites every member, including
    // the public databaseID, which goes back to -1.
    const QString deviceName = m_deviceName;
    *this = JobSourceData();
    m_deviceName = deviceName;
}

QVariant JobSourceData::toJSON() const
{
    QVariantMap map;
    map.insert(roleKey, roleToString(m_role));
    if (!m_sourceID.isNull())
        map.insert(sourceIdKey, uuidToStrippedString(m_sourceID));
    if (!m_sourceName.isEmpty())
        map.insert(sourceNameKey, m_sourceName);
    if (m_sourceTimecodeSource != TimecodeSourceNone)
        map.insert(timecodeSourceKey, timecodeSourceToString(m_sourceTimecodeSource));
    if (!m_clips.isEmpty()) {
        QVariantList clips;
        for (const JobSourceClipData &clip : m_clips)
            clips << clip.toJSON();
        map.insert(sourceClipsKey, clips);
    }
    if (!m_sequenceStart.isNull())
        map.insert(sequenceStartKey, JobJson::timecodeText(m_sequenceStart));
    // Sequence ids count from 1, so 0 is left out here, whereas router input 0 is a real input and
    // is written below.
    if (m_sequenceID > 0)
        map.insert(sequenceIdKey, m_sequenceID);
    if (!m_deviceName.isEmpty())
        map.insert(deviceNameKey, m_deviceName);
    if (m_routerInput >= 0)
        map.insert(routerInputKey, m_routerInput);
    // Unlike the clips, the outputs are written even when there are none, as an empty list.
    QVariantList outputs;
    for (const JobOutputData &output : m_outputs)
        outputs << output.toJSON(0);
    map.insert(outputsKey, outputs);
    // The presence of this key is itself the black flag: there is no separate boolean, and
    // fromJSON() turns black on whenever it finds the key, whatever the duration reads as.
    if (m_black)
        map.insert(blackDurationKey, JobJson::timecodeText(m_blackDuration));
    return map;
}

bool JobSourceData::fromJSON(const QVariant &value)
{
    // Because clear() keeps the device name, a map without that key leaves the name already held.
    // It also resets databaseID, which is not in the JSON, so a caller that relies on it must set
    // it again after reading.
    clear();
    const QVariantMap map = value.toMap();
    if (map.contains(roleKey))
        m_role = roleFromString(map.value(roleKey).toString());
    if (map.contains(sourceIdKey))
        m_sourceID = JobJson::uuidFrom(map.value(sourceIdKey));
    if (map.contains(sourceNameKey))
        m_sourceName = map.value(sourceNameKey).toString();
    if (map.contains(timecodeSourceKey))
        m_sourceTimecodeSource = stringToTimecodeSource(map.value(timecodeSourceKey).toString());
    if (map.contains(sourceClipsKey)) {
        m_clips.clear();
        for (const QVariant &element : map.value(sourceClipsKey).toList()) {
            // Each element needs a fresh clip: JobSourceClipData::fromJSON() resets nothing, so a
            // reused one would carry, say, the trim points of the previous element into one that
            // has none.
            JobSourceClipData clip;
            if (clip.fromJSON(element))
                m_clips << clip;
        }
    }
    if (map.contains(sequenceStartKey))
        m_sequenceStart = JobJson::timecodeFrom(map.value(sequenceStartKey));
    if (map.contains(sequenceIdKey))
        m_sequenceID = map.value(sequenceIdKey).toInt();
    if (map.contains(deviceNameKey))
        m_deviceName = map.value(deviceNameKey).toString();
    if (map.contains(routerInputKey))
        m_routerInput = map.value(routerInputKey).toInt();
    if (map.contains(outputsKey)) {
        m_outputs.clear();
        for (const QVariant &element : map.value(outputsKey).toList()) {
            JobOutputData output;
            if (output.fromJSON(element))
                m_outputs << output;
        }
    }
    if (map.contains(blackDurationKey)) {
        m_black = true;
        m_blackDuration = JobJson::timecodeFrom(map.value(blackDurationKey));
    }
    return true;
}

} // namespace Ingest
