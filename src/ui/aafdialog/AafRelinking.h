#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "records/aafimport/AafQormData.h"
#include "records/aafimport/EditUnits.h"
#include "records/assets/ClipData.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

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

// Passes each lookup on once and keeps its answer: the clips of a reading share files, tapes,
// captures and master clips, and every rebuild of the summary asks the same again. Meant for one
// reading; the builds of overlapping rebuilds may share it.
class RememberedLookups : public RelinkLookups
{
public:
    explicit RememberedLookups(std::shared_ptr<RelinkLookups> asked);

    QString tapeMobIdFromFileMobId(const QString &fileMobId) override;
    QList<Qorm::ClipData> clipsFromTapeMobId(Metadata::JSONClient &client, const QString &tapeMobId) override;
    QList<int> clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &capture) override;
    QList<int> clipIdsWithSameClipname(const QString &clipName) override;
    Qorm::ClipData clip(Metadata::JSONClient &client, int clipId) override;

private:
    // The answer kept for that key, or the one ask() gives, kept. The lock is not held while
    // asking, so that two builds wait on no one but the service.
    template<typename Key, typename Value, typename Ask>
    Value remembered(QHash<Key, Value> &kept, const Key &key, Ask ask);

    std::shared_ptr<RelinkLookups> m_asked;
    QMutex m_mutex;
    QHash<QString, QString> m_tapes;
    QHash<QString, QList<Qorm::ClipData>> m_tapeClips;
    QHash<QString, QList<int>> m_captureClips;
    QHash<QString, QList<int>> m_nameClips;
    QHash<int, Qorm::ClipData> m_clips;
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
