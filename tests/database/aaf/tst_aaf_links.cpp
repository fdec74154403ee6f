// The AAF data resource and the Avid mob ids of media files in velmorant.link_files_aaf: both
// text forms of a mob id stored, read and looked up whole; texts of any other form read as null.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/aaf/AafLinks.h"
#include "database/aaf/AvidLinks.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::Avid::MobID;
using Qorm::Avid::MobIDs;

namespace {

// insertRow() and column() spell this table name out in their own SQL, so a renamed table has to
// be changed there as well as here.
const QString gTable = QStringLiteral("velmorant.link_files_aaf");

// A basic UMID in the 68-character form, the same id with its digits in upper case and with its
// hyphens elsewhere, and a braced UUID (a mob id of its low half alone).
const QString gFull = QStringLiteral("060a2b340101010501010f4313-a10000-2eef3ba65614141e-528700b00901-b339");
// Only the hex digits a to f change, since hyphens and decimal digits have no case. It is built
// from gFull and must stay below it: objects at namespace scope in one file are initialised from
// top to bottom.
const QString gFullUpper = gFull.toUpper();
// The groups here are 8, 24, 10, 14 and 8 digits against 26, 6, 16, 12 and 4 in gFull. Both come
// to 64 digits and four hyphens, so the length of 68 is the same and only the places of the
// hyphens differ.
const QString gFullRehyphenated
    = QStringLiteral("060a2b34-0101010501010f4313a10000-2eef3ba656-14141e528700b0-0901b339");
const QString gOtherFull = QStringLiteral("060a2b340101010501010f4313-a10000-1111222233334444-555566667777-8888");
const QString gBraced = QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}");
const QUuid gBracedUuid(gBraced);
// gBraced as the program writes it: all zeros in the high half.
const QString gBracedWritten = QStringLiteral("00000000000000000000000000-000000-59d0c430f990ad4d-bbf9f75aab12-80ea");

// Nothing is checked here. lookupByText() also sends "mob" and an empty text through and expects
// the resulting id to find nothing, so a test that needs a real id has to ask isValid() itself, as
// mobIdsStoredAndRead() does.
MobID mobId(const QString &text)
{
    MobID id;
    id.fromString(text);
    return id;
}

// Writes the row past Avid::SQL, so a test can store texts that the program's own writer does not
// produce, such as a braced UUID or a word. The values are bound as variants: gNull stores NULL,
// while an empty but non-null string stores an empty text. The result is false when the insert is
// refused.
bool insertRow(DirectConnection &direct, int fileId, const QVariant &aaf, const QVariant &master,
    const QVariant &source, const QVariant &file)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.link_files_aaf (file_id, aaf, master_mob_id, "
                                      "source_mob_id, file_mob_id) VALUES (?, ?, ?, ?, ?)"),
        {fileId, aaf, master, source, file});
}

// A column name cannot be bound as a value, so it is put into the statement text and must be one
// of the table's own column names. The file id is bound. The raw variant is returned, which lets
// callers tell NULL from an empty text.
QVariant column(DirectConnection &direct, const QString &name, int fileId)
{
    return direct.value(QStringLiteral("SELECT %1 FROM velmorant.link_files_aaf WHERE file_id=?").arg(name), {fileId});
}

// A variant that has the string type but no value, which Qt binds as NULL.
const QVariant gNull = QVariant(QVariant::String);

} // namespace

// QtTest calls init() before each data row as well as before each plain test, so every run starts
// with an empty table. The tests can therefore choose file ids freely and do not depend on their
// order.
class TestAafLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void mobIdsStoredAndRead_data();
    void mobIdsStoredAndRead();
    void storedTextRead_data();
    void storedTextRead();
    void lookupByText_data();
    void lookupByText();
    void nullMobIdWrittenAsNull();
    void resourceIdSharesTheRow();
    void clearResourceId_data();
    void clearResourceId();
    void failedWritesReportFalse_data();
    void failedWritesReportFalse();
    void filesSharingMasterMobId_data();
    void filesSharingMasterMobId();
    void storedTexts_data();
    void storedTexts();
    void invalidFileIdsRunNoStatement();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// When a check fails here QtTest runs none of the tests, and the message gives the reason why the
// server could not be used.
void TestAafLinks::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// The fixture server is selected before the connection is opened. The table is then emptied over a
// separate direct connection, which lasts only for this call; each test that needs one makes its
// own.
void TestAafLinks::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({gTable}), qPrintable(direct.lastError()));
}

void TestAafLinks::cleanupTestCase()
{
    // init() is the first to ask for the connection, so after a failed initTestCase() there may be
    // none to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAafLinks::mobIdsStoredAndRead_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QString>("file");

    // Master and file are the same id here, written with different hyphens, so the row also covers
    // one id standing in two columns.
    QTest::newRow("68-character forms") << gFull << gOtherFull << gFullRehyphenated;
    QTest::newRow("braced UUIDs") << gBraced << QStringLiteral("{0e1d2c3b-4a59-6877-8695-a4b3c2d1e0ff}") << gBraced;
    QTest::newRow("one of each") << gFullUpper << gBraced << gOtherFull;
}

// Written in the 68-character form, read back whole; the tape mob id of a file mob id is the
// material number of the stored id, whichever form the lookup is given.
void TestAafLinks::mobIdsStoredAndRead()
{
    QFETCH(QString, master);
    QFETCH(QString, tape);
    QFETCH(QString, file);

    // The order is master, source, file: the tape text becomes sourceMobID.
    const MobIDs ids(mobId(master), mobId(tape), mobId(file));
    // An id that failed to parse would be written as NULL, and the later checks would then fail
    // for a reason that has nothing to do with storing.
    QVERIFY(ids.masterMobID.isValid() && ids.sourceMobID.isValid() && ids.fileMobID.isValid());
    QVERIFY(Avid::SQL::addFileIDs(7, ids));

    DirectConnection direct;
    // The braced rows start from texts of 38 characters, so a size of 68 in each column shows that
    // the writer stores the long form and not the text it was given.
    for (const QString &name :
        {QStringLiteral("master_mob_id"), QStringLiteral("source_mob_id"), QStringLiteral("file_mob_id")})
        QCOMPARE(column(direct, name, 7).toString().size(), 68);
    QCOMPARE(Avid::SQL::getMasterMobID(7), ids.masterMobID);
    QCOMPARE(Avid::SQL::getSourceMobID(7), ids.sourceMobID);
    QCOMPARE(Avid::SQL::getFileMobID(7), ids.fileMobID);
    QVERIFY(Avid::SQL::haveFileEntry(7));
    QVERIFY(Avid::SQL::haveFileIDs(7));
    // The result is a QUuid, so only the low half of the stored tape id comes back. The first call
    // passes the text as the row has it, the second the form that toString() writes.
    QCOMPARE(Aaf::SQL::getTapeMobIdFromFileMobId(file), ids.sourceMobID.lowPart());
    QCOMPARE(Aaf::SQL::getTapeMobIdFromFileMobId(ids.fileMobID.toString()), ids.sourceMobID.lowPart());
    QCOMPARE(Aaf::SQL::getFileIdFromMobId(file), QList<int> {7});
    QCOMPARE(Aaf::SQL::getFileIdFromTapeMobId(tape), QList<int> {7});
    QCOMPARE(Avid::SQL::getFilesWithMatchingMasterMobId(ids.masterMobID), QList<int> {7});
}

void TestAafLinks::storedTextRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QUuid>("low");

    // The three spellings of gFull must all give this one value. The braced row is compared with
    // gBracedUuid instead, which QUuid parsed without any help from MobID.
    const QUuid fullLow = mobId(gFull).lowPart();
    QTest::newRow("68-character form") << QVariant(gFull) << true << fullLow;
    QTest::newRow("upper case") << QVariant(gFullUpper) << true << fullLow;
    QTest::newRow("hyphens elsewhere") << QVariant(gFullRehyphenated) << true << fullLow;
    QTest::newRow("braced UUID") << QVariant(gBraced) << true << gBracedUuid;
    QTest::newRow("UUID without braces") << QVariant(gBracedUuid.toString(QUuid::WithoutBraces)) << false << QUuid();
    // Every "a" becomes "g", which keeps the length and the hyphens as they were, so only a check
    // of the digits themselves can turn this text away.
    QTest::newRow("68 characters, not hexadecimal")
        << QVariant(QString(gFull).replace(QLatin1Char('a'), QLatin1Char('g'))) << false << QUuid();
    QTest::newRow("one digit short") << QVariant(gFull.left(67)) << false << QUuid();
    QTest::newRow("word") << QVariant(QStringLiteral("mob")) << false << QUuid();
    QTest::newRow("empty") << QVariant(QString(QLatin1String(""))) << false << QUuid();
    QTest::newRow("NULL") << gNull << false << QUuid();
}

// Every reader of a stored mob id takes both forms and nothing else.
void TestAafLinks::storedTextRead()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, valid);
    QFETCH(QUuid, low);

    DirectConnection direct;
    // The tested text goes into the master and source columns, while the file column holds a valid
    // id. The lookup by file mob id below therefore finds the row in every case, and its result
    // depends on the source text alone.
    QVERIFY2(insertRow(direct, 9, gNull, stored, stored, gOtherFull), qPrintable(direct.lastError()));
    for (const MobID &read : {Avid::SQL::getMasterMobID(9), Avid::SQL::getSourceMobID(9)}) {
        QCOMPARE(read.isValid(), valid);
        // For a rejected text the expected low half is the null UUID, so a reader must not hand
        // out the part it managed to parse.
        QCOMPARE(read.lowPart(), low);
        if (valid)
            QCOMPARE(read, mobId(stored.toString()));
    }
    QCOMPARE(Aaf::SQL::getTapeMobIdFromFileMobId(gOtherFull), low);
    // The other file holds the master mob id as the program writes it; one that reads as null
    // matches no other file.
    const QVariant written = valid ? QVariant(mobId(stored.toString()).toString()) : stored;
    QVERIFY2(insertRow(direct, 10, gNull, written, gNull, gNull), qPrintable(direct.lastError()));
    // In the "word" row files 9 and 10 both hold "mob", and the list is still empty: equal texts
    // are no match unless they read as a mob id. In the valid rows file 9 is not listed among its
    // own matches.
    QCOMPARE(Avid::SQL::getFilesWithMatchingMobIds(9), valid ? QList<int> {10} : QList<int> {});
}

void TestAafLinks::lookupByText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");

    QTest::newRow("the stored text") << gFull << gFull << true;
    QTest::newRow("upper case") << gFull << gFullUpper << true;
    QTest::newRow("hyphens elsewhere") << gFull << gFullRehyphenated << true;
    // A braced UUID stands for an id whose high half is all zeros, and the high half of gFull
    // begins with 060a2b34, so the two are different ids.
    QTest::newRow("its low half braced") << gFull << QStringLiteral("{528700b0-0901-b339-2eef-3ba65614141e}") << false;
    QTest::newRow("another id") << gFull << gOtherFull << false;
    QTest::newRow("braced, written from a UUID") << gBracedWritten << gBraced << true;
    QTest::newRow("written from a UUID, asked in full") << gBracedWritten << gBracedWritten << true;
    // The row holds the short form, so a lookup that searched only for the 68-character form of
    // the asked id would miss it.
    QTest::newRow("braced, stored braced") << gBraced << gBraced << true;
    QTest::newRow("stored braced, asked in full") << gBraced << gBracedWritten << true;
    QTest::newRow("word") << QStringLiteral("mob") << QStringLiteral("mob") << false;
    QTest::newRow("empty") << QString(QLatin1String("")) << QString(QLatin1String("")) << false;
}

void TestAafLinks::lookupByText()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);

    DirectConnection direct;
    // One text fills all three mob id columns, so each of the four lookups below has the same
    // chance to hit, whichever column it searches.
    QVERIFY2(insertRow(direct, 11, gNull, stored, stored, stored), qPrintable(direct.lastError()));
    // This row holds only NULLs. A lookup that let a null id match a missing one would return 12
    // for "mob" or for the empty text.
    QVERIFY2(insertRow(direct, 12, gNull, gNull, gNull, gNull), qPrintable(direct.lastError()));
    const QList<int> expected = found ? QList<int> {11} : QList<int> {};
    QCOMPARE(Aaf::SQL::getFileIdFromMobId(asked), expected);
    QCOMPARE(Aaf::SQL::getFileIdFromTapeMobId(asked), expected);
    QCOMPARE(Avid::SQL::getFilesWithMatchingMasterMobId(mobId(asked)), expected);
    QCOMPARE(Aaf::SQL::getTapeMobIdFromFileMobId(asked), found ? mobId(stored).lowPart() : QUuid());
}

// A null tape mob id is written as NULL: the file then has not all three ids.
void TestAafLinks::nullMobIdWrittenAsNull()
{
    QVERIFY(Avid::SQL::addFileIDs(13, MobIDs(mobId(gFull), MobID(), mobId(gOtherFull))));
    DirectConnection direct;
    // The column has to be a real NULL and not the text of an id made of zeros.
    QVERIFY(column(direct, QStringLiteral("source_mob_id"), 13).isNull());
    QVERIFY(!Avid::SQL::haveFileIDs(13));
    QVERIFY(!Avid::SQL::getSourceMobID(13).isValid());
    // The row is found by its file mob id but has no tape id. The answer is the same null UUID
    // that an unknown file mob id gives, so a caller cannot tell the two cases apart.
    QCOMPARE(Aaf::SQL::getTapeMobIdFromFileMobId(gOtherFull), QUuid());
    // The list keeps a place for each of the three columns, the master first. A missing id leaves
    // a null text at its place, so the positions do not shift.
    const QStringList texts = Aaf::SQL::getModIdsFromFileID(13);
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0), gFull);
    QVERIFY(texts.at(1).isNull());
}

// Whichever comes first makes the row; the other updates it and keeps the first one's columns.
void TestAafLinks::resourceIdSharesTheRow()
{
    const MobIDs ids(mobId(gFull), mobId(gBraced), mobId(gOtherFull));
    QVERIFY(Avid::SQL::addFileIDs(14, ids));
    // The row exists by now, but without a resource id, so the answer depends on the aaf column
    // and not on the row.
    QVERIFY(!Aaf::SQL::hasAafData(14));
    QVERIFY(Aaf::SQL::addFileDataResourceID(14, QStringLiteral("aaf-14")));
    // The second write leaves the row as it was and must still return true, so success cannot be
    // judged by whether a value changed.
    QVERIFY(Aaf::SQL::addFileDataResourceID(14, QStringLiteral("aaf-14")));
    QCOMPARE(Aaf::SQL::getAafDataResourceID(14), QStringLiteral("aaf-14"));
    QVERIFY(Aaf::SQL::hasAafData(14));
    QCOMPARE(Avid::SQL::getSourceMobID(14), ids.sourceMobID);

    QVERIFY(Aaf::SQL::addFileDataResourceID(15, QStringLiteral("aaf-15")));
    QVERIFY(Avid::SQL::addFileIDs(15, ids));
    QCOMPARE(Aaf::SQL::getAafDataResourceID(15), QStringLiteral("aaf-15"));
    QCOMPARE(Avid::SQL::getFileMobID(15), ids.fileMobID);
    DirectConnection direct;
    // Four writes for file 14 and file 15 ended in one row for each file.
    QCOMPARE(direct.count(gTable), 2);
}

void TestAafLinks::clearResourceId_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::newRow("stored") << true;
    QTest::newRow("no row") << false;
}

void TestAafLinks::clearResourceId()
{
    QFETCH(bool, hasRow);
    if (hasRow)
        QVERIFY(Aaf::SQL::addFileDataResourceID(16, QStringLiteral("aaf-16")));
    // Clearing a file that has no row counts as success.
    QVERIFY(Aaf::SQL::deleteAafDataResourceID(16));
    QVERIFY(!Aaf::SQL::hasAafData(16));
    DirectConnection direct;
    // Only the resource id is cleared. The row stays because it also carries the mob ids, and none
    // is made for a file that had none.
    QCOMPARE(direct.count(gTable), hasRow ? 1 : 0);
}

void TestAafLinks::failedWritesReportFalse_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::newRow("insert refused") << false;
    QTest::newRow("update refused") << true;
}

void TestAafLinks::failedWritesReportFalse()
{
    QFETCH(bool, hasRow);
    DirectConnection direct;
    if (hasRow)
        QVERIFY(insertRow(direct, 17, QStringLiteral("aaf-old"), gFull, gFull, gFull));
    // A file with a row is written by an update and one without by an insert, so the refused event
    // follows hasRow. With the other event the writes would go through.
    FailureInjector refused(direct, gTable, hasRow ? FailureInjector::Event::Update : FailureInjector::Event::Insert);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    QVERIFY(!Aaf::SQL::addFileDataResourceID(17, QStringLiteral("aaf-new")));
    QVERIFY(!Avid::SQL::addFileIDs(17, MobIDs(mobId(gOtherFull), mobId(gOtherFull), mobId(gOtherFull))));
    // Without a row there is nothing to update and clearing returns true, so the refusal can be
    // seen only when the row exists.
    if (hasRow)
        QVERIFY(!Aaf::SQL::deleteAafDataResourceID(17));
    QCOMPARE(direct.count(gTable), hasRow ? 1 : 0);
    if (hasRow) {
        // The refused calls carried "aaf-new" and gOtherFull, so any part of them that was written
        // would show in these two columns.
        QCOMPARE(column(direct, QStringLiteral("aaf"), 17).toString(), QStringLiteral("aaf-old"));
        QCOMPARE(column(direct, QStringLiteral("file_mob_id"), 17).toString(), gFull);
    }
}

void TestAafLinks::filesSharingMasterMobId_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<QList<int>>("others");
    QTest::newRow("three share, one in the other form") << 21 << QList<int> {22, 23};
    QTest::newRow("the braced one") << 23 << QList<int> {21, 22};
    QTest::newRow("its own master mob id") << 24 << QList<int> {};
    QTest::newRow("no row") << 99 << QList<int> {};
}

void TestAafLinks::filesSharingMasterMobId()
{
    QFETCH(int, fileId);
    QFETCH(QList<int>, others);

    DirectConnection direct;
    // Files 21, 22 and 23 hold one id, the last in its braced form, and 24 holds another. Asking
    // for 21 must give 22 and 23, and asking for 23 must give 21 and 22: the asked file is left
    // out.
    QVERIFY(insertRow(direct, 21, gNull, gBracedWritten, gNull, gNull));
    QVERIFY(insertRow(direct, 22, gNull, gBracedWritten, gNull, gNull));
    QVERIFY(insertRow(direct, 23, gNull, gBraced, gNull, gNull));
    QVERIFY(insertRow(direct, 24, gNull, gFull, gNull, gNull));
    QList<int> found = Avid::SQL::getFilesWithMatchingMobIds(fileId);
    // The order of the result is not part of the test, so it is sorted before it is compared with
    // the ascending lists.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, others);
}

void TestAafLinks::storedTexts_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::newRow("row of NULLs") << true;
    QTest::newRow("no row") << false;
}

void TestAafLinks::storedTexts()
{
    QFETCH(bool, hasRow);
    DirectConnection direct;
    if (hasRow)
        QVERIFY(insertRow(direct, 30, QStringLiteral("aaf-30"), gNull, gNull, gNull));
    const QStringList texts = Aaf::SQL::getModIdsFromFileID(30);
    // The size alone tells the cases apart: a row full of NULLs gives three null texts, no row
    // gives an empty list.
    QCOMPARE(texts.size(), hasRow ? 3 : 0);
    for (const QString &text : texts)
        QVERIFY(text.isNull());
    // A row is enough for haveFileEntry(), while haveFileIDs() stays false for the same row
    // because its mob ids are NULL.
    QCOMPARE(Avid::SQL::haveFileEntry(30), hasRow);
    QVERIFY(!Avid::SQL::haveFileIDs(30));
}

void TestAafLinks::invalidFileIdsRunNoStatement()
{
    // These ids are valid, so when addFileIDs() refuses below the cause can only be the file id.
    const MobIDs ids(mobId(gFull), mobId(gFull), mobId(gFull));
    // The log is made before the first call and read once at the end, so it covers both file ids
    // and the lookups by text after the loop.
    StatementLog log;
    for (int id : {0, -1}) {
        QVERIFY(!Aaf::SQL::addFileDataResourceID(id, QStringLiteral("aaf")));
        QVERIFY(!Aaf::SQL::deleteAafDataResourceID(id));
        QVERIFY(Aaf::SQL::getAafDataResourceID(id).isEmpty());
        QVERIFY(!Aaf::SQL::hasAafData(id));
        QVERIFY(Aaf::SQL::getModIdsFromFileID(id).isEmpty());
        QVERIFY(!Avid::SQL::haveFileEntry(id));
        QVERIFY(!Avid::SQL::haveFileIDs(id));
        QVERIFY(!Avid::SQL::addFileIDs(id, ids));
        QVERIFY(!Avid::SQL::getSourceMobID(id).isValid());
        QVERIFY(!Avid::SQL::getFileMobID(id).isValid());
        QVERIFY(!Avid::SQL::getMasterMobID(id).isValid());
        QVERIFY(Avid::SQL::getFilesWithMatchingMobIds(id).isEmpty());
    }
    // Texts that are no mob id and the null id look nothing up.
    QVERIFY(Aaf::SQL::getFileIdFromMobId(QStringLiteral("' OR '1'='1")).isEmpty());
    QVERIFY(Aaf::SQL::getFileIdFromTapeMobId(QString()).isEmpty());
    QVERIFY(Aaf::SQL::getTapeMobIdFromFileMobId(QStringLiteral("mob")).isNull());
    QVERIFY(Avid::SQL::getFilesWithMatchingMasterMobId(MobID()).isEmpty());
    QCOMPARE(log.statements(), QStringList());
}

// The tests need no more than a QCoreApplication, so they run without a display. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAafLinks)
#include "tst_aaf_links.moc"
