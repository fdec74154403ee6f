/*
 * Opens clips through the container factory and drains their streams in rounds, with the caller
 * keeping ownership of the container that the collected stream pointers belong to.
 */
#include "ContainerBench.h"

#include "media/clipfiles/ClipFiles.h"

#include <QUrl>

namespace Bench {

std::unique_ptr<Media::Container> openContainer(const QString &path, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(type);
    std::unique_ptr<Media::Container> container(Media::Container::create(files));
    if (!container || !container->initialize())
        return nullptr;
    return container;
}

std::vector<Media::Stream *> videoAndAudioStreams(Media::Container &container)
{
    std::vector<Media::Stream *> streams;
    for (int i = 0; i < container.videoStreamCount(); ++i)
        streams.push_back(container.videoStream(i));
    for (int i = 0; i < container.audioStreamCount(); ++i)
        streams.push_back(container.audioStream(i));
    return streams;
}

void readEveryPacket(const std::vector<Media::Stream *> &streams, long long &packets, long long &bytes)
{
    // Stops only after a whole round without data. With streams of 3 and 5 packets, the shorter is
    // passed over in rounds 4 and 5, and round 6 finds nothing and ends the loop.
    for (bool any = true; any;) {
        any = false;
        for (Media::Stream *stream : streams) {
            const Mem::ConstSection data = stream->getData();
            if (data.size() <= 0)
                continue;
            stream->consumeData(data.size());
            ++packets;
            bytes += data.size();
            any = true;
        }
    }
}

} // namespace Bench
