/*
 * Checks the storage capability report in its table, CSV, HTML and JSON forms. The table tests
 * build a StorageCapabilities and pass it to written(), which runs create() against a recording
 * writer, and then compare what was recorded by position: table 0 is Capabilities, 1 the Copy
 * Table, 2 the Move Table. The CSV and HTML tests compare bytes with golden files found through
 * ZUREDI_TEST_SOURCE_DIR, so that variable has to be set for the run. The JSON tests show that the
 * serialized form covers all types whatever the selection, and that reading it back leaves the
 * report as it was.
 */
#include "records/mediaspaces/StorageCapabilities.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QTest>

using namespace Qorm;
using namespace Qorm::CapabilityReport;

namespace {

// Keeps what the writer hands over, table by table.
class RecordingDoc : public Doc
{
public:
    // Cells pair with headings by index: rows.at(r).at(c) belongs under headings.at(c). The member
    // order matters, because beginTable() fills the struct by aggregate initialisation.
    struct Table
    {
        QString title;
        QStringList headings;
        QList<QStringList> rows;
    };

    void begin(QString version, QString build) override { begun = QStringList {version, build}; }
    void beginTable(QString title, QStringList headings) override { tables << Table {title, headings, {}}; }
    // Needs an earlier beginTable(), since last() on an empty list is not allowed. Rows go to the
    // newest table, whether or not endTable() was called.
    void addRow(QStringList cells) override { tables.last().rows << cells; }
    // Counted apart from the tables, so a test can tell that a table without rows was closed too.
    void endTable() override { ++ended; }
    // Returns nothing useful on purpose; the counter lets a test prove that create() does not call
    // it.
    QByteArray content() override
    {
        ++contentCalls;
        return QByteArray();
    }

    QStringList begun;
    QList<Table> tables;
    int ended = 0;
    int contentCalls = 0;
};

RecordingDoc written(const StorageCapabilities &report)
{
    RecordingDoc doc;
    create(&doc, report);
    return doc;
}

// Each row must hold at least one cell. The first cell is the storage type name, so the result
// gives the row order of a table.
QStringList firstCells(const QList<QStringList> &rows)
{
    QStringList cells;
    for (const QStringList &row : rows)
        cells << row.first();
    return cells;
}

// With the variable unset, qEnvironmentVariable() gives an empty string and the path starts at
// "/records".
QByteArray golden(const QString &name)
{
    return readFile(qEnvironmentVariable("ZUREDI_TEST_SOURCE_DIR") + "/records/mediaspaces/golden/" + name);
}

// Eleven names in report order, shared by the first rows of the default tables and the first type
// columns of the matrix tables. Comparisons are positional, so a new type has to go in at its
// exact place. In the headings each index is one higher, because "StorageType" comes first.
const QStringList kFixedColumns {"Velmorant", "SMB", "NFS", "Avid", "Azure Files", "Amazon S3", "Generic S3",
    "Masstech FlashNet", "StorageDNA", "Masstech MassStore", "Intellique StorIQ One"};

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which fill the rows for
// the slot of the same name. Each test builds its own report, so none depends on another having
// run.
class TestStorageCapabilities : public QObject
{
    Q_OBJECT

private slots:
    void csvForm();
    void htmlForm();
    void defaultCapabilitiesTable();
    void defaultMatrixTables();
    void emptySelection();
    void smbOnly();
    void betaNotes_data();
    void betaNotes();
    void unknownTypeColumn();
    void careAbout_data();
    void careAbout();
    void json();
    void readingJson();
    void writerNeverAsksForContent();
};

void TestStorageCapabilities::csvForm()
{
    // The two flags switch the disk rows and the tape rows; here disk is on and tape is off.
    const StorageCapabilities report({SpaceTypeSmb, SpaceTypeKeb}, true, false);
    MessageCapture capture;
    // Compared as QString so that a mismatch prints readable text. The CsvDoc route below has to
    // give the same golden bytes, so both ways of making CSV are tied to one file.
    QCOMPARE(QString::fromUtf8(CsvUtils::writeCsvDocument(report.toCSV(), false)),
        QString::fromUtf8(golden("capability-report-smb-keb.csv")));
    CsvDoc doc;
    create(&doc, report);
    QCOMPARE(doc.content(), golden("capability-report-smb-keb.csv"));
    // The capture was opened before both routes, so the message may come from either of them.
    QVERIFY(capture.mentions("field count mismatch when adding new line:"));
}

void TestStorageCapabilities::htmlForm()
{
    const StorageCapabilities report({SpaceTypeSmb}, false, false);
    QCOMPARE(QString::fromUtf8(report.toHTML()), QString::fromUtf8(golden("capability-report-smb.html")));
    HtmlDoc doc;
    create(&doc, report);
    QCOMPARE(doc.content(), report.toHTML());
    // Once the content has been taken, the writer must no longer hold a table.
    QVERIFY(doc.table.isNull());
}

void TestStorageCapabilities::defaultCapabilitiesTable()
{
    const RecordingDoc doc = written(StorageCapabilities());
    // The test sets neither version nor build; the report then carries "Unknown" and an empty
    // build. The JSON form does the same.
    QCOMPARE(doc.begun, (QStringList {"Unknown", ""}));
    QCOMPARE(doc.tables.size(), 3);
    const RecordingDoc::Table &table = doc.tables.at(0);
    QCOMPARE(table.title, QString("Capabilities"));
    QCOMPARE(table.headings,
        (QStringList {"StorageType", "Scan", "Ingest", "ZDW", "Full File Transfer", "Partial File Transfer", "Upload",
            "Download", "Delete", "Notes"}));
    // Eleven fixed names plus seven make 18 rows, which gives the indexes used below: 7 is
    // FlashNet, 15 Keb Disk, 16 Keb Tape and 17 Keb. In this table Keb comes last, while the
    // matrix tables place it before Harmonic MediaGrid.
    QCOMPARE(firstCells(table.rows),
        (kFixedColumns
            + QStringList {
                "Amazon Glacier", "Archiware", "BackBlaze", "Harmonic MediaGrid", "Keb Disk", "Keb Tape", "Keb"}));
    const QStringList flashNet = table.rows.at(7);
    // The trailing space is part of the text: a note without a full stop gets ". " added, ready
    // for a following "Beta.".
    QCOMPARE(flashNet.last(), QString("FlashNet partial file restore. "));
    QCOMPARE(table.rows.at(15),
        (QStringList {"Keb Disk", "False", "False", "False", "True", "True", "False", "False", "False",
            "Partial file transfer only with QormBrowse. "}));
    // Cells 4 and 5 are the full and the partial file transfer. Tape differs from disk here in
    // having no partial transfer.
    QCOMPARE(table.rows.at(16).mid(4, 2), (QStringList {"True", "False"}));
    // Plain Keb has no capabilities of its own to show, so each flag is a star. An unknown type
    // gets a row of the same shape.
    QCOMPARE(table.rows.last(), (QStringList {"Keb", "*", "*", "*", "*", "*", "*", "*", "*", "Not specified"}));
    // The default selection is the list of production ready types, so no row may carry the beta
    // mark.
    for (const QStringList &row : table.rows)
        QVERIFY2(!row.last().contains("Beta."), qPrintable(row.first()));
}

void TestStorageCapabilities::defaultMatrixTables()
{
    const RecordingDoc doc = written(StorageCapabilities());
    // One name column, 18 type columns and the notes make 20 headings.
    const QStringList headings = QStringList {"StorageType"} + kFixedColumns
        + QStringList {
            "Amazon Glacier", "Archiware", "BackBlaze", "Keb", "Harmonic MediaGrid", "Keb Disk", "Keb Tape", "Notes"};
    for (int t = 1; t <= 2; ++t) {
        const RecordingDoc::Table &table = doc.tables.at(t);
        QCOMPARE(table.title, QString(t == 1 ? "Copy Table" : "Move Table"));
        QCOMPARE(table.headings, headings);
        const QStringList names = firstCells(table.rows);
        // Columns 1 to 16 run from Velmorant to Harmonic MediaGrid. With the two stores added, the
        // rows follow the same order as the type columns.
        QCOMPARE(names, (headings.mid(1, 16) + QStringList {"Keb Disk", "Keb Tape"}));
        // indexOf() matches whole strings, so this finds "Keb" at 15 and not "Keb Disk".
        const int kebColumn = headings.indexOf("Keb");
        for (const QStringList &row : table.rows) {
            QCOMPARE(row.size(), headings.size());
            QCOMPARE(row.at(kebColumn), QString("*"));
        }
        const QStringList keb = table.rows.at(names.indexOf("Keb"));
        // Taking two off the size leaves out the name and the notes: 20 headings give 18 stars.
        QCOMPARE(keb.mid(1, headings.size() - 2), QStringList(repeated(headings.size() - 2, "*")));
        QCOMPARE(keb.last(), QString("Not specified"));
        for (const QString &store : {QStringLiteral("Keb Disk"), QStringLiteral("Keb Tape")}) {
            const QStringList row = table.rows.at(names.indexOf(store));
            for (int column = 1; column < headings.size() - 1; ++column) {
                const QString heading = headings.at(column);
                // The stores can be copied to Velmorant and to no other type, and cannot be moved
                // at all. The Keb column is a star in both tables, so it has to be tested first.
                const QString expected = heading == "Keb" ? "*" : (t == 1 && heading == "Velmorant" ? "True" : "False");
                QCOMPARE(row.at(column), expected);
            }
        }
    }
    // Copy notes stand as they are: no trimming, no full stop.
    const RecordingDoc::Table &copy = doc.tables.at(1);
    const QString s3Notes = copy.rows.at(firstCells(copy.rows).indexOf("Amazon S3")).last();
    QCOMPARE(s3Notes, spaceTypeCopyCapability(SpaceTypeS3).notes);
}

void TestStorageCapabilities::emptySelection()
{
    const RecordingDoc doc = written(StorageCapabilities({}, false, false));
    QCOMPARE(doc.tables.size(), 3);
    // Tables must be closed even when they have no rows.
    QCOMPARE(doc.ended, 3);
    for (const RecordingDoc::Table &table : doc.tables)
        QVERIFY(table.rows.isEmpty());
    // An empty selection removes the rows but not the fixed columns. The Keb Disk and Keb Tape
    // columns stay as well, although both flags are off.
    QCOMPARE(doc.tables.at(1).headings,
        (QStringList {"StorageType"} + kFixedColumns + QStringList {"Keb Disk", "Keb Tape", "Notes"}));
}

void TestStorageCapabilities::smbOnly()
{
    const RecordingDoc doc = written(StorageCapabilities({SpaceTypeSmb}, false, false));
    for (const RecordingDoc::Table &table : doc.tables)
        QCOMPARE(firstCells(table.rows), QStringList {"SMB"});
}

void TestStorageCapabilities::betaNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("expected");

    // The note is trimmed, then closed with ". " if it has text and no full stop, and then "Beta."
    // follows when the type is not ready. So "  Some note " becomes "Some note. Beta.", while
    // "Done." already ends in a full stop, gets no separator and becomes "Done.Beta.".
    QTest::newRow("beta with note") << "  Some note " << false << "Some note. Beta.";
    QTest::newRow("beta with full stop") << "Done." << false << "Done.Beta.";
    QTest::newRow("beta without note") << "" << false << "Beta.";
    QTest::newRow("ready") << "Done." << true << "Done.";
    QTest::newRow("ready blank note") << "   " << true << "";
}

void TestStorageCapabilities::betaNotes()
{
    QFETCH(QString, notes);
    QFETCH(bool, ready);
    QFETCH(QString, expected);

    StorageCapabilities report({SpaceTypeSmb}, false, false);
    // The list holds all types whatever the selection, so SMB is at index 1, after Velmorant. In
    // the written table it is row 0, because it is the one type selected. The reference lets the
    // test edit the report in place before writing it.
    SpaceTypeCapability &smb = report.spaceCapabilityList[1];
    QCOMPARE(smb.type, SpaceTypeSmb);
    smb.notes = notes;
    smb.productionReady = ready;
    QCOMPARE(written(report).tables.at(0).rows.at(0).last(), expected);
}

void TestStorageCapabilities::unknownTypeColumn()
{
    MessageCapture capture;
    const RecordingDoc doc = written(StorageCapabilities({MediaSpaceType(30)}, false, false));
    // Selected types outside the fixed set start at column 12, after "StorageType" and the eleven
    // fixed names.
    QCOMPARE(doc.tables.at(1).headings.at(12), QString("Unknown"));
    QCOMPARE(doc.tables.at(0).rows,
        (QList<QStringList> {{"Unknown", "*", "*", "*", "*", "*", "*", "*", "*", "Not specified"}}));
    QVERIFY(capture.mentions("no ui text for space type"));
}

void TestStorageCapabilities::careAbout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    // The name is looked at before the type. "Keb Tape" is refused because the tape flag is off,
    // although type 2 is in the list, and "disk and tape" follows the disk flag because disk is
    // tested first. "Big DISK" shows that case does not matter.
    QTest::newRow("disk name follows disk flag") << 2 << "Big DISK" << true;
    QTest::newRow("tape name follows tape flag") << 2 << "Keb Tape" << false;
    QTest::newRow("disk before tape") << 0 << "disk and tape" << true;
    QTest::newRow("listed type") << 2 << "" << true;
    // A name without disk or tape in it has no say, so "SMB" does not help a type that is not
    // listed.
    QTest::newRow("unlisted type") << 3 << "SMB" << false;
}

void TestStorageCapabilities::careAbout()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    const StorageCapabilities report({SpaceTypeSmb}, true, false);
    QCOMPARE(report.careAbout(MediaSpaceType(type), name), expected);
    // The disk flag adds nothing to this list. This check and those after it do not use the data
    // row; they simply run again for each one.
    QCOMPARE(report.typesWeCareAbout(), QList<MediaSpaceType> {SpaceTypeSmb});
    QCOMPARE(B(true), QString("True"));
    QCOMPARE(B(false), QString("False"));
    QCOMPARE(StorageCapabilities().typesWeCareAbout(), spaceTypeWeCareAbout());
    QCOMPARE(spaceTypeWeCareAbout(), productionReadySpaceTypes());
}

void TestStorageCapabilities::json()
{
    // An empty selection narrows the tables but not the JSON, which still lists all 18 entries.
    const StorageCapabilities narrow({}, false, false);
    const QVariantMap json = narrow.toJSON().toMap();
    // QVariantMap keeps its keys sorted, so the expected names are in alphabetical order.
    QCOMPARE(json.keys(),
        (QStringList {
            "copy_table_row_list", "move_table_row_list", "qorm_build", "qorm_version", "space_capability_list"}));
    QCOMPARE(json.value("qorm_version").toString(), QString("Unknown"));
    QCOMPARE(json.value("qorm_build").toString(), QString(""));
    const QVariantList capabilities = json.value("space_capability_list").toList();
    QCOMPARE(capabilities.size(), 18);
    // Entries follow the order of productionReadySpaceTypes(), so an index from that list can be
    // used here. Flags the table shows as stars are plain false in JSON.
    const QVariantMap keb = capabilities.at(productionReadySpaceTypes().indexOf(SpaceTypeKeb)).toMap();
    QCOMPARE(keb.value("type_name").toString(), QString());
    for (const QVariant &flag : keb.value("capabilities").toMap())
        QCOMPARE(flag.toBool(), false);
    QCOMPARE(capabilities.last().toMap().value("type_name").toString(), QString("Keb Tape"));
    QCOMPARE(json.value("copy_table_row_list").toList().size(), 18);
    QCOMPARE(json.value("move_table_row_list").toList().size(), 18);
    // The expected row is built by hand with just the store name and its destinations. Index 16 is
    // Keb Disk, the last but one of 18.
    SpaceTypeRow disk;
    disk.sourceTypeName = QStringLiteral("Keb Disk");
    disk.destinations = {SpaceTypeVelmorant};
    QCOMPARE(json.value("copy_table_row_list").toList().at(16), disk.toJSON());
    disk.destinations.clear();
    QCOMPARE(json.value("move_table_row_list").toList().at(16), disk.toJSON());
    QVERIFY(narrow.isValid());
}

void TestStorageCapabilities::readingJson()
{
    StorageCapabilities report;
    const QVariant before = report.toJSON();
    // Having the known key is enough for the read to succeed, yet the empty list does not replace
    // the capabilities already there.
    QVERIFY(report.fromJSON(QVariantMap {{"space_capability_list", QVariantList()}}));
    QCOMPARE(report.toJSON(), before);

    // Opened after the good read, so the two warnings belong to the two rejected inputs. Both have
    // the same cause: neither yields a map with a known key.
    MessageCapture capture;
    QVERIFY(!report.fromJSON(QVariantMap()));
    QVERIFY(!report.fromJSON(QStringLiteral("text")));
    QCOMPARE(capture.warnings().count("StorageCapabilities::fromJSON - invalid JSON"), 2);
    QCOMPARE(report.toJSON(), before);
}

void TestStorageCapabilities::writerNeverAsksForContent()
{
    RecordingDoc doc;
    create(&doc, StorageCapabilities());
    // create() just pushes tables into the writer. Taking the content is left to the caller, as
    // csvForm() does.
    QCOMPARE(doc.contentCalls, 0);
}

// Runs without a GUI application. The .moc include that follows is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStorageCapabilities)
#include "tst_storagecapabilities.moc"
