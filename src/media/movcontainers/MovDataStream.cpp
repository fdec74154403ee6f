/*
 * Serves a caption track's samples one per frame. The shared reading code asks movFindMoreData()
 * where the sample at the position lies, and getData() takes that sample whole, consumes it and
 * wraps the parsed CDP in an ancillary packet. The encoding is settled once in the constructor, so
 * a track set later leaves it as it was.
 */
#include "media/movcontainers/MovDataStream.h"

#include "media/core/AncPacket.h"
#include "media/core/CDP.h"
#include "media/encodings/AncEncoding.h"
#include "media/mov/CaptionTrack.h"
#include "media/readers/Packet.h"

#include "LibraryLogging.h"

namespace Media {

MovDataStream::MovDataStream(QIODevice *device, Mov::CaptionTrack *track)
    : MovStream(device)
    , m_track(track)
{
    const bool cea608 = track && track->fourcc() == "c608";
    setAncEncoding(
        AncEncodingId::AncEncodingId((cea608 ? AncEncoding::qtCcCEA608() : AncEncoding::qtCcCEA708()).intId()));
}

MovDataStream::~MovDataStream() = default;

int MovDataStream::frameCount()
{
    return m_track->frameCount();
}

bool MovDataStream::seek(int frame)
{
    qCDebug(lcLibrary) << "MovDataStream: seek:" << frame;
    return movSeek(frame);
}

Data MovDataStream::getData()
{
    // A sample of no bytes is a section of size 0, not the null one of the stream's end.
    const Mem::ConstSection sample = movGetData();
    if (sample.isNull())
        return Data();
    // Copied before consuming, so the parsing below does not depend on the buffer still holding
    // the packet.
    const QByteArray bytes = sample.copyToByteArray();
    movConsumeData(sample.size());
    const CDP cdp = CDP::fromDataIncludingSizeAndFourCC(bytes);
    // The sample is already consumed here, so the next call does not parse the same bytes again.
    if (!cdp.isValid()) {
        qCWarning(lcLibrary) << "MovDataStream: invalid CDP";
        return Data();
    }
    return Data(AncPacket::fromCDP(cdp), ancEncoding());
}

Binary::Section MovDataStream::movFindMoreData(int &count)
{
    const Binary::Section section = m_track->findFrame(int(movPos()));
    count = section.isNull() ? 0 : 1;
    return section;
}

qint64 MovDataStream::movSampleCount() const
{
    return m_track->frameCount();
}

AbstractPacket *MovDataStream::movTransformPacket(OwnedPacket *packet) const
{
    return packet;
}

} // namespace Media
