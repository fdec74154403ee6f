/*
 * Checks the value types that describe raw audio (packing, spec, info and levels) and the free
 * functions that split channels into tracks and look for parameter sets. Qt Test runs the private
 * slots one by one, and a slot with a partner ending in _data is run once for each row that
 * partner adds. Expected values are written out as literals or short sums, so a change in
 * rounding, defaults, text form or stream size shows up as a failure. Warnings are part of the
 * tested behaviour: a MessageCapture is set up before the call and its list is compared
 * afterwards.
 */
#include "media/audio/AudioChannelLayout.h"
#include "media/audio/AudioInfo.h"
#include "media/audio/AudioLevels.h"
#include "media/audio/AudioPacking.h"
#include "media/audio/AudioSpec.h"
#include "media/audio/ParameterSets.h"
#include "media/core/FourCC.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QBitArray>
#include <QDataStream>
#include <QtTest>

#include <limits>

using Media::AudioInfo;
using Media::AudioLevels;
using Media::AudioPacking;
using Media::AudioSpec;
using Media::FourCC;

// QTest columns keep their values in variants, so a type needs this declaration before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(Media::AudioPacking)
Q_DECLARE_METATYPE(Media::AudioPacking::ByteOrder)

namespace {

template<typename T>
QString debugText(const T &value)
{
    QString text;
    QDebug(&text) << value;
    return text.trimmed();
}

} // namespace

// The class has no fields, so no slot depends on what another left behind and each can be run
// alone by name.
class TestAudioPacking : public QObject
{
    Q_OBJECT

private slots:
    void namedPackings_data();
    void namedPackings();
    void constructorsAndEquality();
    void byteOrderFromString_data();
    void byteOrderFromString();
    void byteOrderToString();
    void packingStream();

    void specDefaultAndCopies();
    void specCompatible();
    void specBytes();
    void specDurations_data();
    void specDurations();
    void specDebugAndStream();

    void infoSizesAndJson();
    void infoChannels();
    void infoFromSpec();
    void infoStreamAndMetaType();
    void infoExtended();

    void levels();

    void channelLayout_data();
    void channelLayout();
    void trackMask();
    void parameterSets_data();
    void parameterSets();
};

void TestAudioPacking::namedPackings_data()
{
    // Each row must stream its values in the order the columns are added here, and with exactly
    // these types. The literals that follow a QString column are converted, while an int given for
    // a qint64 column elsewhere in the class would fail at run time, hence the casts there.
    QTest::addColumn<AudioPacking>("packing");
    QTest::addColumn<int>("bits");
    QTest::addColumn<AudioPacking::ByteOrder>("order");
    QTest::addColumn<int>("storedBits");
    QTest::addColumn<bool>("isFloat");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("fourCC");

    const auto le = AudioPacking::LittleEndian;
    const auto be = AudioPacking::BigEndian;
    QTest::newRow("le16") << AudioPacking::le16() << 16 << le << 16 << false << "le 16"
                          << "sowt";
    QTest::newRow("be16") << AudioPacking::be16() << 16 << be << 16 << false << "be 16"
                          << "twos";
    // An empty fourCC column means the packing has no code, and the test then expects toFourCC()
    // to be null.
    QTest::newRow("le24") << AudioPacking::le24() << 24 << le << 24 << false << "le 24" << QString();
    QTest::newRow("be24") << AudioPacking::be24() << 24 << be << 24 << false << "be 24"
                          << "in24";
    QTest::newRow("le24in32") << AudioPacking::le24in32() << 24 << le << 32 << false << "le 24 in 32" << QString();
    QTest::newRow("be24in32") << AudioPacking::be24in32() << 24 << be << 32 << false << "be 24 in 32" << QString();
    QTest::newRow("le32") << AudioPacking::le32() << 32 << le << 32 << false << "le 32" << QString();
    QTest::newRow("be32") << AudioPacking::be32() << 32 << be << 32 << false << "be 32"
                          << "in32";
    QTest::newRow("le64") << AudioPacking::le64() << 64 << le << 64 << false << "le 64" << QString();
    QTest::newRow("be64") << AudioPacking::be64() << 64 << be << 64 << false << "be 64" << QString();
    QTest::newRow("le32float") << AudioPacking::le32float() << 32 << le << 32 << true << "le 32 float" << QString();
    QTest::newRow("be32float") << AudioPacking::be32float() << 32 << be << 32 << true << "be 32 float"
                               << "fl32";
    QTest::newRow("le64float") << AudioPacking::le64float() << 64 << le << 64 << true << "le 64 float" << QString();
    QTest::newRow("be64float") << AudioPacking::be64float() << 64 << be << 64 << true << "be 64 float"
                               << "fl64";
    // The default packing has zero bits but still has a byte order, little-endian, and therefore a
    // printable name.
    QTest::newRow("null") << AudioPacking() << 0 << le << 0 << false << "le 0" << QString();
}

void TestAudioPacking::namedPackings()
{
    QFETCH(AudioPacking, packing);
    QFETCH(int, bits);
    QFETCH(AudioPacking::ByteOrder, order);
    QFETCH(int, storedBits);
    QFETCH(bool, isFloat);
    QFETCH(QString, longName);
    QFETCH(QString, fourCC);

    QCOMPARE(packing.bitsPerSample(), bits);
    QCOMPARE(packing.byteOrder(), order);
    QCOMPARE(packing.bitsPerStoredSample(), storedBits);
    QCOMPARE(packing.dataType(), isFloat ? AudioPacking::Float : AudioPacking::Integer);
    QCOMPARE(packing.isNull(), bits == 0);
    // Sample size and stored size are separate. For le24in32 the sample takes 24 / 8 = 3 bytes and
    // its slot 32 / 8 = 4, and the difference is what hasPadding() reports.
    QCOMPARE(packing.bytesPerSample(), bits / 8);
    QCOMPARE(packing.bytesPerStoredSample(), storedBits / 8);
    QCOMPARE(packing.hasPadding(), bits != storedBits);
    QCOMPARE(packing.longName(), longName);
    // The debug form is the long name in quotes, which also shows up inside the debug form of a
    // spec.
    QCOMPARE(debugText(packing), QStringLiteral("\"%1\"").arg(longName));
    QCOMPARE(packing.toFourCC().isNull(), fourCC.isEmpty());
    if (!fourCC.isEmpty())
        QCOMPARE(packing.toFourCC().toString(), fourCC);
}

void TestAudioPacking::constructorsAndEquality()
{
    // Leaving out the stored size makes it equal to the sample size, and leaving out the data type
    // gives Integer.
    QCOMPARE(AudioPacking(24, AudioPacking::BigEndian), AudioPacking::be24());
    QCOMPARE(AudioPacking(24, AudioPacking::LittleEndian, 32), AudioPacking::le24in32());
    QCOMPARE(AudioPacking(32, AudioPacking::LittleEndian, 32, AudioPacking::Float), AudioPacking::le32float());
    // Equality takes in every part of a packing. The first three pairs differ in one part each:
    // data type, stored bits, then byte order.
    QVERIFY(AudioPacking::le32() != AudioPacking::le32float());
    QVERIFY(AudioPacking::le24() != AudioPacking::le24in32());
    QVERIFY(AudioPacking::le24() != AudioPacking::be24());
    QVERIFY(AudioPacking(8, AudioPacking::LittleEndian) != AudioPacking(16, AudioPacking::LittleEndian));
    // A packing with bits is not null, whatever else it holds.
    QVERIFY(!AudioPacking(8, AudioPacking::BigEndian, 0).isNull());
}

void TestAudioPacking::byteOrderFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AudioPacking::ByteOrder>("order");
    QTest::addColumn<bool>("valid");

    // A rejected text yields little-endian, so the result alone can't tell "little" from bad
    // input; only the warning does.
    const auto le = AudioPacking::LittleEndian;
    const auto be = AudioPacking::BigEndian;
    QTest::newRow("little") << "little" << le << true;
    QTest::newRow("BIG") << "BIG" << be << true;
    QTest::newRow("little-endian") << "little-endian" << le << true;
    QTest::newRow("Big-Endian") << "Big-Endian" << be << true;
    // The words may be parted by one hyphen or by a run of blanks, tabs included. A second hyphen,
    // a blank in front or no separator at all makes the text invalid.
    QTest::newRow("blank run") << "big \t endian" << be << true;
    QTest::newRow("mixed case") << "LiTtLe ENDIAN" << le << true;
    QTest::newRow("two hyphens") << "big--endian" << le << false;
    QTest::newRow("leading blank") << " big" << le << false;
    QTest::newRow("run together") << "bigendian" << le << false;
    QTest::newRow("wrong second word") << "big-end" << le << false;
    QTest::newRow("three words") << "big endian order" << le << false;
    QTest::newRow("empty") << "" << le << false;
    QTest::newRow("other word") << "middle" << le << false;
}

void TestAudioPacking::byteOrderFromString()
{
    QFETCH(QString, text);
    QFETCH(AudioPacking::ByteOrder, order);
    QFETCH(bool, valid);

    MessageCapture capture;
    QCOMPARE(AudioPacking::byteOrderFromString(text), order);
    // Valid text must stay silent. Invalid text gives exactly one warning, which quotes the input
    // unchanged, with its case and blanks.
    if (valid)
        QVERIFY(capture.warnings().isEmpty());
    else
        QCOMPARE(capture.warnings(),
            QStringList() << QStringLiteral("AudioPacking::byteOrderFromString() invalid value \"%1\"").arg(text));
}

void TestAudioPacking::byteOrderToString()
{
    QCOMPARE(AudioPacking::be16().byteOrderToString(), QStringLiteral("big-endian"));
    QCOMPARE(AudioPacking::byteOrderToString(AudioPacking::LittleEndian), QStringLiteral("little-endian"));

    // The cast makes an order outside the two named ones, to reach the fallback branch and its
    // warning.
    MessageCapture capture;
    QCOMPARE(AudioPacking::byteOrderToString(AudioPacking::ByteOrder(7)), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(), QStringList() << "AudioPacking::byteOrderToString() invalid value 7");
    // Any order but little-endian names itself "be".
    QCOMPARE(AudioPacking(16, AudioPacking::ByteOrder(7)).longName(), QStringLiteral("be 16"));
}

void TestAudioPacking::packingStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << AudioPacking::be24in32() << AudioPacking::le64float();
    }
    QDataStream in(bytes);
    AudioPacking first;
    AudioPacking second;
    in >> first >> second;
    QCOMPARE(first, AudioPacking::be24in32());
    QCOMPARE(second, AudioPacking::le64float());
    // Each packing takes 16 bytes in the stream. The round trip above would still pass if a field
    // were added or widened on both sides, but this size would not.
    QCOMPARE(bytes.size(), 32);
}

void TestAudioPacking::specDefaultAndCopies()
{
    const AudioSpec null;
    QVERIFY(null.isNull());
    QCOMPARE(null.channelCount(), 0);
    // An unset frequency is -1, not 0, whereas an unset channel count is 0.
    QCOMPARE(null.frequency(), -1);
    QVERIFY(null.packing().isNull());

    // Setting the channel count on a null spec gives a spec equal to the default one, but setting
    // the frequency is kept and can be read back. The spec stays null in that case, so isNull()
    // does not mean that the frequency is unset.
    QCOMPARE(null.withChannelCount(2), AudioSpec());
    const AudioSpec withRate = null.withFrequency(48000);
    QVERIFY(withRate.isNull());
    QCOMPARE(withRate.frequency(), 48000);

    const AudioSpec stereo(AudioPacking::le16(), 48000, 2);
    QVERIFY(!stereo.isNull());
    // The with... methods return a changed copy and leave the const original as it was.
    QCOMPARE(stereo.withChannelCount(8), AudioSpec(AudioPacking::le16(), 48000, 8));
    QCOMPARE(stereo.withFrequency(96000), AudioSpec(AudioPacking::le16(), 96000, 2));
    QVERIFY(stereo != stereo.withChannelCount(1));
    QVERIFY(stereo != AudioSpec(AudioPacking::be16(), 48000, 2));
}

void TestAudioPacking::specCompatible()
{
    const AudioSpec stereo(AudioPacking::le16(), 48000, 2);
    // A null spec is compatible on either side. Between two set specs the channel count may
    // differ, but frequency and packing must match.
    QVERIFY(AudioSpec::compatible(AudioSpec(), stereo));
    QVERIFY(AudioSpec::compatible(stereo, AudioSpec()));
    QVERIFY(AudioSpec::compatible(stereo, stereo.withChannelCount(8)));
    QVERIFY(!AudioSpec::compatible(stereo, stereo.withFrequency(44100)));
    QVERIFY(!AudioSpec::compatible(stereo, AudioSpec(AudioPacking::le24(), 48000, 2)));
}

void TestAudioPacking::specBytes()
{
    const AudioSpec spec(AudioPacking::le24in32(), 48000, 2);
    // Two channels of 3 bytes make 6 bytes a set, and two stored slots of 4 bytes make 8. For 1920
    // sets that is 11520 bytes of samples and 15360 bytes of storage, so buffers must be sized
    // with the stored variant.
    QCOMPARE(spec.bytesPerSampleSet(), 6);
    QCOMPARE(spec.bytesPerStoredSampleSet(), 8);
    QCOMPARE(spec.bytesForStoredSets(1920), qint64(15360));
    QCOMPARE(spec.bytesForSets(1920), qint64(11520));
    // One hour of 8 channels of 24 bits does not fit 32 bits.
    const AudioSpec eight(AudioPacking::le24(), 48000, 8);
    // A set is 8 * 3 = 24 bytes, and 172,800,000 sets give 4,147,200,000 bytes, above the signed
    // 32-bit limit of 2,147,483,647. The product has to be formed in 64 bits, not widened
    // afterwards.
    QCOMPARE(eight.bytesForStoredSets(48000 * 3600), qint64(4147200000));
}

void TestAudioPacking::specDurations_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<qint64>("sets");
    QTest::addColumn<qint64>("msecs");
    // The nanotime unit is 100 nanoseconds: one second is 10,000,000.
    QTest::addColumn<qint64>("nanotime");

    QTest::newRow("one second") << 48000 << qint64(48000) << qint64(1000) << qint64(10000000);
    // Fractions are cut off, not rounded up: one set at 48 kHz is 0.02 ms, giving 0, and 208.33
    // nanotime units, giving 208.
    QTest::newRow("one set") << 48000 << qint64(1) << qint64(0) << qint64(208);
    // 32-bit products fail from 2,147,484 sets (about 45 s at 48 kHz) on.
    QTest::newRow("past 32 bits") << 48000 << qint64(2147484) << qint64(44739) << qint64(447392500);
    QTest::newRow("one hour") << 48000 << qint64(48000 * 3600) << qint64(3600000) << qint64(36000000000);
    QTest::newRow("44.1 kHz") << 44100 << qint64(44100 * 60) << qint64(60000) << qint64(600000000);
    QTest::newRow("negative") << 48000 << qint64(-48) << qint64(-1) << qint64(-10000);
    // A frequency of zero gives a duration of zero instead of a division by zero.
    QTest::newRow("no frequency") << 0 << qint64(48000) << qint64(0) << qint64(0);
}

void TestAudioPacking::specDurations()
{
    QFETCH(int, frequency);
    QFETCH(qint64, sets);
    QFETCH(qint64, msecs);
    QFETCH(qint64, nanotime);

    const AudioSpec spec(AudioPacking::le16(), frequency, 2);
    QCOMPARE(spec.durationInMSecs(sets), msecs);
    QCOMPARE(spec.durationInNanotime(sets), nanotime);
}

void TestAudioPacking::specDebugAndStream()
{
    QCOMPARE(AudioSpec(AudioPacking(16, AudioPacking::LittleEndian), 44100, 1).sampleCountInNanotime(10000000),
        qint64(44100));
    // This is the inverse of durationInNanotime(): -10000 * 48000 / 10,000,000 = -48. The two
    // channels don't double the result, so it counts sample sets.
    QCOMPARE(AudioSpec(AudioPacking::le16(), 48000, 2).sampleCountInNanotime(-10000), qint64(-48));
    QCOMPARE(AudioSpec().sampleCountInNanotime(10000000), qint64(-1));

    const AudioSpec spec(AudioPacking::le16(), 48000, 2);
    QCOMPARE(debugText(spec), QStringLiteral("\"le 16\" 2 ch @ 48000 Hz"));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << spec << AudioSpec();
    }
    QDataStream in(bytes);
    AudioSpec first;
    // The target starts with other values, so the comparison passes only if reading a null spec
    // really overwrites them.
    AudioSpec second(AudioPacking::be32(), 1, 1);
    in >> first >> second;
    QCOMPARE(first, spec);
    QCOMPARE(second, AudioSpec());

    // A sample set too large for its sizes to be counted is refused and leaves the value as it was.
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // 2^28 channels of 8 bytes make 2^31 bytes a set, one more than a signed 32-bit int can
        // hold. Writing such a spec is not refused; the check is made on reading, which marks the
        // stream as corrupt.
        out << AudioSpec(AudioPacking(64, AudioPacking::LittleEndian), 48000, 1 << 28);
    }
    QDataStream hugeIn(huge);
    AudioSpec kept = spec;
    hugeIn >> kept;
    QCOMPARE(hugeIn.status(), QDataStream::ReadCorruptData);
    QCOMPARE(kept, spec);
}

void TestAudioPacking::infoSizesAndJson()
{
    const AudioInfo info(2, 1920, 48000, 16);
    QCOMPARE(info.channelCount(), 2);
    // The sizes are in bytes: 2 channels * 1920 samples * 16 bits / 8 = 7680, and one sample
    // across both channels is 2 * 16 / 8 = 4.
    QCOMPARE(info.size(), quint32(7680));
    QCOMPARE(info.sizeOneSample(), quint32(4));

    const QVariantMap json = info.toJSON().toMap();
    QCOMPARE(json.value("samples").toUInt(), quint32(1920));
    QCOMPARE(json.value("frequency").toUInt(), quint32(48000));
    QCOMPARE(json.value("quant").toUInt(), quint32(16));
    // The mask is written as 32 digits with channel 0 first, so two channels read as "11" and
    // thirty zeros.
    QCOMPARE(json.value("channels").toString(), QStringLiteral("11") + QString(30, QLatin1Char('0')));
    QCOMPARE(json.value("channels_count").toUInt(), quint32(2));
    QCOMPARE(json.size(), 5);
    QCOMPARE(AudioInfo::fromJSON(info.toJSON()), info);

    // Missing keys and non-maps give zeros; "channels_count" is never read.
    QVariantMap partial;
    partial.insert("frequency", 44100);
    partial.insert("channels_count", 6);
    const AudioInfo fromPartial = AudioInfo::fromJSON(partial);
    QCOMPARE(fromPartial.frequency(), quint32(44100));
    QCOMPARE(fromPartial.channelCount(), 0);
    QCOMPARE(fromPartial.numSamples(), quint32(0));
    QCOMPARE(AudioInfo::fromJSON(QVariant(QStringLiteral("not a map"))), AudioInfo());

    // Gaps survive the text form.
    QVariantMap gapped;
    // A short text fills the mask from channel 0 and leaves the rest clear.
    gapped.insert("channels", "101");
    QCOMPARE(AudioInfo::fromJSON(gapped).sourceChannels(), bitsOf(32, {0, 2}));

    // Unsigned arithmetic wraps rather than failing.
    const AudioInfo huge(32, 0xFFFFFFFFu, 48000, 32);
    // The product wraps before the division by 8. Modulo 2^32 it is 4,294,966,272, so the size
    // comes out as 536,870,784.
    QCOMPARE(huge.size(), quint32((32u * 0xFFFFFFFFu * 32u) / 8u));
}

void TestAudioPacking::infoChannels()
{
    AudioInfo info;
    QCOMPARE(info.channelCount(), 0);
    info.setSourceChannels(bitsOf(3, {0, 2}));
    // The count is the number of set bits, not the length of the array or the highest channel. The
    // mask itself is brought to 32 bits whatever length is passed in.
    QCOMPARE(info.channelCount(), 2);
    QCOMPARE(info.sourceChannels(), bitsOf(32, {0, 2}));

    info.setChannelCount(32);
    QCOMPARE(info.sourceChannels(), QBitArray(32, true));
    // Setting a count fills the mask from channel 0 and clamps to the range 0 to 32, so any
    // earlier gaps are lost.
    info.setChannelCount(40);
    QCOMPARE(info.channelCount(), 32);
    info.setChannelCount(-1);
    QCOMPARE(info.channelCount(), 0);

    // Only 32 channels fit the mask.
    const AudioInfo wide(bitsOf(40, {1, 31, 32, 39}), 10, 48000, 24);
    QCOMPARE(wide.sourceChannels(), bitsOf(32, {1, 31}));
    QCOMPARE(AudioInfo(3, 0, 0, 0).sourceChannels(), bitsOf(32, {0, 1, 2}));
    // Both have three channels, but equality compares which channels they are.
    QVERIFY(AudioInfo(3, 0, 0, 0) != AudioInfo(bitsOf(4, {0, 1, 3}), 0, 0, 0));
}

void TestAudioPacking::infoFromSpec()
{
    // A null spec gives a default info, and the sample count passed along is dropped.
    QCOMPARE(AudioInfo::fromSpec(AudioSpec(), 100), AudioInfo());
    const AudioInfo info = AudioInfo::fromSpec(AudioSpec(AudioPacking::le24in32(), 48000, 6), 1920);
    // The info takes the 24 sample bits, not the 32 stored bits, so its byte sizes leave out the
    // padding.
    QCOMPARE(info, AudioInfo(6, 1920, 48000, 24));
}

void TestAudioPacking::infoStreamAndMetaType()
{
    const AudioInfo info(bitsOf(8, {0, 3, 7}), 1920, 48000, 24);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    // The 32-bit array (count, then 4 bytes), then three 32-bit integers.
    QCOMPARE(bytes.size(), 4 + 4 + 12);
    QDataStream in(bytes);
    AudioInfo back;
    in >> back;
    QCOMPARE(back, info);

    // Looking a type up by name succeeds only if it was registered under that full name, namespace
    // included.
    QVERIFY(QMetaType::type("Media::AudioInfo") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("Media::AudioLevels") != QMetaType::UnknownType);
    // Carried in variants, through the registered stream operators.
    QCOMPARE(streamedVariant(QVariant::fromValue(info)).value<AudioInfo>(), info);

    const QString text = debugText(info);
    QVERIFY2(text.startsWith("AudioInfo @"), qPrintable(text));
    // The debug form prints the highest channel first, the reverse of the JSON text: channels 0, 3
    // and 7 end it as "10001001". Only the start and the end are compared, so what stands between
    // them is left open.
    QVERIFY2(text.endsWith(QStringLiteral("\"%1\" 1920 48000 24")
                               .arg("000000000000000000000000"
                                    "10001001")),
        qPrintable(text));
}

void TestAudioPacking::infoExtended()
{
    Media::AudioInfoExtended extended(AudioInfo(2, 10, 48000, 16));
    QVERIFY(extended.tracks().isEmpty());
    extended.setTracks({3, 4});
    QCOMPARE(extended.tracks(), QList<int>({3, 4}));
    // The cast compares just the base part, showing that setting tracks leaves the audio values
    // alone.
    QCOMPARE(static_cast<const AudioInfo &>(extended), AudioInfo(2, 10, 48000, 16));
}

void TestAudioPacking::levels()
{
    AudioLevels levels(4, 0.5);
    QCOMPARE(levels.channelCount(), 4);
    QCOMPARE(levels.channel(3), 0.5);
    // An index outside the channels, on either side, reads as 0.0, the same as a silent channel.
    // Use enabled() to tell the two apart.
    QCOMPARE(levels.channel(7), 0.0);
    QCOMPARE(levels.channel(-1), 0.0);
    QVERIFY(levels.enabled(3));
    QVERIFY(!levels.enabled(7));
    // Levels are stored as given, with no clamping of negative values.
    levels.setLevel(1, -1.0);
    QCOMPARE(levels.levels(), QList<double>({0.5, -1.0, 0.5, 0.5}));
    QCOMPARE(debugText(levels), QStringLiteral("AudioLevels: (0.5, -1, 0.5, 0.5)"));
    // Zeroing keeps the number of channels.
    levels.zeroAllChannels();
    QCOMPARE(levels.levels(), QList<double>({0.0, 0.0, 0.0, 0.0}));

    QCOMPARE(AudioLevels(-2, 1.0).channelCount(), 0);
    QCOMPARE(AudioLevels().channelCount(), 0);
    QCOMPARE(debugText(AudioLevels()), QStringLiteral("AudioLevels: ()"));
}

void TestAudioPacking::channelLayout_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perTrack");
    QTest::addColumn<QVector<int>>("layout");

    QTest::newRow("8 in twos") << 8 << 2 << QVector<int>({2, 2, 2, 2});
    // Tracks are filled in order and the last takes the remainder, so 5 in twos ends with a track
    // of 1.
    QTest::newRow("5 in twos") << 5 << 2 << QVector<int>({2, 2, 1});
    // A per-track count of -1 puts all channels into one track, while 0 gives no tracks at all.
    QTest::newRow("6 in one") << 6 << -1 << QVector<int>({6});
    QTest::newRow("2 in eights") << 2 << 8 << QVector<int>({2});
    QTest::newRow("none") << 0 << 2 << QVector<int>();
    QTest::newRow("none in one") << 0 << -1 << QVector<int>();
    QTest::newRow("negative total") << -3 << 2 << QVector<int>();
    QTest::newRow("zero per track") << 4 << 0 << QVector<int>();
}

void TestAudioPacking::channelLayout()
{
    QFETCH(int, total);
    QFETCH(int, perTrack);
    QFETCH(QVector<int>, layout);
    QCOMPARE(Media::audioChannelLayout(total, perTrack), layout);
}

void TestAudioPacking::trackMask()
{
    // A track's bits begin after the channels of the tracks before it: track 1 starts at 2 and
    // covers bits 2 and 3. The mask is as long as the layout's total, here 5.
    QCOMPARE(Media::trackMask({2, 2, 1}, 1), bitsOf(5, {2, 3}));
    QCOMPARE(Media::trackMask({2, 2, 1}, 2), bitsOf(5, {4}));
    QCOMPARE(Media::trackMask({2, 2, 1}, 0), bitsOf(5, {0, 1}));
    QCOMPARE(Media::trackMask({2, 2, 1}, -1), QBitArray(5));

    // An index of -1 gives a full-length mask with nothing set, but one past the last track gives
    // an empty array and a warning. Callers can tell the two by size.
    MessageCapture capture;
    QCOMPARE(Media::trackMask({2, 2}, 2), QBitArray());
    QCOMPARE(capture.warnings(), QStringList() << "invalid track index 2");

    // The layout's own debug form, inside namespace Media.
    using Media::operator<<;
    QString text;
    // The using declaration is needed because neither QVector nor int belongs to Media, so
    // argument lookup would not find that operator. Each track prints its index, its channel count
    // and a line break. The text is compared untrimmed because the trailing blanks are part of it.
    QDebug(&text) << QVector<int>({2, 1});
    QCOMPARE(text, QStringLiteral("0 2 \n 1 1 \n "));
    text.clear();
    QDebug(&text) << QVector<int>();
    QCOMPARE(text, QStringLiteral("not set/empty "));
}

void TestAudioPacking::parameterSets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("present");

    // A start code is 00 00 01, with an optional extra zero in front, and the low five bits of the
    // next byte are the NAL type: 7 for SPS, 8 for PPS. Both must be present, in either order.
    QTest::newRow("four- and three-byte codes") << QByteArray::fromHex("000000016700000168") << true;
    QTest::newRow("only sps") << QByteArray::fromHex("0000000167aabb0000016712") << false;
    QTest::newRow("pps then sps") << QByteArray::fromHex("00000168ee0000000127") << true;
    // The upper three bits are masked off, so e8 counts as type 8 just like 68.
    QTest::newRow("nal bits above type") << QByteArray::fromHex("00000167000001e8") << true;
    // A start code that ends the data has no header byte after it, so the search must stop without
    // reading past the end. In the next row the header is the final byte and still counts.
    QTest::newRow("code in the last three bytes") << QByteArray::fromHex("0000016712000001") << false;
    QTest::newRow("header is the last byte") << QByteArray::fromHex("000001671200000168") << true;
    QTest::newRow("four-byte code, header beyond") << QByteArray::fromHex("000001670000000001") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no start code") << QByteArray::fromHex("6768676867686768") << false;
}

void TestAudioPacking::parameterSets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, present);
    QCOMPARE(Media::sps_pps_present(bytes), present);
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestAudioPacking)
#include "tst_audiopacking.moc"
