/*
 * Tests the ingest enumerations in their text, set, stream, variant and debug forms, and the
 * validity and JSON of a stream format. Most tables name a vocabulary by a text and give its
 * values as plain numbers; the helpers textsOf and parsed turn that pair into a call of the right
 * typed function, so one test body serves many enumerations. Parsers report trouble through
 * warnings, which MessageCapture collects for comparison. A new enumeration needs a branch in the
 * helpers as well as its rows.
 */
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/IngestStreamFormat.h"
#include "records/ingestserver/InputCheck.h"
#include "records/ingestserver/TimecodeSource.h"

#include <QtTest>

using namespace Ingest;

namespace {

// The internal and user texts of a value of one of the vocabularies, by the vocabulary's name;
// the user text is null where there is none.
QPair<QString, QString> textsOf(const QString &kind, int value)
{
    // The casts let rows pass numbers that no enumerator has, which is how the fallback texts are
    // reached.
    if (kind == QLatin1String("audio source"))
        return {audioSourceToString(AudioSource(value)), audioSourceToUserString(AudioSource(value))};
    if (kind == QLatin1String("level standard"))
        return {audioLevelStandardToString(AudioLevelStandard(value)),
            audioLevelStandardToUserString(AudioLevelStandard(value))};
    if (kind == QLatin1String("device type"))
        return {DeviceTypeToString(DeviceType(value)), QString()};
    if (kind == QLatin1String("frame sync"))
        return {frameSyncModeToString(FrameSyncMode(value)), frameSyncModeToUserString(FrameSyncMode(value))};
    // Here the second text is not for users: it is the one used in queries, and it differs from
    // the record text for some types.
    if (kind == QLatin1String("job type"))
        return {jobTypeToString(JobType(value)), jobTypeToInternalString(JobType(value))};
    if (kind == QLatin1String("rs422"))
        return {rs422PortToString(Rs422Port(value)), rs422PortToUserString(Rs422Port(value))};
    if (kind == QLatin1String("source type"))
        return {sourceTypeToString(SourceType(value)), sourceTypeToUserString(SourceType(value))};
    if (kind == QLatin1String("timecode source"))
        return {timecodeSourceToString(TimecodeSource(value)), timecodeSourceToUserString(TimecodeSource(value))};
    if (kind == QLatin1String("input check"))
        return {inputCheckToString(InputCheck(value)), QString()};
    // A kind without a branch gives two null texts, so a row that expects real ones fails.
    return {};
}

// Returns the parsed value as a number, so that a single int column can hold the expectation for
// every vocabulary.
int parsed(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("audio source"))
        return stringToAudioSource(text);
    if (kind == QLatin1String("level standard"))
        return stringToAudioLevelStandard(text);
    if (kind == QLatin1String("device type"))
        return DeviceTypeFromString(text);
    if (kind == QLatin1String("frame sync"))
        return stringToFrameSyncMode(text);
    if (kind == QLatin1String("job type"))
        return jobTypeFromString(text);
    // Job types have two parsers, one for each of their texts, hence a kind of its own that
    // textsOf does not have.
    if (kind == QLatin1String("job query"))
        return jobTypeFromInternalString(text);
    if (kind == QLatin1String("rs422"))
        return stringToRs422Port(text);
    if (kind == QLatin1String("source type"))
        return sourceTypeFromString(text);
    if (kind == QLatin1String("timecode source"))
        return stringToTimecodeSource(text);
    if (kind == QLatin1String("input check"))
        return stringToInputCheck(text);
    // No row expects -99, so a misspelt kind fails and cannot pass for a parser that returned 0.
    return -99;
}

// Starts from a zero value and drops the stream's status, so that a test can look at what remains
// after a read that failed.
template<typename T>
T readFrom(const QByteArray &bytes)
{
    T value {};
    readStreamed(bytes, value);
    return value;
}

template<typename T>
QString debugText(const T &value)
{
    QString text;
    // The temporary QDebug ends with this statement, so the text is complete on the next line.
    // QDebug puts a space after what it prints, which is why the result is trimmed.
    QDebug(&text) << value;
    return text.trimmed();
}

} // namespace

// Holds no members, so any one test can be run by itself.
class TestIngestVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
    void parsing_data();
    void parsing();
    void setsToLists_data();
    void setsToLists();
    void listsToSets();
    void rs422PortIds_data();
    void rs422PortIds();
    void allValues();
    void headroom();
    void streamForm();
    void streamedVariants();
    void debugForms_data();
    void debugForms();
    void streamFormat_data();
    void streamFormat();
};

// Rows cover the valid numbers and some just outside them, because vocabularies treat an unknown
// number differently: some answer "unknown", others a null text.
void TestIngestVocabulary::valueTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("userText");

    // A nullptr becomes a null QString. As QString treats null and empty as equal, such a row
    // accepts either.
    const auto row = [](const char *kind, int value, const char *text, const char *user) {
        QTest::addRow("%s %d", kind, value) << kind << value << text << user;
    };
    row("audio source", 0, "nosource", "Unknown");
    row("audio source", 1, "AIV", "Embedded");
    row("audio source", 2, "AES/EBU", "AES/EBU");
    // 3 is both source bits together (1 | 2). That is a set and not a single value, so it gets a
    // fallback text of its own, not the "nosource" of 0.
    row("audio source", 3, "unknown", "unknown");
    row("level standard", 0, "nosource", "Unknown");
    row("level standard", 1, "SMPTE", "SMPTE (20 dB of headroom)");
    row("level standard", 2, "EBU", "EBU (18 dB of headroom)");
    row("level standard", 4, "unknown", "unknown");
    row("device type", 0, "none", nullptr);
    row("device type", 1, "vtr", nullptr);
    row("device type", 2, "video router", nullptr);
    // Unlike the audio vocabularies, this one has no fallback word: an unknown number gives a null
    // text.
    row("device type", 4, nullptr, nullptr);
    row("frame sync", 0, "frame-sync-none", "None");
    row("frame sync", 1, "frame-sync-disabled", "Disabled");
    row("frame sync", 2, "frame-sync-repeat", "Drop/repeat video & audio");
    row("frame sync", 4, "frame-sync-resample", "Drop/repeat video, resample audio");
    // The modes are 0, 1, 2 and 4, so 3 falls into a gap between valid values. A plain range check
    // would let it through.
    row("frame sync", 3, "unknown", "unknown");
    row("frame sync", -1, "unknown", "unknown");
    // Record text, then query text.
    row("job type", 0, "none", "none");
    row("job type", 1, "user", "user");
    row("job type", 2, "file ingest", "file");
    row("job type", 4, "scheduled", "scheduled");
    // 7 is all three job bits (1 | 2 | 4) and has texts of its own, although other combinations,
    // such as 3 in the next row, have none.
    row("job type", 7, "any type", "any");
    row("job type", 3, nullptr, nullptr);
    row("job type", 8, nullptr, nullptr);
    row("rs422", 0, "none", "None");
    row("rs422", 1, "port1", "Port 1");
    // Ports are single bits: port n has the value 1 << (n - 1), so port 3 is 4 and port 8 is 128.
    // The number 3 therefore means ports 1 and 2, not port 3.
    row("rs422", 4, "port3", "Port 3");
    row("rs422", 128, "port8", "Port 8");
    row("rs422", 3, "unknown", "unknown");
    row("rs422", 999, "unknown", "unknown");
    row("source type", 0, "unknown", "Unknown");
    row("source type", 1, "sdi", "SDI");
    row("source type", 2, "file", "File");
    row("source type", 3, "raw", "Raw");
    row("source type", 4, "test", "Test");
    // The stored text and the shown one are different words here. Only "stream" can be parsed
    // back.
    row("source type", 5, "stream", "NDI");
    row("source type", 6, "unknown", "Unknown");
    // A timecode source of 0 has no text at all, while an audio source of 0 is called "nosource".
    row("timecode source", 0, nullptr, nullptr);
    row("timecode source", 1, "vitc", "Embedded VITC");
    // LTC shares its user text with VITC, so a value cannot be recovered from the user text. The
    // stored texts remain distinct.
    row("timecode source", 2, "ltc", "Embedded VITC");
    row("timecode source", 4, "rs422", "RS-422");
    row("timecode source", 8, "external", "External \"House\" Timecode");
    row("timecode source", 16, "timeofday", "Server's \"Time of Day\"");
    row("timecode source", 3, nullptr, nullptr);
    row("input check", 0, "none", nullptr);
    row("input check", 1, "timecode-break", nullptr);
    row("input check", 2, "timecode-repeat", nullptr);
    row("input check", 4, "signal-loss", nullptr);
    row("input check", 8, "crossing-midnight", nullptr);
    row("input check", 16, "framerate-change", nullptr);
    // The next bit after the last check, 16, has no text.
    row("input check", 32, nullptr, nullptr);
}

void TestIngestVocabulary::valueTexts()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, userText);
    const auto texts = textsOf(kind, value);
    QCOMPARE(texts.first, text);
    QCOMPARE(texts.second, userText);
}

// Unknown text gives 0 in each vocabulary here, but only some of them warn about it or ignore
// case. The warning column keeps a valid "none" apart from a failed parse, as both return 0.
void TestIngestVocabulary::parsing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("warning");

    // Leaving the warning out means that none may appear, not that it is unchecked.
    const auto row = [](const char *kind, const char *text, int value, const char *warning = "") {
        QTest::addRow("%s '%s'", kind, text) << kind << text << value << warning;
    };
    row("audio source", "aiv", 1);
    row("audio source", "aes/ebu", 2);
    // This text is written for 0 but not accepted back: the value comes out right, with a warning.
    // "none" for ports is read without one.
    row("audio source", "nosource", 0, "unknown audio source: \"nosource\"");
    row("audio source", "Embedded", 0, "unknown audio source: \"Embedded\"");
    row("level standard", "smpte", 1);
    row("level standard", "EBU", 2);
    row("level standard", "nosource", 0, "unknown audio level standard: \"nosource\"");
    row("device type", "video router", 2);
    // Device types are matched with their exact case and fail silently, so "VTR" gives 0 where
    // "vtr" would give 1.
    row("device type", "VTR", 0);
    row("device type", "none", 0);
    row("frame sync", "FRAME-SYNC-RESAMPLE", 4);
    row("frame sync", "frame-sync-disabled", 1);
    // Compare with the empty text in the next row: both return 0, and only the warning shows that
    // the second was not recognised.
    row("frame sync", "frame-sync-none", 0);
    row("frame sync", "", 0, "unknown frame sync mode: \"\"");
    row("job type", "file ingest", 2);
    row("job type", "File ingest", 0);
    row("job type", "any type", 7);
    // "file" is the query text, so the record parser turns it down, while the query parser in the
    // next row reads it as 2. Mixing up the two parsers loses the type without a warning.
    row("job type", "file", 0);
    row("job query", "file", 2);
    row("job query", "any", 7);
    row("job query", "any type", 0);
    row("rs422", "PORT3", 4);
    row("rs422", "port8", 128);
    row("rs422", "none", 0);
    row("rs422", "Port 1", 0, "unknown RS-422 port: \"Port 1\"");
    row("rs422", "port9", 0, "unknown RS-422 port: \"port9\"");
    row("source type", "stream", 5);
    // Source types accept only the stored text in its exact case: neither the user text "NDI" nor
    // "SDI" in capitals is read, and neither gives a warning.
    row("source type", "NDI", 0);
    row("source type", "SDI", 0);
    row("timecode source", "VITC", 1);
    row("timecode source", "TimeOfDay", 16);
    row("timecode source", "external", 8);
    row("timecode source", "", 0, "unknown timecode source: \"\"");
    row("input check", "NONE", 0);
    row("input check", "Signal-Loss", 4);
    row("input check", "framerate-change", 16);
    row("input check", "midnight", 0, "unknown input check: \"midnight\"");
}

void TestIngestVocabulary::parsing()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, warning);
    // Has to exist before the parser runs, or its warning would be missed.
    MessageCapture capture;
    QCOMPARE(parsed(kind, text), value);
    // Compares the whole list, so a second or unexpected warning fails as well.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// Sets are given as sums of bits. The rows check the order of the texts, the handling of stray
// bits and the empty set.
void TestIngestVocabulary::setsToLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("set");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("audio sources in bit order") << "audio sources" << 3 << QStringList {"AIV", "AES/EBU"};
    // 4 lies beyond the two audio source bits. It adds nothing to the list, not even the "unknown"
    // that a single value of this kind would give.
    QTest::newRow("audio sources: bits outside ignored") << "audio sources" << 4 << QStringList();
    QTest::newRow("level standards") << "level standards" << 3 << QStringList {"SMPTE", "EBU"};
    // 129 = 1 + 128, the lowest and the highest port, so both ends of the range are covered.
    QTest::newRow("ports 1 and 8") << "rs422" << 129 << QStringList {"port1", "port8"};
    QTest::newRow("ports 1 and 8, user texts") << "rs422 user" << 129 << QStringList {"Port 1", "Port 8"};
    QTest::newRow("no ports") << "rs422" << 0 << QStringList();
    QTest::newRow("all timecode sources")
        << "timecode sources" << 31 << QStringList {"vitc", "ltc", "rs422", "external", "timeofday"};
    // Both bits of 3 (1 + 2) lead to the same user text, which must be listed once. The stored
    // texts in the row above keep "vitc" and "ltc" apart.
    QTest::newRow("VITC and LTC: one user text") << "timecode sources user" << 3 << QStringList {"Embedded VITC"};
    // 10 = 2 + 8. LTC without VITC still shows the shared text, so dropping duplicates must not
    // drop the only one.
    QTest::newRow("LTC and house timecode, user texts")
        << "timecode sources user" << 10 << QStringList {"Embedded VITC", "External \"House\" Timecode"};
    // 20 = 4 + 16.
    QTest::newRow("input checks") << "input checks" << 20 << QStringList {"signal-loss", "framerate-change"};
    // A single value of 0 has the text "none", but an empty set gives an empty list.
    QTest::newRow("no input checks: never none") << "input checks" << 0 << QStringList();
}

void TestIngestVocabulary::setsToLists()
{
    QFETCH(QString, kind);
    QFETCH(int, set);
    QFETCH(QStringList, texts);
    // Stays empty when no branch fits the kind, so rows that expect texts would fail on a misspelt
    // one.
    QStringList made;
    if (kind == QLatin1String("audio sources"))
        made = audioSourcesToStringList(AudioSources(set));
    else if (kind == QLatin1String("level standards"))
        made = audioLevelStandardsToStringList(AudioLevelStandards(set));
    else if (kind == QLatin1String("rs422"))
        made = rs422PortsToStringList(Rs422Ports(set));
    else if (kind == QLatin1String("rs422 user"))
        made = rs422PortsToUserStringList(Rs422Ports(set));
    else if (kind == QLatin1String("timecode sources"))
        made = timecodeSourcesToStringList(TimecodeSources(set));
    else if (kind == QLatin1String("timecode sources user"))
        made = timecodeSourcesToUserStringList(TimecodeSources(set));
    else if (kind == QLatin1String("input checks"))
        made = inputChecksToStringList(InputChecks(set));
    QCOMPARE(made, texts);
}

// Goes from lists back to sets. One capture spans the whole test, so warnings add up from call to
// call and the later count includes the earlier ones.
void TestIngestVocabulary::listsToSets()
{
    MessageCapture capture;
    // Traced: "port8" gives 128, "seven" warns and adds nothing, "PORT1" adds 1, the second
    // "port8" changes nothing and "none" adds 0, which makes 129.
    QCOMPARE(int(stringListToRs422Ports({"port8", "seven", "PORT1", "port8", "none"})), 129);
    QCOMPARE(capture.warnings(), QStringList {"unknown RS-422 port: \"seven\""});
    QCOMPARE(int(stringListToRs422Ports({})), 0);
    QCOMPARE(int(stringListToTimecodeSources({"vitc", "house"})), 1);
    // 1 + 0 + 8 = 9. "none" is a known text, so it is accepted in a list without a warning.
    QCOMPARE(int(stringListToInputChecks({"timecode-break", "none", "Crossing-Midnight"})), 9);
    // The two are "seven" from the first call and "house" from the timecode list.
    QCOMPARE(capture.warnings().size(), 2);
}

// An id is the position of the port's bit, counted from 0: port 5 is 16 = 1 << 4 and so has id 4.
void TestIngestVocabulary::rs422PortIds_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("id");

    QTest::newRow("none") << 0 << -1;
    QTest::newRow("port 1") << 1 << 0;
    QTest::newRow("port 5") << 16 << 4;
    QTest::newRow("port 8") << 128 << 7;
    // A set of ports has no id, since 3 has two bits and an id names one port.
    QTest::newRow("two ports") << 3 << -1;
    // 256 = 1 << 8 would be id 8, one past the last port.
    QTest::newRow("out of range") << 256 << -1;
}

void TestIngestVocabulary::rs422PortIds()
{
    QFETCH(int, port);
    QFETCH(int, id);
    QCOMPARE(int(rs422PortToId(Rs422Port(port))), id);
    // Only a real id leads back to its port. -1 stands for no port, several ports and out of range
    // alike, so the original number cannot be recovered from it.
    if (id >= 0)
        QCOMPARE(int(idToRs422Port(qint8(id))), port);
}

// Pins the content and the order of the lists of all values, which need not follow the numbers.
void TestIngestVocabulary::allValues()
{
    // The "none" value is not part of this list, whereas the frame sync modes and the ports below
    // include theirs.
    QCOMPARE(allAudioSources(), (QList<AudioSource> {AudioSourceAIV, AudioSourceAESEBU}));
    QCOMPARE(allAudioLevelStandards(), (QList<AudioLevelStandard> {AudioLevelStandardSMPTE, AudioLevelStandardEBU}));
    QCOMPARE(allFrameSyncModes(),
        (QList<FrameSyncMode> {FrameSyncRepeat, FrameSyncResample, FrameSyncDisabled, FrameSyncNone}));
    // Equal addresses show that each call returns a reference to the same list and does not build
    // a new one.
    QCOMPARE(&allFrameSyncModes(), &allFrameSyncModes());
    // The ports are copied into plain numbers so that the expected bits can be written out
    // directly.
    QList<int> ports;
    for (Rs422Port port : allPorts())
        ports << port;
    QCOMPARE(ports, (QList<int> {0, 1, 2, 4, 8, 16, 32, 64, 128}));
    QCOMPARE(allTimecodeSources().size(), 5);
    QCOMPARE(allTimecodeSources().last(), TimecodeSourceTimeOfDay);
    // As numbers this order is 8, 4, 1, 2, 16, so code must not take a position in the list for a
    // bit.
    QCOMPARE(allInputChecks(),
        (QList<InputCheck> {InputCheckCrossingMidnight, InputCheckSignalLoss, InputCheckTimecodeBreak,
            InputCheckTimecodeRepeat, InputCheckFramerateChange}));

    // An id outside -1 to 7 is no port.
    MessageCapture capture;
    // -1 is the id that rs422PortToId gives for no port, so it is read back quietly. The empty
    // warning list has to be checked before the next two calls, which do warn.
    QCOMPARE(idToRs422Port(-1), Rs422PortNone);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(idToRs422Port(8), Rs422PortNone);
    QCOMPARE(idToRs422Port(-2), Rs422PortNone);
    QCOMPARE(capture.warnings(), (QStringList {"unknown RS-422 port id: 8", "unknown RS-422 port id: -2"}));
}

void TestIngestVocabulary::headroom()
{
    QCOMPARE(audioLevelStandardToHeadroomdB(AudioLevelStandardSMPTE), 20);
    QCOMPARE(audioLevelStandardToHeadroomdB(AudioLevelStandardEBU), 18);
    QCOMPARE(audioLevelStandardToHeadroomdB(AudioLevelStandardNone), 0);
    // 3 is both standards at once. There is no single headroom for that, so the result is 0 and
    // neither 20 nor 18.
    QCOMPARE(audioLevelStandardToHeadroomdB(AudioLevelStandard(3)), 0);
}

// Single values and sets share one stream form, four bytes with the highest first, which is what
// lets either be read as the other.
void TestIngestVocabulary::streamForm()
{
    // 1 + 128 = 129, or 81 in hexadecimal.
    QCOMPARE(streamedBytes(Rs422Ports(Rs422Port1 | Rs422Port8)).toHex(), QByteArray("00000081"));
    QCOMPARE(streamedBytes(JobTypes(JobTypeAny)).toHex(), QByteArray("00000007"));
    QCOMPARE(streamedBytes(DeviceTypeVideoRouter).toHex(), QByteArray("00000002"));
    QCOMPARE(streamedBytes(TimecodeSourceTimeOfDay).toHex(), QByteArray("00000010"));
    QCOMPARE(streamedBytes(InputChecks(InputCheckSignalLoss)).toHex(), QByteArray("00000004"));
    // Numbers are written signed, so -1 fills all 32 bits, and the writer does not reject a value
    // that no mode has.
    QCOMPARE(streamedBytes(FrameSyncMode(-1)).toHex(), QByteArray("ffffffff"));

    // Whatever number arrives is kept, and a set reads what a single value wrote.
    const FrameSyncMode five = readFrom<FrameSyncMode>(QByteArray::fromHex("00000005"));
    // The reader does not check the number either. Code that takes a mode from a stream has to
    // expect values without an enumerator, such as this 5.
    QCOMPARE(int(five), 5);
    QCOMPARE(frameSyncModeToString(five), QStringLiteral("unknown"));
    QCOMPARE(int(readFrom<Rs422Ports>(streamedBytes(Rs422Port3))), 4);
    // The reverse direction: a single audio source ends up holding 3, the two bits of a set,
    // though no enumerator has that value.
    QCOMPARE(int(readFrom<AudioSource>(streamedBytes(AudioSources(3)))), 3);
    // A stream cut short leaves 0.
    QCOMPARE(int(readFrom<JobType>(QByteArray::fromHex("0000"))), 0);
}

// A variant stores its type by name, so each type needs the exact name listed here, namespace
// included, as well as registered stream operators.
void TestIngestVocabulary::streamedVariants()
{
    // Registered with their stream operators, the values travel inside variants.
    const QList<QPair<const char *, QVariant>> values {
        {"Ingest::AudioSource", QVariant::fromValue(AudioSourceAESEBU)},
        {"Ingest::AudioSources", QVariant::fromValue(AudioSources(3))},
        {"Ingest::AudioLevelStandard", QVariant::fromValue(AudioLevelStandardEBU)},
        {"Ingest::AudioLevelStandards", QVariant::fromValue(AudioLevelStandards(1))},
        {"Ingest::DeviceType", QVariant::fromValue(DeviceTypeVTR)},
        {"Ingest::DeviceTypes", QVariant::fromValue(DeviceTypes(3))},
        {"Ingest::FrameSyncMode", QVariant::fromValue(FrameSyncResample)},
        {"Ingest::FrameSyncModes", QVariant::fromValue(FrameSyncModes(6))},
        {"Ingest::JobType", QVariant::fromValue(JobTypeScheduled)},
        {"Ingest::JobTypes", QVariant::fromValue(JobTypes(5))},
        {"Ingest::Rs422Port", QVariant::fromValue(Rs422Port8)},
        {"Ingest::Rs422Ports", QVariant::fromValue(Rs422Ports(129))},
        {"Ingest::TimecodeSource", QVariant::fromValue(TimecodeSourceLTC)},
        {"Ingest::TimecodeSources", QVariant::fromValue(TimecodeSources(24))},
        {"Ingest::InputCheck", QVariant::fromValue(InputCheckTimecodeRepeat)},
        {"Ingest::InputChecks", QVariant::fromValue(InputChecks(31))},
    };
    for (const auto &entry : values) {
        // The name must resolve to the same type id that fromValue uses. Otherwise a variant could
        // be written but not matched to its type when read.
        QCOMPARE(QMetaType::type(entry.first), entry.second.userType());
        const QVariant back = readFrom<QVariant>(streamedBytes(entry.second));
        QCOMPARE(back.userType(), entry.second.userType());
        // A variant of a custom type can compare unequal although its content is the same,
        // depending on what is registered for the type. Equal stream bytes are therefore accepted
        // as proof too.
        QVERIFY2(back == entry.second || streamedBytes(back) == streamedBytes(entry.second), entry.first);
    }
    // The source type has no registration of its own.
    QCOMPARE(QMetaType::type("Ingest::SourceType"), int(QMetaType::UnknownType));
}

// The texts are made while the table is filled, because a column holds one type and the values
// here have many. The test itself then only compares strings.
void TestIngestVocabulary::debugForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("audio source") << debugText(AudioSourceAIV) << "Audio Source: \"AIV\"";
    QTest::newRow("level standard") << debugText(AudioLevelStandardEBU) << "Audio Level Standard: \"EBU\"";
    // A set prints a plural label and a list in parentheses, a single value one quoted text. 3 is
    // SMPTE (1) and EBU (2).
    QTest::newRow("level standards") << debugText(AudioLevelStandards(3))
                                     << "Audio Level Standards: (\"SMPTE\", \"EBU\")";
    QTest::newRow("device type") << debugText(DeviceTypeVTR) << "Device type: \"vtr\"";
    QTest::newRow("frame sync") << debugText(FrameSyncRepeat) << "Frame sync mode: \"frame-sync-repeat\"";
    // Debug output uses the record text "file ingest", not the query text "file".
    QTest::newRow("job type: record text") << debugText(JobTypeFileIngest) << "Job type: \"file ingest\"";
    QTest::newRow("port") << debugText(Rs422Port2) << "RS-422 port: \"port2\"";
    QTest::newRow("ports") << debugText(Rs422Ports(129)) << "RS-422 ports: (\"port1\", \"port8\")";
    QTest::newRow("timecode source") << debugText(TimecodeSourceRS422) << "Timecode Source: \"rs422\"";
    // Stored texts are used here, so VITC and LTC appear separately, although their user texts
    // would merge into one.
    QTest::newRow("timecode sources") << debugText(TimecodeSources(3)) << "Timecode Sources: (\"vitc\", \"ltc\")";
    QTest::newRow("input check") << debugText(InputCheckSignalLoss) << "Input Check: \"signal-loss\"";
}

void TestIngestVocabulary::debugForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The keys are listed alphabetically because QVariantMap keeps them sorted, whatever the order in
// which toJSON adds them.
void TestIngestVocabulary::streamFormat_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("videoPath");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("default: the name alone") << false << false << false << false << QStringList {"name"};
    // Frame format and size alone do not make a video stream: the socket path is required too, and
    // without it the JSON has no video entry.
    QTest::newRow("video without its socket path") << true << false << false << false << QStringList {"name"};
    QTest::newRow("video") << true << true << false << true << QStringList {"name", "video"};
    // Validity rests on the video stream. The audio entry is still written to the JSON of a format
    // that is not valid.
    QTest::newRow("audio alone is not valid") << false << false << true << false << QStringList {"audio", "name"};
    QTest::newRow("both") << true << true << true << true << QStringList {"audio", "name", "video"};
}

void TestIngestVocabulary::streamFormat()
{
    QFETCH(bool, video);
    QFETCH(bool, videoPath);
    QFETCH(bool, audio);
    QFETCH(bool, valid);
    QFETCH(QStringList, keys);
    IngestStreamFormat format;
    format.setName(QStringLiteral("preview"));
    // Leaves the socket path out on purpose, as a separate column decides on it.
    if (video) {
        Media::FrameFormat frames;
        frames.setSize(Media::FrameSize(1920, 1080));
        frames.setPixelPacking(Media::FrameFormat::PackingUYVY422);
        format.setFrameFormat(frames);
        // The packing takes two bytes per pixel: 1920 x 1080 x 2 = 4147200.
        format.setFrameSizeInBytes(4147200);
    }
    if (videoPath)
        format.setVideoSocketPath(QStringLiteral("/tmp/video.sock"));
    if (audio) {
        format.setAudioFormat(Media::AudioInfo(2, 1920, 48000, 16));
        format.setAudioSocketPath(QStringLiteral("/tmp/audio.sock"));
    }
    QCOMPARE(format.hasVideoStream(), video && videoPath);
    QCOMPARE(format.hasAudioStream(), audio);
    QCOMPARE(format.isValid(), valid);
    const QVariantMap json = format.toJSON().toMap();
    // Fixes which entries exist, so the conditions below cannot hide a missing one: they only skip
    // the content of entries that should not be there.
    QCOMPARE(json.keys(), keys);
    QCOMPARE(json.value("name").toString(), QStringLiteral("preview"));
    if (json.contains("video")) {
        // The whole map is compared, so an extra key in the video entry fails as well as a wrong
        // value.
        QCOMPARE(json.value("video").toMap(),
            (QVariantMap {{"width", 1920}, {"height", 1080},
                {"pixel_packing", Media::FrameFormat::pixelPackingAsString(Media::FrameFormat::PackingUYVY422)},
                {"frame_size_in_bytes", QVariant::fromValue<quint64>(4147200)}, {"socket_path", "/tmp/video.sock"}}));
    }
    if (json.contains("audio")) {
        // The audio entry is the JSON of the audio format itself with the sample format and socket
        // path added, so keys of AudioInfo are not repeated here.
        QVariantMap expected = Media::AudioInfo(2, 1920, 48000, 16).toJSON().toMap();
        expected.insert("format", "pcm_s16le");
        expected.insert("socket_path", "/tmp/audio.sock");
        QCOMPARE(json.value("audio").toMap(), expected);
    }
}

QTEST_GUILESS_MAIN(TestIngestVocabulary)
#include "tst_ingestvocabulary.moc"
