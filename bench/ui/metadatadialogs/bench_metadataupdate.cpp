// The metadata update dialog setting three rows (Scene, Take, Comment) on 1,000 clips, paced at
// 0 ms, against the loopback stand-in of the metadata service: the run from "Set" to "Done",
// each asset's write on a worker. The floor is the same writes, one asset record and one clip
// metadata record per clip, made one after another through the metadata client alone. Both
// report the requests the stand-in saw per run.
#include "LocalServices.h"
#include "PeerRatios.h"
#include "ScriptedModalCalls.h"
#include "TestMetadataService.h"

#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/metadatadialogs/MetaDataUpdateDialog.h"
#include "ui/metadatadialogs/MetaDataUpdateDialogPrivate.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

namespace {

constexpr int clipCount = 1000;

TestMetadataService *g_service = nullptr;

using Private = MetaDataUpdateDialog::MetaDataUpdateDialogPrivate;

// Builds new clips at each call, so that no run starts from values an earlier one wrote. Each kind
// of record has its own range of ids: clip 7 has asset 10007, metadata 20007 and capture 30007.
QList<Qorm::ClipPtr> makeClips()
{
    QList<Qorm::ClipPtr> clips;
    for (int id = 1; id <= clipCount; ++id) {
        Qorm::ClipData data;
        data.setClipID(id);
        data.assetData().setAssetID(10000 + id);
        data.metaData().setMetaDataID(20000 + id);
        data.metaData().setUuid(QUuid::createUuid());
        data.metaData().setClipName(QStringLiteral("clip%1").arg(id));
        data.capture().setCaptureID(30000 + id);
        data.capture().setRecordingID(QUuid::createUuid());
        // Cleared after the last setter, so that filling in the fields leaves no dirty marks for
        // the writes to come.
        data.assetData().clearDirty();
        data.metaData().clearDirty();
        data.capture().clearDirty();
        clips << Qorm::ClipPtr(new Qorm::Clip(data, false));
    }
    return clips;
}

// Fills in a row of the dialog as a user would: ticks its box, then gives the editor a value. Rows
// are found by their visible label, so "Scene" matches "Scene:"; a label that matches no row
// changes nothing and reports nothing.
void enter(Private *d, const QString &label, const QString &value)
{
    for (Private::Row &row : d->rows) {
        if (row.nameLabel->text() != label + QLatin1Char(':'))
            continue;
        row.enableBox->click();
        row.editor->setValue(value);
        // The flag is set by hand because the value comes from code and not from typing.
        row.edited = true;
    }
}

void BM_UpdateDialogThreeRows(benchmark::State &state)
{
    qint64 requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<AssetEntry> entries;
        for (const Qorm::ClipPtr &clip : makeClips())
            entries << AssetEntry(clip);
        ScriptedModalCalls calls;
        MetaDataUpdateDialog dialog;
        dialog.setModalCalls(&calls);
        dialog.setPace(0);
        dialog.setTapeAllowed([] { return false; });
        dialog.setAssets(entries);
        Private *d = dialog.d_func();
        enter(d, QStringLiteral("Scene"), QStringLiteral("Beach"));
        // The floor writes the same takes spelled out: T1 for the first clip, T1000 for the last.
        enter(d, QStringLiteral("Take"), QStringLiteral("T%n"));
        enter(d, QStringLiteral("Comment"), QStringLiteral("seen"));
        // Queued before onOK(), since nobody is there to answer a modal call during the run.
        calls.answerNext(QMessageBox::Ok);
        // The last step before the clock starts, so that the count holds the requests of the run
        // and none from the set-up.
        g_service->server().clearRequests();
        state.ResumeTiming();

        d->onOK();
        // onOK() returns while the workers still write. This wait keeps the event loop running,
        // which the dialog needs to receive their results, and gives up after ten minutes.
        if (!QTest::qWaitFor([d] { return d->cancelButton->text() == QLatin1String("Done"); }, 600000))
            state.SkipWithError("the run did not end");

        state.PauseTiming();
        requests = g_service->server().requests().size();
        // Reaching "Done" is not enough: a run with failed writes may have done less work than the
        // floor.
        if (!d->failed.isEmpty())
            state.SkipWithError("writes failed");
        state.ResumeTiming();
    }
    state.counters["requests"] = double(requests);
}

void BM_MetadataClientSameWrites(benchmark::State &state)
{
    qint64 requests = 0;
    Metadata::JSONClient *client = QormAPI::client();
    for (auto _ : state) {
        state.PauseTiming();
        QList<Qorm::ClipData> records;
        for (const Qorm::ClipPtr &clip : makeClips())
            records << clip->clipData();
        g_service->server().clearRequests();
        state.ResumeTiming();

        // On a worker, as the dialog writes; one asset after another.
        const bool written = QtConcurrent::run([client, &records] {
            // The records are captured by reference, which holds because result() blocks until the
            // worker has finished with them.
            int number = 0;
            bool ok = true;
            for (Qorm::ClipData &data : records) {
                ++number;
                data.assetData().setComments(QStringLiteral("seen"));
                data.metaData().setScene(QStringLiteral("Beach"));
                data.metaData().setTake(QStringLiteral("T%1").arg(number));
                // With ok last, a failure does not stop the clips after it, yet the false is kept
                // to the end. Within one clip, a failed asset write skips the metadata write.
                // Without failures this makes 2 * 1000 = 2000 update calls.
                ok = client->updateAssetData(data.assetData()) && client->updateClipMetaData(data.metaData()) && ok;
            }
            return ok;
        }).result();
        if (!written)
            state.SkipWithError("a write failed");

        state.PauseTiming();
        requests = g_service->server().requests().size();
        state.ResumeTiming();
    }
    state.counters["requests"] = double(requests);
}

// Real time, because the writes run on worker threads whose CPU time the benchmark's own thread
// does not show. One iteration already covers 1,000 clips.
BENCHMARK(BM_UpdateDialogThreeRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MetadataClientSameWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nhttp.sync.debug=false"));

    TestMetadataService service;
    if (!service.start()) {
        fprintf(stderr, "metadata stand-in did not start\n");
        return 1;
    }
    // The writes get an empty JSON object as their reply, whichever record they name.
    for (const char *prefix : {"/assets/*", "/metadata/*", "/captures/*"})
        service.server().route("PUT", QString::fromLatin1(prefix), TestHttp::Reply::json("{}"));
    TestMetadata::routeServicesToLocalHost();
    TestMetadata::StandInClient client(service.port());
    QormAPI::setClientForTesting(&client);
    g_service = &service;
    const int result = Bench::runWithPeers(argc, argv, {{"BM_UpdateDialogThreeRows", "BM_MetadataClientSameWrites"}});
    // Both globals are cleared before client and service, locals of main, are destroyed.
    g_service = nullptr;
    QormAPI::setClientForTesting(nullptr);
    return result;
}
