#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "records/aafimport/AafQormData.h"
#include "records/aafimport/EditUnits.h"
#include "records/assets/ClipData.h"

#include <QList>
#include <QMap>
#include <QString>

namespace Metadata {
class JSONClient;
}

enum RelinkMode : int {
    RelinkByMagic = 0,
    RelinkByTapeMobId = 1,
    RelinkByCapture = 2,
    RelinkByMasterClip = 3,
    RelinkByClipname = 4,
    RelinkByFilename = 5,
};

QString relinkModeToText(RelinkMode mode);

struct RelinkCandidate
{
    Qorm::ClipData clip;
    RelinkMode mode = RelinkByMagic;
};

namespace AafImport {

// True when a locator of any track ends with ".R3D" in any case.
bool isNativeREDClip(const AafQormData::AafQormClip *clip);

// The start timecode plus units counted at the reading's edit rate.
Media::Timecode offsetTimecode(const Media::Timecode &start, qint64 units, const Media::FrameRate &editRate);

// What the relinking asks of the asset database and the metadata service. Called on a worker
// thread: implementations must serve calls from any thread.
class RelinkLookups
{
public:
    virtual ~RelinkLookups();
    // The whole source (tape) mob id stored for the first file whose file mob id is given, as
    // stored; empty when there is none.
    virtual QString tapeMobIdFromFileMobId(const QString &fileMobId);
    // The master clips whose files carry that tape mob id, each once.
    virtual QList<Qorm::ClipData> clipsFromTapeMobId(Metadata::JSONClient &client, const QString &tapeMobId);
    virtual QList<int> clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &capture);
    virtual QList<int> clipIdsWithSameClipname(const QString &clipName);
    virtual Qorm::ClipData clip(Metadata::JSONClient &client, int clipId);
};

// What one AAF clip brings to the relinking, copied from the reading on the GUI thread.
struct RelinkInput
{
    QString mobId;
    QString sourceMobId;
    QString name;
};

struct RelinkOptions
{
    bool relinkToMaster = false;
    bool relinkOnClipname = false;
};

struct RelinkTables
{
    QMap<QString, Qorm::ClipData> linkedClips;
    QMap<QString, RelinkMode> relinkModes;
    QMap<QString, Media::Timecode> linkedClipStartTimecodes;
};

QList<RelinkInput> relinkInputs(const AafQormData &reading);

// Links every clip to a master clip, in the reading's order.
RelinkTables relinkClips(const QList<RelinkInput> &clips, const RelinkOptions &options, RelinkLookups &lookups,
    Metadata::JSONClient &client);

} // namespace AafImport
