// Sequence drags over captures stored in the fixture's database: entries swapped for the sibling
// recorded at the same position, the angle lists of a multicam sequence and the start an
// Avid-chunked capture gives the service.
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/dragexport/DragUtil.h"
#include "records/interchange/InterchangeData.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/SequenceDrags.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using namespace DragFiles;

namespace {

// 10 hours at 25 frames a second is 900000 frames. The expected frame numbers below are written as
// offsets from this value.
const qint64 tenHours = 10 * 3600 * 25;
const QString gMaster = QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}");

// Every table a test in this class writes to, through init or chunkedStart. init empties them
// before it inserts, so a table that a new test fills has to be added here or its rows carry over
// into later data rows.
const QStringList gTables = {QStringLiteral("velmorant.chains"), QStringLiteral("velmorant.chunk_groups"),
    QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files"),
    QStringLiteral("velmorant.video_essence"), QStringLiteral("velmorant.link_files_aaf")};

// Any name other than "mov" and "op1a" gives op-atom, so a misspelt kind in a data row is not
// reported but quietly becomes op-atom.
Util::FileType typeNamed(const QString &name)
{
    if (name == QLatin1String("mov"))
        return Util::FileType::mov();
    if (name == QLatin1String("op1a"))
        return Util::FileType::mxfop1a();
    return Util::FileType::mxfopatom();
}

// Clip n's file is 100 + n; a clip outside every group has no chunk index.
Qorm::ClipPtr clipIn(int id, const QString &type, int captureId, int group, int index, const QString &source,
    qint64 start = tenHours, qint64 frames = 250)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("Clip%1").arg(id);
    spec.type = typeNamed(type);
    spec.start = start;
    spec.frames = frames;
    spec.captureId = captureId;
    spec.chunkGroupId = group;
    spec.chunkGroupIndex = index;
    spec.fileId = id + 100;
    spec.source = source;
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
    return SequenceTest::makeClip(spec);
}

// Builds a capture sequence with a single entry cut from in to out, both absolute timecodes in
// frames rather than offsets into the clip. siblingSwap checks that the name "Entry" and the
// comment "note" survive, so changing them here breaks it.
Qorm::SequencePtr sequenceOver(const Qorm::ClipPtr &clip, qint64 in, qint64 out)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<Qorm::ClipPtr>(), Qorm::Sequence::SEQUENCE_CAPTURE));
    sequence->insertEntry(Qorm::SequenceEntry(clip, SequenceTest::frame(in), SequenceTest::frame(out),
                              QStringLiteral("Entry"), QImage(), QStringLiteral("note")),
        -1);
    return sequence;
}

} // namespace

class TestSequenceDragsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void siblingSwap_data();
    void siblingSwap();
    void multicamAngles_data();
    void multicamAngles();
    void chunkedStart_data();
    void chunkedStart();

private:
    QList<TestHttp::Request> requestsUnder(const QString &prefix);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
};

void TestSequenceDragsDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    TestMetadata::routeServicesToLocalHost();
    // The service has to be running before the client is made, because the client is built from
    // the port it listens on.
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // QormAPI is handed a plain pointer while m_client keeps ownership, so cleanupTestCase takes
    // the pointer back before the client is destroyed.
    QormAPI::setClientForTesting(m_client.get());
}

// Capture 1 was recorded by three cameras: group 10 ("cam b") holds clips 801 at 0 and 802 at 1,
// group 11 ("cam a") clips 811 at 0 and 812 at 1, group 12 ("cam c") clip 821 at 0. Capture 2 is
// one camera's, group 20 with clips 831 at 0 and 832 at 1.
void TestSequenceDragsDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // Emptying comes first because init runs before each data row: the inserts below would
    // otherwise add to the rows of the previous one.
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES "
                                       "( 1, 10 ), ( 1, 11 ), ( 1, 12 ), ( 2, 20 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                       "chunk_index ) VALUES ( 10, 801, 0 ), ( 10, 802, 1 ), ( 11, 811, 0 ), ( 11, "
                                       "812, 1 ), ( 12, 821, 0 ), ( 20, 831, 0 ), ( 20, 832, 1 )")));
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    // Requests are cleared as the last step, so the tests that expect exactly one request count
    // only what their own drag sent.
    m_service.server().clearRequests();
}

// Runs after each data row, including failed ones. The preferred editor is global state, so it is
// put back to none to keep one row's choice from reaching the next.
void TestSequenceDragsDatabase::cleanup()
{
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
    m_register.reset();
}

void TestSequenceDragsDatabase::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    // If initTestCase failed, for instance because there is no database server, init never ran and
    // there may be no connection to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

// Returns copies of the received requests whose path starts with the prefix, in the order the
// service recorded them. Filtering by path keeps requests to other parts of the service out of the
// counts.
QList<TestHttp::Request> TestSequenceDragsDatabase::requestsUnder(const QString &prefix)
{
    QList<TestHttp::Request> result;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.path.startsWith(prefix))
            result.append(request);
    }
    return result;
}

void TestSequenceDragsDatabase::siblingSwap_data()
{
    // The number is cast straight to NLE::NLEType, so the values in the rows have to match that
    // enum.
    QTest::addColumn<int>("nle");
    QTest::addColumn<QString>("entry"); // clip 801's kind
    QTest::addColumn<bool>("grouped"); // whether 801 knows its place in group 10
    QTest::addColumn<QStringList>("siblings"); // kinds of 811, 821 and 812
    QTest::addColumn<int>("dragged");

    // In each list the first two kinds belong to 811 and 821, which share index 0 with 801 and can
    // replace it. The third belongs to 812 at index 1, which must never be picked, whatever its
    // kind.
    const QStringList opAtomFirst = {QStringLiteral("opatom"), QStringLiteral("mov"), QStringLiteral("mov")};
    const QStringList movSecond = {QStringLiteral("opatom"), QStringLiteral("mov"), QStringLiteral("op1a")};
    const QStringList noOpAtom = {QStringLiteral("mov"), QStringLiteral("op1a"), QStringLiteral("op1a")};
    QTest::newRow("avid: mov for the op-atom sibling") << 1 << "mov" << true << opAtomFirst << 811;
    QTest::newRow("avid: the second sibling matches")
        << 1 << "mov" << true << QStringList {"mov", "opatom", "mov"} << 821;
    QTest::newRow("avid: no sibling of the kind") << 1 << "mov" << true << noOpAtom << 801;
    // The only op-atom clip is 812, at index 1, while 801 is at index 0, so 801 stays although its
    // capture does hold a file of the wanted kind.
    QTest::newRow("avid: only at another position")
        << 1 << "mov" << true << QStringList {"mov", "mov", "opatom"} << 801;
    QTest::newRow("avid: op-atom kept") << 1 << "opatom" << true << opAtomFirst << 801;
    QTest::newRow("avid: op1a for the op-atom sibling") << 1 << "op1a" << true << opAtomFirst << 811;
    // The database still lists 801 in group 10 at index 0 here; only the clip object lacks its
    // group and index. The expected 801 shows that the swap depends on the clip's own fields.
    QTest::newRow("avid: no place in the group") << 1 << "mov" << false << opAtomFirst << 801;
    QTest::newRow("final cut: op-atom for the mov sibling") << 2 << "opatom" << true << movSecond << 821;
    QTest::newRow("final cut: mov kept") << 2 << "mov" << true << movSecond << 801;
    QTest::newRow("premiere: op1a for the mov sibling") << 8 << "op1a" << true << movSecond << 821;
    // 811 is op-atom and 821 is op1a, so neither sibling at index 0 is a mov. 812 is one, but at
    // index 1, and the op1a entry is dragged as it is.
    QTest::newRow("premiere: no sibling of the kind")
        << 8 << "op1a" << true << QStringList {"opatom", "op1a", "mov"} << 801;
    QTest::newRow("no editor: nothing swapped") << 0 << "mov" << true << opAtomFirst << 801;
}

void TestSequenceDragsDatabase::siblingSwap()
{
    QFETCH(int, nle);
    QFETCH(QString, entry);
    QFETCH(bool, grouped);
    QFETCH(QStringList, siblings);
    QFETCH(int, dragged);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    // An ungrouped entry gets -1 for both group and index.
    const Qorm::ClipPtr own = clipIn(801, entry, 1, grouped ? 10 : -1, grouped ? 0 : -1, QStringLiteral("cam b"));
    // The register keeps only the clips someone holds.
    const QList<Qorm::ClipPtr> held = {clipIn(811, siblings.at(0), 1, 11, 0, QStringLiteral("cam a")),
        clipIn(821, siblings.at(1), 1, 12, 0, QStringLiteral("cam c")),
        clipIn(812, siblings.at(2), 1, 11, 1, QStringLiteral("cam a"))};

    // The cut runs from frame 900010 to 900060. The checks below expect the same numbers whether
    // or not the clip was replaced.
    const PreparedSequence prepared = prepareSequenceForDrag(sequenceOver(own, tenHours + 10, tenHours + 60));
    QCOMPARE(prepared.entries.size(), 1);
    const Qorm::SequenceEntry &result = prepared.entries.first();
    QCOMPARE(result.clip()->clipID(), dragged);
    // The swapped entry keeps the cut.
    QCOMPARE(result.start().totalFrames(), tenHours + 10);
    QCOMPARE(result.end().totalFrames(), tenHours + 60);
    QCOMPARE(result.name(), QStringLiteral("Entry"));
    QCOMPARE(result.comment(), QStringLiteral("note"));
}

void TestSequenceDragsDatabase::multicamAngles_data()
{
    QTest::addColumn<int>("clip"); // the entry's clip
    QTest::addColumn<QList<int>>("files"); // the angles' files, by source

    // Angles are ordered by source name, not by group or clip id: "cam a" is file 911, "cam b" 901
    // and "cam c" 921.
    QTest::newRow("first position, three cameras") << 801 << QList<int> {911, 901, 921};
    // Group 12 has no clip at index 1, so "cam c" drops out and only 812 and 802 supply files.
    QTest::newRow("second position, two cameras") << 802 << QList<int> {912, 902};
    // Capture 2 has a single group, so there is nothing to switch between and the list is empty
    // rather than holding the clip's own file 931.
    QTest::newRow("one camera's capture") << 831 << QList<int> {};
}

void TestSequenceDragsDatabase::multicamAngles()
{
    QFETCH(int, clip);
    QFETCH(QList<int>, files);
    NLE::setPreferredNLE(NLE::AvidNLE);
    // All six clips are created for every row and held by the map until the test ends, since the
    // angles come from clips other than the dragged one. They are op-atom, the kind Avid keeps, so
    // no sibling swap disturbs the expected ids.
    const QMap<int, Qorm::ClipPtr> clips = {{801, clipIn(801, "opatom", 1, 10, 0, QStringLiteral("cam b"))},
        {802, clipIn(802, "opatom", 1, 10, 1, QStringLiteral("cam b"))},
        {811, clipIn(811, "opatom", 1, 11, 0, QStringLiteral("cam a"))},
        {812, clipIn(812, "opatom", 1, 11, 1, QStringLiteral("cam a"))},
        {821, clipIn(821, "opatom", 1, 12, 0, QStringLiteral("cam c"))},
        {831, clipIn(831, "opatom", 2, 20, 0, QStringLiteral("cam d"))}};

    const QFileInfo file = createSequenceGroupFile(sequenceOver(clips.value(clip), tenHours + 5, tenHours + 50));
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QList<TestHttp::Request> requests = requestsUnder(QStringLiteral("/interchange/"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QStringLiteral("/interchange/multicam_sequence"));
    const QVariantList entries = JSON::JSONToVariant(requests.first().body).toMap().value("sequence").toList();
    QCOMPARE(entries.size(), 1);
    Interchange::MulticamSequenceEntry sent;
    QVERIFY(sent.fromJSON(entries.first()));
    QList<int> sentFiles;
    for (const Interchange::FileIDAndPaths &angle : sent.files)
        sentFiles << angle.fileID;
    QCOMPARE(sentFiles, files);
    // The chosen angle is the dragged clip's own file, for example 901 for clip 801. It is
    // expected even when the list of angles is empty.
    QCOMPARE(sent.angle, clip + 100);
    QCOMPARE(sent.in.totalFrames(), tenHours + 5);
    QCOMPARE(sent.out.totalFrames(), tenHours + 50);
}

void TestSequenceDragsDatabase::chunkedStart_data()
{
    QTest::addColumn<QStringList>("masters"); // master mob ids of 831 and 832, none when empty
    QTest::addColumn<int>("clip");
    QTest::addColumn<qint64>("start");

    const QStringList one = {gMaster, gMaster};
    // 832 itself begins at 900250, right after the 250 frames of 831. Because both files share a
    // master mob id, the start sent is that of the first chunk, 900000.
    QTest::newRow("chunked: the second chunk starts with the capture") << one << 832 << tenHours;
    // The first chunk's own start is also the capture's start, so this row expects 900000 either
    // way.
    QTest::newRow("chunked: the first chunk") << one << 831 << tenHours;
    // 831 has a master mob id but 832 has none, so the files do not count as chunks of one
    // recording and 832 keeps its own start, 900250.
    QTest::newRow("not chunked: own start") << QStringList {gMaster, QString()} << 832 << tenHours + 250;
    QTest::newRow("no masters: own start") << QStringList {QString(), QString()} << 832 << tenHours + 250;
}

void TestSequenceDragsDatabase::chunkedStart()
{
    QFETCH(QStringList, masters);
    QFETCH(int, clip);
    QFETCH(qint64, start);
    NLE::setPreferredNLE(NLE::AvidNLE);
    DirectConnection direct;
    for (int n = 0; n < masters.size(); ++n) {
        const int id = 831 + n;
        // Both clips get their video file row in every case. Only the master mob row depends on
        // the data, and the file ids follow the same clip plus 100 rule as clipIn.
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.video_essence ( clip_id, file_id ) VALUES( ?, ? )"), {id, id + 100}));
        if (!masters.at(n).isEmpty())
            QVERIFY(direct.exec(
                QStringLiteral("INSERT INTO velmorant.link_files_aaf ( file_id, master_mob_id ) VALUES( ?, ? )"),
                {id + 100, masters.at(n)}));
    }
    const QMap<int, Qorm::ClipPtr> clips = {{831, clipIn(831, "opatom", 2, 20, 0, QString(), tenHours, 250)},
        {832, clipIn(832, "opatom", 2, 20, 1, QString(), tenHours + 250, 100)}};

    // The cut is taken from the clip's own start, so for 832 it is 900260 to 900280. The in point
    // must reach the service unchanged even when the start sent with it is moved back to 900000.
    const qint64 in = clips.value(clip)->timecodeStart().totalFrames() + 10;
    const QFileInfo file = createSequenceFile(sequenceOver(clips.value(clip), in, in + 20));
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QList<TestHttp::Request> requests = requestsUnder(QStringLiteral("/interchange/"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QStringLiteral("/interchange/sequence"));
    const QVariantList entries = JSON::JSONToVariant(requests.first().body).toMap().value("sequence").toList();
    QCOMPARE(entries.size(), 1);
    Interchange::SubClipEntry sent;
    QVERIFY(sent.fromJSON(entries.first()));
    QCOMPARE(sent.file.fileID, clip + 100);
    QCOMPARE(sent.start.totalFrames(), start);
    QCOMPARE(sent.in.totalFrames(), in);
}

// The test class is declared in a .cpp file, so the generated moc code has to be included after it
// for Q_OBJECT to link.
QTEST_MAIN(TestSequenceDragsDatabase)
#include "tst_sequencedrags_database.moc"
