// Raw frame folders as live clips leave them: the fuzzed bytes give the frame files, each its
// length (16 bits, big-endian) and bytes, the last one what is left. The first byte says how the
// files are named: in order from 0, with a gap, or with a stray file beside them. The folder is
// read as the frame folder, the stream and the container read it, then played through the reader
// factory as playback does.
#include "FuzzSupport.h"
#include "ReaderPlayback.h"
#include "media/clipfiles/ClipFiles.h"
#include "media/containers/RawContainer.h"
#include "media/containers/RawDir.h"
#include "media/containers/RawStream.h"
#include "media/readers/Packet.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> root;

const int maximumFrames = 8;

// Writes the frame files; the number of files that are frames.
int writeFrames(const QDir &dir, const uint8_t *data, size_t size)
{
    const uint8_t naming = data[0];
    size_t at = 1;
    int frames = 0;
    while (frames < maximumFrames && at < size) {
        size_t length = size - at;
        if (frames + 1 < maximumFrames && size - at >= 2) {
            const size_t stated = (size_t(data[at]) << 8) | data[at + 1];
            if (stated + 2 <= size - at) {
                at += 2;
                length = stated;
            }
        }
        // With bit 0 the numbering skips frame 1.
        const int number = (naming & 1) && frames >= 1 ? frames + 1 : frames;
        QFile file(dir.filePath(QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return frames;
        file.write(reinterpret_cast<const char *>(data + at), qint64(length));
        at += length;
        ++frames;
    }
    if (naming & 2) {
        QFile stray(dir.filePath(QStringLiteral("notes.txt")));
        if (stray.open(QIODevice::WriteOnly))
            stray.write("stray");
    }
    return frames;
}

void readFolder(const QDir &dir, int written, bool gap)
{
    Media::RawDir frames(dir);
    const int count = frames.packetCount();
    check(count == 0 || count == written);
    check(!gap || written < 2 || count == 0);
    for (int index = -1; index <= count; ++index) {
        std::unique_ptr<Media::OwnedPacket> packet(frames.getPacket(index));
        // A packet is the whole of a file that holds something.
        check(!packet || packet->data().size() == QFileInfo(frames.pathForIndex(index)).size());
    }
}

void readContainer(const Media::ClipFiles &files)
{
    Media::RawContainer container(files);
    if (!container.initialize())
        return;
    const int count = container.frameCount();
    for (int frame : {0, count - 1, 1, count}) {
        const bool inside = frame >= 0 && frame < count;
        if (!container.seek(frame)) {
            check(!inside);
            continue;
        }
        Media::VideoStream *stream = container.videoStream(0);
        for (int packet = 0; packet < 3; ++packet) {
            const Mem::ConstSection data = stream->getData();
            if (data.size() <= 0)
                break;
            stream->consumeData(data.size() / 2);
            stream->consumeData(data.size());
        }
        stream->getPacketByIndex(frame);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    root = std::make_unique<QTemporaryDir>();
    Media::registerMediaReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = root->filePath(QStringLiteral("clip.raw"));
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    const QDir dir(path);
    const int written = writeFrames(dir, data, size);
    readFolder(dir, written, data[0] & 1);

    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(Util::FileType::qormRawDir());
    readContainer(files);
    ReaderPlayback::play(files);
    QDir(path).removeRecursively();
    return 0;
}
