#pragma once

#include "media/core/Timecode.h"
#include "records/ingestjobs/JobChannelData.h"
#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/JobEventData.h"
#include "records/ingestserver/JobScheduleData.h"
#include "records/ingestserver/JobSequenceData.h"
#include "util/core/Maybe.h"
#include "util/rest/JobState.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Ingest {

// One recording job on an ingest server: its owner, the channels and sources it records, when
// it runs, how far it got and what happened to it. The REST client sends it as JSON and reads
// it back from the server's replies; the capture interface keeps a copy per job it polls.
class JobData
{
public:
    JobData() = default;

    Maybe<int> databaseID() const { return m_databaseID; }
    void setDatabaseID(int id) { m_databaseID.set(id); }
    QUuid jobID() const { return m_jobID; }
    void setJobID(const QUuid &id) { m_jobID = id; }
    // The effective type: scheduled with a valid schedule, else file ingest when the first
    // channel's first source ingests files, else the stored type.
    JobType jobType() const;
    void setJobType(JobType type) { m_jobType = type; }
    QString jobName() const { return m_jobName; }
    void setJobName(const QString &name) { m_jobName = name; }
    QString thumbnailID() const { return m_thumbnailID; }
    void setThumbnailID(const QString &id) { m_thumbnailID = id; }
    QString user() const { return m_user; }
    void setUser(const QString &user) { m_user = user; }
    // Kept in memory as given; it leaves only in the encoded form, and never reaches a log.
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    // Base64 of the compressed UTF-8 bytes, as "password" carries it.
    QString passwordBase64() const;

    const QList<JobChannelData> &channels() const { return m_channels; }
    QList<JobChannelData> &channels() { return m_channels; }
    void setChannels(const QList<JobChannelData> &channels) { m_channels = channels; }
    void addChannel(const JobChannelData &channel) { m_channels << channel; }
    // Whether some channel belongs to that server.
    bool usesThisServer(const QUuid &serverID) const;

    const JobScheduleData &schedule() const { return m_schedule; }
    JobScheduleData &schedule() { return m_schedule; }
    void setSchedule(const JobScheduleData &schedule) { m_schedule = schedule; }

    Media::Timecode requestedStartTimecode() const { return m_requestedStartTimecode; }
    void setRequestedStartTimecode(const Media::Timecode &timecode) { m_requestedStartTimecode = timecode; }
    Media::Timecode requestedEndTimecode() const { return m_requestedEndTimecode; }
    void setRequestedEndTimecode(const Media::Timecode &timecode) { m_requestedEndTimecode = timecode; }
    Media::Timecode actualStartTimecode() const { return m_actualStartTimecode; }
    void setActualStartTimecode(const Media::Timecode &timecode) { m_actualStartTimecode = timecode; }
    Media::Timecode actualEndTimecode() const { return m_actualEndTimecode; }
    void setActualEndTimecode(const Media::Timecode &timecode) { m_actualEndTimecode = timecode; }

    JobState state() const { return m_state; }
    void setState(JobState state) { m_state = state; }
    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }
    QDateTime created() const { return m_created; }
    void setCreated(const QDateTime &time) { m_created = time; }
    QDateTime started() const { return m_started; }
    void setStarted(const QDateTime &time) { m_started = time; }
    QDateTime completed() const { return m_completed; }
    void setCompleted(const QDateTime &time) { m_completed = time; }
    int progress() const { return m_progress; }
    void setProgress(int progress) { m_progress = progress; }
    int captureDatabaseID() const { return m_captureDatabaseID; }
    void setCaptureDatabaseID(int id) { m_captureDatabaseID = id; }

    QList<JobEventData> events() const { return m_events; }
    void setEvents(const QList<JobEventData> &events) { m_events = events; }
    // The list becomes this one event.
    void setEvent(const JobEventData &event) { m_events = {event}; }
    // Valid events only, at most 50; the one that would be the 51st becomes the
    // "TOO_MANY_EVENTS_IN_JOB" warning, and later ones are dropped.
    void addEvent(const JobEventData &event);
    // Whether some event is at least that severe.
    bool hasEvents(JobEventData::Severity severity) const;
    // The descriptions of the events within the severities (both included), joined.
    QString eventsAsString(
        const QString &separator, JobEventData::Severity minimum, JobEventData::Severity maximum) const;

    Media::Timecode currentTimecode() const { return m_currentTimecode; }
    void setCurrentTimecode(const Media::Timecode &timecode) { m_currentTimecode = timecode; }
    const JobSequenceData &sequenceData() const { return m_sequenceData; }
    JobSequenceData &sequenceData() { return m_sequenceData; }
    void setSequenceData(const JobSequenceData &data) { m_sequenceData = data; }
    int attempts() const { return m_attempts; }
    void setAttempts(int attempts) { m_attempts = attempts; }
    void incrementAttempts() { ++m_attempts; }
    QString customConfigurationName() const { return m_customConfigurationName; }
    void setCustomConfigurationName(const QString &name) { m_customConfigurationName = name; }
    int customConfigurationId() const { return m_customConfigurationId; }
    void setCustomConfigurationId(int id) { m_customConfigurationId = id; }
    QString stoppedBy() const { return m_stoppedBy; }
    void setStoppedBy(const QString &user) { m_stoppedBy = user; }

    // A job id.
    bool isValid() const { return !m_jobID.isNull(); }

    // Compact JSON of each part; the readers keep what they had when the bytes give nothing.
    QByteArray channelsToBytes() const;
    bool channelsFromBytes(const QByteArray &bytes);
    QByteArray scheduleToBytes() const;
    bool scheduleFromBytes(const QByteArray &bytes);
    QByteArray sequenceToBytes() const;
    bool sequenceFromBytes(const QByteArray &bytes);
    QByteArray eventsToBytes() const;
    bool eventsFromBytes(const QByteArray &bytes);

    // Puts a recorded clip into the first output (matched by database id) of the source and
    // channel: the clip with the same id is updated, else the clip is appended.
    void updateOutputClipData(
        int channelDatabaseID, int sourceDatabaseID, const JobOutputData &output, const JobOutputClipData &clip);

    QVariant toJSON() const;
    // Reads into the record as it is (callers pass a fresh one); never fails. The error text is
    // not written.
    bool fromJSON(const QVariant &value, QString *errorText = nullptr);

private:
    Maybe<int> m_databaseID;
    QUuid m_jobID;
    JobType m_jobType = JobTypeUser;
    QString m_jobName;
    QString m_thumbnailID;
    QString m_user;
    QString m_password;
    QList<JobChannelData> m_channels;
    JobScheduleData m_schedule;
    Media::Timecode m_requestedStartTimecode;
    Media::Timecode m_requestedEndTimecode;
    Media::Timecode m_actualStartTimecode;
    Media::Timecode m_actualEndTimecode;
    JobState m_state = JobStateInvalid;
    int m_order = -1;
    QDateTime m_created;
    QDateTime m_started;
    QDateTime m_completed;
    int m_progress = -1;
    int m_captureDatabaseID = -1;
    QList<JobEventData> m_events;
    Media::Timecode m_currentTimecode;
    JobSequenceData m_sequenceData;
    int m_attempts = 0;
    QString m_customConfigurationName;
    int m_customConfigurationId = -1;
    QString m_stoppedBy;

    friend bool jobDiff(JobData &target, const JobData &source);
};

// Merges source into target, another copy of the same job: every field that differs is taken
// from source. True when something changed; false, with a warning and nothing changed, for
// jobs without an id or with different ids.
bool jobDiff(JobData &target, const JobData &source);

} // namespace Ingest
