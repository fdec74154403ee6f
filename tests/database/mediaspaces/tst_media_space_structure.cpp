// The folder structure of a media space looked up by its UUID.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using Qorm::MediaSpaceData;

// Lets the enum travel in a QVariant, which addColumn() and QFETCH need. It has to stand at global
// scope and ahead of their first use.
Q_DECLARE_METATYPE(MediaSpaceData::MediaSpaceStructureType)

namespace {

const QString gSpaces = QStringLiteral("velmorant.media_spaces");

// Builds the name from the UUID, so no two spaces share one. The structure is a QVariant so that a
// test can store NULL as well as text.
bool addSpace(DirectConnection &direct, const QUuid &uuid, const QVariant &structure)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.media_spaces (uuid, media_space_name, "
                                      "media_space_type, media_space_content_type) VALUES (?, ?, 'velmorant', ?)"),
        {uuid.toString(), QByteArray("space ") + uuid.toByteArray(), structure});
}

} // namespace

class TestMediaSpaceStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void spaceStructureType_data();
    void spaceStructureType();
    void unknownSpaceAddsNoRow();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Selects the fixture server before the shared Connection opens; the other way round, it would
// open with whatever settings were there before.
void TestMediaSpaceStructure::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Empties the table before every data row, so the count in unknownSpaceAddsNoRow() starts from
// nothing.
void TestMediaSpaceStructure::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gSpaces}), qPrintable(direct.lastError()));
}

// Runs even if initTestCase() failed, hence the check that there is a connection to remove.
void TestMediaSpaceStructure::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMediaSpaceStructure::spaceStructureType_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<MediaSpaceData::MediaSpaceStructureType>("expected");

    QTest::newRow("universal") << QVariant("universal") << MediaSpaceData::StructureUniversal;
    QTest::newRow("avidmxf") << QVariant("avidmxf") << MediaSpaceData::StructureAvidMxf;
    QTest::newRow("managed") << QVariant("managed") << MediaSpaceData::StructureManaged;
    // A stored 'none' is a structure of its own, distinct from the invalid result that an unknown
    // name or NULL gives.
    QTest::newRow("none") << QVariant("none") << MediaSpaceData::StructureNone;
    QTest::newRow("unknown name") << QVariant("spiral") << MediaSpaceData::StructureInvalid;
    // A null String variant is bound as NULL, not as an empty text.
    QTest::newRow("NULL") << QVariant(QVariant::String) << MediaSpaceData::StructureInvalid;
}

void TestMediaSpaceStructure::spaceStructureType()
{
    QFETCH(QVariant, stored);
    QFETCH(MediaSpaceData::MediaSpaceStructureType, expected);

    // Each row its own spaces: the maps cache what they read.
    const QUuid asked = QUuid::createUuid();
    DirectConnection direct;
    // A second space, inserted first and with another structure, so that a lookup ignoring the
    // UUID would be likely to pick the wrong row.
    QVERIFY2(addSpace(direct, QUuid::createUuid(), QStringLiteral("avidstyle")), qPrintable(direct.lastError()));
    QVERIFY(addSpace(direct, asked, stored));

    QCOMPARE(SQL::MediaSpace::spaceStructureType(asked), expected);
}

// Asks for a random UUID and for the null one while a single other space is stored. Both must give
// the invalid structure, not that space's, and the count staying at 1 shows that a failed lookup
// inserts nothing.
void TestMediaSpaceStructure::unknownSpaceAddsNoRow()
{
    DirectConnection direct;
    QVERIFY(addSpace(direct, QUuid::createUuid(), QStringLiteral("universal")));

    QCOMPARE(SQL::MediaSpace::spaceStructureType(QUuid::createUuid()), MediaSpaceData::StructureInvalid);
    QCOMPARE(SQL::MediaSpace::spaceStructureType(QUuid()), MediaSpaceData::StructureInvalid);
    QCOMPARE(direct.count(gSpaces), 1);
}

QTEST_GUILESS_MAIN(TestMediaSpaceStructure)
#include "tst_media_space_structure.moc"
