// The markers table (model/markers/MarkersModel.cpp) over a stored sequence, following what
// other clients do to its markers: the hub's remote additions, updates and deletions (of this
// sequence's markers and of others', of this client's own too) and the markers the metadata
// service then answers with, which the input gives, as the whole list and as single markers.
// The service is the tests' local HTTP server on 127.0.0.1. The first bytes are the list reply,
// then each step picks a hub event, its ids and the reply the event's read gets. After every
// step the requests have been answered and the table holds a row for each marker, under
// Qt's model tester.
#include "FuzzSupport.h"
#include "LocalMetadataClient.h"
#include "SequenceTestClips.h"
#include "TestHttpServer.h"

#include "model/assets/AssetRegister.h"
#include "model/markers/MarkerRegister.h"
#include "model/markers/MarkersModel.h"
#include "model/markers/SequenceMarkers.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>

namespace {

const int sequenceId = 100;

TestHttp::Server *service = nullptr;
QMutex replyLock;
QByteArray listReply;
QByteArray markerReply;

Qorm::SequencePtr storedSequence(const Qorm::ClipPtr &clip)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, sequenceId));
    for (int i = 0; i < 3; ++i) {
        Qorm::SequenceEntry entry(clip, SequenceTest::frame(i * 20), SequenceTest::frame(i * 20 + 9));
        entry.setDatabaseEntryID(101 + i);
        entry.setIndexInSequence(sequenceId, i);
        sequence->insertEntry(entry, -1);
    }
    return sequence;
}

// Until the markers' reads are answered and their results delivered.
void settle(const Markers::MarkersModel &model)
{
    QElapsedTimer clock;
    clock.start();
    do {
        check(Markers::SequenceMarkers::waitForRequests(20000));
        QCoreApplication::processEvents();
    } while ((model.isLoading() || !Markers::SequenceMarkers::waitForRequests(0)) && clock.elapsed() < 20000);
    check(!model.isLoading());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    service = new TestHttp::Server;
    if (!service->start())
        qFatal("fuzz_model_markers_remote: the metadata stand-in did not start");
    // A marker read by its id gets the single reply, every list the list reply; nothing else is
    // asked for, as the table only follows.
    service->route("GET", QStringLiteral("/sequence_markers/*"), [](const TestHttp::Request &) {
        QMutexLocker locker(&replyLock);
        return TestHttp::Reply::json(markerReply);
    });
    service->route("GET", QStringLiteral("/sequence_markers"), [](const TestHttp::Request &) {
        QMutexLocker locker(&replyLock);
        return TestHttp::Reply::json(listReply);
    });
    static LocalMetadataClient *client = new LocalMetadataClient(service->port());
    QormAPI::setClientForTesting(client);
    static Qorm::AssetRegister *assets = new Qorm::AssetRegister;
    // Nothing loads or writes the sequences behind the table's back.
    assets->finaliseUpdatesAndShutdown();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    {
        QMutexLocker locker(&replyLock);
        listReply = QByteArray::fromStdString(input.ConsumeRandomLengthString(4096));
        markerReply = QByteArray::fromStdString(input.ConsumeRandomLengthString(1024));
    }
    SequenceTest::ClipSpec spec;
    spec.id = 1;
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
    const Qorm::SequencePtr sequence = storedSequence(clip);
    Markers::MarkersModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSequence(sequence);
    settle(model);

    Markers::MarkerRegister *hub = Markers::MarkerRegister::instance();
    for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
        // Ids of this sequence's markers as the list gave them, and any other.
        const int marker = input.ConsumeIntegralInRange(-1, 40);
        const bool local = input.ConsumeBool();
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            hub->emitSequenceMarkerAdded(input.ConsumeBool() ? sequenceId : sequenceId + 1, marker, local);
            break;
        case 1:
            hub->emitSequenceMarkerUpdated(marker, local);
            break;
        case 2:
            hub->emitSequenceMarkerDeleted(marker, local);
            break;
        case 3:
            hub->emitClipMarkerAdded(marker, local);
            break;
        case 4:
            hub->emitClipMarkerUpdated(marker, local);
            break;
        default: {
            QMutexLocker locker(&replyLock);
            // The next reads meet another answer.
            markerReply = QByteArray::fromStdString(input.ConsumeRandomLengthString(1024));
            listReply = QByteArray::fromStdString(input.ConsumeRandomLengthString(4096));
            break;
        }
        }
        settle(model);
        // A row for each marker the list holds, each with its entry.
        check(model.rowCount() == model.allEntries().size());
        for (int row = 0; row < model.rowCount(); ++row)
            check(model.entry(model.index(row, 0)).id() >= 0);
    }
    service->clearRequests();
    return 0;
}
