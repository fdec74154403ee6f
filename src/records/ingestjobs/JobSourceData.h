#pragma once

#include "media/core/Timecode.h"
#include "records/ingestjobs/JobOutputData.h"
#include "records/ingestjobs/JobSourceClipData.h"
#include "records/ingestserver/TimecodeSource.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Ingest {

// One source of a job channel: what it does in the job (ingest of a live input, of files, or
// playout), where its timecode comes from, the router input that feeds it and the outputs it
// writes. A source may also stand for black video of some duration.
class JobSourceData
{
public:
    enum SourceRole : qint32 {
        SourceRoleNotSet = 0,
        SourceRoleSDIIngest = 1,
        SourceRoleFileIngest = 2,
        SourceRolePlayout = 3,
    };

    JobSourceData() = default;
    // A live input; role SDI ingest.
    JobSourceData(const QUuid &sourceID, const QString &sourceName, TimecodeSource timecodeSource, int routerInput);
    explicit JobSourceData(const QString &sourceName);
    // File ingest of the clips.
    explicit JobSourceData(const JobSourceClipData &clip);
    explicit JobSourceData(const QList<JobSourceClipData> &clips);
    JobSourceData(const QList<JobSourceClipData> &clips, const Media::Timecode &sequenceStart);

    // "not_set", "sdi_ingest", "file_ingest", "playout"; any other value "invalid".
    static QString roleToString(SourceRole role);
    // Exact texts; every other text (also "not_set" and "invalid") is not set.
    static SourceRole roleFromString(const QString &text);

    QUuid sourceID() const { return m_sourceID; }
    void setSourceID(const QUuid &id) { m_sourceID = id; }
    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString &name) { m_sourceName = name; }
    TimecodeSource sourceTimecodeSource() const { return m_sourceTimecodeSource; }
    void setSourceTimecodeSource(TimecodeSource source) { m_sourceTimecodeSource = source; }
    const QList<JobSourceClipData> &clips() const { return m_clips; }
    QList<JobSourceClipData> &clips() { return m_clips; }
    Media::Timecode sequenceStart() const { return m_sequenceStart; }
    void setSequenceStart(const Media::Timecode &timecode) { m_sequenceStart = timecode; }
    int sequenceID() const { return m_sequenceID; }
    void setSequenceID(int id) { m_sequenceID = id; }
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name) { m_deviceName = name; }
    int routerInput() const { return m_routerInput; }
    void setRouterInput(int input) { m_routerInput = input; }
    const QList<JobOutputData> &outputs() const { return m_outputs; }
    QList<JobOutputData> &outputs() { return m_outputs; }
    void setOutputs(const QList<JobOutputData> &outputs) { m_outputs = outputs; }
    void addOutput(const JobOutputData &output) { m_outputs << output; }
    SourceRole role() const { return m_role; }

    // The role is stored once: true sets it, false makes it not set, whatever it was.
    void setSDIIngest(bool on) { m_role = on ? SourceRoleSDIIngest : SourceRoleNotSet; }
    void setFileIngest(bool on) { m_role = on ? SourceRoleFileIngest : SourceRoleNotSet; }
    void setPlayout(bool on) { m_role = on ? SourceRolePlayout : SourceRoleNotSet; }
    bool isSDIIngest() const { return m_role == SourceRoleSDIIngest; }
    bool isFileIngest() const { return m_role == SourceRoleFileIngest; }
    bool isPlayout() const { return m_role == SourceRolePlayout; }

    // A file ingest of the clips: the input's id, name and timecode source go.
    void setJobSourceClipDataList(const QList<JobSourceClipData> &clips, const Media::Timecode &sequenceStart);

    // Black of that duration (also a null one), named "BLACK".
    void setBlack(const Media::Timecode &duration);
    // True: one frame at 25/1, named "BLACK". False: no black; the name stays.
    void setBlack(bool black);
    bool isBlack() const { return m_black; }

    // A role of SDI ingest, file ingest or playout.
    bool isValid() const;
    QVariant toJSON() const;
    // Clears the source first; always true.
    bool fromJSON(const QVariant &value);
    // Every member back to its default but the device name.
    void clear();

    // In memory only: the job's output-clip update finds a source by it.
    int databaseID = -1;

private:
    QUuid m_sourceID;
    QString m_sourceName;
    TimecodeSource m_sourceTimecodeSource = TimecodeSourceNone;
    QList<JobSourceClipData> m_clips;
    Media::Timecode m_sequenceStart;
    int m_sequenceID = -1;
    QString m_deviceName;
    int m_routerInput = -1;
    QList<JobOutputData> m_outputs;
    SourceRole m_role = SourceRoleNotSet;
    bool m_black = false;
    Media::Timecode m_blackDuration;
};

} // namespace Ingest
