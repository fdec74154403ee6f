/*
 * Delivers a clip's ancillary data one frame at a time. getData() takes a frame's bytes from the
 * reading engine, parses them and converts the packets one by one to the framework's type, with
 * small helpers checking the enumerated fields. Seeking, counting and position are passed straight
 * to the engine, so they share its frame numbering.
 */
#include "media/mxfcontainers/MxfDataStream.h"

#include "LibraryLogging.h"

#include "media/encodings/AncEncoding.h"
#include "media/mxf/AncFrame.h"

namespace Media {

MxfDataStream::MxfDataStream(Mxf::PacketReader *packetReader, int component)
    : IndexedMxfStream(packetReader, component)
{
    setAncEncoding(AncEncodingId::AncEncodingId(AncEncoding::mxfData().intId()));
}

bool MxfDataStream::seek(int frame)
{
    return mxfSeek(frame);
}

int MxfDataStream::frameCount()
{
    return mxfFrameCount();
}

int MxfDataStream::pos()
{
    return mxfPos();
}

Data MxfDataStream::getData()
{
    const Mem::ConstSection section = mxfGetData();
    // The end of the stream and a failed read both give a default Data. A frame that was read but
    // holds no usable packets gives an empty list together with the encoding.
    if (section.isNull() || section.size() == 0)
        return Data();
    // The buffer keeps the frame's bytes after they are consumed, so the parse reads them in place.
    mxfConsumeData(int(section.size()));
    const Mxf::AncFrame frame(section.referringByteArray());
    QList<AncPacket> packets;
    for (int i = 0; i < frame.packetCount(); ++i) {
        const Mxf::AncPacket packet = frame.packet(i);
        // Skipped packets leave no gap: if the second of three is 10-bit, the list holds two.
        if (packet.bitDepth() == AncPacket::TenBit) {
            qCWarning(lcLibrary) << "10-bit anc packet ignored";
            continue;
        }
        packets.append(
            AncPacket(packet.lineNumber(), packet.vanc(), fieldType(packet), coding(packet), bitDepth(packet),
                packet.hasParityError(), packet.did(), packet.sdidOrDbn(), packet.dataExcludingDidSdidAndCount()));
    }
    return Data(packets, ancEncoding());
}

AncPacket::FieldType MxfDataStream::fieldType(const Mxf::AncPacket &packet) const
{
    switch (packet.fieldType()) {
    case AncPacket::Frame:
    case AncPacket::Field1:
    case AncPacket::Field2:
    case AncPacket::ProgressiveFrame:
        return packet.fieldType();
    default:
        // qFatal() ends the program, so an unknown value is not passed on; the return after it
        // only completes the function.
        qFatal("Media::GeneralReader: unexpected anc packet field type");
        return AncPacket::FieldTypeNotSet;
    }
}

AncPacket::Coding MxfDataStream::coding(const Mxf::AncPacket &packet) const
{
    switch (packet.sampleCoding()) {
    case AncPacket::LumaSamples:
    case AncPacket::ColourDifferenceSamples:
    case AncPacket::LumaAndColourDifferenceSamples:
        return packet.sampleCoding();
    default:
        qFatal("Media::GeneralReader: unexpected anc packet coding");
        return AncPacket::CodingNotSet;
    }
}

AncPacket::BitDepth MxfDataStream::bitDepth(const Mxf::AncPacket &packet) const
{
    switch (packet.bitDepth()) {
    case AncPacket::EightBit:
    case AncPacket::TenBit:
        return packet.bitDepth();
    default:
        qFatal("Media::GeneralReader: unexpected anc packet bit depth");
        return AncPacket::BitDepthNotSet;
    }
}

} // namespace Media
