/*
 * Defines the known audio encodings and finds them again by id, internal name or sample packing.
 * Each factory method builds one value, and initMap() collects them in a shared map keyed by id.
 * The lookups reach that map through a function that fills it under a mutex on first use. Packing
 * and the three display texts are derived from an encoding's type, id and bit count. Streams carry
 * just the internal name, so reading one goes back through the lookup by name.
 */
#include "media/audio/AudioEncoding.h"
#include "LibraryLogging.h"

#include "media/audio/AudioPacking.h"

#include <QDataStream>
#include <QDebug>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <functional>

namespace Media {

using namespace AudioEncodingId;

namespace {

// A function-local static is built on first call, so lookups made during static initialization of
// other code find a constructed map.
QMap<int, AudioEncoding> &catalogue()
{
    static QMap<int, AudioEncoding> map;
    return map;
}

QMutex &catalogueMutex()
{
    static QMutex mutex;
    return mutex;
}

// Filled once, under the mutex; read without it afterwards.
const QMap<int, AudioEncoding> &filledCatalogue()
{
    // The lock is taken on each call, also when the map is already full, so a thread cannot see a
    // half-filled map. The reference stays usable after unlocking only as long as nothing adds
    // entries later.
    QMutexLocker lock(&catalogueMutex());
    if (catalogue().isEmpty())
        AudioEncoding::initMap();
    return catalogue();
}

// Builds the Greek letter from its code point, which keeps the source text plain ASCII.
QString muLawName()
{
    return QString(QChar(0x03BC)) + QStringLiteral("-law");
}

} // namespace

// The internal name is a lookup key and the streamed form, so it has to differ from that of the
// other catalogue entries. The bit rate is not a parameter here.
AudioEncoding::AudioEncoding(
    Media::AudioEncodingId::AudioEncodingId id, Type type, int bitsPerSample, const QString &internalName)
    : m_id(id)
    , m_type(type)
    , m_bitsPerSample(bitsPerSample)
    , m_internalName(internalName)
{
}

// A real catalogue entry with its own id and name, so it can be looked up and streamed like the
// others. Failed lookups return a default-constructed value instead.
AudioEncoding AudioEncoding::unknown()
{
    return AudioEncoding(Unknown, UnknownType, 0, QStringLiteral("unknown"));
}

AudioEncoding AudioEncoding::pcm8Signed()
{
    return AudioEncoding(Pcm8Signed, PCM, 8, QStringLiteral("pcm8s"));
}

AudioEncoding AudioEncoding::pcm8Unsigned()
{
    return AudioEncoding(Pcm8Unsigned, PCM, 8, QStringLiteral("pcm8u"));
}

AudioEncoding AudioEncoding::pcm16LittleEndian()
{
    return AudioEncoding(Pcm16LittleEndian, PCM, 16, QStringLiteral("pcm16le"));
}

AudioEncoding AudioEncoding::pcm16BigEndian()
{
    return AudioEncoding(Pcm16BigEndian, PCM, 16, QStringLiteral("pcm16be"));
}

AudioEncoding AudioEncoding::pcm24LittleEndian()
{
    return AudioEncoding(Pcm24LittleEndian, PCM, 24, QStringLiteral("pcm24le"));
}

// The bit count is the 24 significant bits. The 32 stored bits are not kept in the object;
// packing() and the texts derive them from the id.
AudioEncoding AudioEncoding::pcm24in32LittleEndian()
{
    return AudioEncoding(Pcm24in32LittleEndian, PCM, 24, QStringLiteral("pcm24in32le"));
}

AudioEncoding AudioEncoding::pcm24BigEndian()
{
    return AudioEncoding(Pcm24BigEndian, PCM, 24, QStringLiteral("pcm24be"));
}

AudioEncoding AudioEncoding::pcm24in32BigEndian()
{
    return AudioEncoding(Pcm24in32BigEndian, PCM, 24, QStringLiteral("pcm24in32be"));
}

AudioEncoding AudioEncoding::pcm32LittleEndian()
{
    return AudioEncoding(Pcm32LittleEndian, PCM, 32, QStringLiteral("pcm32le"));
}

AudioEncoding AudioEncoding::pcm32BigEndian()
{
    return AudioEncoding(Pcm32BigEndian, PCM, 32, QStringLiteral("pcm32be"));
}

AudioEncoding AudioEncoding::pcm64LittleEndian()
{
    return AudioEncoding(Pcm64LittleEndian, PCM, 64, QStringLiteral("pcm64le"));
}

AudioEncoding AudioEncoding::pcm64BigEndian()
{
    return AudioEncoding(Pcm64BigEndian, PCM, 64, QStringLiteral("pcm64be"));
}

// Float encodings share the PCM type with the integer ones, so code that needs the difference has
// to look at the id, as packing() does.
AudioEncoding AudioEncoding::pcm16FloatLittleEndian()
{
    return AudioEncoding(Pcm16FloatLittleEndian, PCM, 16, QStringLiteral("pcmf16le"));
}

AudioEncoding AudioEncoding::pcm24FloatLittleEndian()
{
    return AudioEncoding(Pcm24FloatLittleEndian, PCM, 24, QStringLiteral("pcmf24le"));
}

AudioEncoding AudioEncoding::pcm32FloatLittleEndian()
{
    return AudioEncoding(Pcm32FloatLittleEndian, PCM, 32, QStringLiteral("pcmf32le"));
}

AudioEncoding AudioEncoding::pcm64FloatLittleEndian()
{
    return AudioEncoding(Pcm64FloatLittleEndian, PCM, 64, QStringLiteral("pcmf64le"));
}

AudioEncoding AudioEncoding::pcm32FloatBigEndian()
{
    return AudioEncoding(Pcm32FloatBigEndian, PCM, 32, QStringLiteral("pcmf32be"));
}

// Inside the class, plain ALaw names the type, so the id has to be written with its namespace.
AudioEncoding AudioEncoding::aLaw()
{
    return AudioEncoding(Media::AudioEncodingId::ALaw, ALaw, 8, QStringLiteral("alaw"));
}

AudioEncoding AudioEncoding::muLaw()
{
    return AudioEncoding(Media::AudioEncodingId::MuLaw, MuLaw, 8, QStringLiteral("mulaw"));
}

AudioEncoding AudioEncoding::aes3_16EightChannel()
{
    return AudioEncoding(Aes3_16EightChannel, AES3, 16, QStringLiteral("aes316"));
}

AudioEncoding AudioEncoding::aes3_20EightChannel()
{
    return AudioEncoding(Aes3_20EightChannel, AES3, 20, QStringLiteral("aes320"));
}

AudioEncoding AudioEncoding::aes3_24EightChannel()
{
    return AudioEncoding(Aes3_24EightChannel, AES3, 24, QStringLiteral("aes324"));
}

// The id is the same for each depth, and the depth shows in the bit count and the name: 20 gives
// "aes3302m20".
AudioEncoding AudioEncoding::aes3_302m(unsigned bits)
{
    return AudioEncoding(Aes3_302M, AES3, int(bits), QStringLiteral("aes3302m") + QString::number(bits));
}

// The 16 here feeds packing() and debugString() just as it does for PCM, although the encoding is
// a compressed one.
AudioEncoding AudioEncoding::mpegLayer1()
{
    return AudioEncoding(MpegLayer1, MPEG, 16, QStringLiteral("mp1"));
}

AudioEncoding AudioEncoding::mpegLayer2()
{
    return AudioEncoding(MpegLayer2, MPEG, 16, QStringLiteral("mp2"));
}

AudioEncoding AudioEncoding::mpegLayer3()
{
    return AudioEncoding(MpegLayer3, MPEG, 16, QStringLiteral("mp3"));
}

AudioEncoding AudioEncoding::wma()
{
    return AudioEncoding(Wma, WMA, 16, QStringLiteral("wma"));
}

AudioEncoding AudioEncoding::aac()
{
    return AudioEncoding(Aac, AAC, 16, QStringLiteral("aac"));
}

// Has a type of its own instead of PCM, yet packing() reports it as 32-bit little-endian float,
// the same as pcm32FloatLittleEndian().
AudioEncoding AudioEncoding::ndiFloat()
{
    return AudioEncoding(NdiFloat, NDI, 32, QStringLiteral("ndiFloat"));
}

AudioEncoding AudioEncoding::ac3()
{
    return AudioEncoding(Ac3, Dolby, 16, QStringLiteral("ac3"));
}

AudioEncoding AudioEncoding::eac3()
{
    return AudioEncoding(Eac3, Dolby, 16, QStringLiteral("eac3"));
}

// Inserting an id that is already present replaces the earlier entry. No lock is taken here; the
// fill in filledCatalogue() already holds it.
void AudioEncoding::add(const AudioEncoding &encoding)
{
    catalogue().insert(encoding.intId(), encoding);
}

// Runs with the catalogue mutex held. That mutex is not recursive, so calling one of the from...
// lookups in here would deadlock. A new factory method must be added to this list, or the lookups
// will not find its encoding.
void AudioEncoding::initMap()
{
    add(unknown());
    add(pcm8Signed());
    add(pcm8Unsigned());
    add(pcm16LittleEndian());
    add(pcm16BigEndian());
    add(pcm24LittleEndian());
    add(pcm24in32LittleEndian());
    add(pcm24BigEndian());
    add(pcm24in32BigEndian());
    add(pcm32LittleEndian());
    add(pcm32BigEndian());
    add(pcm64LittleEndian());
    add(pcm64BigEndian());
    add(pcm16FloatLittleEndian());
    add(pcm24FloatLittleEndian());
    add(pcm32FloatLittleEndian());
    add(pcm64FloatLittleEndian());
    add(pcm32FloatBigEndian());
    add(aLaw());
    add(muLaw());
    add(aes3_16EightChannel());
    add(aes3_20EightChannel());
    add(aes3_24EightChannel());
    // One entry per id: the 24-bit form replaces the other two.
    add(aes3_302m(16));
    add(aes3_302m(20));
    add(aes3_302m(24));
    add(mpegLayer1());
    add(mpegLayer2());
    add(mpegLayer3());
    add(wma());
    add(aac());
    add(ndiFloat());
    add(ac3());
    add(eac3());
}

// An id without an entry gives the default value silently, whereas the lookups by name and packing
// log a warning.
AudioEncoding AudioEncoding::fromIntId(int id)
{
    return filledCatalogue().value(id, AudioEncoding());
}

namespace {

// The one entry that matches, or the default value with a warning naming what was looked for.
template<typename Described>
AudioEncoding uniqueMatch(
    const std::function<bool(const AudioEncoding &)> &matches, const char *function, const Described &what)
{
    // All entries are examined instead of stopping at the first hit, because that is the only way
    // to notice an ambiguous match. The map is reached through a const reference, so the loop does
    // not detach it.
    QList<AudioEncoding> found;
    for (const AudioEncoding &encoding : filledCatalogue()) {
        if (matches(encoding))
            found.append(encoding);
    }
    if (found.size() == 1)
        return found.first();
    // None and several both end in the default value; only the log text tells them apart.
    if (found.isEmpty())
        qCWarning(lcLibrary).nospace() << "AudioEncoding::" << function << ": can't find " << what;
    else
        qCWarning(lcLibrary).nospace() << "AudioEncoding::" << function << ": multiple entries for " << what;
    return AudioEncoding();
}

} // namespace

// Compares the whole name, case-sensitively: "pcm16le" is found, "PCM16LE" is not.
AudioEncoding AudioEncoding::fromInternalName(const QString &name)
{
    return uniqueMatch(
        [&name](const AudioEncoding &encoding) { return encoding.internalName() == name; }, "fromInternalName", name);
}

// Compressed encodings must be ruled out before packings are compared: packing() describes mp3 as
// 16-bit little-endian integer, which equals the packing of pcm16le.
AudioEncoding AudioEncoding::fromAudioPacking(const AudioPacking &packing)
{
    return uniqueMatch(
        [&packing](
            const AudioEncoding &encoding) { return encoding.isUncompressed() && encoding.packing() == packing; },
        "fromAudioPacking", packing);
}

// Derives the sample layout from the id and bit count. For pcm24in32be the result is 24 bits,
// big-endian, 32 stored bits, integer.
AudioPacking AudioEncoding::packing() const
{
    AudioPacking::ByteOrder byteOrder = AudioPacking::LittleEndian;
    // Ids not listed stay little-endian, including the 8-bit and compressed ones, so a new
    // big-endian encoding must be added here.
    switch (m_id) {
    case Pcm16BigEndian:
    case Pcm24BigEndian:
    case Pcm24in32BigEndian:
    case Pcm32BigEndian:
    case Pcm64BigEndian:
    case Pcm32FloatBigEndian:
        byteOrder = AudioPacking::BigEndian;
        break;
    default:
        break;
    }
    // Apart from the two padded forms, a sample is stored in as many bits as it has.
    const int storedBits = (m_id == Pcm24in32LittleEndian || m_id == Pcm24in32BigEndian) ? 32 : m_bitsPerSample;
    AudioPacking::DataType dataType = AudioPacking::Integer;
    // A new float encoding has to be listed here as well, or it would be described as integer and
    // could match an integer packing.
    switch (m_id) {
    case Pcm16FloatLittleEndian:
    case Pcm24FloatLittleEndian:
    case Pcm32FloatLittleEndian:
    case Pcm64FloatLittleEndian:
    case Pcm32FloatBigEndian:
    case NdiFloat:
        dataType = AudioPacking::Float;
        break;
    default:
        break;
    }
    return AudioPacking(m_bitsPerSample, byteOrder, storedBits, dataType);
}

// Names the family only, so pcm16le and pcm32be both give "PCM". MPEG and Dolby types cover
// several formats and need the id to choose the name.
QString AudioEncoding::shortName() const
{
    switch (m_type) {
    case NullType:
    case UnknownType:
        return QStringLiteral("Unknown");
    case PCM:
        return QStringLiteral("PCM");
    case ALaw:
        return QStringLiteral("A-law");
    case MuLaw:
        return muLawName();
    case AES3:
        return QStringLiteral("AES");
    case MPEG:
        switch (m_id) {
        case MpegLayer1:
            return QStringLiteral("MP1");
        case MpegLayer2:
            return QStringLiteral("MP2");
        case MpegLayer3:
            return QStringLiteral("MP3");
        default:
            return QStringLiteral("MP?");
        }
    case WMA:
        return QStringLiteral("WMA");
    case AAC:
        return QStringLiteral("AAC");
    case NDI:
        return QStringLiteral("NDI");
    case Dolby:
        switch (m_id) {
        case Ac3:
            return QStringLiteral("AC3");
        case Eac3:
            return QStringLiteral("EAC3");
        default:
            return QStringLiteral("AC3?");
        }
    }
    // Reached only for a type without a case above, since each case returns.
    return QStringLiteral("Unknown");
}

// Spells out sample size, byte order and number form for PCM, and the variant for the other
// families. Unlike shortName(), it tells a null type from an unknown one.
QString AudioEncoding::longName() const
{
    switch (m_type) {
    case NullType:
        return QStringLiteral("Null");
    case PCM: {
        QString pattern;
        // The 8-bit forms return fixed texts, as they differ in sign and not in byte order; the
        // others choose a pattern that is completed after the switch.
        switch (m_id) {
        case Pcm8Signed:
            return QStringLiteral("PCM 8 bit signed");
        case Pcm8Unsigned:
            return QStringLiteral("PCM 8 bit unsigned");
        case Pcm16LittleEndian:
        case Pcm24LittleEndian:
        case Pcm32LittleEndian:
        case Pcm64LittleEndian:
            pattern = QStringLiteral("PCM %1 bit little-endian");
            break;
        case Pcm16BigEndian:
        case Pcm24BigEndian:
        case Pcm32BigEndian:
        case Pcm64BigEndian:
            pattern = QStringLiteral("PCM %1 bit big-endian");
            break;
        // The pattern fixes the stored size, since the bit count holds just the 24 used bits: the
        // text becomes "PCM 24/32 bit little-endian".
        case Pcm24in32LittleEndian:
            pattern = QStringLiteral("PCM %1/32 bit little-endian");
            break;
        case Pcm24in32BigEndian:
            pattern = QStringLiteral("PCM %1/32 bit big-endian");
            break;
        case Pcm16FloatLittleEndian:
        case Pcm24FloatLittleEndian:
        case Pcm32FloatLittleEndian:
        case Pcm64FloatLittleEndian:
            pattern = QStringLiteral("PCM %1 bit float little-endian");
            break;
        case Pcm32FloatBigEndian:
            pattern = QStringLiteral("PCM %1 bit float big-endian");
            break;
        default:
            pattern = QStringLiteral("PCM %1 bit unknown");
            break;
        }
        return pattern.arg(m_bitsPerSample);
    }
    case ALaw:
        return QStringLiteral("A-law");
    case MuLaw:
        return muLawName();
    case AES3:
        switch (m_id) {
        case Aes3_16EightChannel:
            return QStringLiteral("AES3 16-bit eight-channel");
        case Aes3_20EightChannel:
            return QStringLiteral("AES3 20-bit eight-channel");
        case Aes3_24EightChannel:
            return QStringLiteral("AES3 24-bit eight-channel");
        // The 302M encodings end up here whatever their depth, so this text does not show their
        // bit count.
        default:
            return QStringLiteral("AES3 other");
        }
    case MPEG:
        switch (m_id) {
        case MpegLayer1:
            return QStringLiteral("MPEG layer 1");
        case MpegLayer2:
            return QStringLiteral("MPEG layer 2");
        case MpegLayer3:
            return QStringLiteral("MP3");
        default:
            return QStringLiteral("MPEG unknown");
        }
    case WMA:
        return QStringLiteral("WMA");
    case AAC:
        return QStringLiteral("AAC");
    case NDI:
        return QStringLiteral("NDI float");
    case Dolby:
        switch (m_id) {
        case Ac3:
            return QStringLiteral("AC3");
        case Eac3:
            return QStringLiteral("EAC3");
        default:
            return QStringLiteral("AC3 unknown");
        }
    // Leaves the switch for the shared "Unknown" below, which also serves a type that has no case.
    case UnknownType:
        break;
    }
    return QStringLiteral("Unknown");
}

// Builds a family text and appends the bit count, so that encodings sharing a family stay
// distinguishable in logs. A-law and mu-law return early without a count.
QString AudioEncoding::debugString() const
{
    QString family;
    switch (m_type) {
    case UnknownType:
        family = QStringLiteral("Unknown");
        break;
    case PCM:
        switch (m_id) {
        case Pcm8Signed:
            family = QStringLiteral("PCM 8 bit signed");
            break;
        case Pcm8Unsigned:
            family = QStringLiteral("PCM 8 bit unsigned");
            break;
        case Pcm16LittleEndian:
        case Pcm24LittleEndian:
        case Pcm24in32LittleEndian:
        case Pcm32LittleEndian:
        case Pcm64LittleEndian:
            family = QStringLiteral("PCM little-endian");
            break;
        case Pcm16BigEndian:
        case Pcm24BigEndian:
        case Pcm24in32BigEndian:
        case Pcm32BigEndian:
        case Pcm64BigEndian:
            family = QStringLiteral("PCM big-endian");
            break;
        case Pcm16FloatLittleEndian:
        case Pcm24FloatLittleEndian:
        case Pcm32FloatLittleEndian:
        case Pcm64FloatLittleEndian:
            family = QStringLiteral("PCM float little-endian");
            break;
        case Pcm32FloatBigEndian:
            family = QStringLiteral("PCM float big-endian");
            break;
        default:
            family = QStringLiteral("PCM unknown");
            break;
        }
        break;
    case ALaw:
        return QStringLiteral("A-law");
    case MuLaw:
        return QStringLiteral("Mu-law");
    case AES3:
    case MPEG:
        // The long name may lack the depth, which is appended below: aes3302m24 gives "AES3 other
        // 24".
        family = longName();
        break;
    case WMA:
        family = QStringLiteral("WMA");
        break;
    case NDI:
        family = QStringLiteral("NDI");
        break;
    case AAC:
        // Without a bit rate the text shows 128, so that figure in a log does not prove that a
        // rate was set. The fallback is not stored in the encoding.
        family = QStringLiteral("AAC (%1 kbps)").arg(m_bitRate.isPresent() ? m_bitRate.value() : 128);
        break;
    case Dolby:
        switch (m_id) {
        case Ac3:
            family = QStringLiteral("AC3 (Dolby)");
            break;
        case Eac3:
            family = QStringLiteral("EAC3 (Dolby+)");
            break;
        default:
            family = QStringLiteral("AC3 (unknown Dolby)");
            break;
        }
        break;
    // Null encodings arrive here and are shown by the number of their type.
    default:
        family = QStringLiteral("AudioEncoding %1").arg(qint32(m_type));
        break;
    }
    // pcm16le gives "PCM little-endian 16", and pcm24in32le gives "PCM little-endian 24 in 32"
    // after the next step.
    QString text = family + QLatin1Char(' ') + QString::number(m_bitsPerSample);
    if (m_id == Pcm24in32LittleEndian || m_id == Pcm24in32BigEndian)
        text += QStringLiteral(" in 32");
    return text;
}

// Writes the name and not the id, so renumbering ids leaves existing streams readable while
// renaming an encoding does not. The bit rate is not written.
QDataStream &operator<<(QDataStream &stream, const AudioEncoding &encoding)
{
    return stream << encoding.internalName();
}

// Must read exactly the one string that the output operator writes. A name missing from the
// catalogue logs a warning and sets the default value, but does not change the stream's status, so
// callers have to check the encoding itself.
QDataStream &operator>>(QDataStream &stream, AudioEncoding &encoding)
{
    QString name;
    stream >> name;
    encoding = AudioEncoding::fromInternalName(name);
    return stream;
}

QDebug operator<<(QDebug debug, const AudioEncoding &encoding)
{
    // Streamed as a QString, so the text appears in quotes unless the caller has set noquote().
    debug << encoding.debugString();
    return debug;
}

} // namespace Media
