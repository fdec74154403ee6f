/*
 * Builds the streams of a clip whose tracks lie in separate files. The picture goes through the
 * packet reader of the primary file, and its stream is made only if holdsOneElement() accepts the
 * reader's components. Extra audio and data files are opened one by one, and each stream owns its
 * device. A file that fails is skipped, so the clip keeps its remaining streams.
 */
#include "media/mxfcontainers/OpAtomContainer.h"

#include "LibraryLogging.h"

#include "media/mxf/DetailsReader.h"
#include "media/mxf/DumbPacketReader.h"
#include "media/mxf/Index.h"
#include "media/mxf/PacketReader.h"
#include "media/mxfcontainers/OpAtomAudioStream.h"
#include "media/mxfcontainers/OpAtomDataStream.h"

#include <QIODevice>

namespace Media {

OpAtomContainer::OpAtomContainer(const ClipFiles &files, QIODevice *device)
    : MxfContainer(files, device)
{
}

Mxf::Index *OpAtomContainer::createIndex(Mxf::File *file)
{
    return new Mxf::Index(file, Mxf::ClipWrapped);
}

Mxf::PacketReader *OpAtomContainer::maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device)
{
    const int frameSize = details.avidFrameSize();
    const long long offset = details.essenceOffset();
    const long long length = details.essenceLength();
    // An MXF file opens with its header partition, so an essence offset of 0 can only mean that
    // the position is unknown.
    if (frameSize == 0 || offset == 0 || length == 0)
        return nullptr;
    return new Mxf::DumbPacketReader(device, offset, length, frameSize);
}

// Needs the packet reader in place. Several components are compared by their packet 0 alone; later
// frames are not looked at.
bool OpAtomContainer::holdsOneElement() const
{
    Mxf::PacketReader *reader = packetReader();
    const int count = reader->componentCount();
    if (count == 1)
        return true;
    if (count < 1)
        return false;
    // Some writers list a system item's delta entry beside the picture's in the index of an
    // OP-Atom file, which has none: both name the one element, and read the same bytes.
    const QByteArray first = reader->getPacket(0, 0);
    for (int component = 1; component < count; ++component) {
        // An empty first packet proves nothing, since two failed reads would also compare equal.
        if (first.isEmpty() || reader->getPacket(component, 0) != first)
            return false;
    }
    return true;
}

void OpAtomContainer::initVideoStreams(Mxf::DetailsReader &details)
{
    if (!holdsOneElement()) {
        qCWarning(lcLibrary) << "OpAtomContainer: expect only one index component";
        return;
    }
    createVideoStream(0, details);
}

void OpAtomContainer::initAudioStreams(Mxf::DetailsReader &)
{
    for (const QUrl &url : files().extraAudio()) {
        QIODevice *device = createAndOpenIODeviceForUrl(url);
        if (!device)
            continue;
        auto *stream = new OpAtomAudioStream(device, frameRate(), files().audioOffset());
        // A file whose sound could not be laid out has nothing a decoder could read.
        if (!stream->hasSampleLayout()) {
            qCWarning(lcLibrary) << "OpAtomContainer: no audio stream for" << url;
            // The stream owns the device, so this also closes the file.
            delete stream;
            continue;
        }
        stream->setContainerPos(ContainerPos(url, 0));
        stream->setMxfOffset(asMxfOffset(startOffset()));
        addAudioStream(stream);
    }
}

void OpAtomContainer::initDataStreams(Mxf::DetailsReader &)
{
    for (const QUrl &url : files().extraData()) {
        QIODevice *device = createAndOpenIODeviceForUrl(url);
        if (!device)
            continue;
        qCDebug(lcLibrary) << "data stream:;" << url;
        auto *stream = new OpAtomDataStream(device);
        // The constructor has already tried to read the index, so the answer is known here.
        if (!stream->hasIndex()) {
            qCWarning(lcLibrary) << "OpAtomContainer: no data stream for" << url;
            delete stream;
            continue;
        }
        stream->setContainerPos(ContainerPos(url, 0));
        addDataStream(stream);
    }
}

} // namespace Media
