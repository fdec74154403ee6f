// Opens a clip through the R3D reader, container and streams with the fake decoder library
// answering from the fuzzed clip description, so that every size, count and metadata value the
// SDK hands back is fuzzed: sizes, metadata texts, audio blocks and seeks must stay safe.
#include "FuzzSupport.h"
#include "media/r3d/R3dContainer.h"
#include "media/r3d/R3dDecoder.h"
#include "media/r3d/R3dReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Kept to the end of the process: destroyed after Qt's own globals they would crash at exit.
QCoreApplication *application = nullptr;
QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    // The decoder library is looked for beside the program.
    application = new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    // Registered after Qt's globals exist, so it runs before they go.
    std::atexit([] {
        delete folder;
        folder = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("clip.R3D"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(path);
    Media::R3dContainer container(files);
    check(container.initialize());
    R3d::Reader *reader = container.reader();
    check(reader != nullptr);
    reader->metaData();
    container.startTimecode();
    container.displayAspectRatio();
    container.creationTime();
    // Frames are decoded only while small: the harness is after the logic, not the memory.
    const qint64 pixels = qint64(reader->width()) * reader->height();
    if (container.videoStreamCount() > 0 && pixels > 0 && pixels <= 1 << 16) {
        Media::VideoStream *video = container.videoStream(0);
        Media::R3dDecoder decoder(container.videoEncoding());
        decoder.initialize();
        for (int i = 0; i < 3; ++i) {
            const Mem::ConstSection packet = video->getData();
            if (packet.size() == 0)
                break;
            check(packet.size() == pixels * 3);
            int used = 0;
            int dropped = 0;
            decoder.decodeSomeData(packet, used, dropped);
            video->consumeData(used);
        }
        container.seek(container.frameCount() - 1);
        container.setPreferredVideoSize(Media::DecimationQuarter);
    }
    if (container.audioStreamCount() > 0) {
        Media::AudioStream *audio = container.audioStream(0);
        const int bytesPerSet = reader->channelCount() * 4;
        for (long long start : {0LL, reader->audioSampleCount() / 2, reader->audioSampleCount() - 1}) {
            container.seekAudio(start);
            const Mem::ConstSection packet = audio->getData();
            check(bytesPerSet == 0 || packet.size() % bytesPerSet == 0);
            check(packet.size() <= R3d::Reader::audioBlockBytes);
        }
    }
    return 0;
}
