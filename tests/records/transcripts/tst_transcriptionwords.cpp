/*
 * Pins how transcript words and speakers are read from variant maps, checked and written back. A
 * word's times pass through two stages: fromJSON checks only the shape of each text and leaves the
 * timecodes null, then validateTimeIntervals parses the kept texts with a unit and a rate, stores
 * the timecodes and compares their order. Reading and setting also mark fields, and toJSON(1)
 * writes just the marked ones while toJSON(0) writes the full form. No record outlives its test,
 * so the tests share only the two constant rates.
 */
#include "records/transcripts/TranscriptTime.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qorm;

namespace {

const Media::FrameRate ms(1000, 1, false);
const Media::FrameRate pal(25, 1, false);

// An invalid QVariant leaves its key out of the map. QVariant::fromValue(nullptr) is valid, so it
// adds the key with a null value, which lets the tables tell a missing time from a null one.
QVariantMap wordMap(const QVariant &start, const QVariant &end)
{
    QVariantMap map {{QStringLiteral("word_id"), 1}, {QStringLiteral("speaker_id"), 2},
        {QStringLiteral("word"), QStringLiteral("hello")}};
    if (start.isValid())
        map.insert(QStringLiteral("start"), start);
    if (end.isValid())
        map.insert(QStringLiteral("end"), end);
    return map;
}

} // namespace

class TestTranscriptionWords : public QObject
{
    Q_OBJECT

private slots:
    void timeShapes_data();
    void timeShapes();
    void readingTimes_data();
    void readingTimes();
    void validatingTimes_data();
    void validatingTimes();
    void validationParsesTheTextsAgain();
    void wordsFromSettersValidateInAnyUnit();
    void wordForms();
    void wordMarks();
    void wordEquality();
    void wordAcceptance_data();
    void wordAcceptance();

    void speakerForms();
    void speakerReading_data();
    void speakerReading();
    void speakerColours();
    void speakerEquality();
    void speakerAcceptance();
};

// The shapes of word times, read by hand, against the patterns they were once matched with.
void TestTranscriptionWords::timeShapes_data()
{
    QTest::addColumn<QString>("text");
    // The rows probe where a hand-written reader and a pattern could part. In these patterns $
    // also matches before one final newline, so "00:00:01:12\n" has the frames shape although it
    // is 12 characters long, the length of a milliseconds text. Length alone therefore cannot
    // decide the shape.
    for (const char *text :
        {"00:00:01:500", "00:00:01:12", "99:59:59:999", "00:00:01:5000", "00:00:01:5", "0:00:01:500", "00:00:01:50a",
            "00;00:01:500", "00:00:01:500\n", "00:00:01:12\n", "00:00:01:500\n\n", "\n00:00:01:500", "00:00:01:500 ",
            "", "::::", "00:00:01:", "00000001500", "00:00:01.500", "+0:00:01:500", "00:00:01:1\n2"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(text).replace(QLatin1Char('\n'), QLatin1String("\\n"))))
            << QString::fromLatin1(text);
    }
    // Arabic-Indic digits count as digits to QChar::isDigit but lie outside [0-9], so this text
    // must match neither shape. They do not fit Latin-1, hence a row of their own.
    QTest::newRow("other digits") << QStringLiteral("00:00:01:\u0661\u0662");
}

void TestTranscriptionWords::timeShapes()
{
    QFETCH(QString, text);
    // The patterns are the reference, which is why the table has no expected column. They differ
    // only in the last field, three digits against two, so no text can match both.
    const QRegularExpression milliseconds(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{3})$"));
    const QRegularExpression frames(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    QCOMPARE(TranscriptTime::matchesMilliseconds(text), milliseconds.match(text).hasMatch());
    QCOMPARE(TranscriptTime::matchesFrames(text), frames.match(text).hasMatch());
}

void TestTranscriptionWords::readingTimes_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QSet<int>>("marks");
    const QSet<int> idsAndText {WordId, WordSpeakerId, WordText};
    QTest::newRow("milliseconds") << QVariant("00:00:01:500") << QVariant("00:00:02:000") << true << QString()
                                  << (idsAndText | QSet<int> {WordStartTime, WordEndTime});
    // Reading takes no unit, so it accepts either shape; a mismatch with the unit comes out only
    // in validation.
    QTest::newRow("frames under any unit") << QVariant("00:00:01:12") << QVariant("00:00:01:20") << true << QString()
                                           << (idsAndText | QSet<int> {WordStartTime, WordEndTime});
    QTest::newRow("no times") << QVariant() << QVariant() << true << QString() << idsAndText;
    QTest::newRow("one-digit hours") << QVariant("0:00:01:500") << QVariant("00:00:02:000") << false
                                     << "Provided value for key \"start\" is not in a valid format." << idsAndText;
    QTest::newRow("empty start") << QVariant("") << QVariant("00:00:02:000") << false
                                 << "Failed to parse transcription key: \"start\"" << idsAndText;
    // Nothing is rolled back: when the null end fails, the start has already been read and keeps
    // its mark.
    QTest::newRow("null end") << QVariant("00:00:01:500") << QVariant::fromValue(nullptr) << false
                              << "Failed to parse transcription key: \"end\""
                              << (idsAndText | QSet<int> {WordStartTime});
    QTest::newRow("rate in the text") << QVariant("00:00:01:12:25/1") << QVariant() << false
                                      << "Provided value for key \"start\" is not in a valid format." << idsAndText;
}

void TestTranscriptionWords::readingTimes()
{
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    QFETCH(bool, read);
    QFETCH(QString, message);
    QFETCH(QSet<int>, marks);
    TranscriptionWordData word;
    MessageCapture capture;
    QCOMPARE(word.fromJSON(wordMap(start, end)), read);
    QCOMPARE(capture.debugs(), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(word.dirty(), marks);
    // The word id, speaker id and text stay, whatever the times gave.
    QCOMPARE(word.getWordId(), 1);
    QCOMPARE(word.getWord(), QStringLiteral("hello"));
    // Reading leaves the times to validation.
    QVERIFY(word.getStartTime().isNull());
}

void TestTranscriptionWords::validatingTimes_data()
{
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    QTest::addColumn<QString>("message");
    // The row passes 25 frames a second but expects timecodes at 1000: under "ms" the given rate
    // plays no part.
    QTest::newRow("milliseconds") << "00:00:01:500"
                                  << "00:00:02:000"
                                  << "ms" << pal << true << Media::Timecode(0, 0, 1, 500, ms)
                                  << Media::Timecode(0, 0, 2, 0, ms) << QString();
    QTest::newRow("frames at 25") << "00:00:01:12"
                                  << "00:00:01:20"
                                  << "timecode" << pal << true << Media::Timecode(0, 0, 1, 12, pal)
                                  << Media::Timecode(0, 0, 1, 20, pal) << QString();
    QTest::newRow("frames under ms") << "00:00:01:12"
                                     << "00:00:01:20"
                                     << "ms" << pal << false << Media::Timecode() << Media::Timecode()
                                     << "Incorrect time format.";
    // A failed order check still leaves both parsed times in the word, so times that are not null
    // do not prove a valid word.
    QTest::newRow("end before start") << "00:00:03:000"
                                      << "00:00:02:000"
                                      << "ms" << pal << false << Media::Timecode(0, 0, 3, 0, ms)
                                      << Media::Timecode(0, 0, 2, 0, ms) << "Start time does not preced end time.";
    QTest::newRow("equal times") << "00:00:02:000"
                                 << "00:00:02:000"
                                 << "ms" << pal << true << Media::Timecode(0, 0, 2, 0, ms)
                                 << Media::Timecode(0, 0, 2, 0, ms) << QString();
    // The times lie 22 hours apart, and the comparison then ranks 23:00 before 01:00, so the pair
    // is refused although the start has the lower clock time.
    QTest::newRow("more than twelve hours apart")
        << "01:00:00:000"
        << "23:00:00:000"
        << "ms" << pal << false << Media::Timecode(1, 0, 0, 0, ms) << Media::Timecode(23, 0, 0, 0, ms)
        << "Start time does not preced end time.";
    QTest::newRow("no texts") << ""
                              << ""
                              << "timecode" << pal << false << Media::Timecode() << Media::Timecode()
                              << "Incorrect time format.";
    // An unknown unit fails without a message and parses nothing, so only the return value reports
    // it.
    QTest::newRow("another unit") << "00:00:01:500"
                                  << "00:00:02:000"
                                  << "seconds" << pal << false << Media::Timecode() << Media::Timecode() << QString();
}

void TestTranscriptionWords::validatingTimes()
{
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    QFETCH(QString, unit);
    QFETCH(Media::FrameRate, rate);
    QFETCH(bool, valid);
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(QString, message);
    TranscriptionWordData word;
    QVariantMap map = wordMap(QVariant(), QVariant());
    // Empty texts must not reach the map: fromJSON refuses an empty start, and the row would stop
    // before validation.
    if (!startText.isEmpty()) {
        map.insert(QStringLiteral("start"), startText);
        map.insert(QStringLiteral("end"), endText);
    }
    QVERIFY(word.fromJSON(map));
    MessageCapture capture;
    QCOMPARE(word.validateTimeIntervals(unit, rate), valid);
    QCOMPARE(capture.debugs(), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(word.getStartTime(), start);
    QCOMPARE(word.getEndTime(), end);
    if (valid) {
        const QVariantMap written = word.toJSON(0).toMap();
        QCOMPARE(written.value(QStringLiteral("start")).toString(), startText);
        QCOMPARE(written.value(QStringLiteral("end")).toString(), endText);
    }
}

void TestTranscriptionWords::validationParsesTheTextsAgain()
{
    TranscriptionWordData word;
    QVERIFY(word.fromJSON(wordMap(QStringLiteral("00:00:01:12"), QStringLiteral("00:00:01:20"))));
    QVERIFY(word.validateTimeIntervals(QStringLiteral("timecode"), pal));
    // The word keeps the texts it read, and each validation parses them afresh. The hour set here
    // is thus overwritten, and the second run gives 00:00:01:12 at 24 frames a second instead of
    // 25.
    word.setStartTime(Media::Timecode(1, 0, 0, 0, pal));
    QVERIFY(word.validateTimeIntervals(QStringLiteral("timecode"), Media::FrameRate(24, 1, false)));
    QCOMPARE(word.getStartTime(), Media::Timecode(0, 0, 1, 12, Media::FrameRate(24, 1, false)));
}

void TestTranscriptionWords::wordsFromSettersValidateInAnyUnit()
{
    TranscriptionWordData word;
    word.setStartTime(Media::Timecode(0, 0, 1, 0, pal));
    word.setEndTime(Media::Timecode(0, 0, 2, 0, pal));
    // Times given through setters have no text to parse, so validation only compares them; even
    // "seconds", which fails for a word read from text, passes here.
    for (const QString &unit : {"ms", "timecode", "seconds"})
        QVERIFY2(word.validateTimeIntervals(unit, ms), qPrintable(unit));
    word.setEndTime(Media::Timecode(0, 0, 0, 5, pal));
    QVERIFY(!word.validateTimeIntervals(QStringLiteral("ms"), ms));
}

void TestTranscriptionWords::wordForms()
{
    QCOMPARE_GOLDEN(TranscriptionWordData().toJSON(0), "records/transcripts/golden/word-default.json");
    TranscriptionWordData word;
    // toJSON writes the timecodes, not the texts read, so a word written before validation comes
    // out without its times.
    QVERIFY(word.fromJSON(wordMap(QStringLiteral("00:00:01:500"), QStringLiteral("00:00:02:000"))));
    // Not validated yet: the times are still null.
    QCOMPARE(word.toJSON(0).toMap().value(QStringLiteral("start")), QVariant());
}

void TestTranscriptionWords::wordMarks()
{
    TranscriptionWordData word;
    // Setting a field marks it even when the value is false, so the marked form holds highlight
    // and nothing else.
    word.setHighlight(false);
    QCOMPARE_JSON(word.toJSON(1), QJsonObject({{"highlight", false}}));
    // Only exactly 1 asks for the marked fields.
    QCOMPARE(word.toJSON(3).toMap().size(), 7);
    QVERIFY(word.fromJSON(QVariantMap {{"highlight", true}}));
    QVERIFY(word.getHighlight());
    QVERIFY(!word.getStrikeThrough());
}

void TestTranscriptionWords::wordEquality()
{
    TranscriptionWordData a;
    TranscriptionWordData b;
    QVERIFY(a.fromJSON(wordMap(QStringLiteral("00:00:01:500"), QVariant())));
    QVERIFY(b.fromJSON(wordMap(QStringLiteral("00:00:09:000"), QVariant())));
    // The texts differ, 1.5 against 9 seconds, but both start times are still null. Equality does
    // not look at texts awaiting validation.
    QVERIFY(a == b);
    b.setStrikeThrough(true);
    QVERIFY(a != b);
}

void TestTranscriptionWords::wordAcceptance_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("acceptable");
    const QVariant null = QVariant::fromValue(nullptr);
    // Acceptance asks for keys, not values: five null values pass, and taking "word" away is
    // enough to fail.
    const QVariantMap nulls {{"word_id", null}, {"speaker_id", null}, {"start", null}, {"end", null}, {"word", null}};
    QTest::newRow("all null") << nulls << true;
    QVariantMap withoutWord = nulls;
    withoutWord.remove(QStringLiteral("word"));
    QTest::newRow("without word") << withoutWord << false;
    QTest::newRow("empty") << QVariantMap() << false;
}

void TestTranscriptionWords::wordAcceptance()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, acceptable);
    QCOMPARE(TranscriptionWordData::isValidJSONTranscriptWord(map), acceptable);
}

void TestTranscriptionWords::speakerForms()
{
    TranscriptionSpeakerData speaker;
    QVERIFY(speaker.fromJSON(QVariantMap {{"speaker_id", 3}, {"name", "Ann"}, {"color", "#FF0000"}}));
    QCOMPARE_GOLDEN(speaker.toJSON(0), "records/transcripts/golden/speaker-full.json");
    speaker.clearDirty();
    // With the marks cleared, setting the same name again still marks it, though the value did not
    // change.
    speaker.setName(QStringLiteral("Ann"));
    QCOMPARE_JSON(speaker.toJSON(1), QJsonObject({{"name", "Ann"}}));
}

void TestTranscriptionWords::speakerReading_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("id");
    // The id stays in the record when the name fails, so a false result does not mean an untouched
    // record.
    QTest::newRow("null name") << QVariantMap {{"speaker_id", 3}, {"name", QVariant::fromValue(nullptr)}} << false << 3;
    QTest::newRow("name as array") << QVariantMap {{"speaker_id", 3}, {"name", QVariantList {1}}} << false << 3;
    QTest::newRow("no name") << QVariantMap {{"speaker_id", 3}} << true << 3;
    // An id that does not convert is passed over without failing the read and leaves -1, the id of
    // a fresh record.
    QTest::newRow("id that is no number") << QVariantMap {{"speaker_id", "three"}, {"name", "Bo"}} << true << -1;
    QTest::newRow("empty") << QVariantMap() << false << -1;
}

void TestTranscriptionWords::speakerReading()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, read);
    QFETCH(int, id);
    TranscriptionSpeakerData speaker;
    MessageCapture capture;
    QCOMPARE(speaker.fromJSON(map), read);
    QCOMPARE(speaker.getSpeakerId(), id);
}

void TestTranscriptionWords::speakerColours()
{
    TranscriptionSpeakerData speaker;
    speaker.setColor(QColor(1, 2, 3));
    // setColor marks the colour, so without clearing, the isDirty check below would fail whatever
    // the read did.
    speaker.clearDirty();
    // An unknown colour name does not fail the read, but it changes neither the colour nor its
    // mark.
    QVERIFY(speaker.fromJSON(QVariantMap {{"color", "no such colour"}}));
    QCOMPARE(speaker.getColor(), QColor(1, 2, 3));
    QVERIFY(!speaker.isDirty(SpeakerColor));
    QCOMPARE(TranscriptionSpeakerData().toJSON(0).toMap().value(QStringLiteral("color")).isNull(), true);
}

void TestTranscriptionWords::speakerEquality()
{
    TranscriptionSpeakerData a;
    a.setSpeakerId(1);
    TranscriptionSpeakerData b = a;
    // The colour takes no part in equality; the description does.
    b.setColor(Qt::red);
    QVERIFY(a == b);
    b.setDescription(QStringLiteral("host"));
    QVERIFY(a != b);
    QVERIFY(a.isValid());
    QVERIFY(!TranscriptionSpeakerData().isValid());
}

void TestTranscriptionWords::speakerAcceptance()
{
    // The number 2 passes as a name, since the type of that value is not checked here; a missing
    // speaker_id is refused.
    QVERIFY(TranscriptionSpeakerData::isValidJSONTranscriptSpeaker(QVariantMap {{"speaker_id", 1}, {"name", 2}}));
    QVERIFY(!TranscriptionSpeakerData::isValidJSONTranscriptSpeaker(QVariantMap {{"name", "Ann"}}));
}

// Runs without a GUI application, which QColor does not need. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTranscriptionWords)
#include "tst_transcriptionwords.moc"
