// Plays a clip's proxy with the HTTP file streamer: the tests' file server stand-in serves the
// fuzzed bytes as the proxy (sizes, validators and ranges as a real one), and the clip, whose
// record the metadata service gave, has fuzzed timecodes, recording flag and proxy name. The
// streamer opens the proxy through the block cache, at once or in the background, follows the
// clip's growth, and is reset. The first bytes are the clip's, the rest the proxy.
#include "FuzzSupport.h"
#include "SequenceTestClips.h"
#include "TestFileServer.h"

#include "media/registration/MediaReading.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/inputs/FrameInput.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

ProxyFileCache *caches = nullptr;
TestHttp::FileServer *files = nullptr;
MediaPlayerWidget *widget = nullptr;
const QString names[] = {QStringLiteral("clip.mov"), QStringLiteral("clip.mp4"), QStringLiteral("a/../b.mov")};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    static QTemporaryDir home;
    if (!home.isValid())
        qFatal("fuzz_playback_http_streamer: no temporary folder");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    Media::registerMediaReading();
    caches = new ProxyFileCache;
    files = new TestHttp::FileServer;
    if (!files->start())
        qFatal("fuzz_playback_http_streamer: the file server stand-in did not start");
    ProxyFileServer::set({QHostAddress(QHostAddress::LocalHost), files->port()});
    widget = new MediaPlayerWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    SequenceTest::ClipSpec spec;
    spec.id = input.ConsumeIntegralInRange(1, 1000);
    spec.start = input.ConsumeIntegralInRange<qint64>(0, 24 * 3600 * 25);
    spec.frames = input.ConsumeIntegralInRange<qint64>(-2, 100000);
    spec.recording = input.ConsumeBool();
    spec.proxy = input.PickValueInArray(names);
    const bool background = input.ConsumeBool();
    const int growth = input.ConsumeIntegralInRange(0, 3);
    const QByteArray proxy = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    for (const QString &name : names)
        files->removeFile(ProxyLocation::pathForProxyFilename(name));
    files->addFile(ProxyLocation::pathForProxyFilename(spec.proxy), proxy);

    {
        HttpFileStreamer player(widget, nullptr);
        player.setOpenInBackground(background);
        const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
        player.setClip(clip);
        if (background) {
            QElapsedTimer clock;
            clock.start();
            while (player.isOpening() && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The proxy of a clip under capture grows; the streamer reads its index again.
        for (int i = 0; i < growth && player.clip(); ++i) {
            clip->setTimecodeEnd(SequenceTest::frame(spec.start + spec.frames + 25 * (i + 1)));
            emit clip->valueChanged(Qorm::FieldIndexFile);
        }
        if (player.clip())
            check(player.clip() == clip);
        player.reset();
        check(!player.clip());
    }
    QCoreApplication::processEvents();
    return 0;
}
