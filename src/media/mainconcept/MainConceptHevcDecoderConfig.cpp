/*
 * Reads the HEVC decoder's options from settings, derives flags from them and computes MD5 digests
 * piece by piece. initialize() first loads the options, then settles those that depend on each
 * other, and derives the hardware and conversion flags last, from the settled values. The digest
 * runs through start(), any number of add() calls and digest(); add() hands whole 64-byte blocks
 * to md5Block() and keeps the remainder in the state's buffer for the next call.
 */
#include "media/mainconcept/MainConceptHevcDecoderConfig.h"
#include "LibraryLogging.h"

#include "media/core/FourCC.h"
#include "util/settings/Settings.h"

#include <QDebug>

#include <cstring>

namespace Media {

namespace {

// Without a Settings instance the fallback is returned, so the decoder then runs on the defaults
// written in initialize().
QVariant option(const char *name, const QVariant &fallback)
{
    Settings *settings = Settings::instance();
    if (!settings)
        return fallback;
    Settings::Key key("hevc");
    key += Settings::Key(name);
    return settings->value(key, fallback);
}

// T is deduced from all three numbers, so they must have one type; this is why initialize() casts
// the bounds of its uint8_t options.
template<class T>
void checkRange(T value, T lowest, T highest, const char *name)
{
    if (value < lowest || value > highest)
        qCWarning(lcLibrary).noquote() << QStringLiteral(
            "MainConceptHevcDecoderConfig::initialize: invalid value for '%1' parameter")
                                              .arg(QLatin1String(name));
}

// Needs bits from 1 to 31, because shifting a 32-bit value by 32 is undefined; md5Block() passes 4
// to 23.
uint32_t rotateLeft(uint32_t value, int bits)
{
    return value << bits | value >> (32 - bits);
}

// One 64-byte block into the state (RFC 1321, section 3.4).
void md5Block(uint32_t state[4], const uint8_t block[64])
{
    static const uint32_t sines[64] = {0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
        0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e,
        0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942,
        0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97, 0xab9423a7,
        0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
        0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t words[16];
    // MD5 words are little-endian. Building them from single bytes gives the same words on any
    // host: bytes 01 02 00 00 become 0x00000201.
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16
            | uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t mix = 0;
        int word = 0;
        switch (round) {
        case 0:
            mix = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            mix = (d & b) | (~d & c);
            // Rounds after the first take the words in another order: here i = 16, 17, 18 reads
            // words 1, 6, 11.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            mix = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            mix = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        // Depends on the old values of all four registers, so it is computed before they move
        // along. The additions wrap modulo 2^32, as MD5 requires.
        const uint32_t next = b + rotateLeft(a + mix + sines[i] + words[word], shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

// Replacing the whole object also clears the bit count and the buffered bytes, so nothing of an
// earlier run enters the new digest.
void MainConceptHevcDecoderConfig::Md5State::start()
{
    *this = Md5State();
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void MainConceptHevcDecoderConfig::Md5State::add(const uint8_t *data, size_t size)
{
    // Bytes still buffered from earlier calls, worked out before bitCount grows. After 70 bytes
    // held is 6; adding 60 more takes 58 to fill the block, hashes it and leaves 2 for the copy at
    // the end.
    size_t held = size_t(bitCount / 8 % 64);
    bitCount += uint64_t(size) * 8;
    if (held > 0) {
        const size_t taken = qMin(size, 64 - held);
        std::memcpy(buffer + held, data, taken);
        data += taken;
        size -= taken;
        held += taken;
        if (held < 64)
            return;
        md5Block(state, buffer);
    }
    for (; size >= 64; data += 64, size -= 64)
        md5Block(state, data);
    // Fewer than 64 bytes remain here, so they fit the buffer, and the next call finds their
    // number through bitCount.
    std::memcpy(buffer, data, size);
}

QByteArray MainConceptHevcDecoderConfig::Md5State::digest() const
{
    // Padding is added to a copy, which lets the caller go on adding data to this state.
    Md5State end = *this;
    const uint64_t bits = bitCount;
    // A one bit, zeros up to 56 bytes into a block, then the bit count.
    uint8_t padding[72] = {0x80};
    const size_t held = size_t(bits / 8 % 64);
    // Yields 1 to 64 bytes, within the padding array. With 3 bytes held it adds 53; with 60 held
    // the count no longer fits the block, so it adds 60 and ends 56 bytes into the next.
    const size_t padded = held < 56 ? 56 - held : 120 - held;
    end.add(padding, padded);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (8 * i));
    // These 8 bytes complete the block, so add() hashes it and end.state is final. The length is
    // that of the message alone, without the padding.
    end.add(length, sizeof length);
    QByteArray result(16, Qt::Uninitialized);
    for (int i = 0; i < 16; ++i)
        result[i] = char(uint8_t(end.state[i / 4] >> (8 * (i % 4))));
    return result;
}

MainConceptHevcDecoderConfig::MainConceptHevcDecoderConfig() = default;

MainConceptHevcDecoderConfig::~MainConceptHevcDecoderConfig() = default;

QMap<QString, int> &MainConceptHevcDecoderConfig::enumerateDecodingToolsets()
{
    // One map for the whole process, handed out by reference, so entries a caller adds are found
    // by later initialize() calls.
    static QMap<QString, int> modes;
    return modes;
}

bool MainConceptHevcDecoderConfig::initialize()
{
    // Only an empty setting gives 0 without a conversion; an absent one falls back to I444.
    const QString fourccText = option("fourcc", QStringLiteral("I444")).toString();
    fourcc = fourccText.isEmpty() ? 0 : FourCC(fourccText).toLong();
    skip = option("skip", 0).toInt();
    checkRange(skip, 0, 4, "skip");
    parseFrames = option("parse-frames", true).toBool();
    smpMode = option("smp", -1).toInt();
    checkRange(smpMode, -1, 2, "smp");
    previewMode = uint8_t(option("preview-mode", 0u).toUInt());
    checkRange(previewMode, uint8_t(0), uint8_t(4), "preview-mode");
    cpuNum = option("cpu-num", 0).toInt();
    checkRange(cpuNum, -1, 255, "threads");
    quiet = option("quiet", true).toBool();
    progress = option("progress", false).toBool();
    md5 = option("md5", false).toBool();
    md5Frame = option("md5-frame", false).toBool();
    maxTemporalLayer = option("max-temporal-layer", 6u).toUInt();
    checkRange(maxTemporalLayer, 0u, 6u, "max-temporal-layer");
    nodeSet = option("nodeset", qlonglong(-1)).toLongLong();
    printSeiTypes = option("print-sei-types", false).toBool();
    useCallbacks = option("use-callbacks", false).toBool();
    asyncInputOutput = option("async-input-output", false).toBool();
    fullRangeMode = uint8_t(option("video-full-range-mode", 3u).toUInt());
    checkRange(fullRangeMode, uint8_t(0), uint8_t(6), "video-full-range-mode");
    hwAcceleration = option("hw-acceleration", QString()).toString();
    hwAdapter = option("hw-adapter", -1).toInt();
    checkRange(hwAdapter, -1, 255, "hw-adapter");
    deinterlacingMode = option("deinterlacing-mode", 0).toInt();
    checkRange(deinterlacingMode, 0, 4, "deinterlacing-mode");
    useNativeFrameSize = option("use-native-frame-size", false).toBool();
    debugProfile = option("debug-profile", false).toBool();

    if (!hwAcceleration.isEmpty()) {
        const QMap<QString, int> &modes = enumerateDecodingToolsets();
        const auto found = modes.constFind(hwAcceleration);
        if (found != modes.constEnd())
            hwAccelerationMode = found.value();
        else
            qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: unknown hardware acceleration mode"
                                 << hwAcceleration;
    }

    // Progress output takes precedence over quiet, and both switch off the per-picture MD5 check.
    // As quiet defaults to true, md5-frame takes effect only with quiet set to false and progress
    // off.
    if (progress) {
        verbose = false;
        md5Frame = false;
    } else {
        verbose = !quiet;
        if (quiet)
            md5Frame = false;
    }

    if (asyncInputOutput && !useCallbacks) {
        qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: option async_intput_output should be set only if "
                                "use_callbacks option is set";
        asyncInputOutput = false;
    }

    // Independent of quiet and progress. Calling initialize() again with md5 set restarts the
    // running digest.
    if (md5)
        runningMd5.start();

    // Hardware decoding counts as active only with a known mode and no output FourCC.
    hwActive = hwAccelerationMode > 0 && fourcc == 0;
    // A full range mode other than 3, an output FourCC or deinterlacing each suffice. The warning
    // is kept for conversions that no FourCC asked for.
    conversion = fullRangeMode != 3 || fourcc != 0 || deinterlacingMode > 0;
    if (conversion && fourcc == 0)
        qCWarning(lcLibrary) << "MainConceptHevcDecoderConfig: using colorspace conversion! Speed not the best";
    return true;
}

} // namespace Media
