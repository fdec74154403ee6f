/*
 * Looks for Dolby E in neighbouring mono streams by searching the start of their current packets
 * for a burst preamble split across the two. initialize() walks the container's streams and stores
 * the matching pairs; isDolby() only looks them up, so it answers false until initialize() has
 * run.
 */
#include "media/readers/DolbyStreams.h"

#include "media/readers/Container.h"
#include "media/readers/Stream.h"

namespace Media {

namespace {

// Only the start of the streams is searched for a burst preamble.
const int searchedBytes = 1000;
const int dolbyEDataType = 28;

// pa is matched in the first stream and pb at the same offset in the second.
struct Preamble
{
    int pa;
    int pb;
};

// 20-bit data in 24-bit samples, then 24-bit data.
const Preamble preambles[] = {{0x6F8720, 0x54E1F0}, {0x96F872, 0xA54E1F}};

} // namespace

DolbyStreams::DolbyStreams(Container *container)
    : m_container(container)
{
}

DolbyStreams::~DolbyStreams() = default;

bool DolbyStreams::initialize()
{
    const int count = m_container ? m_container->audioStreamCount() : 0;
    int i = 0;
    while (i < count - 1) {
        AudioStream *first = m_container->audioStream(i);
        AudioStream *second = m_container->audioStream(i + 1);
        if (pairIsDolby(first, second)) {
            m_dolbyStreams << first << second;
            // A matched pair is used up, while a miss moves on by one stream: if 0 and 1 fail, 1
            // and 2 are tried next.
            i += 2;
        } else {
            i += 1;
        }
    }
    m_initialized = true;
    return true;
}

bool DolbyStreams::isDolby(AudioStream *stream) const
{
    return m_dolbyStreams.contains(stream);
}

bool DolbyStreams::pairIsDolby(AudioStream *first, AudioStream *second)
{
    if (!first || !second || first->channelCount() != 1 || second->channelCount() != 1)
        return false;
    const Mem::ConstSection a = first->getData();
    if (a.size() <= 0)
        return false;
    const Mem::ConstSection b = second->getData();
    if (b.size() <= 0)
        return false;
    const int n = qMin(searchedBytes, qMin(a.size(), b.size()));
    if (first->encoding() != AudioEncoding::pcm24LittleEndian()
        || second->encoding() != AudioEncoding::pcm24LittleEndian())
        return false;
    return le24PairIsDolby(a.left(n), b.left(n));
}

bool DolbyStreams::le24PairIsDolby(const Mem::ConstSection &first, const Mem::ConstSection &second)
{
    // The second run is read at the same offsets; a shorter one is searched only as far as it goes.
    const int size = qMin(first.size(), second.size());
    if (size < 6)
        return false;
    const unsigned char *x = first.constUcharPtr();
    const unsigned char *y = second.constUcharPtr();
    if (!x || !y)
        return false;
    // Steps by whole three-byte samples. Stopping at size - 6 keeps the following sample readable:
    // with 1000 bytes the last offset is 993.
    for (int o = 0; o <= size - 6; o += 3) {
        const int p = littleEndian24(x + o);
        const int q = littleEndian24(y + o);
        for (const Preamble &preamble : preambles) {
            // Byte o + 4 is the middle byte of the first stream's next sample. Its low five bits
            // hold the data type, so 0x1C and 0x3C both match 28.
            if (p == preamble.pa && q == preamble.pb && (x[o + 4] & 0x1F) == dolbyEDataType)
                return true;
        }
    }
    return false;
}

int DolbyStreams::littleEndian24(const unsigned char *bytes) const
{
    // The hex bytes 20 87 6F give 0x6F8720; unsigned bytes keep the result from going negative.
    return bytes[0] + 256 * bytes[1] + 65536 * bytes[2];
}

} // namespace Media
