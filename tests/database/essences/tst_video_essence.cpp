// Video essence rows and the frames of image sequences: every stored field written and read
// back, the reads that do more than convert (size, aspect ratio, short timecodes, dominance,
// codec names), the clip lookups, and the ids and failures that must write nothing.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/essences/ImageSequenceFrames.h"
#include "database/essences/VideoEssence.h"
#include "media/encodings/VideoEncoding.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::VideoEssenceData;

// Checks the essence and frame calls from outside: rows are planted and inspected with plain SQL
// through a DirectConnection, while the code under test works through the shared Connection that
// initTestCase opens once. Because init empties the essence, frame and file tables before every
// run of a test, fixed ids can be reused and counts over a whole table mean something. The codec
// name table is emptied only once, so tests that store a codec name must not share names.
// FailureInjector makes a table refuse writes, and StatementLog and MessageCapture show what was
// run or warned about.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)
Q_DECLARE_METATYPE(Media::FrameSize)

namespace {

const QString gTable = QStringLiteral("velmorant.video_essence");
const QString gFrames = QStringLiteral("velmorant.link_video_essence_frames");
// The logging category whose warnings frames() counts.
const QString gCategory = QStringLiteral("zuredi.database.essences");
const Media::FrameRate gPal(25, 1, false);
// Differs from the 25/1 of the planted rows, so a timecode at this rate shows whether its own rate
// survived the read.
const Media::FrameRate gNtsc(30000, 1001, false);

// A row of the columns the conversion tests vary; the others are plain.
struct StoredRow
{
    // All members are QVariant so that a test can also store NULL or text that does not parse,
    // such as the aspect ratio "wide".
    QVariant encoding;
    QVariant width;
    QVariant height;
    QVariant rate;
    QVariant aspect;
    QVariant start;
    QVariant polarity;
};

// Columns not named in the statement take the table's defaults. The end timecode is fixed at
// 10:00:10:00, ten seconds after the start of plainRow(), and does not follow a start that a test
// sets itself.
bool addRow(DirectConnection &direct, int id, int clip, int file, const StoredRow &row, bool sequence = false)
{
    // The values are bound in the order of the column list, where the file comes before the clip;
    // the parameters of this function have them the other way round.
    return direct.exec(QStringLiteral("INSERT INTO velmorant.video_essence (video_essence_id, file_id, clip_id, "
                                      "encoding_id, width, height, video_frame_rate, aspect_ratio, timecode_start, "
                                      "timecode_end, polarity, is_image_sequence) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, file, clip, row.encoding, row.width, row.height, row.rate, row.aspect, row.start,
            QStringLiteral("10:00:10:00:25/1"), row.polarity, sequence});
}

StoredRow plainRow()
{
    // The values follow the member order of StoredRow. As every member is a QVariant, reordering
    // the members would still compile and put the values into the wrong columns.
    return {0, 1920, 1080, "25/1", "16:9", "10:00:00:00:25/1", "progressive"};
}

// Planting an essence or a frame does not need this row, but reading the frames of a sequence
// does: frames() leaves out the row of file 719 to show it.
bool addFile(DirectConnection &direct, int file)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, type) VALUES (?, 'dpx')"), {file});
}

// Neither the essence nor the file has to exist: frames() plants a frame for essence 43 and one
// for file 719, both without a row of their own.
bool addFrame(DirectConnection &direct, int essence, int clip, int file, int position)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.link_video_essence_frames (video_essence_id, clip_id, "
                                      "file_id, position) VALUES (?, ?, ?, ?)"),
        {essence, clip, file, position});
}

// A record whose values stand apart from those of an empty record, so that a column lost on the
// way in or out shows up in createAndLoad(). The essence id is left alone, since creating the row
// supplies it.
VideoEssenceData completeEssence()
{
    VideoEssenceData video;
    video.setClipID(3);
    video.setFileID(30);
    video.setTrack(1);
    video.setEncodingID(Media::VideoEncoding::dv25PalPro().intId());
    video.setLegacyCodecName(QStringLiteral("DVCPRO-roundtrip"));
    video.setFourCC(Media::FourCC("dvpp"));
    video.setFrameSize(Media::FrameSize(720, 576));
    video.setFrameRate(gPal);
    video.setDisplayAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, gPal));
    // Five frames past the ten seconds, so that the frame part is not zero and a start and end
    // that were swapped would be noticed.
    video.setTimecodeEnd(Media::Timecode(10, 0, 10, 5, gPal));
    video.setDataRate(25000);
    video.setGOPLength(1);
    video.setDominance(Media::FrameFormat::DominanceBottomFieldFirst);
    // No frame rows go with this flag: the round trip covers the flag alone.
    video.setIsImageSequence(true);
    return video;
}

// The column's type as information_schema gives it: its data type, " unsigned" when it is.
QString columnType(DirectConnection &direct, const QString &table, const QString &column)
{
    // The names can be bound as values because information_schema holds them as data. Only
    // COLUMN_TYPE carries the word unsigned, so a column declared int(10) unsigned gives "int
    // unsigned" and int(11) gives "int".
    return direct
        .value(QStringLiteral("SELECT CONCAT(DATA_TYPE, IF(COLUMN_TYPE LIKE '%unsigned%', ' unsigned', '')) FROM "
                              "information_schema.columns WHERE TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND "
                              "COLUMN_NAME = ?"),
            {table, column})
        .toString();
}

} // namespace

// Qt Test finds the private slots by name and runs the tests in the order of their declaration. A
// slot ending in _data fills the table for the slot of the same name without the ending, so the
// two must be renamed together.
class TestVideoEssence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void createAndLoad();
    void newRecordStoresNulls();
    void codecNameThatCannotBeStored();
    void storedForms_data();
    void storedForms();
    void dominanceWords_data();
    void dominanceWords();
    void forClip();
    void fileIDs();
    void frames_data();
    void frames();
    void timecodes();
    void update();
    void updateFailures_data();
    void updateFailures();
    void deleteRow();
    void idsOfZeroOrLessRunNoStatement_data();
    void idsOfZeroOrLessRunNoStatement();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A QVERIFY that fails returns from here, and Qt Test then runs none of the tests, so they can
// count on an open connection.
void TestVideoEssence::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // Has to come before the shared connection is opened, since that connection must reach the
    // fixture server.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    // The codec map caches names for the whole run: each test uses names of its own.
    DirectConnection direct;
    // Done here and not in init(): emptying the table between tests would leave the map with names
    // whose rows are gone.
    QVERIFY2(direct.empty({QStringLiteral("velmorant.video_codecs")}), qPrintable(direct.lastError()));
}

// Qt Test calls this before each data row as well, which is why storedForms() can insert essence
// 10 once for every one of its rows.
void TestVideoEssence::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gTable, gFrames, QStringLiteral("velmorant.files")}), qPrintable(direct.lastError()));
}

void TestVideoEssence::cleanupTestCase()
{
    // Asked first because initTestCase() may have stopped before anything created the connection,
    // and this function runs even then.
    if (Connection::haveInstance())
        Connection::remove();
}

// The expected text is the one columnType() builds, so "int" also says that the column is signed:
// an unsigned one would read "int unsigned" and fail. The tables stand without their schema, which
// columnType() compares separately.
void TestVideoEssence::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("video_codecs.video_codec_id") << "video_codecs"
                                                 << "video_codec_id"
                                                 << "int";
    QTest::newRow("video_codecs.name") << "video_codecs"
                                       << "name"
                                       << "varchar";
    QTest::newRow("link_video_essence_frames.video_essence_id") << "link_video_essence_frames"
                                                                << "video_essence_id"
                                                                << "int";
    QTest::newRow("link_video_essence_frames.clip_id") << "link_video_essence_frames"
                                                       << "clip_id"
                                                       << "int";
    QTest::newRow("link_video_essence_frames.file_id") << "link_video_essence_frames"
                                                       << "file_id"
                                                       << "int";
    QTest::newRow("link_video_essence_frames.position") << "link_video_essence_frames"
                                                        << "position"
                                                        << "int";
}

void TestVideoEssence::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    QCOMPARE(columnType(direct, table, column), type);
}

void TestVideoEssence::createAndLoad()
{
    VideoEssenceData video = completeEssence();
    // Creating fills in the id but leaves the dirty marks as they were, unlike a successful
    // update, which clears them.
    const QSet<int> marks = video.dirty();
    QVERIFY(SQL::VideoEssence::createVideoEssence(video));
    QVERIFY(video.essenceID() > 0);
    QCOMPARE(video.dirty(), marks);

    const VideoEssenceData loaded = SQL::VideoEssence::getVideoEssence(video.essenceID());
    QCOMPARE(loaded.essenceID(), video.essenceID());
    QCOMPARE(loaded.clipID(), 3);
    QCOMPARE(loaded.fileID(), 30);
    QCOMPARE(loaded.track(), 1);
    QCOMPARE(loaded.encodingID(), Media::VideoEncoding::dv25PalPro().intId());
    QCOMPARE(loaded.legacyCodecName(), QStringLiteral("DVCPRO-roundtrip"));
    QCOMPARE(loaded.fourCC(), Media::FourCC("dvpp"));
    QCOMPARE(loaded.frameSize(), Media::FrameSize(720, 576));
    QCOMPARE(loaded.frameRate(), gPal);
    // The stored ratio replaces the encoding's 4:3.
    QCOMPARE(loaded.displayAspectRatio(), Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    QCOMPARE(loaded.timecodeStart(), video.timecodeStart());
    QCOMPARE(loaded.timecodeEnd(), video.timecodeEnd());
    QCOMPARE(loaded.dataRate(), 25000);
    QCOMPARE(loaded.gopLength(), 1);
    QCOMPARE(loaded.dominance(), Media::FrameFormat::DominanceBottomFieldFirst);
    QVERIFY(loaded.isImageSequence());
    // Filling a record from its row must not mark its fields, or an update straight after a load
    // would not be Unchanged.
    QVERIFY(!loaded.isDirty());

    DirectConnection direct;
    // The word is read with plain SQL, so a mistake made alike in writing and reading cannot
    // cancel itself out. No condition is needed, as the table holds just the row created above.
    QCOMPARE(direct.value(QStringLiteral("SELECT polarity FROM velmorant.video_essence")).toString(),
        QStringLiteral("bottom_field_first"));
    // The text handed to count may carry a condition behind the table name. The codec is stored by
    // name in its own table, once.
    QCOMPARE(direct.count(QStringLiteral("velmorant.video_codecs WHERE name = 'DVCPRO-roundtrip'")), 1);
}

// A record with nothing but a clip id. Unset numbers are stored as NULL and come back as -1, while
// the polarity and the timecode have a text of their own for unset.
void TestVideoEssence::newRecordStoresNulls()
{
    VideoEssenceData video;
    video.setClipID(4);
    QVERIFY(SQL::VideoEssence::createVideoEssence(video));
    DirectConnection direct;
    // All conditions sit in one query, so the count is 1 only if every one of them holds for the
    // same row.
    QCOMPARE(direct.count(gTable
                 + QStringLiteral(" WHERE video_codec_id IS NULL AND video_track IS NULL AND datarate IS NULL AND "
                                  "gop_length IS NULL AND polarity = 'default' AND timecode_start = '--:--:--:--:--'")),
        1);
    const VideoEssenceData loaded = SQL::VideoEssence::getVideoEssence(video.essenceID());
    QCOMPARE(loaded.legacyCodecName(), QString());
    QCOMPARE(loaded.track(), -1);
    QCOMPARE(loaded.dataRate(), -1);
    QCOMPARE(loaded.gopLength(), -1);
    // The text of dashes reads back as a null timecode, not as 00:00:00:00.
    QVERIFY(loaded.timecodeStart().isNull());
    QVERIFY(!loaded.displayAspectRatio().isValid());
}

// The name table refuses the new name: no row is stored without its codec.
void TestVideoEssence::codecNameThatCannotBeStored()
{
    DirectConnection direct;
    // In place before the record is created, so that the first attempt to store the name is
    // already refused.
    FailureInjector refused(direct, QStringLiteral("velmorant.video_codecs"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    VideoEssenceData video = completeEssence();
    // Used by no other test: a name the map already knew could be resolved without a write, and
    // the refusal would never be met.
    video.setLegacyCodecName(QStringLiteral("never-stored"));
    QVERIFY(!SQL::VideoEssence::createVideoEssence(video));
    // The id stays at -1, so a caller cannot take the record for a stored one.
    QCOMPARE(video.essenceID(), -1);
    QCOMPARE(direct.count(gTable), 0);
}

// The first four columns are what the row stores, the last three what the loaded record must give.
void TestVideoEssence::storedForms_data()
{
    QTest::addColumn<QVariant>("width");
    QTest::addColumn<QVariant>("height");
    QTest::addColumn<QVariant>("aspect");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<Media::FrameSize>("size");
    QTest::addColumn<Media::AspectRatio>("ratio");
    QTest::addColumn<Media::Timecode>("timecode");

    const Media::AspectRatio fourThree(4, 3, Media::AspectRatio::Display);
    const Media::AspectRatio square(1, 1, Media::AspectRatio::Display);
    const Media::Timecode palStart(10, 0, 0, 0, gPal);
    // The encoding (DV PAL) gives 4:3 unless the row says otherwise.
    QTest::newRow("unset ratio keeps the encoding's")
        << QVariant(720) << QVariant(576) << QVariant("-1:-1") << QVariant("10:00:00:00:25/1")
        << Media::FrameSize(720, 576) << fourThree << palStart;
    // Text that is no ratio counts as unset and does not fail the load.
    QTest::newRow("unreadable ratio keeps the encoding's")
        << QVariant(720) << QVariant(576) << QVariant("wide") << QVariant("10:00:00:00:25/1")
        << Media::FrameSize(720, 576) << fourThree << palStart;
    // A stored 1:1 is believed only when the frame itself is square: 720 by 576 falls back to 4:3,
    // while 512 by 512 in the next row keeps 1:1.
    QTest::newRow("square ratio of a frame that is not square")
        << QVariant(720) << QVariant(576) << QVariant("1:1") << QVariant("10:00:00:00:25/1")
        << Media::FrameSize(720, 576) << fourThree << palStart;
    QTest::newRow("square ratio of a square frame")
        << QVariant(512) << QVariant(512) << QVariant("1:1") << QVariant("10:00:00:00:25/1")
        << Media::FrameSize(512, 512) << square << palStart;
    // QVariant(QVariant::Int) is a null of integer type and is bound as NULL. The negative width
    // and the missing height both become 0, so the size is 0 by 0 and never negative.
    QTest::newRow("negative width, NULL height")
        << QVariant(-4) << QVariant(QVariant::Int) << QVariant("-1:-1") << QVariant("10:00:00:00:25/1")
        << Media::FrameSize(0, 0) << fourThree << palStart;
    // Eleven characters: the old form, at the essence's own rate.
    QTest::newRow("short timecode at the essence's rate")
        << QVariant(720) << QVariant(576) << QVariant("16:9") << QVariant("10:00:00:00") << Media::FrameSize(720, 576)
        << Media::AspectRatio(16, 9, Media::AspectRatio::Display) << palStart;
    // The essence runs at 25/1, but the text names 30000/1001 itself, and the rate in the text
    // wins.
    QTest::newRow("rate-qualified timecode keeps its rate")
        << QVariant(720) << QVariant(576) << QVariant("16:9") << QVariant("01:00:00:00:30000/1001 nd")
        << Media::FrameSize(720, 576) << Media::AspectRatio(16, 9, Media::AspectRatio::Display)
        << Media::Timecode(1, 0, 0, 0, gNtsc);
}

void TestVideoEssence::storedForms()
{
    QFETCH(QVariant, width);
    QFETCH(QVariant, height);
    QFETCH(QVariant, aspect);
    QFETCH(QVariant, start);
    QFETCH(Media::FrameSize, size);
    QFETCH(Media::AspectRatio, ratio);
    QFETCH(Media::Timecode, timecode);

    DirectConnection direct;
    // The encoding must be this one, because the 4:3 expected in several rows comes from it. The
    // rate 25/1 is what the short timecode, which names none, takes over.
    StoredRow row {Media::VideoEncoding::dv25PalPro().intId(), width, height, "25/1", aspect, start, "progressive"};
    QVERIFY(addRow(direct, 10, 1, 100, row));
    const VideoEssenceData loaded = SQL::VideoEssence::getVideoEssence(10);
    QCOMPARE(loaded.frameSize(), size);
    QCOMPARE(loaded.displayAspectRatio(), ratio);
    QCOMPARE(loaded.timecodeStart(), timecode);
    // Checked separately, so a wrong rate is caught whatever the comparison of two timecodes takes
    // into account.
    QCOMPARE(loaded.timecodeStart().frameRate(), timecode.frameRate());
}

void TestVideoEssence::dominanceWords_data()
{
    QTest::addColumn<QVariant>("stored");
    // The enum travels as an int, so it needs no metatype declaration of its own.
    QTest::addColumn<int>("dominance");
    QTest::newRow("top") << QVariant("top_field_first") << int(Media::FrameFormat::DominanceTopFieldFirst);
    // The words are matched with their case: a different spelling is undefined, not top field
    // first.
    QTest::newRow("other case") << QVariant("Top_Field_First") << int(Media::FrameFormat::DominanceUndefined);
    QTest::newRow("default") << QVariant("default") << int(Media::FrameFormat::DominanceUndefined);
    // A null QVariant of string type is bound as NULL, which reads like "default".
    QTest::newRow("NULL") << QVariant(QVariant::String) << int(Media::FrameFormat::DominanceUndefined);
}

void TestVideoEssence::dominanceWords()
{
    QFETCH(QVariant, stored);
    QFETCH(int, dominance);
    DirectConnection direct;
    StoredRow row = plainRow();
    row.polarity = stored;
    QVERIFY(addRow(direct, 11, 1, 100, row));
    QCOMPARE(int(SQL::VideoEssence::getVideoEssence(11).dominance()), dominance);
    // This check does not touch the database: it turns the value into its word and back. It holds
    // for the undefined value too, so the word written for that one must read back as undefined.
    QCOMPARE(SQL::VideoEssence::dominanceTypeFromString(
                 SQL::VideoEssence::dominanceTypeToString(Media::FrameFormat::Dominance(dominance))),
        Media::FrameFormat::Dominance(dominance));
}

void TestVideoEssence::forClip()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 20, 2, 200, plainRow()));
    QVERIFY(addRow(direct, 21, 2, 201, plainRow()));
    QVERIFY(addRow(direct, 22, 3, 300, plainRow()));

    MessageCapture capture;
    const QList<VideoEssenceData> two = SQL::VideoEssence::forClip(2);
    // Clip 2 has two rows, yet one record comes back and the surplus is reported by one warning.
    // Which of the two it is stays open, so either id passes below. If the list were empty, this
    // check would return before first() is reached.
    QCOMPARE(two.size(), 1);
    QVERIFY(two.first().essenceID() == 20 || two.first().essenceID() == 21);
    // Read before the further lookups, so the count belongs to forClip(2) alone.
    QCOMPARE(capture.warnings().size(), 1);
    QCOMPARE(SQL::VideoEssence::forClip(3).first().essenceID(), 22);
    QVERIFY(SQL::VideoEssence::forClip(4).isEmpty());
    QCOMPARE(SQL::VideoEssence::fileIDforClip(3), 300);
    // A clip without an essence gives -1, the same answer as for an invalid id.
    QCOMPARE(SQL::VideoEssence::fileIDforClip(4), -1);
}

void TestVideoEssence::fileIDs()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 30, 5, 500, plainRow()));
    QVERIFY(addRow(direct, 31, 6, 600, plainRow(), true));
    // File 600 gets a row as well, so its absence from the result for clip 6 cannot be put down to
    // a missing file row.
    for (const int file : {600, 601, 602})
        QVERIFY(addFile(direct, file));
    QVERIFY(addFrame(direct, 31, 6, 601, 0));
    QVERIFY(addFrame(direct, 31, 6, 602, 1));
    // File 500 has no row in the files table and is still returned: for an essence that is no
    // sequence, the id comes straight from the essence row.
    QCOMPARE(SQL::VideoEssence::fileIDsForClip(5), QSet<int> {500});
    // The frames, not the file of the essence row.
    QCOMPARE(SQL::VideoEssence::fileIDsForClip(6), (QSet<int> {601, 602}));
    QCOMPARE(SQL::VideoEssence::fileIDsForClip(7), QSet<int>());
}

// The count takes in every frame row, the file set only frames whose file has a row, so the two
// can differ: essence 41 has 2 frames but 1 file. The warnings are the total of both calls made in
// frames().
void TestVideoEssence::frames_data()
{
    QTest::addColumn<int>("essence");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<int>("warnings");

    QTest::newRow("sequence") << 40 << 3 << QList<int> {700, 701, 702} << 0;
    // A frame naming a file that has no row is not handed out.
    QTest::newRow("frame without file row") << 41 << 2 << QList<int> {710} << 1;
    // Essence 42 does have a frame, and its file exists, so the empty answers come from the
    // missing sequence flag alone. Each of the two calls warns.
    QTest::newRow("not a sequence") << 42 << 0 << QList<int> {} << 2;
    // No essence row at all does not stop the reads.
    QTest::newRow("no essence row") << 43 << 1 << QList<int> {730} << 0;
    // A sequence without frames is a valid state and gives no warning.
    QTest::newRow("no frames") << 44 << 0 << QList<int> {} << 0;
}

void TestVideoEssence::frames()
{
    QFETCH(int, essence);
    QFETCH(int, count);
    QFETCH(QList<int>, files);
    QFETCH(int, warnings);

    DirectConnection direct;
    // The rows of all five cases are stored for every data row, so a read that ignored the essence
    // id would bring in files of the other sequences. Essence 43 is left out on purpose and has
    // only a frame.
    QVERIFY(addRow(direct, 40, 8, 700, plainRow(), true));
    QVERIFY(addRow(direct, 41, 9, 710, plainRow(), true));
    QVERIFY(addRow(direct, 42, 10, 720, plainRow(), false));
    QVERIFY(addRow(direct, 44, 11, 740, plainRow(), true));
    // 719 is missing here for the sake of the second frame of essence 41.
    for (const int file : {700, 701, 702, 710, 720, 730})
        QVERIFY(addFile(direct, file));
    for (int i = 0; i < 3; ++i)
        QVERIFY(addFrame(direct, 40, 8, 700 + i, i));
    QVERIFY(addFrame(direct, 41, 9, 710, 0));
    QVERIFY(addFrame(direct, 41, 9, 719, 1));
    QVERIFY(addFrame(direct, 42, 10, 720, 0));
    QVERIFY(addFrame(direct, 43, 12, 730, 0));

    // Starts after the planting, so only the two reads below are heard.
    MessageCapture capture;
    QCOMPARE(SQL::ImageSequence::countImageFilesForVideoEssence(essence), count);
    // Compared as sets: the order of the frames is not part of what is checked.
    QCOMPARE(SQL::ImageSequence::imageFilesForVideoEssence(essence), QSet<int>(files.cbegin(), files.cend()));
    QCOMPARE(capture.warnings(gCategory).size(), warnings);
}

void TestVideoEssence::timecodes()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 50, 13, 800, plainRow()));
    // These lookups take the clip id, 13, and not the essence id, 50.
    const Media::TimecodePeriod period = SQL::VideoEssence::timecodePeriod(13);
    QCOMPARE(period.start(), Media::Timecode(10, 0, 0, 0, gPal));
    QCOMPARE(period.end(), Media::Timecode(10, 0, 10, 0, gPal));
    QCOMPARE(SQL::VideoEssence::timecodeStart(13), Media::Timecode(10, 0, 0, 0, gPal));
    // Clip 14 has no essence, which gives a null period and a null start instead of a failure.
    QVERIFY(SQL::VideoEssence::timecodePeriod(14).isNull());
    QVERIFY(SQL::VideoEssence::timecodeStart(14).isNull());
}

void TestVideoEssence::update()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 60, 15, 900, plainRow()));
    // A second row that must keep its start, checked below: an update that lost its condition on
    // the id would change it too.
    QVERIFY(addRow(direct, 61, 16, 910, plainRow()));
    VideoEssenceData video = SQL::VideoEssence::getVideoEssence(60);
    video.setTimecodeStart(Media::Timecode(11, 0, 0, 0, gPal));
    video.setVideoCodec(QStringLiteral("codec-update"));
    // -1 is how a record holds an unset length, so the update also has to cope with an unset
    // value.
    video.setGOPLength(-1);
    QCOMPARE(SQL::VideoEssence::updateVideoEssence(video), Database::Util::Updated);
    // Success clears the marks, which is why the same record is Unchanged when it is handed over
    // again below.
    QVERIFY(!video.isDirty());
    const VideoEssenceData loaded = SQL::VideoEssence::getVideoEssence(60);
    QCOMPARE(loaded.timecodeStart(), Media::Timecode(11, 0, 0, 0, gPal));
    QCOMPARE(loaded.legacyCodecName(), QStringLiteral("codec-update"));
    QCOMPARE(SQL::VideoEssence::getVideoEssence(61).timecodeStart(), Media::Timecode(10, 0, 0, 0, gPal));

    // Created only now, so that it sees the second update and none of the statements before it.
    StatementLog log;
    QCOMPARE(SQL::VideoEssence::updateVideoEssence(video), Database::Util::Unchanged);
    QVERIFY(log.statements().isEmpty());
}

// Each word picks a branch in updateFailures(). A word that matches no branch would leave an
// ordinary update, which succeeds and so fails the test.
void TestVideoEssence::updateFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("row gone") << "gone";
    QTest::newRow("statement refused") << "refused";
    QTest::newRow("essence id 0") << "zero";
    QTest::newRow("codec name not stored") << "codec";
}

void TestVideoEssence::updateFailures()
{
    QFETCH(QString, how);
    DirectConnection direct;
    QVERIFY(addRow(direct, 62, 17, 920, plainRow()));
    VideoEssenceData video = SQL::VideoEssence::getVideoEssence(62);
    // 1234 is the marker that the last check searches for in the table.
    video.setDataRate(1234);
    // A pointer, because only two of the four cases need a refusal. It is declared after direct
    // and so destroyed before the connection it was built on.
    std::unique_ptr<FailureInjector> refused;
    // The row goes after the load, so the record still has a positive id. An update that finds no
    // row must count as failed, not as Unchanged.
    if (how == QLatin1String("gone"))
        QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.video_essence")));
    if (how == QLatin1String("refused") || how == QLatin1String("codec")) {
        // The two cases fail at different steps: "refused" lets the essence table turn down the
        // update itself, "codec" lets the name table turn down the new name, after which the data
        // rate must not be written either.
        refused = how == QLatin1String("refused")
            ? std::make_unique<FailureInjector>(direct, gTable, FailureInjector::Event::Update)
            : std::make_unique<FailureInjector>(direct, QStringLiteral("velmorant.video_codecs"));
        QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    }
    if (how == QLatin1String("codec"))
        video.setVideoCodec(QStringLiteral("never-stored-either"));
    if (how == QLatin1String("zero"))
        video.setEssenceID(0);
    QCOMPARE(SQL::VideoEssence::updateVideoEssence(video), Database::Util::UpdateFailed);
    // The mark survives the failure, so a later attempt still knows that the data rate has to be
    // written.
    QVERIFY(video.isDirty(Qorm::VideoEssenceDataRate));
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE datarate = 1234")), 0);
}

void TestVideoEssence::deleteRow()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 70, 18, 930, plainRow()));
    // Shares clip and file with row 70, so a delete that went by either of them would take both
    // rows.
    QVERIFY(addRow(direct, 71, 18, 930, plainRow()));
    QVERIFY(SQL::VideoEssence::deleteVideoEssence(SQL::VideoEssence::getVideoEssence(70)));
    QCOMPARE(direct.count(gTable), 1);
    // Deleting a row that is already gone still reports success, here through the overload that
    // takes the id, and leaves row 71 alone.
    QVERIFY(SQL::VideoEssence::deleteVideoEssence(70));
    QCOMPARE(direct.count(gTable), 1);
}

void TestVideoEssence::idsOfZeroOrLessRunNoStatement_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TestVideoEssence::idsOfZeroOrLessRunNoStatement()
{
    QFETCH(int, id);
    VideoEssenceData video;
    video.setEssenceID(id);
    // Gives the record a dirty field, so the update below has something to write and must refuse
    // because of the id, not answer Unchanged.
    video.setClipID(3);
    StatementLog log;
    // An id of 0 comes back as -1 too: the result is an empty record, not one carrying the id
    // asked for.
    QCOMPARE(SQL::VideoEssence::getVideoEssence(id).essenceID(), -1);
    QVERIFY(SQL::VideoEssence::forClip(id).isEmpty());
    QCOMPARE(SQL::VideoEssence::fileIDforClip(id), -1);
    QVERIFY(SQL::VideoEssence::fileIDsForClip(id).isEmpty());
    QVERIFY(SQL::VideoEssence::timecodePeriod(id).isNull());
    QCOMPARE(SQL::VideoEssence::updateVideoEssence(video), Database::Util::UpdateFailed);
    QVERIFY(video.isDirty(Qorm::EssenceClipId));
    // False here, although deleting a missing row with a positive id is true.
    QVERIFY(!SQL::VideoEssence::deleteVideoEssence(id));
    QCOMPARE(SQL::ImageSequence::countImageFilesForVideoEssence(id), 0);
    QVERIFY(SQL::ImageSequence::imageFilesForVideoEssence(id).isEmpty());
    // One log spans all the calls above, so a single statement from any of them fails the test.
    QCOMPARE(log.statements(), QStringList());
}

// Builds a main with a QCoreApplication, so no display is needed. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestVideoEssence)
#include "tst_video_essence.moc"
