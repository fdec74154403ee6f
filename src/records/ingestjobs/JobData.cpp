#include "records/ingestjobs/JobData.h"

#include "JobJsonValues.h"
#include "LibraryLogging.h"
#include "records/base/SystemData.h"
#include "util/binary/Inflate.h"
#include "util/json/JSON.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QVariantMap>
#include <QtEndian>

namespace Ingest {

namespace {

const QString jobIdKey = QStringLiteral("job_id");
const QString jobTypeKey = QStringLiteral("job_type");
const QString nameKey = QStringLiteral("name");
const QString thumbnailKey = QStringLiteral("thumbnail");
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");
const QString channelsKey = QStringLiteral("channels");
const QString scheduleKey = QStringLiteral("schedule");
const QString sequenceDataKey = QStringLiteral("sequence_data");
const QString userKey = QStringLiteral("user");
const QString passwordKey = QStringLiteral("password");
const QString requestedStartKey = QStringLiteral("requested_start_timecode");
const QString requestedEndKey = QStringLiteral("requested_end_timecode");
const QString actualStartKey = QStringLiteral("actual_start_timecode");
const QString actualEndKey = QStringLiteral("actual_end_timecode");
const QString currentTimecodeKey = QStringLiteral("current_timecode");
const QString stateKey = QStringLiteral("state");
const QString createdKey = QStringLiteral("created");
const QString startedKey = QStringLiteral("started");
const QString completedKey = QStringLiteral("completed");
const QString progressKey = QStringLiteral("progress");
const QString captureIdKey = QStringLiteral("capture_id");
const QString eventsKey = QStringLiteral("events");
const QString orderKey = QStringLiteral("order");
const QString attemptsKey = QStringLiteral("attempts");
const QString customConfigurationNameKey = QStringLiteral("custom_configuration_name");
const QString customConfigurationIdKey = QStringLiteral("custom_configuration_id");
const QString stoppedByKey = QStringLiteral("stopped_by");

constexpr int maximumEvents = 50;

// A password is a few dozen bytes: a reply's that claims more, or inflates to more, reads as
// none (qUncompress would allocate what the claim says, and grow past it without bound).
constexpr int maximumPasswordBytes = 4096;

QString passwordFromBase64(const QString &text)
{
    const QByteArray compressed = QByteArray::fromBase64(text.toLatin1());
    if (compressed.size() < 4 || qFromBigEndian<quint32>(compressed.constData()) > quint32(maximumPasswordBytes))
        return QString();
    Binary::InflateResult result = Binary::InflateResult::NotZlib;
    const QByteArray bytes = Binary::inflateCompressed(compressed, maximumPasswordBytes, result);
    if (result != Binary::InflateResult::Inflated)
        return QString();
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

void insertTimecode(QVariantMap &map, const QString &key, const Media::Timecode &timecode)
{
    if (!timecode.isNull())
        map.insert(key, JobJson::timecodeText(timecode));
}

void readTimecode(const QVariantMap &map, const QString &key, Media::Timecode &timecode)
{
    if (map.contains(key))
        timecode = JobJson::timecodeFrom(map.value(key));
}

void insertTime(QVariantMap &map, const QString &key, const QDateTime &time)
{
    if (time.isValid())
        map.insert(key, Qorm::SystemData::dateToStringOrNull(time));
}

void readTime(const QVariantMap &map, const QString &key, QDateTime &time)
{
    if (map.contains(key))
        time = Qorm::SystemData::dateFromString(map.value(key).toString());
}

// Returns whether the target's value changed.
template<typename T>
bool take(T &target, const T &source)
{
    if (target == source)
        return false;
    target = source;
    return true;
}

bool takeTimecode(Media::Timecode &target, const Media::Timecode &source)
{
    if (!(target != source))
        return false;
    target = source;
    return true;
}

} // namespace

JobType JobData::jobType() const
{
    if (m_schedule.isValid())
        return JobTypeScheduled;
    if (!m_channels.isEmpty() && !m_channels.first().sources().isEmpty()
        && m_channels.first().sources().first().isFileIngest())
        return JobTypeFileIngest;
    return m_jobType;
}

QString JobData::passwordBase64() const
{
    return QString::fromLatin1(qCompress(m_password.toUtf8()).toBase64());
}

bool JobData::usesThisServer(const QUuid &serverID) const
{
    for (const JobChannelData &channel : m_channels) {
        if (channel.serverID() == serverID)
            return true;
    }
    return false;
}

void JobData::addEvent(const JobEventData &event)
{
    if (!event.isValid())
        return;
    if (m_events.size() < maximumEvents) {
        m_events << event;
    } else if (m_events.size() == maximumEvents) {
        m_events << JobEventData(JobEventData::SeverityWarning, QStringLiteral("TOO_MANY_EVENTS_IN_JOB"),
            QStringLiteral("Too many events in job"), QStringLiteral("ingest:warning:capture"));
    }
}

bool JobData::hasEvents(JobEventData::Severity severity) const
{
    for (const JobEventData &event : m_events) {
        if (event.severity() >= severity)
            return true;
    }
    return false;
}

QString JobData::eventsAsString(
    const QString &separator, JobEventData::Severity minimum, JobEventData::Severity maximum) const
{
    QStringList descriptions;
    for (const JobEventData &event : m_events) {
        if (event.severity() >= minimum && event.severity() <= maximum)
            descriptions << event.description();
    }
    return descriptions.join(separator);
}

QByteArray JobData::channelsToBytes() const
{
    QVariantList channels;
    for (const JobChannelData &channel : m_channels)
        channels << channel.toJSON();
    return JSON::VariantToJSON(channels);
}

bool JobData::channelsFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        qCWarning(lcLibrary) << "channelsFromBytes: empty data";
        return false;
    }
    const QVariant value = JSON::JSONToVariant(bytes);
    if (value.type() != QVariant::List) {
        qCWarning(lcLibrary) << "channelsFromBytes: cannot convert data to list";
        return false;
    }
    QList<JobChannelData> channels;
    for (const QVariant &element : value.toList()) {
        JobChannelData channel;
        channel.fromJSON(element);
        channels << channel;
    }
    m_channels = channels;
    return true;
}

QByteArray JobData::scheduleToBytes() const
{
    return JSON::VariantToJSON(m_schedule.toJSON());
}

bool JobData::scheduleFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        qCWarning(lcLibrary) << "scheduleFromBytes: empty data";
        return false;
    }
    m_schedule.fromJSON(JSON::JSONToVariant(bytes));
    return true;
}

QByteArray JobData::sequenceToBytes() const
{
    return JSON::VariantToJSON(m_sequenceData.toJSON());
}

bool JobData::sequenceFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    m_sequenceData.fromJSON(JSON::JSONToVariant(bytes));
    return true;
}

QByteArray JobData::eventsToBytes() const
{
    QVariantList events;
    for (const JobEventData &event : m_events)
        events << event.toJSON();
    return JSON::VariantToJSON(events);
}

bool JobData::eventsFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    const QVariant value = JSON::JSONToVariant(bytes);
    if (value.type() != QVariant::List) {
        qCWarning(lcLibrary) << "eventsFromBytes: cannot convert data to list";
        return false;
    }
    QList<JobEventData> events;
    for (const QVariant &element : value.toList()) {
        JobEventData event;
        event.fromJSON(element);
        events << event;
    }
    m_events = events;
    return true;
}

void JobData::updateOutputClipData(
    int channelDatabaseID, int sourceDatabaseID, const JobOutputData &output, const JobOutputClipData &clip)
{
    for (JobChannelData &channel : m_channels) {
        if (channel.databaseID() != channelDatabaseID)
            continue;
        for (JobSourceData &source : channel.sources()) {
            if (source.databaseID != sourceDatabaseID)
                continue;
            for (JobOutputData &existing : source.outputs()) {
                if (existing.databaseID != output.databaseID)
                    continue;
                for (JobOutputClipData &known : existing.clips) {
                    if (known.clipID() == clip.clipID()) {
                        known.update(clip);
                        return;
                    }
                }
                existing.clips << clip;
                return;
            }
        }
    }
    qCWarning(lcLibrary) << "JobData::updateClipIDs() could not update data for channel:" << channelDatabaseID;
}

QVariant JobData::toJSON() const
{
    QVariantMap map;
    if (!m_jobID.isNull())
        map.insert(jobIdKey, uuidToStrippedString(m_jobID));
    map.insert(jobTypeKey, jobTypeToString(jobType()));
    if (!m_jobName.isEmpty())
        map.insert(nameKey, m_jobName);
    if (!m_thumbnailID.isEmpty()) {
        map.insert(thumbnailKey, m_thumbnailID);
        map.insert(
            thumbnailPathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailID));
    }
    QVariantList channels;
    for (const JobChannelData &channel : m_channels)
        channels << channel.toJSON();
    map.insert(channelsKey, channels);
    if (m_schedule.isValid())
        map.insert(scheduleKey, m_schedule.toJSON());
    if (m_sequenceData.isValid())
        map.insert(sequenceDataKey, m_sequenceData.toJSON());
    if (!m_user.isEmpty())
        map.insert(userKey, m_user);
    if (!m_password.isEmpty())
        map.insert(passwordKey, passwordBase64());
    insertTimecode(map, requestedStartKey, m_requestedStartTimecode);
    insertTimecode(map, requestedEndKey, m_requestedEndTimecode);
    insertTimecode(map, actualStartKey, m_actualStartTimecode);
    insertTimecode(map, actualEndKey, m_actualEndTimecode);
    insertTimecode(map, currentTimecodeKey, m_currentTimecode);
    // A job the server has not taken yet carries none of its progress.
    if (m_state != JobStateInvalid) {
        map.insert(stateKey, jobStateToString(m_state));
        insertTime(map, createdKey, m_created);
        insertTime(map, startedKey, m_started);
        insertTime(map, completedKey, m_completed);
        if (m_progress >= 0)
            map.insert(progressKey, m_progress);
        if (m_captureDatabaseID > 0)
            map.insert(captureIdKey, m_captureDatabaseID);
        if (!m_events.isEmpty()) {
            QVariantList events;
            for (const JobEventData &event : m_events)
                events << event.toJSON();
            map.insert(eventsKey, events);
        }
    }
    if (m_order != -1)
        map.insert(orderKey, m_order);
    map.insert(attemptsKey, m_attempts);
    if (!m_customConfigurationName.isEmpty())
        map.insert(customConfigurationNameKey, m_customConfigurationName);
    if (m_customConfigurationId > 0)
        map.insert(customConfigurationIdKey, m_customConfigurationId);
    if (!m_stoppedBy.isEmpty())
        map.insert(stoppedByKey, m_stoppedBy);
    return map;
}

bool JobData::fromJSON(const QVariant &value, QString *)
{
    const QVariantMap map = value.toMap();
    m_jobID = JobJson::uuidFrom(map.value(jobIdKey));
    m_jobName.clear();
    if (map.contains(nameKey))
        m_jobName = map.value(nameKey).toString();
    m_thumbnailID.clear();
    if (map.contains(thumbnailKey))
        m_thumbnailID = map.value(thumbnailKey).toString();
    if (map.contains(channelsKey)) {
        m_channels.clear();
        for (const QVariant &element : JobJson::listOrSingle(map.value(channelsKey))) {
            JobChannelData channel;
            if (channel.fromJSON(element))
                m_channels << channel;
        }
    }
    if (map.contains(orderKey))
        m_order = map.value(orderKey).toInt();
    if (map.contains(scheduleKey))
        m_schedule.fromJSON(map.value(scheduleKey));
    if (map.contains(sequenceDataKey))
        m_sequenceData.fromJSON(map.value(sequenceDataKey));
    m_user = map.value(userKey).toString();
    if (map.contains(passwordKey))
        m_password = passwordFromBase64(map.value(passwordKey).toString());
    readTimecode(map, requestedStartKey, m_requestedStartTimecode);
    readTimecode(map, requestedEndKey, m_requestedEndTimecode);
    readTimecode(map, actualStartKey, m_actualStartTimecode);
    readTimecode(map, actualEndKey, m_actualEndTimecode);
    readTimecode(map, currentTimecodeKey, m_currentTimecode);
    if (map.contains(stateKey)) {
        m_state = jobStateFromString(map.value(stateKey).toString());
        readTime(map, createdKey, m_created);
        readTime(map, startedKey, m_started);
        readTime(map, completedKey, m_completed);
        m_progress = map.value(progressKey).toInt();
        if (map.contains(captureIdKey))
            m_captureDatabaseID = map.value(captureIdKey).toInt();
        if (map.contains(eventsKey)) {
            m_events.clear();
            for (const QVariant &element : JobJson::listOrSingle(map.value(eventsKey))) {
                JobEventData event;
                event.fromJSON(element);
                m_events << event;
            }
        }
    }
    m_attempts = 0;
    if (map.contains(attemptsKey))
        m_attempts = map.value(attemptsKey).toInt();
    if (map.contains(customConfigurationNameKey))
        m_customConfigurationName = map.value(customConfigurationNameKey).toString();
    if (map.contains(customConfigurationIdKey))
        m_customConfigurationId = map.value(customConfigurationIdKey).toInt();
    // The server's text counts only when nothing in the job itself says what it is.
    m_jobType = JobTypeUser;
    if (m_schedule.isValid())
        m_jobType = JobTypeScheduled;
    else if (!m_channels.isEmpty() && !m_channels.first().sources().isEmpty()
        && m_channels.first().sources().first().isFileIngest())
        m_jobType = JobTypeFileIngest;
    else if (map.contains(jobTypeKey))
        m_jobType = jobTypeFromString(map.value(jobTypeKey).toString());
    if (map.contains(stoppedByKey))
        m_stoppedBy = map.value(stoppedByKey).toString();
    return true;
}

bool jobDiff(JobData &target, const JobData &source)
{
    if (target.m_jobID.isNull() || source.m_jobID.isNull()) {
        qCWarning(lcLibrary) << "jobDiff: job is invalid";
        return false;
    }
    if (target.m_jobID != source.m_jobID) {
        qCWarning(lcLibrary) << "jobDiff: job ids are expected to be the same";
        return false;
    }
    bool changed = false;
    changed |= take(target.m_jobName, source.m_jobName);
    changed |= take(target.m_user, source.m_user);
    changed |= take(target.m_password, source.m_password);
    // Nested records count by what their JSON carries.
    if (target.channelsToBytes() != source.channelsToBytes()) {
        target.m_channels = source.m_channels;
        changed = true;
    }
    JobScheduleData &schedule = target.m_schedule;
    const JobScheduleData &otherSchedule = source.m_schedule;
    if (schedule.repeatInterval() != otherSchedule.repeatInterval()) {
        schedule.setRepeatInterval(otherSchedule.repeatInterval());
        changed = true;
    }
    if (schedule.repeatCount() != otherSchedule.repeatCount()) {
        schedule.setRepeatCount(otherSchedule.repeatCount());
        changed = true;
    }
    if (schedule.startDate() != otherSchedule.startDate()) {
        schedule.setStartDate(otherSchedule.startDate());
        changed = true;
    }
    changed |= takeTimecode(target.m_requestedStartTimecode, source.m_requestedStartTimecode);
    changed |= takeTimecode(target.m_requestedEndTimecode, source.m_requestedEndTimecode);
    changed |= takeTimecode(target.m_actualStartTimecode, source.m_actualStartTimecode);
    changed |= takeTimecode(target.m_actualEndTimecode, source.m_actualEndTimecode);
    changed |= take(target.m_state, source.m_state);
    changed |= take(target.m_order, source.m_order);
    changed |= take(target.m_created, source.m_created);
    changed |= take(target.m_started, source.m_started);
    changed |= take(target.m_completed, source.m_completed);
    changed |= take(target.m_progress, source.m_progress);
    if (source.m_captureDatabaseID > 0)
        changed |= take(target.m_captureDatabaseID, source.m_captureDatabaseID);
    if (target.eventsToBytes() != source.eventsToBytes()) {
        target.m_events = source.m_events;
        changed = true;
    }
    changed |= takeTimecode(target.m_currentTimecode, source.m_currentTimecode);
    if (JSON::VariantToJSON(target.m_sequenceData.toJSON()) != JSON::VariantToJSON(source.m_sequenceData.toJSON())) {
        target.m_sequenceData = source.m_sequenceData;
        changed = true;
    }
    changed |= take(target.m_attempts, source.m_attempts);
    changed |= take(target.m_customConfigurationName, source.m_customConfigurationName);
    if (source.m_customConfigurationId > 0)
        changed |= take(target.m_customConfigurationId, source.m_customConfigurationId);
    changed |= take(target.m_stoppedBy, source.m_stoppedBy);
    changed |= take(target.m_thumbnailID, source.m_thumbnailID);
    return changed;
}

} // namespace Ingest
