/*
 * Checks how AudioEssenceData writes itself to JSON, reads itself back and marks changed fields.
 * One sample record feeds the golden-file, reading, round-trip and debug tests, while the tests of
 * change marks start from an empty record and give it an essence ID partway, because marking
 * depends on that ID. Qt Test runs each private slot as a test of its own and calls forms once per
 * row of forms_data.
 */
#include "records/assets/AudioEssenceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// The essence ID is set before the sample count, so the count arrives on a record that already has
// a row and leaves a mark. Callers that need an unmarked record must call clearDirty themselves.
AudioEssenceData fullEssence()
{
    FileData file(Util::FileType::fromSuffix(QStringLiteral("mxf")), 2048, "2:0123456789abcdef0123456789abcdef",
        QDateTime(), QDateTime(), false);
    file.setFileID(5);
    AudioEssenceData essence(1, 2, 24, 48000, QStringLiteral("pcm"));
    essence.setEssenceID(4);
    essence.setFileLocationData(FileLocationData(file));
    essence.setClipID(7);
    essence.setSampleCount(480000LL);
    return essence;
}

} // namespace

class TestAudioEssenceData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void constructing();
    void marksOnlyWithARow();
    void sampleCount();
    void readingDefaults();
    void roundTrip();
    void debugForm();
};

void TestAudioEssenceData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    // The first column picks a default-constructed record instead of the sample. Flags are cast to
    // int in the later rows because the streamed type has to match the column type.
    QTest::newRow("new") << true << 0 << "audioessence-new.json";
    QTest::newRow("full") << false << 0 << "audioessence-full.json";
    // The audio keys are written whatever the marks.
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "audioessence-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "audioessence-display.json";
    QTest::newRow("no file") << false << int(SystemData::NoFile) << "audioessence-nofile.json";
}

void TestAudioEssenceData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    MessageCapture capture;
    AudioEssenceData essence = empty ? AudioEssenceData() : fullEssence();
    // With all marks gone, the dirty-only row shows what is written for a record in which nothing
    // changed.
    essence.clearDirty();
    QCOMPARE_GOLDEN(essence.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestAudioEssenceData::constructing()
{
    const AudioEssenceData essence(1, 2, 24, 48000, QStringLiteral("pcm"));
    QCOMPARE(essence.track(), 1);
    QCOMPARE(essence.channel(), 2);
    QCOMPARE(essence.bitDepth(), 24);
    QCOMPARE(essence.sampleRate(), 48000);
    QCOMPARE(essence.compression(), QStringLiteral("pcm"));
    // Construction from audio values assigns no row: the ID stays -1, the count is absent rather
    // than 0, and the values passed in are not marked as changes.
    QCOMPARE(essence.essenceID(), -1);
    QVERIFY(essence.sampleCount().isAbsent());
    QVERIFY(!essence.isDirty());
}

void TestAudioEssenceData::marksOnlyWithARow()
{
    AudioEssenceData essence;
    // Without an essence ID the setters store their values but mark nothing.
    essence.setBitDepth(24);
    essence.setCompression(QStringLiteral("pcm"));
    QCOMPARE(essence.bitDepth(), 24);
    QVERIFY(!essence.isDirty());

    // Setting the ID is not itself a change, and it does not mark the values stored earlier, so
    // only the sample rate set after it shows up.
    essence.setEssenceID(5);
    essence.setSampleRate(48000);
    QCOMPARE(essence.dirty(), QSet<int> {AudioEssenceSampleRate});
    essence.clearDirty();
    // Both values equal the stored ones (24 dates from before the ID was set), so neither setter
    // marks anything.
    essence.setSampleRate(48000);
    essence.setBitDepth(24);
    QVERIFY(!essence.isDirty());
    essence.setCompression(QStringLiteral("aac"));
    essence.setBitDepth(16);
    QCOMPARE(essence.dirty(), (QSet<int> {AudioEssenceBitDepth, AudioEssenceCompression}));
}

void TestAudioEssenceData::sampleCount()
{
    AudioEssenceData essence;
    essence.setEssenceID(5);
    // Absent replacing absent is no change, whereas 0 replacing absent is one: a count of zero
    // samples is a real value.
    essence.setSampleCount(Maybe<long long>::absent());
    QVERIFY(!essence.isDirty());
    essence.setSampleCount(0LL);
    QCOMPARE(essence.dirty(), QSet<int> {AudioEssenceSampleCount});
    essence.clearDirty();
    // Going back from 0 to absent counts as a change too and is marked.
    essence.setSampleCount(Maybe<long long>::absent());
    QVERIFY(essence.sampleCount().isAbsent());
    QCOMPARE(essence.dirty(), QSet<int> {AudioEssenceSampleCount});

    // Beyond 32 bits, through the JSON number.
    QVERIFY(essence.fromJSON(JSON::JSONToVariant(QByteArray(R"({"sample_count": 96000000000})"))));
    QCOMPARE(essence.sampleCount(), Maybe<long long>(96000000000LL));
    // A missing key keeps the earlier count, while a value that is not a number, as in the next
    // read, turns it into 0.
    QVERIFY(essence.fromJSON(JSON::JSONToVariant(QByteArray("{}"))));
    QCOMPARE(essence.sampleCount(), Maybe<long long>(96000000000LL));
    QVERIFY(essence.fromJSON(JSON::JSONToVariant(QByteArray(R"({"sample_count": "x"})"))));
    QCOMPARE(essence.sampleCount(), Maybe<long long>(0LL));
}

void TestAudioEssenceData::readingDefaults()
{
    AudioEssenceData essence = fullEssence();
    essence.clearDirty();
    // Unlike the sample count, the bit depth, sample rate and compression do not survive a read
    // without usable values: "deep" gives 0, and the two missing keys give 0 and an empty string.
    QVERIFY(essence.fromJSON(JSON::JSONToVariant(QByteArray(R"({"bit_depth": "deep", "essence_id": 4})"))));
    QCOMPARE(essence.bitDepth(), 0);
    QCOMPARE(essence.sampleRate(), 0);
    QVERIFY(essence.compression().isEmpty());
    QVERIFY(essence.sampleCount().isPresent());
    QVERIFY(!essence.isDirty());
    // Even a value that is not a map is reported as read successfully, so the return value does
    // not tell whether any field was found.
    QVERIFY(essence.fromJSON(QVariant(42)));
}

void TestAudioEssenceData::roundTrip()
{
    MessageCapture capture;
    const AudioEssenceData essence = fullEssence();
    AudioEssenceData read;
    // Going through JSON text, not just the variant, also covers how numbers and strings survive
    // being written and parsed.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(essence.toJSON(0)))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(essence.toJSON(0)));
    QCOMPARE(read.encoding().internalName(), essence.encoding().internalName());
    QVERIFY(!read.isDirty());
}

void TestAudioEssenceData::debugForm()
{
    QString text;
    // Only the two ends of the output are compared, so the text between them may change freely.
    // The trailing space is part of the expected ending.
    QDebug(&text) << fullEssence();
    QVERIFY2(text.startsWith(QStringLiteral("AudioEssenceData: @")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("AudioEssenceID: 4 Channel: 2 ")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestAudioEssenceData)
#include "tst_audioessencedata.moc"
