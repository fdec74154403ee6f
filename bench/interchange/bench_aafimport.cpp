// The AAF import dialog over a synthetic reading of 2,000 clips, 10,000 subclips and 50
// sequences, against the metadata and search stand-ins and a MariaDB server holding the clips'
// files and mob ids, so that every clip relinks to its master clip through its tape: the time
// and the requests from the file set to the summary (the dialog's own 500 ms wait before the
// reading included), per rebuild of the summary (one option clicked), and from Import to Done;
// ZUREDI_BENCH_AAF_DIVISOR divides the sizes. Beside each, the floor: the same requests, as the
// stand-ins logged them, replayed one after another through a metadata (or search) client alone.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "PeerRatios.h"
#include "TestFixtures.h"
#include "TestHttpServer.h"
#include "TestMetadataService.h"
#include "TestSearchService.h"

#include "database/core/Connection.h"
#include "interchange/searchclient/SearchJSONClient.h"
#include "model/users/User.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"
#include "services/client/JSONClient.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/QormAPI.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/aafdialog/AafImportDialogPrivate.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The reading's size over ZUREDI_BENCH_AAF_DIVISOR (1 unless set): a whole import takes many
// minutes where each request costs tens of milliseconds.
int divisor()
{
    // The static is set once, so the sizes agree throughout a run. An unset or unreadable variable
    // reads as 0, and 0 or a negative value becomes 1. The constants below call this before main()
    // begins, so setting the variable inside main() would change nothing.
    static const int value = qMax(1, qEnvironmentVariableIntValue("ZUREDI_BENCH_AAF_DIVISOR"));
    return value;
}
// The division drops the remainder: a divisor of 10 gives 200 clips and 1,000 subclips, a divisor
// of 3 gives 666 clips.
const int clipCount = 2000 / divisor();
constexpr int subClipsPerClip = 5;
// At least one sequence is kept: a divisor of 100 makes 50 / 100 come to 0, which is raised to 1.
const int sequenceCount = qMax(1, 50 / divisor());
constexpr int componentsPerSequence = 40;

// The same bytes are written to the bench file and registered with the synthetic reading, so both
// must come from this constant.
const QByteArray fileBytes = "AAF bench file\n";

struct Stack
{
    TestMetadataService metadata;
    TestHttp::Server searchServer;
    TestSearch::Service search;
    std::unique_ptr<TestHttp::TrustedCertificates> trust;
    QString file;
};

// Set at the start of measure() and cleared at its end. The helpers and benchmarks below
// dereference it unchecked, so they may only run in between.
Stack *g_stack = nullptr;

// The search client on the stand-in's port.
class PortedSearchClient : public Search::JSONClient
{
public:
    explicit PortedSearchClient(quint16 port)
        : Search::JSONClient(QHostAddress::LocalHost, QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        // With retries off, a request that fails is not sent again and adds nothing more to the
        // counts or the times.
        setRetryEnabled(false);
    }
};

// The requests of one phase, as each stand-in logged them.
struct Phase
{
    // Each list keeps the order within its own service. How the metadata and search requests
    // interleaved is not recorded.
    QList<TestHttp::Request> metadata;
    QList<TestHttp::Request> search;
};

// The three phases are filled by recordPhases() before any benchmark runs. The floors replay them,
// and every benchmark here takes its request counter from them.
Phase g_toSummary;
Phase g_rebuild;
Phase g_toEnd;

// Both logs are emptied together, so that the next loggedRequests() covers one phase only.
void clearRequests()
{
    g_stack->metadata.server().clearRequests();
    g_stack->searchServer.clearRequests();
}

Phase loggedRequests()
{
    // The braces fill Phase in the order of its members: metadata first, then search. The lists
    // are held by value, so clearing the logs later leaves a recorded phase as it was.
    return {g_stack->metadata.server().requests(), g_stack->searchServer.requests()};
}

// Runs the event loop until the condition holds (checked every millisecond); false after ten
// minutes without it.
bool waitFor(const std::function<bool()> &condition)
{
    // A condition that holds already returns at once, without a single turn of the event loop.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The condition runs inside the event loop, between the dialog's own events. The limit is
    // looked at only when the timer fires, so a handler that blocks puts off both checks.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > 600000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    // Asked once more, so the result tells whether the condition holds now and not why the loop
    // ended: one that comes true just at the limit still counts.
    return condition();
}

bool summaryShown(const AafImportDialog &dialog)
{
    // The model is tested for null first, because a view without a model would otherwise equal an
    // absent summary model. The building flag keeps a summary still being made from counting as
    // shown.
    return dialog.d->summaryModel && dialog.d->ui.summary_treeView->model() == dialog.d->summaryModel.get()
        && !dialog.d->building;
}

// A dialog over the bench file with every summary and import option on, its reading under way.
std::unique_ptr<AafImportDialog> openDialog()
{
    // Both client factories and all options are set before setAafFile(), which gets the reading
    // under way. Anything set after it could miss the first summary.
    auto dialog = std::make_unique<AafImportDialog>();
    const quint16 port = g_stack->metadata.port();
    // The port is captured by value, so the factory does not reach through g_stack whenever the
    // dialog comes to call it.
    dialog->d->makeWorkerClient = [port]() -> std::unique_ptr<Metadata::JSONClient> {
        return std::make_unique<TestMetadata::StandInClient>(port);
    };
    const quint16 searchPort = g_stack->searchServer.port();
    dialog->d->makeSearchClient = [searchPort]() -> std::unique_ptr<Search::JSONClient> {
        return std::make_unique<PortedSearchClient>(searchPort);
    };
    Ui::aaf_import_dialog &ui = dialog->d->ui;
    for (QCheckBox *box : {ui.showClipsCheckBox, ui.showLogEntriesCheckBox, ui.showSequencesCheckBox,
             ui.showMarkersCheckBox, ui.showMetadataCheckBox, ui.relinkToMasterCheckBox, ui.newfolder_checkBox})
        box->setChecked(true);
    // Relinking by clip name is off, which leaves the mob ids to find the master clips.
    ui.relinkOnClipnameCheckBox->setChecked(false);
    ui.folder_lineEdit->setEnabled(true);
    ui.folder_lineEdit->setText(QStringLiteral("Bench"));
    Qorm::ProjectData project;
    project.setDatabaseProjectID(42);
    project.setName(QStringLiteral("Features"));
    // From here the dialog works by itself as the event loop runs; callers follow it with
    // waitFor() and summaryShown().
    dialog->setAafFile(g_stack->file, project);
    dialog->show();
    return dialog;
}

bool imported(const AafImportDialog &dialog)
{
    // The end is read off the button, which must both say Done and be enabled. The text is
    // compared literally, so a changed label would let the wait run to its limit.
    return dialog.d->ui.ok_button->text() == QLatin1String("Done") && dialog.d->ui.ok_button->isEnabled();
}

// The three phases once: their requests kept for the floors, and whether each came to its end.
bool recordPhases()
{
    // One dialog goes through all three phases. The logs are cleared before each phase and copied
    // after it, so no request is counted in two of them.
    clearRequests();
    auto dialog = openDialog();
    // Prints how far the dialog came and returns false, so a step can return its result directly.
    // The count is the metadata server's alone, without the search requests.
    const auto failed = [&dialog](const char *step) {
        std::fprintf(stderr, "no %s: \"%s\" after %d requests\n", step,
            qPrintable(dialog->d->ui.progress_label->text()), g_stack->metadata.server().requestCount());
        return false;
    };
    if (!waitFor([&] { return summaryShown(*dialog); }))
        return failed("summary");
    g_toSummary = loggedRequests();
    clearRequests();
    // openDialog() left this box checked, so the click clears it. BM_AafRebuild makes the same
    // change with its first click.
    dialog->d->ui.showMarkersCheckBox->click();
    if (!waitFor([&] { return summaryShown(*dialog); }))
        return failed("rebuild");
    g_rebuild = loggedRequests();
    clearRequests();
    dialog->d->ui.ok_button->click();
    if (!waitFor([&] { return imported(*dialog); }))
        return failed("end");
    g_toEnd = loggedRequests();
    std::fprintf(
        stderr, "%d clips, %d subclips, %d sequences\n", clipCount, clipCount * subClipsPerClip, sequenceCount);
    // Each pair gives the metadata requests first and the search requests second.
    std::fprintf(stderr, "requests: to the summary %d + %d search, per rebuild %d + %d, to the end %d + %d (%s)\n",
        int(g_toSummary.metadata.size()), int(g_toSummary.search.size()), int(g_rebuild.metadata.size()),
        int(g_rebuild.search.size()), int(g_toEnd.metadata.size()), int(g_toEnd.search.size()),
        qPrintable(dialog->d->ui.progress_label->text()));
    return true;
}

void setCounters(benchmark::State &state, const Phase &phase)
{
    // The count comes from the recorded phase and not from the iterations being timed, so a
    // benchmark and its floor show the same number.
    state.counters["requests"] = double(phase.metadata.size() + phase.search.size());
}

void BM_AafToSummary(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        // The clock starts before the dialog exists, so building it and setting its options are
        // part of the time. Its destruction at the end of the iteration is not.
        clock.start();
        auto dialog = openDialog();
        if (!waitFor([&] { return summaryShown(*dialog); }))
            state.SkipWithError("no summary");
        // Manual time is given in seconds, so 1,500,000,000 ns is passed as 1.5.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    setCounters(state, g_toSummary);
}

void BM_AafRebuild(benchmark::State &state)
{
    // Opening the dialog and making its first summary happen outside the loop and are not timed.
    // If that fails, the skip set before the loop keeps its body from running.
    auto dialog = openDialog();
    if (!waitFor([&] { return summaryShown(*dialog); }))
        state.SkipWithError("no summary");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Each click flips the option on the same dialog, so more than one iteration would
        // alternate between a summary without markers and one with them.
        dialog->d->ui.showMarkersCheckBox->click();
        if (!waitFor([&] { return summaryShown(*dialog); }))
            state.SkipWithError("no rebuild");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    setCounters(state, g_rebuild);
}

void BM_AafToEnd(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration opens a dialog of its own, since one that has finished already satisfies
        // imported().
        auto dialog = openDialog();
        if (!waitFor([&] { return summaryShown(*dialog); }))
            state.SkipWithError("no summary");
        // The clock starts only when the summary is shown, so the reading and relinking before it
        // are left out.
        QElapsedTimer clock;
        clock.start();
        dialog->d->ui.ok_button->click();
        if (!waitFor([&] { return imported(*dialog); }))
            state.SkipWithError("no end");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    setCounters(state, g_toEnd);
}

// Each request again, in order, with its query and body, through the client alone.
void replay(Util::JSONClient &client, const QList<TestHttp::Request> &requests)
{
    // The logged paths carry the client's own prefix, which the client would put in front again.
    // Asking for the URL of "/" and dropping the slash yields it: if the answer were "/x/", the
    // prefix would be "/x" and a logged "/x/clips/7" would be sent as "/clips/7".
    const QString prefix = client.makeUrl(QStringLiteral("/")).chopped(1);
    for (const TestHttp::Request &request : requests) {
        QString path = request.path;
        if (!prefix.isEmpty() && path.startsWith(prefix))
            path = path.mid(prefix.size());
        // The log keeps the query apart from the path, so it is joined on again here.
        if (!request.query.isEmpty())
            path += QLatin1Char('?') + request.query;
        // Each request gets its own error scope. Results are not looked at, so a request that was
        // answered with an error during the import is replayed like the others and does not stop
        // the replay.
        Util::JSONClientLastError scope(&client);
        QByteArray reply;
        const QString type = QString::fromLatin1(request.header("Content-Type"));
        // A GET that carried a body is sent with it again, so that the server gets the same
        // question. A method other than these four is passed over.
        if (request.method == "GET")
            request.body.isEmpty() ? client.doGet(path, scope, reply)
                                   : client.doGetWithData(path, scope, request.body, reply);
        else if (request.method == "POST")
            client.doPost(path, scope, request.body, reply, type);
        else if (request.method == "PUT")
            client.doPut(path, scope, request.body, reply, type);
        else if (request.method == "DELETE")
            client.doDelete(path, scope, reply);
        benchmark::DoNotOptimize(reply.size());
    }
}

void replayPhase(benchmark::State &state, const Phase &phase)
{
    // The clients are made once, outside the loop, so their construction is not timed.
    TestMetadata::StandInClient metadata(g_stack->metadata.port());
    PortedSearchClient search(g_stack->searchServer.port());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // All metadata requests go first and the search requests after them, each waiting for the
        // one before. The floor is thus the sum of the single exchanges, with no overlap.
        replay(metadata, phase.metadata);
        replay(search, phase.search);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    setCounters(state, phase);
}

void BM_AafToSummaryFloor(benchmark::State &state)
{
    replayPhase(state, g_toSummary);
}

void BM_AafRebuildFloor(benchmark::State &state)
{
    replayPhase(state, g_rebuild);
}

void BM_AafToEndFloor(benchmark::State &state)
{
    replayPhase(state, g_toEnd);
}

QString sourceMobId(int clip)
{
    // The number is the clip's position in the list, from 0, while the fixtures are numbered from
    // 1. Clips, subclips, markers and sequence components all refer to each other through this
    // string.
    return QStringLiteral("urn:bench:source:%1").arg(clip);
}

// The reading of the bench file: clips on the master clips' file mob ids, five subclips and a
// marker on each, fifty sequences of forty subclips with a marker each.
QByteArray syntheticReading(const QList<DatabaseTest::ClipFixture> &clips)
{
    QVariantList readingClips;
    QVariantList subClips;
    QVariantMap markers;
    for (int i = 0; i < clips.size(); ++i) {
        // The mob id is the one the fixture put in the database, which ties the reading to a
        // master clip. The length of 7500 frames at 25 fps is five minutes, and the scene numbers
        // repeat after 90 clips.
        readingClips << QVariantMap {{QStringLiteral("mobid"), clips.at(i).videoMobId},
            {QStringLiteral("sourcemobid"), sourceMobId(i)}, {QStringLiteral("name"), clips.at(i).clipName + ".mov"},
            {QStringLiteral("metadata"), QVariantMap {{QStringLiteral("Scene"), QString::number(i % 90)}}},
            {QStringLiteral("tracks"),
                QVariantList {QVariantMap {{QStringLiteral("length"), 7500},
                    {QStringLiteral("editrate"), QVariantList {QStringLiteral("25"), QStringLiteral("1")}},
                    {QStringLiteral("slotid"), 1},
                    {QStringLiteral("locators"),
                        QVariantList {QStringLiteral("file:///media/bench/%1.mov").arg(clips.at(i).clipName)}}}}}};
        // The subclips start at 0, 250, 500, 750 and 1000 and last 125 frames, so they do not
        // overlap and the last ends at 1125, well inside the 7500 of the clip.
        for (int k = 0; k < subClipsPerClip; ++k)
            subClips << QVariantMap {{QStringLiteral("starttime"), 250 * k}, {QStringLiteral("length"), 125},
                {QStringLiteral("clip"), sourceMobId(i)},
                {QStringLiteral("name"), QStringLiteral("Take %1.%2").arg(i).arg(k)},
                {QStringLiteral("comments"), QVariantMap {{QStringLiteral("Note"), QStringLiteral("keep")}}}};
        markers.insert(sourceMobId(i),
            QVariantList {QVariantMap {{QStringLiteral("user"), QStringLiteral("ada")},
                {QStringLiteral("name"), QStringLiteral("Good")},
                {QStringLiteral("comment"), QStringLiteral("good take")}, {QStringLiteral("position"), 50},
                {QStringLiteral("color"), QStringLiteral("#00ff00")}}});
    }
    QVariantMap sequences;
    for (int s = 0; s < sequenceCount; ++s) {
        QVariantList components;
        for (int j = 0; j < componentsPerSequence; ++j) {
            // The sequences walk through the clips and wrap at the end. At full size sequence 0
            // takes clips 0 to 39 and sequence 49 takes 1960 to 1999, so each clip is used once.
            // With a divisor of 100 the single sequence goes through 20 clips twice.
            const int clip = (s * componentsPerSequence + j) % clips.size();
            // Each component starts where a subclip does and is shorter: component 7 has 7 % 5 =
            // 2, so it starts at 500 and covers 100 of that subclip's 125 frames.
            components << QVariantMap {{QStringLiteral("starttime"), 250 * (j % subClipsPerClip)},
                {QStringLiteral("length"), 100}, {QStringLiteral("clip"), sourceMobId(clip)},
                {QStringLiteral("name"), clips.at(clip).clipName + ".mov"}};
        }
        const QString key = QStringLiteral("seq-%1").arg(s);
        sequences.insert(key,
            QVariantMap {{QStringLiteral("name"), QStringLiteral("Edit %1").arg(s)},
                {QStringLiteral("sequencecomponents"),
                    QVariantList {QVariantMap {{QStringLiteral("clips"), components}}}}});
        // Sequence markers share the map with the clip markers, under the key of their sequence.
        // These have an empty comment and a null colour, unlike those on the clips.
        markers.insert(key,
            QVariantList {QVariantMap {{QStringLiteral("user"), QStringLiteral("ada")},
                {QStringLiteral("name"), QStringLiteral("Cut")}, {QStringLiteral("comment"), QString()},
                {QStringLiteral("position"), 100}, {QStringLiteral("color"), QVariant()}}});
    }
    const QVariantMap reading {{QStringLiteral("editrate"), QStringLiteral("25/1")},
        {QStringLiteral("clips"), readingClips}, {QStringLiteral("markers"), markers},
        {QStringLiteral("sequences"), sequences}, {QStringLiteral("subclips"), subClips}};
    return JSON::VariantToJSON(reading);
}

// The master clip of a fixture as the metadata service keeps it: 25 fps from 10:00:00:00.
QVariantMap masterRecord(const DatabaseTest::ClipFixture &fixture)
{
    // All ids come from the fixture, so the record at the service and the rows in the database
    // describe the same clip.
    Qorm::ClipData clip;
    clip.setClipID(fixture.clipId);
    clip.assetData().setAssetID(fixture.assetId);
    clip.assetData().setAssetDataType(Qorm::ClipAssetType);
    clip.metaData().setMetaDataID(fixture.metaDataId);
    clip.metaData().setUuid(fixture.metaDataUuid);
    clip.metaData().setClipName(fixture.clipName);
    clip.capture().setCaptureID(fixture.captureId);
    Qorm::VideoEssenceData video;
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)));
    clip.videoEssence() << video;
    return clip.toJSON(0).toMap();
}

void serveCollections(TestMetadataService &service)
{
    service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    service.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    service.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    service.setPostAnswersRecord(QStringLiteral("sequences"));
    service.setUuidKey(QStringLiteral("metadata"), QStringLiteral("metadata_uuid"));
    // The service gives each new project and sequence entry its UUID, which the read-back carries.
    for (const QString &collection : {QStringLiteral("project_entries"), QStringLiteral("sequence_entries")}) {
        // Dropping "ies" and adding "y_uuid" turns project_entries into project_entry_uuid and
        // sequence_entries into sequence_entry_uuid.
        const QString uuidKey = collection.chopped(3) + QStringLiteral("y_uuid");
        // The handler keeps a reference to the service, which must live as long as the route. The
        // two names are copied because they end with each turn of the loop.
        service.server().route("GET", QLatin1Char('/') + collection + QStringLiteral("/*"),
            [&service, collection, uuidKey](const TestHttp::Request &request) {
                const int id = request.path.section(QLatin1Char('/'), -1).toInt();
                QVariantMap stored = service.record(collection, id);
                if (stored.isEmpty())
                    return TestHttp::Reply::text(404);
                // The UUID goes into this copy only and the stored record stays unchanged, so each
                // GET of an entry answers with a new one.
                stored.insert(uuidKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
                return TestHttp::Reply::json(JSON::VariantToJSON(stored));
            });
    }
}

int measure(int argc, char **argv, const QTemporaryDir &folder)
{
    // Declared first and so destroyed last, after the clients that talk to its servers.
    Stack stack;
    g_stack = &stack;
    SystemMessageHandlerEnvironment quiet;
    quiet.startTimers = false;
    SystemMessageHandler::setInstanceEnvironment(quiet);
    if (!stack.metadata.start())
        return 1;
    stack.search.attach(stack.searchServer);
    if (!stack.searchServer.startTls())
        return 1;
    stack.trust = std::make_unique<TestHttp::TrustedCertificates>(stack.searchServer.certificates());
    TestMetadata::routeServicesToLocalHost();
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, stack.metadata.port());
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("secret"));
    TestMetadata::StandInClient client(stack.metadata.port());
    // The client is a local of this function, so the pointer must be taken back before it returns.
    QormAPI::setClientForTesting(&client);
    serveCollections(stack.metadata);

    // The master clips: files, essences and mob ids in the database, records at the service.
    QList<DatabaseTest::ClipFixture> clips;
    {
        DatabaseTest::DirectConnection direct;
        // A server named from outside may still hold rows of an earlier run, so the tables are
        // emptied before the clips go in.
        if (!direct.empty(DatabaseTest::clipTables())) {
            std::fprintf(stderr, "could not empty the clip tables: %s\n", qPrintable(direct.lastError()));
            return 1;
        }
        // One transaction: a commit per row makes the filling take minutes.
        if (!direct.exec(QStringLiteral("START TRANSACTION")))
            return 1;
        for (int number = 1; number <= clipCount; ++number) {
            DatabaseTest::ClipFixtureOptions options;
            options.number = number;
            // Each clip gets as few rows as the relinking needs: no audio files, backups or proxy,
            // and one location per file.
            options.audioFiles = 0;
            options.locationsPerFile = 1;
            options.backups = false;
            options.proxy = false;
            DatabaseTest::ClipFixture clip;
            QString error;
            if (!DatabaseTest::insertClip(direct, options, clip, &error)) {
                std::fprintf(stderr, "could not insert clip %d: %s\n", number, qPrintable(error));
                return 1;
            }
            clips << clip;
        }
        // Until the commit no other connection sees the rows, and the dialog's side reads through
        // a connection of its own.
        if (!direct.exec(QStringLiteral("COMMIT")))
            return 1;
    }
    for (const DatabaseTest::ClipFixture &clip : qAsConst(clips))
        stack.metadata.put(QStringLiteral("clips"), clip.clipId, masterRecord(clip));
    stack.file = folder.filePath(QStringLiteral("bench.aaf"));
    QFile file(stack.file);
    if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) != fileBytes.size())
        return 1;
    // Closing flushes the buffered bytes, so the dialog finds the whole file on disk.
    file.close();
    stack.metadata.addAafReading(fileBytes, syntheticReading(clips));
    // Opened before the phases, so that making the connection does not fall into a measured time.
    if (!Database::Connection::instance()->openIfNecessary())
        return 1;

    // This must come before the benchmarks: without the recorded phases the floors would have
    // nothing to replay and the counters would be 0.
    if (!recordPhases()) {
        std::fprintf(stderr, "the import did not come to its end\n");
        return 1;
    }
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_AafToSummary", "BM_AafToSummaryFloor"}, {"BM_AafRebuild", "BM_AafRebuildFloor"},
            {"BM_AafToEnd", "BM_AafToEndFloor"}});
    DatabaseTest::DirectConnection direct;
    direct.empty(DatabaseTest::clipTables());
    // The overrides are process-wide and outlive this function, so they are reset while the local
    // client and stack still exist.
    QormAPI::setClientForTesting(nullptr);
    Qorm::JSONClient::setServicePortForTesting(Qorm::MetadataService, 0);
    g_stack = nullptr;
    return result;
}

} // namespace

// Manual time makes the library use the values the benchmarks set themselves. One fixed iteration
// keeps it from repeating a phase that can take minutes.
BENCHMARK(BM_AafToSummary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AafToSummaryFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AafRebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AafRebuildFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AafToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AafToEndFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. This has to precede the QApplication, which loads
    // its platform plugin when it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Holds the settings, the bench file and the server's data, and removes them when main()
    // returns. The server therefore has to be stopped before that.
    QTemporaryDir own;
    // The connection reads its options from the settings: kept out of the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(own.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nzuredi.*.warning=false\ndefault.warning=false"));
    Settings::setConfFile(own.filePath(QStringLiteral("bench.conf")));

    // A MariaDB server of its own with the test schema, unless ZUREDI_TEST_FIXTURES names the
    // fixture's.
    const bool startOwn = qEnvironmentVariableIsEmpty("ZUREDI_TEST_FIXTURES");
    const QString script = QStringLiteral(ZUREDI_MARIADB_FIXTURE);
    const QString server = own.filePath(QStringLiteral("mariadb"));
    if (startOwn) {
        qputenv("ZUREDI_TEST_FIXTURES", QFile::encodeName(own.path()));
        const QDir fixtures = QFileInfo(script).dir();
        // The schema is loaded only once the server has started. A script that cannot be run or
        // crashes gives a negative code, which counts as a failure too.
        if (QProcess::execute(script, {QStringLiteral("start"), server}) != 0
            || QProcess::execute(fixtures.filePath(QStringLiteral("mariadb-schema")),
                   {server, fixtures.filePath(QStringLiteral("schema.sql"))})
                != 0) {
            std::fprintf(stderr, "could not start a MariaDB server with the test schema\n");
            // Stopped here as well, because the server may be running when only the schema failed
            // to load.
            QProcess::execute(script, {QStringLiteral("stop"), server});
            return 1;
        }
    }
    // Starts as a failure, so that a run without a usable server ends with a nonzero code.
    int result = 1;
    const TestFixtures::ServerInfo info = TestFixtures::mariadb();
    if (info.valid && DatabaseTest::useFixtureServer())
        result = measure(argc, argv, own);
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(info.reason));
    // The connection is closed while its server is still running. The test for an instance avoids
    // making one just to remove it.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
    // Only a server started here is stopped; one named from outside is left running for its owner.
    if (startOwn)
        QProcess::execute(script, {QStringLiteral("stop"), server});
    return result;
}
