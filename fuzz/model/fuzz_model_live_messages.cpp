// Delivers bus messages, any bytes another client publishes, through the tests' in-memory broker
// to a bus endpoint on which the live model's file and sequence handlers and the markers'
// handler are installed; the live model's actions
// reach the asset register, which holds a few live clips that the messages name by their ids.
// What a message changes it takes from the message's value: names, comments, timecodes, custom
// data. Reloads from the servers are left out (there are none here); every other action runs.
#include "FakeBroker.h"
#include "FuzzSupport.h"

#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/markers/MarkerRegister.h"
#include "model/markers/MarkersMessageHandler.h"
#include "model/messages/FileMessageHandler.h"
#include "model/messages/LiveModelMessageActions.h"
#include "model/messages/SequenceMessageHandler.h"
#include "services/amqp/Message.h"
#include "services/messages/SystemMessageHandler.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

namespace {

using namespace Qorm;

const Media::FrameRate rate25(Media::FrameRate::Rate25);
const QString host = QStringLiteral("10.0.0.1");
const QString busName = QStringLiteral("fuzz_live_messages");

// Queued reports of the broker and the transports, and deferred deletions.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The register's own actions, but for those that read the servers again.
class LocalActions : public RegisterMessageActions
{
public:
    void refreshClip(int) override { }
    void clipAdded(int) override { }
    void refreshAsset(int) override { }
    void refreshSequence(int) override { }
    int clipIdForFile(int fileId) override { return fileId; }
};

ClipData record(int id, bool withProxy)
{
    ClipData data;
    data.setClipID(id);
    data.assetData().setAssetID(100 + id);
    data.metaData().setMetaDataID(200 + id);
    data.capture().setCaptureID(300 + id % 2);
    VideoEssenceData video;
    video.setFrameRate(rate25);
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate25));
    video.setTimecodeEnd(Media::Timecode(10, 0, 10, 0, rate25));
    data.setVideoEssence({video});
    if (withProxy)
        data.setProxyFile(id, QStringLiteral("p.mp4"), Media::ProxyTypeStreaming);
    data.clearDirty();
    return data;
}

struct Live
{
    FakeBroker broker;
    AssetRegister assets;
    QList<ClipPtr> clips;
    SystemMessageHandler bus;
    FileMessageHandler files;
    SequenceMessageHandler sequences;
    MarkersMessageHandler markers;

    Live()
        : bus(busName, environment(broker))
        , files(std::make_shared<LocalActions>(), &bus)
        , sequences(std::make_shared<LocalActions>(), &bus)
        , markers(Markers::MarkerRegister::instance(), &bus)
    {
        for (int id = 1; id <= 4; ++id) {
            bool created = false;
            clips << assets.getOrCreateClip(record(id, id % 2 == 1), created);
        }
        // The subscriber is made on the first check of the connections.
        bus.setProvider(host);
        for (int i = 0; i < 2; ++i) {
            QMetaObject::invokeMethod(&bus, "onTimeout", Qt::DirectConnection);
            settle();
        }
    }

    static SystemMessageHandlerEnvironment environment(FakeBroker &broker)
    {
        SystemMessageHandlerEnvironment environment;
        environment.transportFactory = broker.factory();
        environment.startTimers = false;
        return environment;
    }
};

Live *live = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    live = new Live;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    live->broker.route(host, busName, AMQP::Message(fuzzBytes(data, size)));
    settle();
    // The clips stay the register's and keep their ids, whatever a message said of them.
    for (int i = 0; i < live->clips.size(); ++i) {
        check(live->assets.findClip(i + 1) == live->clips.at(i));
        check(live->clips.at(i)->clipID() == i + 1);
    }
    return 0;
}
