// The HEVC decoder's options over an in-memory settings store: defaults, range warnings (values
// kept as read) and the derived flags.
#include "media/mainconcept/MainConceptHevcDecoderConfig.h"
#include "util/settings/Settings.h"

#include "MessageCapture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Media;

namespace {

// Packs the first character into the lowest byte, so "I444" becomes 0x34343449. The text must have
// at least four characters. Each goes through uint8_t first, so that one above 0x7F doesn't
// sign-extend over the bytes above it.
uint32_t fourccOf(const char *text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16
        | uint32_t(uint8_t(text[3])) << 24;
}

// The rows of options_data() fill in the parameter's name, and options() compares the whole text,
// so a change of wording in the configuration has to be made here too.
const QString invalid = QStringLiteral("MainConceptHevcDecoderConfig::initialize: invalid value for '%1' parameter");
const QString conversionWarning
    = QStringLiteral("MainConceptHevcDecoderConfig: using colorspace conversion! Speed not the best");

// The configuration's own warnings; the settings store may add some of its own (running as root).
QStringList configWarnings(const MessageCapture &capture)
{
    // The pattern is anchored at the start, so a message that merely mentions the class further on
    // is dropped.
    return capture.warnings().filter(QRegularExpression(QStringLiteral("^MainConceptHevcDecoderConfig")));
}

} // namespace

// QtTest runs initTestCase() once before the tests and cleanup() after each data row. The settings
// store is shared by the whole process, so a row that left a value behind would change the rows
// after it.
class TestMainConceptHevcConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void defaults();
    void options_data();
    void options();
    void noToolsets();
    void runningMd5_data();
    void runningMd5();

private:
    QTemporaryDir m_home;
    // Keys that options() has written in the current row; cleanup() resets them and empties the
    // list.
    QList<Settings::Key> m_keys;
};

void TestMainConceptHevcConfig::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the first use of instance() in this test, and inside the temporary directory, so
    // that the settings file is one of the test's own.
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    Settings::instance()->setDefaultStoreType(Settings::MemoryStore);
}

void TestMainConceptHevcConfig::cleanup()
{
    // Runs also when a check has failed and left the test function early. The rows rely on a key
    // that holds an invalid QVariant reading as its default again. qAsConst keeps the loop from
    // detaching the list.
    for (const Settings::Key &key : qAsConst(m_keys))
        Settings::instance()->setValue(key, QVariant());
    m_keys.clear();
}

void TestMainConceptHevcConfig::defaults()
{
    MainConceptHevcDecoderConfig config;
    MessageCapture capture;
    // The capture is created before this call, because the warnings are raised while the options
    // are read.
    QVERIFY(config.initialize());
    QCOMPARE(configWarnings(capture), QStringList());
    QCOMPARE(config.fourcc, fourccOf("I444"));
    // Conversion is on with the default FourCC, yet no warning is expected. The conversion warning
    // belongs to the rows where the FourCC is native and another option forces the conversion.
    QVERIFY(config.conversion);
    QVERIFY(!config.verbose);
    QVERIFY(!config.md5Frame);
    QVERIFY(!config.hwActive);
    QCOMPARE(config.parseOptions, 16u);
    QCOMPARE(config.skip, 0);
    QVERIFY(config.parseFrames);
    QCOMPARE(config.smpMode, -1);
    QCOMPARE(config.cpuNum, 0);
    // Compared as an int because the field is narrower: the row with 260 shows that it keeps eight
    // bits.
    QCOMPARE(int(config.previewMode), 0);
    QCOMPARE(config.maxTemporalLayer, 6u);
    QCOMPARE(config.deinterlacingMode, 0);
    QCOMPARE(int(config.fullRangeMode), 3);
    QCOMPARE(config.nodeSet, qint64(-1));
    // The sum isn't started unless the "md5" option asks for it; the row "running MD5 started"
    // expects other state words.
    QCOMPARE(config.runningMd5.state[0], 0u);
}

// Each row gives the options to set, the exact warnings in order, and the fields to look at.
// Fields that a row doesn't name aren't checked, so a row states just what its option affects.
void TestMainConceptHevcConfig::options_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("warnings");
    // Fields after initialize, by name (see below).
    QTest::addColumn<QVariantMap>("expected");

    // Together with the next two rows this fixes the accepted range: -1 and 5 are warned about, 4
    // is not. The value is kept even when it draws a warning.
    QTest::newRow("skip -1") << QVariantMap {{"skip", -1}} << QStringList {invalid.arg("skip")}
                             << QVariantMap {{"skip", -1}};
    QTest::newRow("skip 5") << QVariantMap {{"skip", 5}} << QStringList {invalid.arg("skip")}
                            << QVariantMap {{"skip", 5}};
    QTest::newRow("skip 4") << QVariantMap {{"skip", 4}} << QStringList() << QVariantMap {{"skip", 4}};
    QTest::newRow("cpu-num 256 names the threads")
        << QVariantMap {{"cpu-num", 256}} << QStringList {invalid.arg("threads")} << QVariantMap {{"cpuNum", 256}};
    QTest::newRow("cpu-num -1") << QVariantMap {{"cpu-num", -1}} << QStringList() << QVariantMap {{"cpuNum", -1}};
    QTest::newRow("smp 3") << QVariantMap {{"smp", 3}} << QStringList {invalid.arg("smp")} << QVariantMap {{"smp", 3}};
    // 260 is 0x104, and its low eight bits are 4. No warning is expected, so the range check has
    // to see the narrowed 4; the next row shows that 5 does warn.
    QTest::newRow("preview-mode 260 kept in 8 bits")
        << QVariantMap {{"preview-mode", 260}} << QStringList() << QVariantMap {{"previewMode", 4}};
    QTest::newRow("preview-mode 5") << QVariantMap {{"preview-mode", 5}} << QStringList {invalid.arg("preview-mode")}
                                    << QVariantMap {{"previewMode", 5}};
    QTest::newRow("max-temporal-layer 7")
        << QVariantMap {{"max-temporal-layer", 7}} << QStringList {invalid.arg("max-temporal-layer")}
        << QVariantMap {{"maxTemporalLayer", 7}};
    // The expected fields are empty because options() has no entry for the adapter; the warning is
    // the whole check.
    QTest::newRow("hw-adapter 256") << QVariantMap {{"hw-adapter", 256}} << QStringList {invalid.arg("hw-adapter")}
                                    << QVariantMap();
    QTest::newRow("deinterlacing-mode 5 converts")
        << QVariantMap {{"deinterlacing-mode", 5}} << QStringList {invalid.arg("deinterlacing-mode")}
        << QVariantMap {{"conversion", true}};
    QTest::newRow("video-full-range-mode 7")
        << QVariantMap {{"video-full-range-mode", 7}} << QStringList {invalid.arg("video-full-range-mode")}
        << QVariantMap {{"fullRangeMode", 7}};
    QTest::newRow("native FourCC, no conversion")
        << QVariantMap {{"fourcc", ""}} << QStringList() << QVariantMap {{"fourcc", 0u}, {"conversion", false}};
    // Mode 1 forces a conversion that the row above, with the default mode 3, does without. The
    // FourCC itself stays 0.
    QTest::newRow("native FourCC, full-range mode 1 converts")
        << QVariantMap {{"fourcc", ""}, {"video-full-range-mode", 1}} << QStringList {conversionWarning}
        << QVariantMap {{"fourcc", 0u}, {"conversion", true}};
    QTest::newRow("native FourCC, deinterlacing converts")
        << QVariantMap {{"fourcc", ""}, {"deinterlacing-mode", 2}} << QStringList {conversionWarning}
        << QVariantMap {{"conversion", true}};
    // A FourCC given by name converts without the warning, as the default one does.
    QTest::newRow("v210") << QVariantMap {{"fourcc", "v210"}} << QStringList()
                          << QVariantMap {{"fourcc", fourccOf("v210")}, {"conversion", true}};
    // The options are quiet by default, and the per-picture check needs verbose output, so the
    // flag comes out false although the setting is true.
    QTest::newRow("md5-frame while quiet has no effect")
        << QVariantMap {{"md5-frame", true}} << QStringList() << QVariantMap {{"md5Frame", false}, {"verbose", false}};
    QTest::newRow("md5-frame, not quiet") << QVariantMap {{"md5-frame", true}, {"quiet", false}} << QStringList()
                                          << QVariantMap {{"md5Frame", true}, {"verbose", true}};
    // Progress output switches verbose off even though quiet is false, and the MD5 check goes off
    // with it.
    QTest::newRow("progress wins over not quiet") << QVariantMap {{"md5-frame", true}, {"quiet", false},
        {"progress", true}} << QStringList() << QVariantMap {{"md5Frame", false}, {"verbose", false}};
    // Unlike a value out of range, which is kept, this option is turned off when its condition
    // isn't met.
    QTest::newRow("async without callbacks")
        << QVariantMap {{"async-input-output", true}}
        << QStringList {"MainConceptHevcDecoderConfig: option async_intput_output should be set only if "
                        "use_callbacks option is set"}
        << QVariantMap {{"asyncInputOutput", false}};
    QTest::newRow("async with callbacks") << QVariantMap {{"async-input-output", true}, {"use-callbacks", true}}
                                          << QStringList() << QVariantMap {{"asyncInputOutput", true}};
    QTest::newRow("hardware acceleration by name")
        << QVariantMap {{"hw-acceleration", "dxva"}}
        << QStringList {"MainConceptHevcDecoderConfig: unknown hardware acceleration mode \"dxva\""}
        << QVariantMap {{"hwActive", false}};
    // The state words of a sum that has been started but has had no bytes added.
    QTest::newRow("running MD5 started") << QVariantMap {{"md5", true}} << QStringList()
                                         << QVariantMap {{"md5State0", 0x67452301u}, {"md5State3", 0x10325476u}};
    // The value needs 33 bits: cut to 32 anywhere on the way, it would arrive as 0.
    QTest::newRow("nodeset") << QVariantMap {{"nodeset", qlonglong(0x100000000LL)}} << QStringList()
                             << QVariantMap {{"nodeSet", qlonglong(0x100000000LL)}};
    QTest::newRow("parse-frames off") << QVariantMap {{"parse-frames", false}} << QStringList()
                                      << QVariantMap {{"parseFrames", false}};
    QTest::newRow("debug-profile") << QVariantMap {{"debug-profile", true}} << QStringList()
                                   << QVariantMap {{"debugProfile", true}};
    QTest::newRow("print-sei-types") << QVariantMap {{"print-sei-types", true}} << QStringList()
                                     << QVariantMap {{"printSeiTypes", true}};
}

void TestMainConceptHevcConfig::options()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, warnings);
    QFETCH(QVariantMap, expected);
    // Each name is put under the "hevc" group. The key is noted right after it is written, so
    // cleanup() knows of it whichever check below fails.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        Settings::Key key("hevc");
        key += Settings::Key(it.key());
        Settings::instance()->setValue(key, it.value());
        m_keys << key;
    }
    MainConceptHevcDecoderConfig config;
    MessageCapture capture;
    QVERIFY(config.initialize());
    // Joined into one string so that a mismatch prints the full texts.
    QCOMPARE(configWarnings(capture).join(QLatin1Char('|')), warnings.join(QLatin1Char('|')));
    // The names on the left are those that the "expected" column uses; a new field has to be added
    // here before a row can name it.
    const QVariantMap actual {
        {"skip", config.skip},
        {"cpuNum", config.cpuNum},
        {"smp", config.smpMode},
        {"previewMode", int(config.previewMode)},
        {"maxTemporalLayer", int(config.maxTemporalLayer)},
        {"fullRangeMode", int(config.fullRangeMode)},
        {"fourcc", config.fourcc},
        {"conversion", config.conversion},
        {"md5Frame", config.md5Frame},
        {"verbose", config.verbose},
        {"asyncInputOutput", config.asyncInputOutput},
        {"hwActive", config.hwActive},
        {"md5State0", config.runningMd5.state[0]},
        {"md5State3", config.runningMd5.state[3]},
        {"nodeSet", qlonglong(config.nodeSet)},
        {"parseFrames", config.parseFrames},
        {"debugProfile", config.debugProfile},
        {"printSeiTypes", config.printSeiTypes},
    };
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Catches a misspelt name in a row. Without it the lookup would give an invalid QVariant,
        // which reads as an empty string, and the mismatch would seem to be the decoder's.
        QVERIFY2(actual.contains(it.key()), qPrintable(it.key()));
        // Compared as text, so that a number matches whatever integer type each side holds: 7 as
        // an int and 7 as an unsigned both give "7".
        QCOMPARE(actual.value(it.key()).toString(), it.value().toString());
    }
}

void TestMainConceptHevcConfig::noToolsets()
{
    QVERIFY(MainConceptHevcDecoderConfig::enumerateDecodingToolsets().isEmpty());
}

void TestMainConceptHevcConfig::runningMd5_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("piece"); // bytes added at a time
    // Around the 56 bytes after which the length needs a block of its own, and whole blocks.
    for (int size : {0, 1, 55, 56, 57, 63, 64, 65, 128, 1000}) {
        // Pieces of 1 and 7 bytes leave blocks partly filled between calls, 64 is exactly a block,
        // and 1000 takes any of the sizes in one call.
        for (int piece : {1, 7, 64, 1000})
            QTest::addRow("%d bytes by %d", size, piece) << size << piece;
    }
}

void TestMainConceptHevcConfig::runningMd5()
{
    QFETCH(int, size);
    QFETCH(int, piece);
    QByteArray bytes(size, Qt::Uninitialized);
    // The step 37 is odd, so the bytes repeat only after 256 of them and neighbouring 64-byte
    // blocks differ; blocks hashed twice or in the wrong order would show.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 37 + 11);
    MainConceptHevcDecoderConfig::Md5State md5;
    md5.start();
    // The last piece is cut to what is left: 1000 bytes by 64 are fifteen full pieces and one of
    // 40. With size 0 nothing is added and the digest is that of the empty message.
    for (int at = 0; at < size; at += piece)
        md5.add(reinterpret_cast<const uint8_t *>(bytes.constData()) + at, size_t(qMin(piece, size - at)));
    QCOMPARE(md5.digest().toHex(), QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    // The state stays open: more bytes go on from where it was.
    md5.add(reinterpret_cast<const uint8_t *>("x"), 1);
    // Fails if the digest() above left its padding or length in the state, since the added byte
    // would then follow those and not the data.
    QCOMPARE(md5.digest().toHex(), QCryptographicHash::hash(bytes + 'x', QCryptographicHash::Md5).toHex());
}

QTEST_GUILESS_MAIN(TestMainConceptHevcConfig)
#include "tst_mainconcepthevcconfig.moc"
