/*
 * Describes the coding of a piece of audio as a small value: a numeric id, a broader family, a bit
 * depth, an internal name and an optional bit rate. Named functions make particular encodings,
 * while the lookups start from a number, a name or a sample layout and lead back to an encoding;
 * packing() goes the other way, from encoding to layout. Identity rests on the id alone, so the
 * remaining fields are details carried along with it.
 */
#pragma once

#include "util/core/Maybe.h"

#include <QString>

class QDataStream;
class QDebug;

namespace Media {

// A forward declaration is enough for the signatures here, but code that calls packing() needs the
// full type from AudioPacking.h.
class AudioPacking;

namespace AudioEncodingId {

// The numbers are written out because intId() hands them out and fromIntId() takes them in.
// Renumbering an entry would change the meaning of a number kept outside the program.
enum AudioEncodingId : qint32 {
    Null = 0,
    Unknown = 1,
    Pcm8Signed = 100,
    Pcm8Unsigned = 101,
    Pcm16LittleEndian = 200,
    Pcm16BigEndian = 250,
    Pcm24LittleEndian = 300,
    Pcm24in32LittleEndian = 301,
    Pcm24BigEndian = 350,
    Pcm24in32BigEndian = 351,
    Pcm32LittleEndian = 400,
    Pcm32BigEndian = 450,
    Pcm64LittleEndian = 500,
    Pcm64BigEndian = 550,
    Pcm16FloatLittleEndian = 600,
    Pcm24FloatLittleEndian = 601,
    Pcm32FloatLittleEndian = 602,
    Pcm64FloatLittleEndian = 603,
    Pcm32FloatBigEndian = 650,
    ALaw = 700,
    MuLaw = 800,
    Aes3_16EightChannel = 900,
    Aes3_20EightChannel = 901,
    Aes3_24EightChannel = 902,
    Aes3_302M = 903,
    MpegLayer1 = 1000,
    MpegLayer2 = 1001,
    MpegLayer3 = 1002,
    Wma = 1100,
    Aac = 1200,
    NdiFloat = 1300,
    Ac3 = 1400,
    Eac3 = 1401,
};

} // namespace AudioEncodingId

// One way in which audio is coded. Two encodings are the same when their ids are equal;
// bit depth and bit rate do not take part.
class AudioEncoding
{
public:
    // The family an id belongs to; several ids can share one, as the MPEG layers can. isNull(),
    // isComplete() and isUncompressed() decide by family and not by id.
    enum Type : qint32 {
        NullType = 0,
        UnknownType = 1,
        PCM = 2,
        ALaw = 3,
        MuLaw = 4,
        AES3 = 5,
        MPEG = 6,
        WMA = 7,
        AAC = 8,
        NDI = 9,
        Dolby = 10,
    };

    AudioEncoding() = default;
    // Takes no bit rate; that is supplied afterwards through setBitRate().
    AudioEncoding(AudioEncodingId::AudioEncodingId id, Type type, int bitsPerSample, const QString &internalName);

    static AudioEncoding unknown();
    static AudioEncoding pcm8Signed();
    static AudioEncoding pcm8Unsigned();
    static AudioEncoding pcm16LittleEndian();
    static AudioEncoding pcm16BigEndian();
    static AudioEncoding pcm24LittleEndian();
    static AudioEncoding pcm24in32LittleEndian();
    static AudioEncoding pcm24BigEndian();
    static AudioEncoding pcm24in32BigEndian();
    static AudioEncoding pcm32LittleEndian();
    static AudioEncoding pcm32BigEndian();
    static AudioEncoding pcm64LittleEndian();
    static AudioEncoding pcm64BigEndian();
    static AudioEncoding pcm16FloatLittleEndian();
    static AudioEncoding pcm24FloatLittleEndian();
    static AudioEncoding pcm32FloatLittleEndian();
    static AudioEncoding pcm64FloatLittleEndian();
    static AudioEncoding pcm32FloatBigEndian();
    static AudioEncoding aLaw();
    static AudioEncoding muLaw();
    static AudioEncoding aes3_16EightChannel();
    static AudioEncoding aes3_20EightChannel();
    static AudioEncoding aes3_24EightChannel();
    // SMPTE 302M audio of any bit depth.
    static AudioEncoding aes3_302m(unsigned bits);
    static AudioEncoding mpegLayer1();
    static AudioEncoding mpegLayer2();
    static AudioEncoding mpegLayer3();
    static AudioEncoding wma();
    static AudioEncoding aac();
    static AudioEncoding ndiFloat();
    static AudioEncoding ac3();
    static AudioEncoding eac3();

    // Catalogue lookups; what is not found gives the default value.
    static AudioEncoding fromIntId(int id);
    static AudioEncoding fromInternalName(const QString &name);
    static AudioEncoding fromAudioPacking(const AudioPacking &packing);
    // Only the fill uses these.
    static void add(const AudioEncoding &encoding);
    static void initMap();

    int intId() const { return m_id; }
    Type type() const { return m_type; }
    int bitsPerSample() const { return m_bitsPerSample; }
    QString internalName() const { return m_internalName; }
    Maybe<int> bitRate() const { return m_bitRate; }
    // The unit is kilobits per second, and bitRate() hands back the same number unscaled.
    void setBitRate(int kbitsPerSecond) { m_bitRate.set(kbitsPerSecond); }

    bool isNull() const { return m_type == NullType; }
    // A known family is not enough: PCM with 16 bits is complete, PCM with 0 bits is not.
    bool isComplete() const { return m_type != NullType && m_bitsPerSample != 0; }
    // True for the PCM family alone, so A-law, AES3 and NDI encodings answer false.
    bool isUncompressed() const { return m_type == PCM; }

    // Calling setBitRate() on a copy leaves it equal to the original, so code that must notice a
    // changed rate has to compare bitRate() itself.
    bool operator==(const AudioEncoding &other) const { return m_id == other.m_id; }
    bool operator!=(const AudioEncoding &other) const { return m_id != other.m_id; }

    AudioPacking packing() const;
    QString shortName() const;
    QString longName() const;
    QString debugString() const;

private:
    AudioEncodingId::AudioEncodingId m_id = AudioEncodingId::Null;
    Type m_type = UnknownType;
    qint32 m_bitsPerSample = 0;
    QString m_internalName;
    Maybe<int> m_bitRate;
};

// The stream operators are not friends, so they can reach an encoding only through its public
// functions.
QDataStream &operator<<(QDataStream &stream, const AudioEncoding &encoding);
QDataStream &operator>>(QDataStream &stream, AudioEncoding &encoding);
QDebug operator<<(QDebug debug, const AudioEncoding &encoding);

} // namespace Media
