#pragma once

#include <QByteArray>
#include <QDebug>
#include <QMap>
#include <QString>

namespace Mxf {

// A 16-byte SMPTE universal label (the key of every KLV item, and the labels that values
// carry), or the null key of no bytes. Bytes are numbered 1 to 16 below, as SMPTE does.
class Key
{
public:
    Key() = default;

    // Exactly 16 bytes, whatever they are; otherwise the null key, with a warning.
    static Key fromSixteenByteArray(const QByteArray &bytes);
    // The caller guarantees 16 (or 12) readable bytes.
    static Key fromSixteenChars(const char *bytes);
    // The SMPTE prefix followed by the 12 bytes.
    static Key fromTwelveChars(const char *bytes);
    static QByteArray keyPrefix();

    // A partition pack key: kind 2 header, 3 body, 4 footer; status 1 open incomplete,
    // 2 closed incomplete, 3 open complete, 4 closed complete.
    static Key partition(unsigned char kind, unsigned char status);

    static Key openIncompleteHeader();
    static Key closedIncompleteHeader();
    static Key openCompleteHeader();
    static Key closedCompleteHeader();
    static Key openIncompleteBody();
    static Key closedIncompleteBody();
    static Key openCompleteBody();
    static Key closedCompleteBody();
    static Key openIncompleteFooter();
    static Key closedIncompleteFooter();
    static Key openCompleteFooter();
    static Key closedCompleteFooter();
    static Key primer();
    static Key randomIndexPack();

    static Key preface();
    static Key identification();
    static Key contentStorage();
    static Key essenceContainerData();
    static Key materialPackage();
    static Key sourcePackage();
    static Key track();
    static Key sequence();
    static Key timecodeComponent();
    static Key sourceClip();
    static Key essenceDescription();
    static Key importCategory();
    static Key multipleDescriptor();
    static Key cdciEssenceDescriptor();
    static Key rgbaVideoDescriptor();
    static Key mpeg2VideoDescriptor();
    static Key genericAudioDescriptor();
    static Key aes3AudioDescriptor();
    static Key waveAudioDescriptor();
    static Key ancDataDescriptor();

    static Key indexTableSegment();
    static Key arriVideoDescriptor();
    static Key arriColorProcessingMetadataLocalSet();
    static Key klvFill();

    static Key qormEssenceDictionary();
    static Key anotherQormEssenceDictionary();
    static Key avidOrP2VideoEssenceDictionary();
    static Key p2AudioEssenceDictionary();
    static Key avidAudioEssenceDictionary();
    static Key xdcamHdVideoEssenceDictionary();
    static Key xdcamVideoEssenceDictionary();
    static Key xdcamImxVideoEssenceDictionary();

    static Key timecodeTrack12mInactive();
    static Key timecodeTrack12mActive();
    static Key timecodeTrack309m();
    static Key descriptiveMetadataTrack();
    static Key pictureEssenceTrack();
    static Key soundEssenceTrack();
    static Key dataEssenceTrack();

    static Key legacyPictureEssenceTrack();
    static Key legacySoundEssenceTrack();
    static Key legacyTimecodeTrack();
    static Key anotherPictureEssenceTrack();
    static Key anotherSoundEssenceTrack();
    static Key anotherTimecodeTrack();
    static Key aafObjectModelRoot();
    static Key aafObjectDirectory();
    static Key avidResolutionId();
    static Key aafImageSize();
    static Key aafFrameSampleSize();
    static Key invalid();

    // All 16 bytes, the version byte (8) included.
    bool operator==(const Key &other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const Key &other) const { return m_bytes != other.m_bytes; }
    // Unsigned bytes in order; a prefix sorts first, so the null key before every other.
    bool operator<(const Key &other) const;

    bool isNull() const { return m_bytes.isEmpty(); }
    // Every byte but the version byte agrees; false (with debug lines) unless both have 16.
    bool matchesWithoutVersion(const Key &other) const;
    // 16 bytes that begin with the SMPTE prefix, or one of the two AAF keys stored whole.
    static bool looksLikeKey(const QByteArray &bytes);
    static bool looksLikeKey(const char *sixteenBytes);

    QString toHexString() const;
    QString name() const;
    QByteArray toByteArray() const { return m_bytes; }

    bool isLocalSet() const;
    bool isSystemItemMetadata() const;
    bool isEssenceDictionary() const;
    bool isPictureEssence() const;
    bool isSoundEssence() const;
    bool isDataEssence() const;
    bool isVideoDescriptor() const;
    bool isAudioDescriptor() const;
    bool isDataDescriptor() const;
    bool isPrimer() const;
    bool isPictureDataDef() const;
    bool isSoundDataDef() const;
    bool isTimecodeDataDef() const;
    bool isKnownDataDef() const;
    bool isHeader() const;
    bool isBody() const;
    bool isFooter() const;
    bool isPartition() const;

private:
    explicit Key(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    // Byte n counted from 1; 0 for the null key.
    unsigned char byte(int n) const;
    bool isPartitionOfKind(unsigned char kind) const;

    QByteArray m_bytes;
};

QDebug operator<<(QDebug debug, const Key &key);

// A key with its human name. The key-name registry holds one for every label the program
// names; it is built once, on first use, and only read afterwards, so threads read it
// without a lock.
class KeyName
{
public:
    KeyName(const Key &key, const QString &name)
        : m_key(key)
        , m_name(name)
    {
    }

    Key key() const { return m_key; }
    QString name() const { return m_name; }

    // The registered name (all 16 bytes equal), or "[unknown]".
    static QString nameOfKey(const Key &key);
    // The whole registry.
    static QMap<Key, QString> registeredNames();
    // The registry built afresh, as its first use builds it.
    static QMap<Key, QString> buildRegistry();

private:
    Key m_key;
    QString m_name;
};

} // namespace Mxf
