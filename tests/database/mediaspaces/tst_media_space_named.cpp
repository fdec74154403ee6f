// A media space looked up by its name in the asset database: names holding quotes and other
// characters that statements treat specially, removed and duplicate spaces, the columns a read
// row gives the record, and names no space has.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using Qorm::MediaSpaceData;

namespace {

// Table name handed to empty() and count(). The statements below spell it out again, so a rename
// has to touch both.
const QString gSpaces = QStringLiteral("velmorant.media_spaces");

// Inserts one space with a fresh UUID, so rows may share a name yet stay distinct. The name is
// bound as UTF-8 bytes and never spliced into the statement, which lets the test data hold quotes
// and backslashes. By default removed is a null DateTime variant, stored as NULL: the space is not
// removed.
bool addSpace(DirectConnection &direct, const QString &name, const QString &type = QStringLiteral("velmorant"),
    const QVariant &removed = QVariant(QVariant::DateTime))
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (uuid, media_space_name, media_space_type, "
                                      "media_space_content_type, removed) VALUES (?, ?, ?, 'universal', ?)"),
        {QUuid::createUuid().toString(), name.toUtf8(), type, removed});
}

// Reads the expected id straight from the table, independently of the lookup under test. MIN
// settles the case of several rows with one name by taking the lowest id. The name is bound as
// UTF-8, just as addSpace() stored it.
int idOf(DirectConnection &direct, const QString &name)
{
    return direct
        .value(QStringLiteral("SELECT MIN(media_space_id) FROM velmorant.media_spaces WHERE media_space_name=?"),
            {name.toUtf8()})
        .toInt();
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with its _data function by
// name, so renaming one means renaming the other.
class TestMediaSpaceNamed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void namedSpace_data();
    void namedSpace();
    void unknownNames_data();
    void unknownNames();
    void removedSpaceIsFound();
    void duplicateNameGivesTheFirst();
    void rowColumns();
    void localSpaceTakesItsPathAndServer();
    void legacyTypeWarns();
    void shortRowGivesEmptyRecord();

private:
    // A member rather than a local in initTestCase(), so that it lasts until the last test has
    // run.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The order matters: the fixture server has to be up and selected before the shared Connection
// opens. A failure here keeps Qt Test from running any of the test functions.
void TestMediaSpaceNamed::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before every test function and every data row, so each starts with exactly these six spaces
// whatever the one before inserted. namedSpace() relies on that number and on the names matching
// those in namedSpace_data().
void TestMediaSpaceNamed::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gSpaces}), qPrintable(direct.lastError()));
    for (const QString &name : {QStringLiteral("News"), QStringLiteral("O'Brien's \"cut\""),
             QStringLiteral("x' OR '1'='1"), QStringLiteral("back\\slash; DROP TABLE media_spaces; --"),
             QStringLiteral("Vidéo 映像"), QStringLiteral("100%_done")})
        QVERIFY2(addSpace(direct, name), qPrintable(direct.lastError()));
}

void TestMediaSpaceNamed::cleanupTestCase()
{
    // Also reached when initTestCase() failed early. The check avoids asking for an instance that
    // was never made.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMediaSpaceNamed::namedSpace_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "News";
    QTest::newRow("quotes") << "O'Brien's \"cut\"";
    // Pasted between quotes this would read name='x' OR '1'='1', which is true for every row, so
    // the lookup could return some other space.
    QTest::newRow("a condition in quotes") << "x' OR '1'='1";
    QTest::newRow("backslash and a statement") << "back\\slash; DROP TABLE media_spaces; --";
    QTest::newRow("beyond ASCII") << "Vidéo 映像";
    // Both % and _ are wildcards to LIKE; here they have to count as plain characters.
    QTest::newRow("pattern characters") << "100%_done";
}

void TestMediaSpaceNamed::namedSpace()
{
    QFETCH(QString, name);
    DirectConnection direct;
    const MediaSpaceData space = SQL::MediaSpace::namedSpace(name);
    QVERIFY(space.isValid());
    QCOMPARE(space.name(), name);
    QCOMPARE(space.id(), idOf(direct, name));
    QCOMPARE(space.type(), Qorm::SpaceTypeVelmorant);
    // Filling the record from a row must not count as an edit.
    QVERIFY(!space.isDirty());
    // Still the six rows of init(): the lookup neither added nor removed any, and no statement
    // held in a name was run.
    QCOMPARE(direct.count(gSpaces), 6);
}

void TestMediaSpaceNamed::unknownNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("no such space") << "Sports";
    // init() stores "News", so a comparison that ignores case would find it and fail this row.
    QTest::newRow("another case") << "news";
    // As a LIKE pattern this would match the stored "100%_done"; as a name it matches nothing.
    QTest::newRow("pattern that would match") << "100%";
    QTest::newRow("empty") << "";
}

void TestMediaSpaceNamed::unknownNames()
{
    QFETCH(QString, name);
    // Has to exist before the lookup to catch the message logged during it.
    MessageCapture messages;
    const MediaSpaceData space = SQL::MediaSpace::namedSpace(name);
    QVERIFY(!space.isValid());
    // An empty record has the id -1, which tells it from a stored space.
    QCOMPARE(space.id(), -1);
    QVERIFY(space.name().isEmpty());
    QVERIFY(messages.mentions("Qorm::MediaSpace::namedSpace: no space called"));
}

// A removal date does not hide a space from the lookup by name; the caller learns of it from
// removed(). QDateTime compares instants, so the check holds whichever time zone the record uses.
void TestMediaSpaceNamed::removedSpaceIsFound()
{
    DirectConnection direct;
    QVERIFY(addSpace(direct, "Old", "velmorant", QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)));
    const MediaSpaceData space = SQL::MediaSpace::namedSpace("Old");
    QVERIFY(space.isValid());
    QCOMPARE(space.removed(), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
}

// init() has already stored one "News", so this makes two. The lookup must give the one with the
// lowest id, which is what idOf() returns.
void TestMediaSpaceNamed::duplicateNameGivesTheFirst()
{
    DirectConnection direct;
    QVERIFY(addSpace(direct, "News"));
    QCOMPARE(SQL::MediaSpace::namedSpace("News").id(), idOf(direct, "News"));
}

// Gives the columns recognisable values, such as 4000 for the total size, 1000 for the used size
// and 7 for the site, so that a value read from the wrong one of these columns shows up.
void TestMediaSpaceNamed::rowColumns()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.media_spaces (uuid, media_space_name, media_space_type, media_space_content_type, "
        "description, read_only, archive, browse, is_public, nearline, mount_total_size, mount_used_size, "
        "mount_last_state, scan_enabled, scan_whitelist, scan_blacklist, scan_create_proxies, "
        "scan_create_editing_proxies, site_id, media_space_path) VALUES ('{6a0e7cd2-3c1b-4d6e-9f1a-1b2c3d4e5f60}', "
        "'Full', 'velmorant', 'avidmxf', 'the description', 1, 1, 1, 1, 1, 4000, 1000, 'pass', 1, '*.mov;;*.mxf', "
        "'tmp*', 1, 1, 7, '/not/local')")));
    const MediaSpaceData space = SQL::MediaSpace::namedSpace("Full");
    QCOMPARE(space.mediaSpaceUUID(), QUuid("{6a0e7cd2-3c1b-4d6e-9f1a-1b2c3d4e5f60}"));
    QCOMPARE(space.spaceStructureType(), MediaSpaceData::StructureAvidMxf);
    QCOMPARE(space.description(), QStringLiteral("the description"));
    QVERIFY(space.isReadOnly() && space.isArchive() && space.isBrowseable() && space.isPublic() && space.isNearline());
    QCOMPARE(space.mountSizeInBytes(), 4000ull);
    QCOMPARE(space.mountUsedInBytes(), 1000ull);
    QCOMPARE(space.mountLastState(), QStringLiteral("pass"));
    QVERIFY(space.scanEnabled());
    // The stored text is '*.mov;;*.mxf'. Splitting at the semicolons leaves an empty part in the
    // middle, which must be dropped, giving two entries and not three.
    QCOMPARE(space.scanAllowList(), QStringList({"*.mov", "*.mxf"}));
    QCOMPARE(space.scanIgnoreList(), QStringList {"tmp*"});
    QVERIFY(space.streamingProxyCreationEnabled() && space.editingProxyCreationEnabled());
    QCOMPARE(space.site().databaseId(), 7);
    // The path counts for local spaces only.
    QVERIFY(space.localPath().isEmpty());
    QVERIFY(!space.isDirty());
}

// Counterpart of the path check in rowColumns(): with the local type the same column does reach
// localPath(). The type text comes from stringFromType(), so the row follows the program's own
// spelling, and the server text is compared as a parsed address.
void TestMediaSpaceNamed::localSpaceTakesItsPathAndServer()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (uuid, media_space_name, media_space_type, "
                                       "media_space_server, media_space_path) VALUES (?, 'Desk', ?, '192.0.2.4', "
                                       "'/media/desk')"),
        {QUuid::createUuid().toString(), Qorm::stringFromType(Qorm::SpaceTypeLocal)}));
    const MediaSpaceData space = SQL::MediaSpace::namedSpace("Desk");
    QCOMPARE(space.type(), Qorm::SpaceTypeLocal);
    QCOMPARE(space.localPath(), QStringLiteral("/media/desk"));
    QCOMPARE(space.localServer(), QHostAddress("192.0.2.4"));
}

void TestMediaSpaceNamed::legacyTypeWarns()
{
    DirectConnection direct;
    QVERIFY(addSpace(direct, "Legacy", "auto"));
    // Created after the insert, so the count below covers the lookup alone. The stored type 'auto'
    // must still read as the velmorant type, with one warning and no more.
    MessageCapture messages;
    const MediaSpaceData space = SQL::MediaSpace::namedSpace("Legacy");
    QCOMPARE(space.type(), Qorm::SpaceTypeVelmorant);
    QCOMPARE(messages.count(QtWarningMsg, "legacy media space type 'auto' in use for media space"), 1);
}

// A list of two values is too short for a row, so nothing is taken from it: the id is -1 although
// the first value is 1. Asking for id 0 gives the same empty record.
void TestMediaSpaceNamed::shortRowGivesEmptyRecord()
{
    QCOMPARE(SQL::MediaSpace::fromVariantList({1, "{6a0e7cd2-3c1b-4d6e-9f1a-1b2c3d4e5f60}"}).id(), -1);
    QCOMPARE(SQL::MediaSpace::getMediaSpaceWithoutSite(0).id(), -1);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMediaSpaceNamed)
#include "tst_media_space_named.moc"
