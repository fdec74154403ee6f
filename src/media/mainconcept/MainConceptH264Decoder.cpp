/*
 * Adds to the shared H.264 decoding what can be read straight from compressed bytes: a start
 * timecode and the type of a picture. Until a timecode is found, each initialisation packet is
 * searched for one before it is fed to the kit through the base class, whose m_info.infoComplete
 * ends the initialisation. streamMetadata turns the four stored bytes into a timecode, so it has
 * something to report only after such a packet has gone through. frameType works from the packet
 * it is given and uses no decoder state.
 */
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "LibraryLogging.h"

#include "media/h264/NalUnitParser.h"
#include "util/core/Hexdump.h"

#include <QDebug>

#include <cstring>

namespace Media {

namespace {

constexpr int MaxInitPackets = 240;
constexpr int MdpmScanBytes = 1024;
constexpr int MdpmEntryBytes = 5;
constexpr unsigned char MdpmTimecodeTag = 0x13;

struct GuessedType
{
    unsigned char bytes[6];
    FrameType type;
};

// Packets whose slices do not tell, by their first bytes.
const GuessedType guesses[] = {
    {{0x00, 0x00, 0x00, 0x01, 0x09, 0x30}, FrameTypeP},
    {{0x00, 0x00, 0x00, 0x01, 0x06, 0x01}, FrameTypeP},
    {{0x00, 0x00, 0x00, 0x01, 0x21, 0xE0}, FrameTypeP},
    {{0x00, 0x00, 0x00, 0x01, 0x09, 0x50}, FrameTypeB},
    {{0x00, 0x00, 0x00, 0x01, 0x01, 0xA8}, FrameTypeB},
    {{0x00, 0x00, 0x00, 0x01, 0x09, 0x10}, FrameTypeI},
    {{0x00, 0x00, 0x00, 0x01, 0x27, 0x64}, FrameTypeI},
    {{0x00, 0x00, 0x00, 0x01, 0x06, 0x05}, FrameTypeI},
    {{0x00, 0x00, 0x00, 0x01, 0x67, 0x4D}, FrameTypeI},
    {{0x00, 0x00, 0x00, 0x01, 0x67, 0x7A}, FrameTypeI},
};

// The high nibble holds the tens and the low nibble the units: 0x59 gives 5 * 10 + 9 = 59.
int fromBcd(unsigned char byte)
{
    return (byte >> 4) * 10 + (byte & 0x0F);
}

const char *typeName(FrameType type)
{
    switch (type) {
    case FrameTypeI:
        return "I";
    case FrameTypeP:
        return "P";
    case FrameTypeB:
        return "B";
    default:
        return "";
    }
}

} // namespace

MainConceptH264Decoder::MainConceptH264Decoder(const VideoEncoding &encoding)
    : MainConceptH264DecoderBase(QStringLiteral("MainConceptH264Decoder"), encoding)
{
}

int MainConceptH264Decoder::initialize()
{
    // A 2 from the base class becomes 1, because this decoder still needs stream data before it is
    // ready; any other answer becomes 0.
    return MainConceptH264DecoderBase::initialize() == 2 ? 1 : 0;
}

unsigned long MainConceptH264Decoder::decoderParseOptions() const
{
    return 0x400010;
}

int MainConceptH264Decoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    if (!m_mdpmFound)
        init_SEI_MDPM_13(data);
    int errors = 0;
    // The error count is not looked at: only an applied parameter set or the packet limit ends
    // this phase, so a damaged packet does not.
    feedDecoder(data, bytesUsed, errors);
    if (m_info.infoComplete)
        return 2;
    ++m_initPacketCount;
    // The counter is raised before the test, so packet 240 still answers 1 and packet 241 answers
    // 0.
    return m_initPacketCount <= MaxInitPackets ? 1 : 0;
}

void MainConceptH264Decoder::init_SEI_MDPM_13(Mem::ConstSection packet)
{
    // A shorter packet is passed over, since the copy below takes a fixed 1024 bytes.
    if (packet.size() < MdpmScanBytes || !m_mdpmTimecode.isEmpty())
        return;
    const QByteArray head(packet.constCharPtr(), MdpmScanBytes);
    const int at = head.indexOf("MDPM");
    if (at < 0 || at + 4 >= MdpmScanBytes)
        return;
    // The byte after the four letters is the entry count, and each entry is one tag byte and four
    // data bytes. With the letters at 100 the count is at 104 and the entries start at 105, 110,
    // 115 and so on.
    const int count = static_cast<signed char>(head.at(at + 4));
    int entry = at + 5;
    for (int i = 0; i < count && entry + MdpmEntryBytes <= MdpmScanBytes; ++i, entry += MdpmEntryBytes) {
        if (static_cast<unsigned char>(head.at(entry)) == MdpmTimecodeTag) {
            m_mdpmTimecode = head.mid(entry + 1, 4);
            m_mdpmFound = true;
            return;
        }
    }
}

StreamMetadata MainConceptH264Decoder::streamMetadata() const
{
    StreamMetadata metadata;
    if (m_mdpmTimecode.size() != 4)
        return metadata;
    // The bytes run from frames up to hours, so 12 30 45 10 in hex reads as 10:45:30, frame 12.
    const auto byte = [this](int i) { return static_cast<unsigned char>(m_mdpmTimecode.at(i)); };
    // Built at 100 fps so that any frame number up to 99 is taken; the reader applies its rate.
    Timecode timecode(fromBcd(byte(3)), fromBcd(byte(2)), fromBcd(byte(1)), fromBcd(byte(0)), FrameRate(100, 1, false));
    timecode.setFrameRate(FrameRate());
    metadata.hasTimecode = true;
    metadata.timecode = timecode;
    return metadata;
}

HeaderFlags MainConceptH264Decoder::headerFlags(Mem::ConstSection) const
{
    return 0;
}

FrameType MainConceptH264Decoder::frameType(Mem::ConstSection packet) const
{
    Mem::ConstSection data = packet;
    unsigned char nalRefIdc = 0;
    unsigned char nalUnitType = 0;
    signed char sliceType = -1;
    // Walks the NAL units up to the first slice (types 1, 5 and 19), passing over parameter sets
    // and SEI before it. If no slice type is read, sliceType keeps its -1 and the switch below
    // falls back to the byte table.
    for (int index = 0;; ++index) {
        Mem::ConstSection unit;
        const int length = find_nal_unit(data, unit);
        if (!parse_nal_unit(index, unit, nalRefIdc, nalUnitType, sliceType))
            break;
        if (nalUnitType == 1 || nalUnitType == 5 || nalUnitType == 19 || length < 0)
            break;
    }

    FrameType type = FrameTypeUnknown;
    bool guessed = false;
    // In H.264 the slice types 5 to 9 repeat 0 to 4 for pictures whose slices are all of one type,
    // so 0 and 5 both mean P. The SP and SI values 3, 4, 8 and 9 go to the byte table as well.
    switch (sliceType) {
    case 0:
    case 5:
        type = FrameTypeP;
        break;
    case 1:
    case 6:
        type = FrameTypeB;
        break;
    case 2:
    case 7:
        type = FrameTypeI;
        break;
    default:
        guessed = true;
        if (packet.size() >= 6) {
            const unsigned char *bytes = packet.constUcharPtr();
            for (const GuessedType &guess : guesses) {
                if (std::memcmp(bytes, guess.bytes, 6) == 0) {
                    type = guess.type;
                    break;
                }
            }
        }
        break;
    }
    if (guessed || type == FrameTypeUnknown) {
        const QString assumed = type == FrameTypeUnknown
            ? QStringLiteral("UNKNOWN")
            : QStringLiteral("assumed to be ") + QLatin1String(typeName(type));
        const QString prefix
            = QStringLiteral("MainConceptH264Decoder::frameType( %1 ) nal_unit_type = %2, slice_type = %3, data = ")
                  .arg(assumed)
                  .arg(int(nalUnitType))
                  .arg(int(sliceType));
        hexdump(packet.left(8).copyToByteArray(), 0, prefix);
    }
    return type == FrameTypeUnknown ? FrameTypeI : type;
}

} // namespace Media
