#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "records/base/CustomSystemData.h"
#include "records/ingestjobs/JobOutputClipData.h"
#include "records/ingestjobs/JobOutputLocationData.h"
#include "records/naming/StringToken.h"
#include "util/core/Maybe.h"
#include "util/qorm/Wrapper.h"

#include <QBitArray>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QUuid>

namespace Ingest {

// One output that a job source writes: format, naming and metadata of its clips, where they
// go, and the clips written so far. The fields are public: the capture configuration fills
// them and the ingest server's replies fill them back. Custom metadata fields travel through
// the record base; none of the own fields is marked dirty.
class JobOutputData : public Qorm::CustomSystemData
{
public:
    JobOutputData() = default;

    void setClipname(const QString &name) { clipname = name; }
    void setFormat(const QUuid &id) { format = id; }

    // The flags reach only the custom fields (DirtyOnly, NoCustomTypes).
    QVariant toJSON(int flags) const override;
    // Clears the output first (keeping the database id, parent clip and tape source); always
    // true.
    bool fromJSON(const QVariant &value) override;
    // Every own field but the database id, the parent clip and the tape source; the custom
    // fields stay.
    void clear();

    // Not compared: the database id, parent clip, tape source and custom fields.
    bool operator==(const JobOutputData &other) const;
    bool operator!=(const JobOutputData &other) const { return !(*this == other); }

    // In memory only: the job's output-clip update finds an output by it.
    int databaseID = -1;
    QUuid format;
    Qorm::Wrapper container = Qorm::Other;
    QString codec;
    Media::FrameRate frameRate;
    Maybe<QBitArray> audioChannels;
    Maybe<bool> captureData;
    Media::Timecode startTimecode;
    Media::Timecode stopTimecode;
    int chunkLengthSeconds = 0;
    QList<JobOutputLocationData> locations;
    QString clipname;
    QList<JobOutputClipData> clips;
    StringTokenList clipnameTokens;
    QString project;
    QString tape;
    QString scene;
    QString take;
    QString comment;
    QDateTime creationDate;
    int parentClipID = -1;
    QString tapeSourceID;
    int projectID = -1;
    int projectFolderID = -1;
    int projectEntryID = -1;
    Maybe<bool> widescreen;
    Maybe<QRect> croppingRect;
    Maybe<bool> partialRewrap;
};

} // namespace Ingest
