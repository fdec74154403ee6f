// Imports into the logging panel and exports from it: undoable commands in one step, the added
// rows selected, the import options, drops and the menu's dialogs, offscreen over the logging
// model.
#include "HostileXml.h"
#include "PanelFixture.h"

#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaderRegistration.h"
#include "interchange/assetio/LogReaders.h"
#include "interchange/assetio/QormXML.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace PanelTest;
using Logging::Panel;

namespace {

// Builds a log entry the way a reader would hand it over. An empty out string becomes a null
// timecode, an entry with an in point only. The comment is always the name plus " said", so
// record("N", ...) can later be recognised by "N said" as well as by "N".
Qorm::LogEntryData record(const QString &name, const QString &in, const QString &out = QString())
{
    Qorm::LogEntryData data;
    data.setName(name, true);
    data.setInTime(tc(in));
    data.setOutTime(out.isEmpty() ? Media::Timecode() : tc(out));
    data.setComment(name + QStringLiteral(" said"));
    return data;
}

// Both switches are set explicitly, so a test that uses this helper does not depend on the
// defaults of ImportOptions. Tests that pass a plain AssetIO::ImportOptions() do depend on them.
AssetIO::ImportOptions importOptions(bool replace, bool absolute)
{
    AssetIO::ImportOptions o;
    o.replaceExisting = replace;
    o.absoluteTimecodes = absolute;
    return o;
}

// Sorted: the order of rows is the table's business.
QStringList names(const Fixture &fixture)
{
    QStringList all;
    for (int row = 0; row < fixture.panel.count(); ++row)
        all << fixture.panel.at(row).name(-1);
    all.sort();
    return all;
}

// Sorted like names(), so a selection is compared as a set of names. Expected lists must therefore
// be written in sorted order, with empty names first.
QStringList selectedNames(const Fixture &fixture)
{
    QStringList selected;
    for (const Logging::LogListEntry &entry : fixture.panel.currentEntryList())
        selected << entry.name(-1);
    selected.sort();
    return selected;
}

} // namespace

// Each test builds its own Fixture and queues answers on fixture.calls before the step that opens
// a menu, dialog or message box, because those steps run modally inside the call under test.
// Settings, the undo stack and the log entry readers are shared by the whole process, so init()
// and cleanup() reset them between data rows; the temporary directory lasts for the whole run.
class TestLoggingPanelImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings go to a file in the temporary directory, so what the dialogs remember during
        // the run does not end up in the real configuration.
        Settings::setConfFile(m_dir.filePath(QStringLiteral("zuredi.conf")));
    }
    void init()
    {
        clearPanelSettings();
        // The import dialog's format and folder keys are removed as well, so a choice left by an
        // earlier test cannot steer the next import.
        for (const char *path : {"log-import/logentries/format", "log-import/logentries/folder"})
            Settings::instance()->remove(key(path));
        // The stack is a singleton and the tests compare absolute counts, such as exactly one
        // command after an import. A command left by an earlier test would break those numbers.
        QormUndoStack::instance()->clear();
    }
    // Readers are registered per process. Without this, the stub CSV reader set by
    // menuImportThroughTheDialog() would still be in place for later tests that register the real
    // ones.
    void cleanup() { AssetIO::clearLogEntryReaders(); }

    void options_data();
    void options();
    void severalAreOneUndoStep();
    void oneIsItsOwnStep();
    void addedRowsSelectedWhateverTheOrder();
    void markers();
    void whatIsThereAlreadyIsTold_data();
    void whatIsThereAlreadyIsTold();
    void guards();
    void noDialogForWhatCannotBeImported_data();
    void noDialogForWhatCannotBeImported();
    void drops_data();
    void drops();
    void menuImportThroughTheDialog();
    void cancelledDialogImportsNothing();
    void ownXmlThroughTheDialog_data();
    void ownXmlThroughTheDialog();
    void textFormatsThroughTheDialog_data();
    void textFormatsThroughTheDialog();
    void unreadEntriesImportNothing_data();
    void unreadEntriesImportNothing();
    void importWaitsForTheEntriesRead_data();
    void importWaitsForTheEntriesRead();
    void exportHandsTheSelection();
    void exportWithoutSelectionOpensNothing();

private:
    QTemporaryDir m_dir;
};

// Each row imports one record into a table that already holds A and gives the names left, the
// names selected and the message expected. The rows differ in where the record lies, whether its
// times are absolute, and whether it meets A's times.
void TestLoggingPanelImport::options_data()
{
    QTest::addColumn<Qorm::LogEntryData>("imported");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("selected");
    // What the user is told once the import is done: nothing when every record was added.
    QTest::addColumn<QString>("told");

    // The table holds A from 10:01:00:00 to 10:02:00:00; the sequence runs to 10:10:00:00.
    // When nothing is added the selection (A) is left alone.
    const QStringList onlyA {"A"};
    QTest::newRow("inside") << record("N", "10:05:00:00") << false << true << QStringList {"A", "N"}
                            << QStringList {"N"} << QString();
    // Taken as absolute, 00:00:10:00 lies well before the clip's start at 10:00:00:00, so the
    // record is skipped. The next row reads the same time as an offset, which gives 10:00:10:00
    // and is inside.
    QTest::newRow("outside") << record("N", "00:00:10:00") << false << true << onlyA << onlyA
                             << "Added 0 log entries.\nSkipped 1 outside the clip.";
    QTest::newRow("relative") << record("N", "00:00:10:00") << false << false << QStringList {"A", "N"}
                              << QStringList {"N"} << QString();
    // Boundary case: 10:00:00:00 plus 00:10:00:01 is 10:10:00:01, one frame past the end of the
    // sequence.
    QTest::newRow("relative past the end") << record("N", "00:10:00:01") << false << false << onlyA << onlyA
                                           << "Added 0 log entries.\nSkipped 1 outside the clip.";
    QTest::newRow("same times dropped") << record("N", "10:01:00:00", "10:02:00:00") << false << true << onlyA << onlyA
                                        << "Added 0 log entries.\nSkipped 1 already there.";
    // The incoming record takes over A's row, so the table still has one entry, now named N.
    // Nothing counts as added, yet the row that was selected before is expected to end up
    // unselected, and no message appears.
    QTest::newRow("same times replace") << record("N", "10:01:00:00", "10:02:00:00") << true << true
                                        << QStringList {"N"} << QStringList() << QString();
    // An entry is already there only when both in and out agree. Here the in point matches A but
    // the out point is 10:03:00:00 instead of 10:02:00:00, so both entries stay.
    QTest::newRow("same in, other out") << record("N", "10:01:00:00", "10:03:00:00") << false << true
                                        << QStringList {"A", "N"} << QStringList {"N"} << QString();
}

void TestLoggingPanelImport::options()
{
    QFETCH(Qorm::LogEntryData, imported);
    QFETCH(bool, replace);
    QFETCH(bool, absolute);
    QFETCH(QStringList, names);
    QFETCH(QStringList, selected);
    QFETCH(QString, told);

    Fixture fixture;
    fixture.add({"10:01:00:00"});
    // A gets an event before the import so that the replace row can show it is cleared. Without
    // it, the check for an empty event would pass on an entry that never had one.
    fixture.panel.setEventName(QStringLiteral("goal"), fixture.panel.at(0).id());
    fixture.selectRows({0});
    // An answer is queued only when a message is expected. The box count checked below then proves
    // the silent rows stay silent.
    if (!told.isEmpty())
        fixture.calls.answerNext(QMessageBox::Ok);
    fixture.panel.importLogEntries({imported}, importOptions(replace, absolute));
    // The leading :: is needed because QFETCH has declared a local variable called names, which
    // hides the helper function.
    QCOMPARE(::names(fixture), names);
    QCOMPARE(selectedNames(fixture), selected);
    QCOMPARE(fixture.calls.boxes().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        QCOMPARE(fixture.calls.boxes().first().text, told);
        QCOMPARE(fixture.calls.boxes().first().icon, QMessageBox::Information);
    }
    if (replace) {
        // Updated in place: name, comment; the event is not imported.
        const Logging::LogListEntry entry = fixture.panel.at(0);
        QCOMPARE(entry.comments(-1), QStringLiteral("N said"));
        QCOMPARE(entry.event(-1), QString());
    }
}

void TestLoggingPanelImport::severalAreOneUndoStep()
{
    Fixture fixture;
    QormUndoStack *stack = QormUndoStack::instance();
    // The default options must read times as the clip's own for this to work: as an offset from
    // 10:00:00:00, 10:02:00:00 would land at 20:02:00:00, outside the clip, and nothing would be
    // added.
    fixture.panel.importLogEntries(
        {record("X", "10:02:00:00"), record("Y", "10:03:00:00"), record("Z", "10:04:00:00")}, AssetIO::ImportOptions());
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(names(fixture), (QStringList {"X", "Y", "Z"}));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Import Logs"));
    // One undo has to take back all three entries and one redo has to bring them all back, which
    // shows that the single command on the stack covers the whole import.
    stack->undo();
    QCOMPARE(fixture.panel.count(), 0);
    stack->redo();
    QCOMPARE(names(fixture), (QStringList {"X", "Y", "Z"}));
}

// A lone record still makes exactly one command, but it is not wrapped in the "Import Logs" step:
// its undo text has to be something else.
void TestLoggingPanelImport::oneIsItsOwnStep()
{
    Fixture fixture;
    QormUndoStack *stack = QormUndoStack::instance();
    fixture.panel.importLogEntries({record("X", "10:02:00:00")}, AssetIO::ImportOptions());
    QCOMPARE(stack->count(), 1);
    QVERIFY(stack->undoText() != QStringLiteral("Import Logs"));
    stack->undo();
    QCOMPARE(fixture.panel.count(), 0);
}

void TestLoggingPanelImport::addedRowsSelectedWhateverTheOrder()
{
    Fixture fixture;
    fixture.add({"10:00:30:00", "10:08:00:00"});
    // With the table sorted by in point, latest first, the imported rows land between the two
    // existing ones instead of at the end. A selection made by counting rows from the old end
    // would pick the wrong entries.
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::DescendingOrder);
    QList<Qorm::LogEntryData> five;
    // Gives N1 at 10:02:00:00 up to N5 at 10:06:00:00, all between the existing entries at
    // 10:00:30:00 and 10:08:00:00.
    for (int i = 1; i <= 5; ++i)
        five << record(QStringLiteral("N%1").arg(i), QStringLiteral("10:0%1:00:00").arg(i + 1));
    fixture.panel.importLogEntries(five, AssetIO::ImportOptions());
    QCOMPARE(fixture.panel.count(), 7);
    QCOMPARE(selectedNames(fixture), (QStringList {"N1", "N2", "N3", "N4", "N5"}));
}

void TestLoggingPanelImport::markers()
{
    Fixture fixture;
    QormUndoStack *stack = QormUndoStack::instance();
    // One marker for each case: an invalid colour, a valid colour, and a position after the clip's
    // end at 10:10:00:00. The first two are added and the third is reported as skipped.
    const QList<Qorm::OldCaptureMarker> markers {
        Qorm::OldCaptureMarker(tc("10:02:00:00"), QStringLiteral("no colour"), QColor()),
        Qorm::OldCaptureMarker(tc("10:03:00:00"), QStringLiteral("blue"), Qt::blue),
        Qorm::OldCaptureMarker(tc("11:00:00:00"), QStringLiteral("outside"), Qt::red)};
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.panel.importMarkers(markers, AssetIO::ImportOptions());
    QCOMPARE(fixture.panel.count(), 2);
    // value(0) returns a default box when none was shown, so a missing message fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(fixture.calls.boxes().value(0).text, QStringLiteral("Added 2 markers.\nSkipped 1 outside the clip."));
    // The row order is not assumed. The comment of row 0 decides which of the two rows is the
    // plain marker, and the other one must then be the blue one.
    const bool firstIsPlain = fixture.panel.at(0).comments(-1) == QStringLiteral("no colour");
    const Logging::LogListEntry plain = fixture.panel.at(firstIsPlain ? 0 : 1);
    const Logging::LogListEntry blue = fixture.panel.at(firstIsPlain ? 1 : 0);
    QCOMPARE(plain.comments(-1), QStringLiteral("no colour"));
    // A marker without a valid colour gets the default marker colour. Its out point stays null,
    // since a marker carries a single time.
    QCOMPARE(plain.color(-1), Markers::defaultMarkerColor());
    QCOMPARE(plain.in(-1), tc("10:02:00:00"));
    QVERIFY(plain.out(-1).isNull());
    QCOMPARE(blue.comments(-1), QStringLiteral("blue"));
    QCOMPARE(blue.color(-1), QColor(Qt::blue));
    QCOMPARE(stack->undoText(), QStringLiteral("Import Markers"));
}

void TestLoggingPanelImport::whatIsThereAlreadyIsTold_data()
{
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("told");
    // The table holds A, B and C at 10:01, 10:03 and 10:05, a minute each.
    const QStringList all {"10:01:00:00", "10:03:00:00", "10:05:00:00"};
    // The test gives each imported in point an out point one minute later, which is how long the
    // existing entries last. That makes these three match A, B and C exactly.
    QTest::newRow("all there") << all << false << 3 << "Added 0 log entries.\nSkipped 3 already there.";
    // 10:01 is already there while 10:07 and 10:08 are new: 3 entries plus 2 make 5.
    QTest::newRow("one there") << QStringList {"10:01:00:00", "10:07:00:00", "10:08:00:00"} << false << 5
                               << "Added 2 log entries.\nSkipped 1 already there.";
    // Both reasons occur at once and each gets its own line. 10:03 is there already, 11:00 is past
    // the end, and only 10:07 is added, giving 4 entries and the singular "1 log entry".
    QTest::newRow("one there, one outside") << QStringList {"10:03:00:00", "10:07:00:00",
        "11:00:00:00"} << false << 4 << "Added 1 log entry.\nSkipped 1 already there.\nSkipped 1 outside the clip.";
    // Replaced in place, none left out: the table shows what came.
    QTest::newRow("all replaced") << all << true << 3 << QString();
}

// An import that leaves records out says how many were added and why the others were not;
// one that adds them all says nothing more than the rows it selects.
void TestLoggingPanelImport::whatIsThereAlreadyIsTold()
{
    QFETCH(QStringList, imported);
    QFETCH(bool, replace);
    QFETCH(int, count);
    QFETCH(QString, told);
    Fixture fixture;
    fixture.add({"10:01:00:00", "10:03:00:00", "10:05:00:00"});
    QList<Qorm::LogEntryData> records;
    for (const QString &in : imported) {
        QStringList out = in.split(':');
        // Adds one minute and pads to two digits: "10:01:00:00" splits into 10, 01, 00, 00, the
        // second part becomes "02", and the out point is "10:02:00:00". Nothing carries into the
        // hours, so the in points in the data must stay below minute 59.
        out[1] = QStringLiteral("%1").arg(out.at(1).toInt() + 1, 2, 10, QLatin1Char('0'));
        records << record(QStringLiteral("N") + in, in, out.join(':'));
    }
    if (!told.isEmpty())
        fixture.calls.answerNext(QMessageBox::Ok);
    fixture.panel.importLogEntries(records, importOptions(replace, true));
    QCOMPARE(fixture.panel.count(), count);
    QCOMPARE(fixture.calls.boxes().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(fixture.calls.boxes().first().text, told);
}

// The import calls themselves must refuse when the panel is read-only or has no sequence, whatever
// the menu or the dialog let through. Both entry points are tried on the read-only panel.
void TestLoggingPanelImport::guards()
{
    {
        Fixture fixture;
        fixture.panel.setReadOnly(true);
        fixture.panel.importLogEntries({record("X", "10:02:00:00")}, AssetIO::ImportOptions());
        fixture.panel.importMarkers(
            {Qorm::OldCaptureMarker(tc("10:02:00:00"), QString(), Qt::red)}, AssetIO::ImportOptions());
        QCOMPARE(fixture.panel.count(), 0);
    }
    // Passing false leaves the panel without a sequence, so there is no clip to place the record
    // in.
    Fixture unbound(false);
    unbound.panel.importLogEntries({record("X", "10:02:00:00")}, AssetIO::ImportOptions());
    QCOMPARE(unbound.panel.count(), 0);
    // The stack is shared by both fixtures, so this one check covers the read-only and the unbound
    // case: a refused import must not leave an empty command behind.
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestLoggingPanelImport::noDialogForWhatCannotBeImported_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("several");

    QTest::newRow("read-only") << true << false;
    QTest::newRow("several sequences shown") << false << true;
}

void TestLoggingPanelImport::noDialogForWhatCannotBeImported()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, several);

    Fixture fixture(!several);
    // Two sequences shown together give an import no single target, so the panel has to decline
    // before it asks for a file.
    if (several)
        fixture.panel.setSequences({fixture.sequence, loggingSequence("11:00:00:00", "11:10:00:00", 8)});
    fixture.panel.setReadOnly(readOnly);
    // This handler is bait. If a dialog opened, it would use the handler up and pending() would
    // drop to 0; the test wants it still waiting at the end.
    fixture.calls.dialogNext([](QDialog *) { return int(QDialog::Accepted); });
    // ignoreMessage() does more than silence the warning: the test fails if the message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, " - no single clip/sequence that takes edits. can't import");
    fixture.d()->onImport();
    QCOMPARE(fixture.calls.pending(), 1);
}

void TestLoggingPanelImport::drops_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("dialog");

    // The space in the name checks that the path reaches the dialog decoded. The test never
    // creates the file, because it only looks at the path shown and then cancels.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/dropped log.csv"));
    QTest::newRow("one local file") << QList<QUrl> {file} << false << QString() << true;
    // Only a single local file opens the dialog. More than one file, or a URL that is not local,
    // is passed over without a warning; the read-only panel is the one case that logs one.
    QTest::newRow("two files") << QList<QUrl> {file, QUrl::fromLocalFile("/tmp/b.csv")} << false << QString() << false;
    QTest::newRow("remote URL") << QList<QUrl> {QUrl("https://example.com/a.csv")} << false << QString() << false;
    QTest::newRow("read-only") << QList<QUrl> {file} << true << " - readonly. can't import" << false;
}

void TestLoggingPanelImport::drops()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, readOnly);
    QFETCH(QString, warning);
    QFETCH(bool, dialog);

    Fixture fixture;
    fixture.panel.setReadOnly(readOnly);
    QString path;
    // Notes the path the dialog was opened with and then cancels, so nothing is imported.
    fixture.calls.dialogNext([&](QDialog *shown) {
        path = shown->findChild<QLineEdit *>("lineEdit_ImportPath")->text();
        return int(QDialog::Rejected);
    });
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // Emitting the model's signal stands in for a real drag and drop, which would need mouse
    // events on a visible table.
    emit fixture.model()->filesDropped(urls);
    QCOMPARE(fixture.calls.pending(), dialog ? 0 : 1);
    if (dialog)
        QCOMPARE(path, urls.first().toLocalFile());
}

void TestLoggingPanelImport::menuImportThroughTheDialog()
{
    // A stub replaces the CSV reader. It ignores the bytes and always returns P and Q with times
    // counted from the clip's start, so the test covers the way through menu and dialog and not
    // the parsing.
    AssetIO::setLogEntryReader(
        AssetIO::ImportExportLogEntries, AssetIO::ImportExportCSV, [](const QByteArray &, QString *) {
            return QList<Qorm::LogEntryData> {record("P", "00:00:01:00"), record("Q", "00:00:02:00")};
        });
    const QString path = m_dir.filePath(QStringLiteral("menu import.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("two\n");
    file.close();

    Fixture fixture;
    // The menu choice and the dialog handler are queued before the context menu is requested,
    // because both are used up inside that one emit.
    fixture.calls.chooseNext(QStringLiteral("Import..."));
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        // Files are read off the GUI thread: the read is waited for, as the dialog's own loop would.
        QSignalSpy read(dialog, &LoggingImportDialog::readFinished);
        dialog->setImportPath(path);
        // wait() only notices a signal that arrives while it runs, so the read must finish through
        // the event loop after setImportPath() has returned. On a timeout the dialog is cancelled,
        // and the name check at the end fails.
        if (!read.wait())
            return int(QDialog::Rejected);
        // click() flips the box, so this counts on it starting ticked. Unticked, the stub's
        // 00:00:01:00 becomes 10:00:01:00, the time looked up at the end.
        dialog->findChild<QCheckBox *>("checkBox_absolute")->click();
        dialog->accept();
        return int(QDialog::Accepted);
    });
    emit fixture.table()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    QCOMPARE(names(fixture), (QStringList {"P", "Q"}));
    QVERIFY(fixture.model()->indexForEntry(tc("10:00:01:00"), Media::Timecode()).isValid());
    QCOMPARE(selectedNames(fixture), (QStringList {"P", "Q"}));
}

void TestLoggingPanelImport::cancelledDialogImportsNothing()
{
    Fixture fixture;
    fixture.calls.dialogNext([](QDialog *) { return int(QDialog::Rejected); });
    fixture.d()->onImport();
    // The queued handler was used, so the dialog did open. The empty table is therefore the result
    // of cancelling and not of a dialog that never appeared.
    QCOMPARE(fixture.calls.pending(), 0);
    QCOMPARE(fixture.panel.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestLoggingPanelImport::ownXmlThroughTheDialog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("listed");
    // The bytes come from the program's own writer, so the first row is a round trip: what the
    // export writes, the import has to read back. The other rows are damaged or altered forms of
    // the same document.
    const QByteArray written = AssetIO::logEntriesToXML(
        {record("P", "10:00:01:00", "10:00:02:00"), record("Q", "10:00:03:00")}, AssetIO::ExportOptions());
    QTest::newRow("whole document") << written << "Read 2 log entries" << QStringList {"E", "P", "Q"};
    // A file that reads as nothing says why, and the clip keeps its entries.
    QTest::newRow("truncated document") << written.left(written.size() - 40)
                                        << "was refused: Premature end of document. (line " << QStringList {"E"};
    // Adds a row for each form that must be refused as a whole. Even when the document still
    // contains P and Q, only E may be left in the table.
    for (const HostileXml::Form &form : HostileXml::refusedWhole(written, "qorm"))
        QTest::newRow(qPrintable(form.name)) << form.bytes << "was refused: " + form.refusal << QStringList {"E"};
}

void TestLoggingPanelImport::ownXmlThroughTheDialog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    QFETCH(QStringList, listed);
    AssetIO::registerLogReaders();
    const QString path = m_dir.filePath(QStringLiteral("entries.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The expected summary also says which way the test goes: a row whose text starts with "was
    // refused" expects a warning, a message box and no import.
    const bool refused = summary.startsWith(QLatin1String("was refused"));

    Fixture fixture;
    // E lies at 10:00:04:00, clear of the imported times, so it is neither skipped nor replaced.
    // It shows that the clip keeps its own entries in both outcomes.
    fixture.panel.importLogEntries({record("E", "10:00:04:00")}, AssetIO::ImportOptions());
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    QString shownSummary;
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        // Files are read off the GUI thread: the read is waited for, as the dialog's own loop would.
        QSignalSpy read(dialog, &LoggingImportDialog::readFinished);
        dialog->setImportPath(path);
        if (!read.wait())
            return int(QDialog::Rejected);
        // The file's times are the clip's (an earlier import may have left the box unticked).
        dialog->findChild<QCheckBox *>("checkBox_absolute")->setChecked(true);
        shownSummary = dialog->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
        if (refused) {
            // Accepting after a refused read brings up a message box, so its answer has to be
            // queued before accept() is called.
            fixture.calls.answerNext(QMessageBox::Ok);
            dialog->accept();
            return int(QDialog::Rejected);
        }
        dialog->accept();
        return int(QDialog::Accepted);
    });
    fixture.d()->onImport();
    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    QVERIFY2(shownSummary.contains(summary), qPrintable(shownSummary));
    QCOMPARE(names(fixture), listed);
    if (!refused) {
        // Looking P up by in and out together shows that the out point survived the XML as well as
        // the in point.
        QVERIFY(fixture.model()->indexForEntry(tc("10:00:01:00"), tc("10:00:02:00")).isValid());
        QCOMPARE(fixture.panel.at(0).name(-1).isEmpty(), false);
    }
}

// Each file describes two entries, at 10:00:01 and 10:00:03, in a different text format. The in
// and out columns hold the times at which the first must be found after the import.
void TestLoggingPanelImport::textFormatsThroughTheDialog_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A time without a name in brackets closes the entry before it: 10:00:02 becomes P's out point
    // and makes no entry of its own. That is why three times give two entries.
    QTest::newRow("transcript") << "entries.txt"
                                << QByteArray("Notes\n10:00:01 [P]\nfirst\n10:00:02\n10:00:03 [Q]\nsecond\n")
                                << QStringList {"E", "P", "Q"} << "10:00:01:00"
                                << "10:00:02:00";
    // The suffix is .txt as for the transcript, so the head of the file has to tell the formats
    // apart. Cues have no names, hence the two empty strings, which sort before "E".
    QTest::newRow("SubRip cues") << "cues.txt"
                                 << QByteArray("1\r\n10:00:01,000 --> 10:00:02,000\r\nfirst\r\n\r\n"
                                               "2\r\n10:00:03,000 --> 10:00:03,500\r\nsecond\r\n")
                                 << QStringList {"", "", "E"} << "10:00:01:00"
                                 << "10:00:02:00";
    QTest::newRow("Avid subtitle") << "subtitles.txt"
                                   << QByteArray("<begin subtitles>\n\n10:00:01:00 10:00:02:00\nfirst\n\n"
                                                 "10:00:03:00 10:00:03:12\nsecond\n\n<end subtitles>")
                                   << QStringList {"", "", "E"} << "10:00:01:00"
                                   << "10:00:02:00";
    // The file runs at 25 frames a second, so the last frame before 10:00:02:00 is 10:00:01:24.
    QTest::newRow("ALE") << "clips.ale"
                         << QByteArray(
                                "Heading\nFPS\t25\n\nColumn\nName\tTracks\tStart\tEnd\tComments\n\nData\n"
                                "P\tV1\t10:00:01:00\t10:00:02:00\tfirst\nQ\tV1\t10:00:03:00\t10:00:03:12\tsecond\n")
                         << QStringList {"E", "P", "Q"} << "10:00:01:00"
                         << "10:00:01:24"; // the frame before the exclusive End
    // A format whose reader keeps the file's times: the import itself takes no out point before
    // its in point.
    QTest::newRow("CSV, out before in") << "entries.csv"
                                        << QByteArray("In;Out;Name;Comment;Rating\n10:00:01:00;10:00:00:10;P;first;3\n"
                                                      "10:00:03:00;10:00:03:12;Q;second;3\n")
                                        << QStringList {"E", "P", "Q"} << "10:00:01:00"
                                        << "";
}

// The logging import's text formats, chosen by the file's suffix and head, read into the clip
// at the file's times once the user accepts.
void TestLoggingPanelImport::textFormatsThroughTheDialog()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, listed);
    QFETCH(QString, in);
    QFETCH(QString, out);
    AssetIO::registerLogReaders();
    // The suffix of the file name takes part in choosing the format, so the file is written under
    // the name from the data row.
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Fixture fixture;
    fixture.panel.importLogEntries({record("E", "10:00:04:00")}, AssetIO::ImportOptions());
    QString shownSummary;
    QStringList beforeAccept;
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        // Files are read off the GUI thread: the read is waited for, as the dialog's own loop would.
        QSignalSpy read(dialog, &LoggingImportDialog::readFinished);
        dialog->setImportPath(path);
        if (!read.wait())
            return int(QDialog::Rejected);
        dialog->findChild<QCheckBox *>("checkBox_absolute")->setChecked(true);
        shownSummary = dialog->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
        // Taken after the read has finished but before the user accepts. It must still be only E:
        // reading and summarising a file may not touch the clip.
        beforeAccept = names(fixture);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    fixture.d()->onImport();
    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    QVERIFY2(shownSummary.contains(QLatin1String("Read 2 log entries")), qPrintable(shownSummary));
    QCOMPARE(beforeAccept, QStringList {"E"});
    QCOMPARE(names(fixture), listed);
    QVERIFY(fixture.model()->indexForEntry(tc(in), tc(out)).isValid());
}

void TestLoggingPanelImport::unreadEntriesImportNothing_data()
{
    QTest::addColumn<bool>("markers");
    QTest::addColumn<bool>("replace");
    for (const bool markers : {false, true}) {
        for (const bool replace : {false, true})
            QTest::addRow("%s, %s", markers ? "markers" : "log entries", replace ? "replace" : "append")
                << markers << replace;
    }
}

// While the clip's entries could not be read, an import adds nothing (it would go in beside the
// entries it replaces or that are there already) and says why; once they are read it imports.
void TestLoggingPanelImport::unreadEntriesImportNothing()
{
    QFETCH(bool, markers);
    QFETCH(bool, replace);
    // Starts unbound so that the provider can be loaded with an entry and a failure before the
    // panel makes its first read.
    Fixture fixture(false);
    fixture.provider->store(QStringLiteral("stored"), tc("10:01:00:00"), tc("10:02:00:00"));
    // Only the first read fails; the one set off later by onTimeout() succeeds.
    fixture.provider->readFailures = 1;
    fixture.sequence->setName(QStringLiteral("Bars and Tone"), false);
    fixture.panel.setSequence(fixture.sequence);
    fixture.panel.setInterface(&fixture.preview);
    // The failure reaches the model asynchronously. Importing before it is known would test an
    // import during a read, which is a different case.
    QTRY_VERIFY(fixture.model()->unread().worthTelling());
    // Throws away the calls recorded while binding, so the check at the end sees only what
    // happened from the import on.
    fixture.provider->takeCalls();
    const auto import = [&] {
        if (markers)
            fixture.panel.importMarkers(
                {Qorm::OldCaptureMarker(tc("10:01:00:00"), QStringLiteral("N said"), QColor(Qt::red))},
                importOptions(replace, true));
        else
            fixture.panel.importLogEntries({record("N", "10:01:00:00", "10:02:00:00")}, importOptions(replace, true));
    };
    fixture.calls.answerNext(QMessageBox::Ok);
    import();
    QCOMPARE(fixture.calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = fixture.calls.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.text,
        QStringLiteral("The log entries of Bars and Tone could not be read: the metadata service cannot be reached (no "
                       "word why). They are read again once it answers. Nothing was imported: import again once they "
                       "are read."));
    QCOMPARE(fixture.panel.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
    // Calls the model's timer slot directly instead of waiting for the retry to come round.
    fixture.model()->impl()->onTimeout();
    // Exactly one entry, the stored one. The refused import was not kept back and carried out once
    // the read worked, and the provider got no add, update or delete.
    QTRY_COMPARE(fixture.panel.count(), 1);
    QCOMPARE(fixture.provider->takeCalls().filter(QRegularExpression(QStringLiteral("^(add|update|delete) "))),
        QStringList());
}

void TestLoggingPanelImport::importWaitsForTheEntriesRead_data()
{
    QTest::addColumn<bool>("markers");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("moved");
    // A replacing import is not combined with the change of clip: that outcome is tested with
    // appending only.
    for (const bool markers : {false, true}) {
        const char *kind = markers ? "markers" : "log entries";
        QTest::addRow("%s, read", kind) << markers << false << false;
        QTest::addRow("%s, replacing, read", kind) << markers << true << false;
        QTest::addRow("%s, another clip shown before the read", kind) << markers << false << true;
    }
}

// While the shown clip's entries are being read, an import waits for them: matched against the
// none shown meanwhile, it would add again what the clip holds. Once they are in it skips or
// replaces what is at the same times and adds the rest; when the table has gone to another clip
// first, it imports nothing and says so. It tells its end either way.
void TestLoggingPanelImport::importWaitsForTheEntriesRead()
{
    QFETCH(bool, markers);
    QFETCH(bool, replace);
    QFETCH(bool, moved);
    Fixture fixture(false);
    // The stored entry must have the same times as the incoming one to count as already there.
    // Markers come without an out point, so for them it is stored without one too.
    const int stored = fixture.provider->store(
        QStringLiteral("stored"), tc("10:01:00:00"), markers ? Media::Timecode() : tc("10:02:00:00"));
    // The semaphore starts with no permits, so the load on the worker thread stops at the gate
    // until the test releases it.
    QSemaphore loads;
    fixture.provider->onWorker = true;
    fixture.provider->loadGate = &loads;
    // A failed check returns from the test early. The guard then still frees the blocked worker,
    // and being declared after the semaphore and the fixture, it runs before either is destroyed.
    const auto letGo = qScopeGuard([&] { loads.release(100); });
    fixture.sequence->setName(QStringLiteral("Bars and Tone"), false);
    fixture.panel.setSequence(fixture.sequence);
    fixture.panel.setInterface(&fixture.preview);
    // Waits until the load really stands at the gate, so the import below is certain to start in
    // the middle of a read.
    QTRY_COMPARE(fixture.provider->atGate.load(), 1);

    int ended = 0;
    const auto done = [&ended] { ++ended; };
    if (markers)
        fixture.panel.importMarkers({Qorm::OldCaptureMarker(tc("10:01:00:00"), QStringLiteral("N said"), Qt::red),
                                        Qorm::OldCaptureMarker(tc("10:04:00:00"), QStringLiteral("M said"), Qt::red)},
            importOptions(replace, true), done);
    else
        fixture.panel.importLogEntries(
            {record("N", "10:01:00:00", "10:02:00:00"), record("M", "10:04:00:00", "10:05:00:00")},
            importOptions(replace, true), done);
    // While the read is held back, the import must have no visible effect: no end reported, no
    // row, no undo command.
    QCOMPARE(ended, 0);
    QCOMPARE(fixture.panel.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);

    const Qorm::SequencePtr other = loggingSequence("11:00:00:00", "11:10:00:00", 8);
    if (moved)
        fixture.panel.setSequence(other);
    // Queued before the gate opens, because the message box comes up from the event loop while the
    // test waits for the end.
    fixture.calls.answerNext(QMessageBox::Ok);
    // Far more permits than one load needs, so the other clip's load passes as well when the table
    // has moved on.
    loads.release(100);
    QTRY_COMPARE(ended, 1);
    const QList<ModalCalls::MessageBox> boxes = fixture.calls.boxes();
    if (moved) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.first().text,
            QStringLiteral("Nothing was imported into Bars and Tone: the log table showed another clip before its log "
                           "entries were read."));
        // Waits for the other clip's own read before counting, so an entry wrongly added there
        // would have had time to show up.
        QTRY_VERIFY(fixture.model()->hasRead({other}));
        QCOMPARE(fixture.panel.count(), 0);
        QCOMPARE(QormUndoStack::instance()->count(), 0);
        return;
    }
    QCOMPARE(boxes.size(), replace ? 0 : 1);
    if (!replace)
        QCOMPARE(boxes.first().text,
            markers ? QStringLiteral("Added 1 marker.\nSkipped 1 already there.")
                    : QStringLiteral("Added 1 log entry.\nSkipped 1 already there."));
    // Two entries either way: the stored one, kept or replaced, and M at 10:04:00:00, which
    // matches nothing.
    QCOMPARE(fixture.panel.count(), 2);
    // The row is looked up by the id the provider gave the stored entry. A replace must therefore
    // update that same entry; deleting it and adding a new one would not be found here.
    const QModelIndex there = fixture.model()->indexForEntryByDatabaseID(stored, Logging::ColumnComment);
    QCOMPARE(there.data().toString(), replace ? QStringLiteral("N said") : QStringLiteral("stored"));
    // A replacing import leaves nothing out and so shows no message, which means the answer queued
    // earlier is still unused.
    QCOMPARE(fixture.calls.pending(), replace ? 1 : 0);
}

void TestLoggingPanelImport::exportHandsTheSelection()
{
    Fixture fixture;
    fixture.sequence->setName(QStringLiteral("Reel 4"), false);
    fixture.add({"10:01:00:00", "10:03:00:00", "10:05:00:00"});
    // Leaves out the middle row, so an export that took a whole range or the whole table would
    // hand over B and fail.
    fixture.selectRows({0, 2});
    QString baseName;
    QString title;
    QList<Qorm::LogEntryData> records;
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<MetaDataExportDialog *>(shown);
        baseName = dialog->exportBaseName();
        records = dialog->logEntries();
        title = dialog->windowTitle();
        // The dialog is cancelled once its contents are noted, so no file is written.
        return int(QDialog::Rejected);
    });
    fixture.calls.chooseNext(QStringLiteral("Export..."));
    emit fixture.table()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(fixture.calls.pending(), 0);
    QCOMPARE(baseName, QStringLiteral("Reel 4_logentries"));
    QCOMPARE(title, QStringLiteral("Markers Export"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].name(), QStringLiteral("A"));
    QCOMPARE(records[1].name(), QStringLiteral("C"));
}

void TestLoggingPanelImport::exportWithoutSelectionOpensNothing()
{
    Fixture fixture;
    fixture.add({"10:01:00:00"});
    fixture.selectRows({});
    // No dialog handler is queued, so if a dialog opened it would be listed as unexpected.
    fixture.d()->onExport();
    QVERIFY(fixture.calls.unexpected().isEmpty());
}

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(TestLoggingPanelImport)
#include "tst_loggingpanelimport.moc"
