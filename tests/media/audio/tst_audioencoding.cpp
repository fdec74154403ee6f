/*
 * Checks the catalogue of audio encodings and the lookups that lead from an id, an internal name
 * or a packing back to an entry. One large table drives most of it: a row pairs a factory's value
 * with literal expectations, and catalogue() compares them with the value itself and with what the
 * lookups return. The other slots cover lookups that fail and give a default value, bit rates,
 * streaming, and values built by hand. The catalogue is shared by the whole process and filled on
 * first use; Qt Test runs slots in the order they are declared, so the concurrency slot must stay
 * at the top.
 */
#include "media/audio/AudioEncoding.h"
#include "media/audio/AudioPacking.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QThread>
#include <QtTest>

using Media::AudioEncoding;
using Media::AudioPacking;

// Table columns and QFETCH carry their values by metatype, so both types are declared here, ahead
// of the code that uses them that way.
Q_DECLARE_METATYPE(Media::AudioEncoding)
Q_DECLARE_METATYPE(Media::AudioPacking)

class TestAudioEncoding : public QObject
{
    Q_OBJECT

private slots:
    // First, while the catalogue is still empty.
    void concurrentFirstLookups();
    void catalogue_data();
    void catalogue();
    void defaultValue();
    void lookupById();
    void lookupByName();
    void lookupByPacking();
    void aes302m();
    void bitRateAndStream();
    void namesOutsideTheCatalogue();
};

// Ids, types and bit counts are written as plain numbers, so renumbering an entry or an enumerator
// makes a row fail.
void TestAudioEncoding::catalogue_data()
{
    QTest::addColumn<AudioEncoding>("encoding");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<QString>("debugString");
    QTest::addColumn<AudioPacking>("packing");

    const auto le = AudioPacking::LittleEndian;
    const auto fl = AudioPacking::Float;
    // Given as a code point, so the value does not depend on how the compiler reads the encoding
    // of the source.
    const QString mu = QString(QChar(0x03BC)) + "-law";
    // Unknown is an entry of its own with id 1. It is not the default constructed value, which has
    // id 0 and is what failed lookups return.
    QTest::newRow("unknown") << AudioEncoding::unknown() << 1 << "unknown" << 1 << 0 << "Unknown"
                             << "Unknown"
                             << "Unknown 0" << AudioPacking();
    // The signed and the unsigned 8-bit entry have the same packing, since a packing does not tell
    // sign. Looking up that packing is therefore ambiguous.
    QTest::newRow("pcm8s") << AudioEncoding::pcm8Signed() << 100 << "pcm8s" << 2 << 8 << "PCM"
                           << "PCM 8 bit signed"
                           << "PCM 8 bit signed 8" << AudioPacking(8, le);
    QTest::newRow("pcm8u") << AudioEncoding::pcm8Unsigned() << 101 << "pcm8u" << 2 << 8 << "PCM"
                           << "PCM 8 bit unsigned"
                           << "PCM 8 bit unsigned 8" << AudioPacking(8, le);
    QTest::newRow("pcm16le") << AudioEncoding::pcm16LittleEndian() << 200 << "pcm16le" << 2 << 16 << "PCM"
                             << "PCM 16 bit little-endian"
                             << "PCM little-endian 16" << AudioPacking::le16();
    QTest::newRow("pcm16be") << AudioEncoding::pcm16BigEndian() << 250 << "pcm16be" << 2 << 16 << "PCM"
                             << "PCM 16 bit big-endian"
                             << "PCM big-endian 16" << AudioPacking::be16();
    QTest::newRow("pcm24le") << AudioEncoding::pcm24LittleEndian() << 300 << "pcm24le" << 2 << 24 << "PCM"
                             << "PCM 24 bit little-endian"
                             << "PCM little-endian 24" << AudioPacking::le24();
    // The bit count is that of the sample, 24, and not of the 32 bits that hold it; the container
    // shows in the texts and the packing.
    QTest::newRow("pcm24in32le") << AudioEncoding::pcm24in32LittleEndian() << 301 << "pcm24in32le" << 2 << 24 << "PCM"
                                 << "PCM 24/32 bit little-endian"
                                 << "PCM little-endian 24 in 32" << AudioPacking::le24in32();
    QTest::newRow("pcm24be") << AudioEncoding::pcm24BigEndian() << 350 << "pcm24be" << 2 << 24 << "PCM"
                             << "PCM 24 bit big-endian"
                             << "PCM big-endian 24" << AudioPacking::be24();
    QTest::newRow("pcm24in32be") << AudioEncoding::pcm24in32BigEndian() << 351 << "pcm24in32be" << 2 << 24 << "PCM"
                                 << "PCM 24/32 bit big-endian"
                                 << "PCM big-endian 24 in 32" << AudioPacking::be24in32();
    QTest::newRow("pcm32le") << AudioEncoding::pcm32LittleEndian() << 400 << "pcm32le" << 2 << 32 << "PCM"
                             << "PCM 32 bit little-endian"
                             << "PCM little-endian 32" << AudioPacking::le32();
    QTest::newRow("pcm32be") << AudioEncoding::pcm32BigEndian() << 450 << "pcm32be" << 2 << 32 << "PCM"
                             << "PCM 32 bit big-endian"
                             << "PCM big-endian 32" << AudioPacking::be32();
    QTest::newRow("pcm64le") << AudioEncoding::pcm64LittleEndian() << 500 << "pcm64le" << 2 << 64 << "PCM"
                             << "PCM 64 bit little-endian"
                             << "PCM little-endian 64" << AudioPacking::le64();
    QTest::newRow("pcm64be") << AudioEncoding::pcm64BigEndian() << 550 << "pcm64be" << 2 << 64 << "PCM"
                             << "PCM 64 bit big-endian"
                             << "PCM big-endian 64" << AudioPacking::be64();
    QTest::newRow("pcmf16le") << AudioEncoding::pcm16FloatLittleEndian() << 600 << "pcmf16le" << 2 << 16 << "PCM"
                              << "PCM 16 bit float little-endian"
                              << "PCM float little-endian 16" << AudioPacking(16, le, 16, fl);
    QTest::newRow("pcmf24le") << AudioEncoding::pcm24FloatLittleEndian() << 601 << "pcmf24le" << 2 << 24 << "PCM"
                              << "PCM 24 bit float little-endian"
                              << "PCM float little-endian 24" << AudioPacking(24, le, 24, fl);
    QTest::newRow("pcmf32le") << AudioEncoding::pcm32FloatLittleEndian() << 602 << "pcmf32le" << 2 << 32 << "PCM"
                              << "PCM 32 bit float little-endian"
                              << "PCM float little-endian 32" << AudioPacking::le32float();
    QTest::newRow("pcmf64le") << AudioEncoding::pcm64FloatLittleEndian() << 603 << "pcmf64le" << 2 << 64 << "PCM"
                              << "PCM 64 bit float little-endian"
                              << "PCM float little-endian 64" << AudioPacking::le64float();
    // The one big-endian float row in the table; lookupByPacking() relies on the 64-bit big-endian
    // float having no entry.
    QTest::newRow("pcmf32be") << AudioEncoding::pcm32FloatBigEndian() << 650 << "pcmf32be" << 2 << 32 << "PCM"
                              << "PCM 32 bit float big-endian"
                              << "PCM float big-endian 32" << AudioPacking::be32float();
    // From here on the types are not PCM. A-law has the same packing as the 8-bit PCM rows, and
    // catalogue() does not look such rows up by packing.
    QTest::newRow("alaw") << AudioEncoding::aLaw() << 700 << "alaw" << 3 << 8 << "A-law"
                          << "A-law"
                          << "A-law" << AudioPacking(8, le);
    // Short and long name use the Greek letter, while the debug text spells the name in plain
    // letters and leaves out the bit count.
    QTest::newRow("mulaw") << AudioEncoding::muLaw() << 800 << "mulaw" << 4 << 8 << mu << mu << "Mu-law"
                           << AudioPacking(8, le);
    QTest::newRow("aes316") << AudioEncoding::aes3_16EightChannel() << 900 << "aes316" << 5 << 16 << "AES"
                            << "AES3 16-bit eight-channel"
                            << "AES3 16-bit eight-channel 16" << AudioPacking::le16();
    QTest::newRow("aes320") << AudioEncoding::aes3_20EightChannel() << 901 << "aes320" << 5 << 20 << "AES"
                            << "AES3 20-bit eight-channel"
                            << "AES3 20-bit eight-channel 20" << AudioPacking(20, le);
    QTest::newRow("aes324") << AudioEncoding::aes3_24EightChannel() << 902 << "aes324" << 5 << 24 << "AES"
                            << "AES3 24-bit eight-channel"
                            << "AES3 24-bit eight-channel 24" << AudioPacking::le24();
    // The factory takes the bit count as an argument, and the catalogue's entry under 903 is the
    // 24-bit value; aes302m() covers the other widths.
    QTest::newRow("aes3302m24") << AudioEncoding::aes3_302m(24) << 903 << "aes3302m24" << 5 << 24 << "AES"
                                << "AES3 other"
                                << "AES3 other 24" << AudioPacking::le24();
    QTest::newRow("mp1") << AudioEncoding::mpegLayer1() << 1000 << "mp1" << 6 << 16 << "MP1"
                         << "MPEG layer 1"
                         << "MPEG layer 1 16" << AudioPacking::le16();
    QTest::newRow("mp2") << AudioEncoding::mpegLayer2() << 1001 << "mp2" << 6 << 16 << "MP2"
                         << "MPEG layer 2"
                         << "MPEG layer 2 16" << AudioPacking::le16();
    QTest::newRow("mp3") << AudioEncoding::mpegLayer3() << 1002 << "mp3" << 6 << 16 << "MP3"
                         << "MP3"
                         << "MP3 16" << AudioPacking::le16();
    QTest::newRow("wma") << AudioEncoding::wma() << 1100 << "wma" << 7 << 16 << "WMA"
                         << "WMA"
                         << "WMA 16" << AudioPacking::le16();
    // The debug text names 128 kbps although no bit rate is set, as catalogue() checks. A rate set
    // on the value takes its place.
    QTest::newRow("aac") << AudioEncoding::aac() << 1200 << "aac" << 8 << 16 << "AAC"
                         << "AAC"
                         << "AAC (128 kbps) 16" << AudioPacking::le16();
    // Shares its packing with the 32-bit little-endian PCM float; the type is what tells the two
    // apart in a lookup by packing.
    QTest::newRow("ndiFloat") << AudioEncoding::ndiFloat() << 1300 << "ndiFloat" << 9 << 32 << "NDI"
                              << "NDI float"
                              << "NDI 32" << AudioPacking::le32float();
    QTest::newRow("ac3") << AudioEncoding::ac3() << 1400 << "ac3" << 10 << 16 << "AC3"
                         << "AC3"
                         << "AC3 (Dolby) 16" << AudioPacking::le16();
    QTest::newRow("eac3") << AudioEncoding::eac3() << 1401 << "eac3" << 10 << 16 << "EAC3"
                          << "EAC3"
                          << "EAC3 (Dolby+) 16" << AudioPacking::le16();
}

void TestAudioEncoding::catalogue()
{
    QFETCH(AudioEncoding, encoding);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, bits);
    QFETCH(QString, shortName);
    QFETCH(QString, longName);
    QFETCH(QString, debugString);
    QFETCH(AudioPacking, packing);

    QCOMPARE(encoding.intId(), id);
    QCOMPARE(encoding.internalName(), name);
    QCOMPARE(int(encoding.type()), type);
    QCOMPARE(encoding.bitsPerSample(), bits);
    QCOMPARE(encoding.shortName(), shortName);
    QCOMPARE(encoding.longName(), longName);
    QCOMPARE(encoding.debugString(), debugString);
    QCOMPARE(encoding.packing(), packing);
    QVERIFY(encoding.bitRate().isAbsent());
    QVERIFY(!encoding.isNull());
    // Among these rows, the one without a bit count is Unknown, and it is the one that is not
    // complete.
    QCOMPARE(encoding.isComplete(), bits != 0);
    // Type 2 is PCM; the companded, AES3 and compressed rows must all answer no.
    QCOMPARE(encoding.isUncompressed(), type == 2);

    MessageCapture capture;
    // The catalogue holds every factory's value under its id and name.
    const AudioEncoding byId = AudioEncoding::fromIntId(id);
    // Equality can hold between values whose name and bit count differ, as aes302m() shows, so
    // both are compared separately as well.
    QCOMPARE(byId, encoding);
    QCOMPARE(byId.internalName(), name);
    QCOMPARE(byId.bitsPerSample(), bits);
    QCOMPARE(AudioEncoding::fromInternalName(name), encoding);
    // PCM entries come back from their layout, except the two 8-bit ones that share theirs.
    if (type == 2 && bits != 8)
        QCOMPARE(AudioEncoding::fromAudioPacking(packing), encoding);
    // Lookups by name and by packing warn when they find nothing, and the latter also when it
    // finds several entries. No row may cause either.
    QCOMPARE(capture.warnings(), QStringList());

    QString text;
    // The temporary QDebug is destroyed at the end of this statement, and by then the text is
    // complete in the string. The expected quotes and trailing space come from the way QDebug
    // writes a string.
    QDebug(&text) << encoding;
    QCOMPARE(text, QStringLiteral("\"%1\" ").arg(debugString));
}

void TestAudioEncoding::defaultValue()
{
    const AudioEncoding none;
    QCOMPARE(none.intId(), 0);
    QCOMPARE(int(none.type()), 1);
    QCOMPARE(none.bitsPerSample(), 0);
    QVERIFY(none.internalName().isNull());
    // isNull() does not mean id 0: the default value has the unknown type and so is not null,
    // while a value of NullType is.
    QVERIFY(!none.isNull());
    QVERIFY(!none.isComplete());
    QVERIFY(!AudioEncoding::unknown().isComplete());
    QVERIFY(AudioEncoding::aac().isComplete());
    QCOMPARE(none.debugString(), QStringLiteral("Unknown 0"));
    QCOMPARE(none.shortName(), QStringLiteral("Unknown"));
    QCOMPARE(none.longName(), QStringLiteral("Unknown"));
    QVERIFY(none.packing().isNull());
    // The two share type, bit count and display names, but their ids, 0 and 1, differ.
    QVERIFY(none != AudioEncoding::unknown());
}

void TestAudioEncoding::lookupById()
{
    MessageCapture capture;
    // An id that is not in the catalogue gives the default value without a warning, unlike names
    // and packings. A caller that cares has to check for id 0.
    QCOMPARE(AudioEncoding::fromIntId(999).intId(), 0);
    QVERIFY(AudioEncoding::fromIntId(999).internalName().isNull());
    QCOMPARE(AudioEncoding::fromIntId(0).intId(), 0);
    QCOMPARE(AudioEncoding::fromIntId(-1).intId(), 0);
    QCOMPARE(capture.warnings(), QStringList());

    const AudioEncoding aes = AudioEncoding::fromIntId(903);
    QCOMPARE(aes.bitsPerSample(), 24);
    QCOMPARE(aes.internalName(), QStringLiteral("aes3302m24"));
}

void TestAudioEncoding::lookupByName()
{
    QCOMPARE(AudioEncoding::fromInternalName("pcm16le").intId(), 200);
    QCOMPARE(AudioEncoding::fromInternalName("ndiFloat").intId(), 1300);

    MessageCapture capture;
    // Names are matched exactly, including case. A miss gives the default value and one warning
    // that quotes the name.
    QCOMPARE(AudioEncoding::fromInternalName("PCM16LE").intId(), 0);
    QCOMPARE(AudioEncoding::fromInternalName("ndifloat").intId(), 0);
    QCOMPARE(AudioEncoding::fromInternalName(QString()).intId(), 0);
    QCOMPARE(capture.warnings(),
        QStringList() << "AudioEncoding::fromInternalName: can't find \"PCM16LE\""
                      << "AudioEncoding::fromInternalName: can't find \"ndifloat\""
                      << "AudioEncoding::fromInternalName: can't find \"\"");
}

void TestAudioEncoding::lookupByPacking()
{
    MessageCapture capture;
    // Two entries fit this packing, and the lookup returns the default value rather than choosing
    // one of them.
    QCOMPARE(AudioEncoding::fromAudioPacking(AudioPacking(8, AudioPacking::LittleEndian)).intId(), 0);
    QCOMPARE(AudioEncoding::fromAudioPacking(AudioPacking::le24in32()), AudioEncoding::pcm24in32LittleEndian());
    // Never the NDI entry, which is not PCM.
    QCOMPARE(AudioEncoding::fromAudioPacking(AudioPacking::le32float()), AudioEncoding::pcm32FloatLittleEndian());
    QCOMPARE(AudioEncoding::fromAudioPacking(AudioPacking::be64float()).intId(), 0);
    QCOMPARE(AudioEncoding::fromAudioPacking(AudioPacking()).intId(), 0);
    QCOMPARE(capture.warnings(),
        QStringList() << "AudioEncoding::fromAudioPacking: multiple entries for \"le 8\""
                      << "AudioEncoding::fromAudioPacking: can't find \"be 64 float\""
                      << "AudioEncoding::fromAudioPacking: can't find \"le 0\"");
}

void TestAudioEncoding::aes302m()
{
    // The width goes into the bit count, the internal name and the debug text. None of these takes
    // part in equality, so the 20-bit value equals the 24-bit one although they describe different
    // samples.
    const AudioEncoding twenty = AudioEncoding::aes3_302m(20);
    QCOMPARE(twenty.bitsPerSample(), 20);
    QCOMPARE(twenty.internalName(), QStringLiteral("aes3302m20"));
    QCOMPARE(twenty, AudioEncoding::aes3_302m(24));
    QCOMPARE(twenty.debugString(), QStringLiteral("AES3 other 20"));

    // The catalogue keeps one entry per id: the 16- and 20-bit names are not found.
    MessageCapture capture;
    QCOMPARE(AudioEncoding::fromInternalName("aes3302m16").intId(), 0);
    QCOMPARE(AudioEncoding::fromInternalName("aes3302m20").intId(), 0);
    QCOMPARE(capture.warnings().size(), 2);
}

void TestAudioEncoding::bitRateAndStream()
{
    AudioEncoding aac = AudioEncoding::aac();
    // The rate belongs to this value alone: a fresh aac() has none. It replaces the 128 in the
    // debug text and does not affect equality.
    aac.setBitRate(256);
    QVERIFY(aac.bitRate().isPresent());
    QCOMPARE(aac.bitRate().value(), 256);
    QCOMPARE(aac.debugString(), QStringLiteral("AAC (256 kbps) 16"));
    QCOMPARE(aac, AudioEncoding::aac());

    QByteArray bytes;
    {
        // The scope ends the writer before the reader opens the same bytes.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The middle value is one whose name the catalogue does not hold, placed between two known
        // ones so that the third read shows whether the failed one consumed the right number of
        // bytes.
        out << aac << AudioEncoding::aes3_302m(20) << AudioEncoding::pcm24in32BigEndian();
    }
    QDataStream in(bytes);
    AudioEncoding first;
    AudioEncoding second;
    AudioEncoding third;
    {
        MessageCapture capture;
        in >> first >> second >> third;
        // The single warning shows that values travel by internal name: reading looks the name up,
        // and the 20-bit one is missing.
        QCOMPARE(capture.warnings(), QStringList() << "AudioEncoding::fromInternalName: can't find \"aes3302m20\"");
    }
    QCOMPARE(first, AudioEncoding::aac());
    // The 256 set before writing does not come back: the reader ends up with the plain catalogue
    // entry, so a rate has to be stored separately.
    QVERIFY(first.bitRate().isAbsent());
    // An unknown name gives the default value, and the stream stays usable.
    QCOMPARE(second.intId(), 0);
    QCOMPARE(third, AudioEncoding::pcm24in32BigEndian());
    // A name that is not found is no stream error, so the status does not reveal it; the id 0 and
    // the warning do.
    QCOMPARE(in.status(), QDataStream::Ok);
}

void TestAudioEncoding::namesOutsideTheCatalogue()
{
    using Type = AudioEncoding::Type;
    // Builds a value straight from its parts, bypassing the catalogue, to reach the fallback texts
    // for ids and types that no entry has.
    const auto make = [](int id, Type type, int bits) {
        return AudioEncoding(Media::AudioEncodingId::AudioEncodingId(id), type, bits, "x");
    };
    QCOMPARE(make(0, AudioEncoding::NullType, 0).longName(), QStringLiteral("Null"));
    QVERIFY(make(0, AudioEncoding::NullType, 0).isNull());
    // Without a text for the type, the debug text is the type number and the bit count: 0 and 0
    // here, 42 and 16 below, where the id is 5 and does not appear.
    QCOMPARE(make(0, AudioEncoding::NullType, 0).debugString(), QStringLiteral("AudioEncoding 0 0"));
    QCOMPARE(make(0, AudioEncoding::NullType, 0).shortName(), QStringLiteral("Unknown"));
    // With a PCM type but an id outside the table, the byte order cannot be named and reads as
    // unknown, while the bit count still comes from the value.
    QCOMPARE(make(699, AudioEncoding::PCM, 12).longName(), QStringLiteral("PCM 12 bit unknown"));
    QCOMPARE(make(699, AudioEncoding::PCM, 12).debugString(), QStringLiteral("PCM unknown 12"));
    // The id picks the name within a type. 1003 lies just past the MPEG rows and 1402 just past
    // the Dolby ones, so the family is named and the member is left open.
    QCOMPARE(make(1003, AudioEncoding::MPEG, 16).shortName(), QStringLiteral("MP?"));
    QCOMPARE(make(1003, AudioEncoding::MPEG, 16).longName(), QStringLiteral("MPEG unknown"));
    QCOMPARE(make(1402, AudioEncoding::Dolby, 16).shortName(), QStringLiteral("AC3?"));
    QCOMPARE(make(1402, AudioEncoding::Dolby, 16).longName(), QStringLiteral("AC3 unknown"));
    QCOMPARE(make(1402, AudioEncoding::Dolby, 16).debugString(), QStringLiteral("AC3 (unknown Dolby) 16"));
    // An AES3 id outside the table gets the same long name as 903, so this text does not identify
    // an entry.
    QCOMPARE(make(904, AudioEncoding::AES3, 16).longName(), QStringLiteral("AES3 other"));
    QCOMPARE(make(5, Type(42), 16).shortName(), QStringLiteral("Unknown"));
    QCOMPARE(make(5, Type(42), 16).longName(), QStringLiteral("Unknown"));
    QCOMPARE(make(5, Type(42), 16).debugString(), QStringLiteral("AudioEncoding 42 16"));
    // The Greek letter, not the micro sign.
    QCOMPARE(AudioEncoding::muLaw().shortName().at(0).unicode(), ushort(0x03BC));
}

void TestAudioEncoding::concurrentFirstLookups()
{
    // Whichever thread looks first fills the catalogue; the others see it whole.
    QList<QThread *> threads;
    // The threads count mismatches and the check is made on the test's own thread, since a failing
    // QCOMPARE inside the lambda would merely return from the lambda.
    QAtomicInt failures;
    for (int i = 0; i < 8; ++i) {
        // QThread::create() does not start the thread. All eight are made first and started in a
        // loop of their own, so that their first lookups fall close together. The captured counter
        // outlives them because they are waited for below.
        threads << QThread::create([&failures] {
            // These ids run from the first table row to the last, so a catalogue seen half filled
            // is likely to miss one. A miss gives id 0, which equals none of them.
            for (int id : {200, 903, 1401, 1}) {
                if (AudioEncoding::fromIntId(id).intId() != id)
                    failures.ref();
            }
        });
    }
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // The wait has to come before the delete, because a QThread must not be destroyed while it
        // is running. After the loop, the counter is final.
        thread->wait();
        delete thread;
    }
    QCOMPARE(failures.loadRelaxed(), 0);
}

QTEST_GUILESS_MAIN(TestAudioEncoding)
#include "tst_audioencoding.moc"
