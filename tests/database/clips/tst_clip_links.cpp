// The parent and virtual parent links of clips, and the small questions answered about clips by
// id: by file, by metadata, by clip name, the pages of all clip ids, a clip's name and period.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "media/core/FrameRate.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using SQL::Clip;

namespace {

// Defined before gTables, which uses it: within one source file, globals are initialised in the
// order they are written.
const QString gClips = QStringLiteral("velmorant.clips");
// The six tables that init() fills. It empties them first, so a table that gains rows there has to
// be listed here too, or rows from the previous test would remain.
const QStringList gTables = {gClips, QStringLiteral("velmorant.clip_meta_data"), QStringLiteral("velmorant.files"),
    QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.audio_essence"),
    QStringLiteral("velmorant.data_essence")};

// Watches the log for as long as it lives. The message capture is a member, so it is in place
// before the constructor switches query logging on and outlasts the switching off. The destructor
// sets logging to off rather than to its earlier state, so the lifetimes of two recorders should
// not overlap.
class Recorder
{
public:
    Recorder() { Database::Util::enableQueryLogging(true); }
    ~Recorder() { Database::Util::enableQueryLogging(false); }
    // Statements are recognised by the "query:" prefix of their debug messages, which is why the
    // constructor has to enable query logging for a false result to mean anything.
    bool ranStatements() const
    {
        const QStringList all = m_capture.debugs();
        return std::any_of(
            all.cbegin(), all.cend(), [](const QString &text) { return text.startsWith(QLatin1String("query:")); });
    }
    // Matches a part of the message, so a test can give the fixed text and leave out the ids that
    // follow it.
    bool warned(const QString &text) const
    {
        const QStringList all = m_capture.warnings();
        return std::any_of(
            all.cbegin(), all.cend(), [&text](const QString &warning) { return warning.contains(text); });
    }

private:
    MessageCapture m_capture;
};

// parent_clip_id and virtual_parent_clip_id of every clip, in clip order ("-" for NULL).
QString links(DirectConnection &direct)
{
    // IFNULL is more than formatting: CONCAT gives NULL if one argument is NULL, and GROUP_CONCAT
    // leaves NULLs out, so a clip lacking either link would vanish from the text. The rows of
    // init() read "1:-:-,2:1:-,3:1:-,4:-:1,5:-:-,6:-:-".
    return direct
        .value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(clip_id, ':', IFNULL(parent_clip_id, '-'), ':', "
                              "IFNULL(virtual_parent_clip_id, '-')) ORDER BY clip_id) FROM velmorant.clips"))
        .toString();
}

// Builds both the text stored by init() and the text expected by period(), so the two cannot
// differ in format. At 25 frames a second the frames run from 0 to 24.
QString withRate(int hours, int frames)
{
    return Media::Timecode(hours, 0, 0, frames, Media::FrameRate(25, 1, false))
        .toString(Media::Timecode::FormatWithRate);
}

} // namespace

// Qt Test runs initTestCase() once and init() before each data row of each test, so a test may
// change links without affecting the next. A slot ending in _data supplies the rows that the slot
// of the same name fetches by column name.
class TestClipLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void setLinks_data();
    void setLinks();
    void linkRefused_data();
    void linkRefused();
    void linkFails();
    void unlinkParent();
    void readLinks_data();
    void readLinks();
    void readRefused_data();
    void readRefused();

    void clipOfFile_data();
    void clipOfFile();
    void clipsOfMetaData_data();
    void clipsOfMetaData();
    void clipsByName_data();
    void clipsByName();
    void pages_data();
    void pages();
    void clipName_data();
    void clipName();
    void period();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Each check returns from the function when it fails, so the connection is opened only after the
// environment, the server and its selection have succeeded. A failure here keeps the test
// functions from running.
void TestClipLinks::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Clips 1 to 6; their asset ids fall as the clip ids rise, so an order by the asset index is not
// the clip order. Clips 2 and 3 have parent 1, clip 4 is a virtual subclip of 1. Clips 1 and 2
// share metadata 7 ("Interview"), clip 3 has metadata 8 ("B-roll"), clips 4 and 5 none, clip 6
// names metadata 9, which has no row.
// Files: 21 belongs to clip 2's asset, 22 to the subclip's asset; audio file 31 is the
// subclip's, data file 32 clip 3's; file 33 has audio in clip 5 and data in clip 2.
void TestClipLinks::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.clips ( clip_id, asset_id, clip_meta_id, parent_clip_id, virtual_parent_clip_id ) "
        "VALUES ( 1, 16, 7, NULL, NULL ), ( 2, 15, 7, 1, NULL ), ( 3, 14, 8, 1, NULL ), ( 4, 13, NULL, NULL, 1 ), "
        "( 5, 12, NULL, NULL, NULL ), ( 6, 11, 9, NULL, NULL )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clip_meta_data ( clip_meta_id, clipname ) VALUES ( 7, "
                                       "'Interview' ), ( 8, 'B-roll' )")));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.files ( file_id, asset_id ) VALUES ( 21, 15 ), ( 22, 13 ), ( 31, NULL ), "
                       "( 32, NULL ), ( 33, NULL )")));
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.audio_essence ( file_id, clip_id, channel ) VALUES ( 31, 4, 1 ), ( 33, 5, 1 )")));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.data_essence ( file_id, clip_id ) VALUES ( 32, 3 ), ( 33, 2 )")));
    // The only video row, so clip 2 is the only clip with a stored period; period() relies on clip
    // 3 having none.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.video_essence ( file_id, clip_id, timecode_start, "
                                       "timecode_end ) VALUES ( 21, 2, ?, ? )"),
        {withRate(10, 0), withRate(10, 24)}));
}

void TestClipLinks::cleanupTestCase()
{
    // Qt Test calls this even after initTestCase() has failed, possibly before a connection was
    // made.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipLinks::setLinks_data()
{
    // The column "stored" holds the links of all six clips, so a write that also touched another
    // clip would fail the comparison. In the first row only "5:-:-" turns into "5:3:-".
    QTest::addColumn<bool>("virtualParent");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("stored");

    QTest::newRow("parent") << false << 5 << 3 << QStringLiteral("1:-:-,2:1:-,3:1:-,4:-:1,5:3:-,6:-:-");
    // Clip 2 already has parent 1, so the update alters no value. The call must still return true,
    // which means that a count of changed rows is no measure of success.
    QTest::newRow("parent again, same value")
        << false << 2 << 1 << QStringLiteral("1:-:-,2:1:-,3:1:-,4:-:1,5:-:-,6:-:-");
    QTest::newRow("virtual parent") << true << 5 << 2 << QStringLiteral("1:-:-,2:1:-,3:1:-,4:-:1,5:-:2,6:-:-");
}

void TestClipLinks::setLinks()
{
    QFETCH(bool, virtualParent);
    QFETCH(int, clip);
    QFETCH(int, parent);
    QFETCH(QString, stored);
    // The result is checked here and the table is then read with plain SQL, so the setters are not
    // judged by the getters of the same class.
    QVERIFY(virtualParent ? Clip::setVirtualParentClip(clip, parent) : Clip::setParentClip(clip, parent));
    DirectConnection direct;
    QCOMPARE(links(direct), stored);
}

void TestClipLinks::linkRefused_data()
{
    // Operation 0 is setParentClip(), 1 is setVirtualParentClip() and 2 is unlinkParentClip(),
    // which takes no parent, so that column is unused in its rows.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QString>("warning");

    QTest::newRow("parent: clip 0") << 0 << 0 << 1 << QStringLiteral("Clip::setParentClipID: invalid ids:");
    QTest::newRow("parent: parent -1") << 0 << 5 << -1 << QStringLiteral("Clip::setParentClipID: invalid ids:");
    // An UPDATE for clip 99 would match no row and still succeed in SQL, so the refusal has to
    // come from a check that the clip exists.
    QTest::newRow("parent: clip without row") << 0 << 99 << 1 << QStringLiteral("Clip::setParentClipID: invalid ids:");
    QTest::newRow("parent: parent without row")
        << 0 << 5 << 99 << QStringLiteral("Clip::setParentClipID: invalid ids:");
    QTest::newRow("virtual: clip -1") << 1 << -1 << 1 << QStringLiteral("Clip::setVirtualParentClip: invalid ids:");
    QTest::newRow("virtual: parent without row")
        << 1 << 5 << 99 << QStringLiteral("Clip::setVirtualParentClip: invalid ids:");
    QTest::newRow("unlink: clip 0") << 2 << 0 << 0 << QStringLiteral("Clip::unlinkParentClip: invalid clip id:");
    QTest::newRow("unlink: clip without row")
        << 2 << 99 << 0 << QStringLiteral("Clip::unlinkParentClip: invalid clip id:");
}

// A link to or from a clip that does not exist is refused, and nothing is written.
void TestClipLinks::linkRefused()
{
    QFETCH(int, operation);
    QFETCH(int, clip);
    QFETCH(int, parent);
    QFETCH(QString, warning);
    DirectConnection direct;
    // Taken before the recorder starts, so the recorder sees only the call under test.
    const QString before = links(direct);
    Recorder recorder;
    const bool result = operation == 0 ? Clip::setParentClip(clip, parent)
        : operation == 1               ? Clip::setVirtualParentClip(clip, parent)
                                       : Clip::unlinkParentClip(clip);
    QVERIFY(!result);
    QVERIFY(recorder.warned(warning));
    QCOMPARE(links(direct), before);
}

// All ids used here have rows, so the calls pass the id checks and fail at the UPDATE itself, with
// a different warning from the one for refused ids. The injector is declared after the connection
// it was given and is therefore destroyed before it.
void TestClipLinks::linkFails()
{
    DirectConnection direct;
    FailureInjector failing(direct, gClips, FailureInjector::Event::Update);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    Recorder recorder;
    QVERIFY(!Clip::setParentClip(5, 1));
    QVERIFY(recorder.warned(QStringLiteral("Clip::setParentClipID - update failed")));
    QVERIFY(!Clip::setVirtualParentClip(5, 1));
    QVERIFY(recorder.warned(QStringLiteral("Clip::setVirtualParentClip - update failed")));
    QVERIFY(!Clip::unlinkParentClip(2));
    QVERIFY(recorder.warned(QStringLiteral("Clip::unlinkParentClip: failed to unlink parent clip from clip")));
}

void TestClipLinks::unlinkParent()
{
    QVERIFY(Clip::unlinkParentClip(2));
    // Clip 1 had children 2 and 3; only the link of clip 2 may go.
    QCOMPARE(Clip::getChildClips(1), QList<int> {3});
    // -1 is the answer for a valid id without a parent; an invalid id gives 0, as readRefused()
    // checks.
    QCOMPARE(Clip::getParentClip(2), -1);
    QVERIFY(!Clip::hasParentClip(2));
    // A clip without parent unlinks all the same.
    QVERIFY(Clip::unlinkParentClip(5));
}

void TestClipLinks::readLinks_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QList<int>>("children");
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<QList<int>>("subclips");

    // The two kinds of link are kept apart: clip 4 appears among the subclips of clip 1 but not
    // among its children.
    QTest::newRow("parent of two and of a subclip") << 1 << -1 << QList<int> {2, 3} << false << QList<int> {4};
    QTest::newRow("child") << 3 << 1 << QList<int>() << false << QList<int>();
    // Clip 4 has only a virtual parent, so getParentClip() still answers -1.
    QTest::newRow("virtual subclip") << 4 << -1 << QList<int>() << true << QList<int>();
    // A positive id without a row reads like a clip without links, whereas the setters refuse it.
    QTest::newRow("no such clip") << 99 << -1 << QList<int>() << false << QList<int>();
}

void TestClipLinks::readLinks()
{
    QFETCH(int, clip);
    QFETCH(int, parent);
    QFETCH(QList<int>, children);
    QFETCH(bool, isVirtual);
    QFETCH(QList<int>, subclips);
    QCOMPARE(Clip::getParentClip(clip), parent);
    // The expected value follows from the parent column: 1 gives true, -1 gives false.
    QCOMPARE(Clip::hasParentClip(clip), parent > 0);
    QCOMPARE(Clip::getChildClips(clip), children);
    QCOMPARE(Clip::hasVirtualParentClip(clip), isVirtual);
    QCOMPARE(Clip::isAVirtualSubClip(clip), isVirtual);
    QCOMPARE(Clip::getVirtualSubClips(clip), subclips);
}

void TestClipLinks::readRefused_data()
{
    QTest::addColumn<int>("clip");

    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

// Ids of 0 and below are turned down before the database is asked. The "nothing found" value
// depends on the method: 0, -1, false, an empty list or a null string.
void TestClipLinks::readRefused()
{
    QFETCH(int, clip);
    Recorder recorder;
    QCOMPARE(Clip::getParentClip(clip), 0);
    QVERIFY(recorder.warned(QStringLiteral("Clip::getParentClip: invalid clip id:")));
    QVERIFY(!Clip::hasParentClip(clip));
    QVERIFY(recorder.warned(QStringLiteral("Clip::hasParentClip: invalid clip id:")));
    QVERIFY(Clip::getChildClips(clip).isEmpty());
    QVERIFY(!Clip::hasVirtualParentClip(clip));
    QVERIFY(Clip::getVirtualSubClips(clip).isEmpty());
    QVERIFY(Clip::getClipName(clip).isNull());
    QVERIFY(Clip::clipIDsForMetaData(clip).isEmpty());
    QVERIFY(Clip::assetIDsForMetaData(clip).isEmpty());
    QCOMPARE(Clip::clipIdForAnyEssenceFile(clip), -1);
    QCOMPARE(Clip::clipIdForAudioOrDataEssenceFile(clip), -1);
    // Stays last so that it covers every call above.
    QVERIFY(!recorder.ranStatements());
}

void TestClipLinks::clipOfFile_data()
{
    // In both result columns -1 means that no clip was found.
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("audioOrData");
    QTest::addColumn<int>("anyEssence");

    QTest::newRow("file of a clip's asset") << 21 << -1 << 2;
    // Asset 13 belongs to clip 4, a virtual subclip, and such clips are not returned by the lookup
    // for any essence.
    QTest::newRow("file of a subclip's asset") << 22 << -1 << -1;
    // The audio and data lookup does return a virtual subclip, here clip 4.
    QTest::newRow("audio of a subclip, found") << 31 << 4 << -1;
    // File 32 has no asset, only a data row naming clip 3. The lookup for any essence does not
    // find it through that row.
    QTest::newRow("data only") << 32 << 3 << -1;
    // The audio row names clip 5 and the data row clip 2. The answer 5 shows that audio takes
    // precedence, not the lower clip id.
    QTest::newRow("audio before data") << 33 << 5 << -1;
    QTest::newRow("no such file") << 99 << -1 << -1;
}

void TestClipLinks::clipOfFile()
{
    QFETCH(int, file);
    QFETCH(int, audioOrData);
    QFETCH(int, anyEssence);
    QCOMPARE(Clip::clipIdForAudioOrDataEssenceFile(file), audioOrData);
    QCOMPARE(Clip::clipIdForAnyEssenceFile(file), anyEssence);
}

void TestClipLinks::clipsOfMetaData_data()
{
    QTest::addColumn<int>("metaData");
    QTest::addColumn<QList<int>>("clips");
    QTest::addColumn<QList<int>>("assets");

    // Assets come in the order of their clips: clip 1 has asset 16 and clip 2 has 15. Sorting by
    // asset id would give 15 first.
    QTest::newRow("shared") << 7 << QList<int> {1, 2} << QList<int> {16, 15};
    QTest::newRow("one clip") << 8 << QList<int> {3} << QList<int> {14};
    QTest::newRow("named by no clip") << 5 << QList<int>() << QList<int>();
}

void TestClipLinks::clipsOfMetaData()
{
    QFETCH(int, metaData);
    QFETCH(QList<int>, clips);
    QFETCH(QList<int>, assets);
    QCOMPARE(Clip::clipIDsForMetaData(metaData), clips);
    QCOMPARE(Clip::assetIDsForMetaData(metaData), assets);
}

void TestClipLinks::clipsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("clips");

    QTest::newRow("shared metadata") << QStringLiteral("Interview") << QList<int> {1, 2};
    QTest::newRow("one clip") << QStringLiteral("B-roll") << QList<int> {3};
    // The name has to be compared as one literal value. Pasted into the statement, its quote would
    // end the string and the OR would match every row instead of none.
    QTest::newRow("quote in the name") << QStringLiteral("B-roll' OR '1'='1") << QList<int>();
    QTest::newRow("unknown") << QStringLiteral("Outtake") << QList<int>();
}

void TestClipLinks::clipsByName()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, clips);
    QCOMPARE(Clip::clipIDsWithSameClipname(name), clips);
    // Starts after the lookup by clip name, which does run a statement, so that only the file name
    // lookup is measured.
    Recorder recorder;
    QVERIFY(Clip::clipIDsWithSameFilename(name).isEmpty());
    QVERIFY(!recorder.ranStatements());
}

void TestClipLinks::pages_data()
{
    QTest::addColumn<int>("limit");

    QTest::newRow("pages of 1") << 1;
    QTest::newRow("pages of 2") << 2;
    // Six clips do not divide by 4: offset 0 gives clips 1 to 4 and offset 4 gives a short page
    // with 5 and 6.
    QTest::newRow("pages of 4") << 4;
}

// Pages taken one after another give every clip once, in clip order.
void TestClipLinks::pages()
{
    QFETCH(int, limit);
    const QList<int> all {1, 2, 3, 4, 5, 6};
    // A limit of 0 or less means no paging at all. The offset is then ignored too, so the next
    // call with offset 3 still starts at clip 1.
    QCOMPARE(Clip::allClipIds(0, 0), all);
    QCOMPARE(Clip::allClipIds(3, -1), all);
    QCOMPARE(Clip::clipCount(), 6);
    QList<int> paged;
    for (int offset = 0; offset < all.size(); offset += limit) {
        const QList<int> page = Clip::allClipIds(offset, limit);
        QVERIFY(page.size() <= limit);
        paged << page;
    }
    QCOMPARE(paged, all);
    // Offset 6 is the first one past the end and gives an empty page, not an error.
    QVERIFY(Clip::allClipIds(6, limit).isEmpty());
}

void TestClipLinks::clipName_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<QString>("name");
    // The flag separates two ways of having no name: a clip whose metadata id cannot be read
    // warns, while clip 6, whose id 9 reads well but has no row, gives a null name without that
    // warning.
    QTest::addColumn<bool>("warns");

    QTest::newRow("shared metadata") << 2 << QStringLiteral("Interview") << false;
    QTest::newRow("NULL metadata") << 5 << QString() << true;
    QTest::newRow("metadata without row") << 6 << QString() << false;
    QTest::newRow("no such clip") << 99 << QString() << true;
}

void TestClipLinks::clipName()
{
    QFETCH(int, clip);
    QFETCH(QString, name);
    QFETCH(bool, warns);
    Recorder recorder;
    const QString read = Clip::getClipName(clip);
    QCOMPARE(read, name);
    // A null QString equals an empty one, so the comparison above would accept "" where null is
    // expected.
    QCOMPARE(read.isNull(), name.isNull());
    QCOMPARE(recorder.warned(QStringLiteral("Couldn't get clip_meta_id id for clip from database:")), warns);
}

void TestClipLinks::period()
{
    // Clip 2 runs from 10:00:00:00 to 10:00:00:24. Both ends are compared as text with the rate,
    // so a wrong frame rate fails as well.
    const Media::TimecodePeriod period = Clip::timecodePeriod(2);
    QCOMPARE(period.start().toString(Media::Timecode::FormatWithRate), withRate(10, 0));
    QCOMPARE(period.end().toString(Media::Timecode::FormatWithRate), withRate(10, 24));
    // Clip 3 exists but has no video row, and 0 is no valid id; both give a null period.
    QVERIFY(Clip::timecodePeriod(3).isNull());
    QVERIFY(Clip::timecodePeriod(0).isNull());
}

// Runs the tests without a GUI application. The moc output is included below because the class
// with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestClipLinks)
#include "tst_clip_links.moc"
