// The AAF import's exchanges with the services, each reply the fuzzed bytes of a local server:
// the reading thread (AafImportThreadRemote.cpp) sending a file to "/aaf/" and reading the
// reading back, and the import's writes (AafImportRun.cpp): a folder, log entries, a sequence
// with its entry, marker and AAF bytes, a clip's markers and metadata, the project entries, each
// reading the id or record its reply gives. The first byte picks the exchange, the second the
// reply's type and status; the rest is the body. Whatever a reply holds, the import ends with
// its outcome and the progress bar never goes back.
#include "LocalMetadataClient.h"
#include "LocalSearchClient.h"
#include "ReplyFuzzing.h"

#include "records/aafimport/AafQormData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/aafdialog/AafImportRun.h"
#include "ui/aafdialog/AafImportThreadRemote.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct LocalClients
{
    explicit LocalClients(quint16 port)
        : metadata(port)
        , search(port)
    {
        QormAPI::setClientForTesting(&metadata);
        const QString path = folder.filePath(QStringLiteral("cut.aaf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("AAF bytes of a cut") < 0)
            qFatal("fuzz_interchange_aaf_import_replies: no AAF file");
        aafFile = path;
    }

    LocalMetadataClient metadata;
    LocalSearchClient search;
    QTemporaryDir folder;
    QString aafFile;
};

ReplyFuzzing::Harness<LocalClients> harness;

const Media::FrameRate rate(25, 1, false);

Media::Timecode at(int seconds)
{
    return Media::Timecode::fromFrameCount(qint64(seconds) * 25, rate);
}

Qorm::ClipData masterClip(int id)
{
    Qorm::ClipData clip;
    clip.setClipID(id);
    clip.metaData().setClipName(QStringLiteral("clip %1").arg(id));
    clip.metaData().setTimecodeIn(at(0));
    clip.metaData().setTimecodeOut(at(30));
    clip.capture().setCaptureID(70 + id);
    return clip;
}

AafImport::ClipPass clipPass(int id)
{
    AafImport::ClipPass pass;
    pass.master = masterClip(id);
    pass.writeMetadata = true;
    pass.replaceMarkers = true;
    pass.master.metaData().setClipNameExt(QStringLiteral("from the cut"));
    Qorm::LogEntryData marker;
    marker.setInTime(at(3));
    marker.setComment(QStringLiteral("marker"));
    marker.setCaptureID(pass.master.capture().captureID());
    pass.markers << marker;
    return pass;
}

void readThroughTheService(LocalClients &clients)
{
    AafImportThreadRemote thread(clients.aafFile);
    thread.start();
    thread.wait();
    std::unique_ptr<AafImport::AafQormData> reading(thread.takeResult());
    check(!thread.result);
    if (reading)
        reading->resolveRefs();
}

void runPlan(LocalClients &clients)
{
    AafImport::ImportPlan plan;
    plan.projectId = 42;
    plan.projectName = QStringLiteral("Features");
    plan.makeFolder = true;
    plan.folderName = QStringLiteral("cut");
    plan.replaceLogEntries = true;
    plan.aafFile = clients.aafFile;
    plan.editRate = Media::FrameRate(50, 1, false);
    Qorm::LogEntryData entry;
    entry.setInTime(at(1));
    entry.setOutTime(at(2));
    entry.setCaptureID(71);
    plan.logEntries << entry;

    AafImport::SequencePlan sequence;
    sequence.wantedName = QStringLiteral("Cut");
    sequence.addMarkers = true;
    sequence.storeAaf = true;
    AafImport::SequenceSubClip linked;
    linked.linked = true;
    linked.length = 100;
    linked.master = masterClip(1);
    linked.start = at(0);
    linked.end = at(2);
    AafImport::SequenceSubClip red = linked;
    red.master = masterClip(2);
    red.red = true;
    sequence.subClips = {linked, AafImport::SequenceSubClip(), red};
    Qorm::SequenceMarkerData marker;
    marker.setComment(QStringLiteral("here"));
    marker.setInTime(at(1));
    sequence.markers.insert(50, marker);
    plan.sequences << sequence;
    plan.clipPassesAfterSequences << clipPass(1);
    plan.clipEntries << masterClip(1) << masterClip(2);
    plan.entryClipPasses << AafImport::ClipPass() << clipPass(2);

    const AafImport::CaptureClips captureClips = [](Metadata::JSONClient &, const Qorm::ClipData &master) {
        return master.clipID() == 2 ? QList<Qorm::ClipData> {masterClip(21), masterClip(22)} : QList<Qorm::ClipData>();
    };
    int last = 0;
    const AafImport::ImportOutcome outcome
        = AafImport::runImportPlan(plan, clients.metadata, clients.search, captureClips, [&last](int value) {
              check(value >= last && value <= 100);
              last = value;
          });
    check(outcome.folderCreated == (outcome.folderId > 0));
}

void passOneClip(LocalClients &clients)
{
    AafImport::ImportOutcome outcome;
    AafImport::runClipPass(clipPass(3), clients.metadata, outcome);
}

using Call = ReplyFuzzing::Harness<LocalClients>::Call;

const Call calls[] = {readThroughTheService, runPlan, passOneClip};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_interchange_aaf_import_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
