/*
 * Drives the import dialog for log entries and markers from choosing a path to taking the result,
 * with scripted modal calls in place of real boxes and file choosers. A path leads to a format
 * guess, a read on a worker thread, a summary, and then entries once the import is accepted. Most
 * tests use a simple reader that makes one entry per line, while a few register the program's real
 * readers. Readers and settings are shared by the whole process, so they are reset before each
 * test. Because reads finish later, tests wait for the dialog's signal or poll before they
 * compare.
 */
#include "HostileXml.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"

#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/AvidLists.h"
#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/LogEntryCSV.h"
#include "interchange/assetio/LogReaderRegistration.h"
#include "interchange/assetio/LogReaders.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/Transcript.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace AssetIO;

using Entries = QList<Qorm::LogEntryData>;

namespace {

// A null out time gives an entry with a default-constructed timecode, which stands for no out
// point. The colour is set only when a valid one is passed, so other entries keep the default.
Qorm::LogEntryData logEntry(const char *in, const char *out, const QString &name, const QString &comment,
    int rating = 3, const QColor &color = QColor())
{
    Qorm::LogEntryData entry(QImage(), name, interpretTimecode(QString::fromLatin1(in)),
        out ? interpretTimecode(QString::fromLatin1(out)) : Media::Timecode(), comment, rating);
    if (color.isValid())
        entry.setColor(color);
    return entry;
}

// The keys the dialog stores its choices under, four for each import type. init() removes them,
// and the tests that expect nothing stored walk the same list, so a new key belongs here too.
const char *const settingPaths[] = {"log-import/logentries/format", "log-import/logentries/folder",
    "log-import/logentries/replace-existing", "log-import/logentries/absolute", "log-import/markers/format",
    "log-import/markers/folder", "log-import/markers/replace-existing", "log-import/markers/absolute"};

// An invalid QVariant is what the tests take as "nothing stored".
QVariant setting(const char *path)
{
    return Settings::instance()->value(Settings::Key(path));
}

// A reader that gives one entry per line of the file, named by the line.
QList<Qorm::LogEntryData> linesReader(const QByteArray &bytes, QString * = nullptr)
{
    QList<Qorm::LogEntryData> entries;
    // Splitting "a\nb\n" gives "a", "b" and an empty piece; the empty one is dropped, so the
    // result is two entries. A file of just "\n" gives none.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        Qorm::LogEntryData entry;
        entry.setName(QString::fromUtf8(line), true);
        entries << entry;
    }
    return entries;
}

// A dialog wired for tests, with short ways to its widgets by object name. The order of the
// members matters: the scripted calls and the fields are made before the dialog that refers to
// them and destroyed after it, and the spy comes last because it needs the dialog.
struct Dialog
{
    explicit Dialog(ImportExportType type = ImportExportLogEntries)
    {
        // The script and the field source are in place before the import type is set, so nothing
        // the dialog does on taking the type can miss them.
        dialog.setModalCalls(&calls);
        // The lambda returns the fields as they are when the dialog asks, so a test may fill them
        // after construction, as long as it does so before the read.
        dialog.setCustomFieldSource([this] { return fields; });
        dialog.setImportType(type);
    }
    QLineEdit *path() const { return dialog.findChild<QLineEdit *>("lineEdit_ImportPath"); }
    QString summary() const { return dialog.findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(); }
    QRadioButton *radio(const QString &name) const { return dialog.findChild<QRadioButton *>(name); }
    QCheckBox *box(const QString &name) const { return dialog.findChild<QCheckBox *>(name); }
    QTimer *timer() const { return dialog.findChild<QTimer *>("readTimer"); }
    // Gives the object name of the checked format button, or an empty string when none is checked.
    QString checked() const
    {
        for (const char *name : {"radioButton_XML", "radioButton_CSV", "radioButton_Transcript",
                 "radioButton_avidSubtitle", "radioButton_avidMarkers", "radioButton_avidLogExchange"}) {
            if (radio(name)->isChecked())
                return name;
        }
        return QString();
    }
    void press(QDialogButtonBox::StandardButton which)
    {
        // click() does nothing on a disabled button, so a test that depends on the press must have
        // the button enabled.
        dialog.findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
    }
    // Files are read off the GUI thread: the path is set and its read waited for.
    [[nodiscard]] bool setPath(const QString &path)
    {
        // The spy has counted since construction, so the wait is for a rise and not for a first
        // signal. Any earlier read that ends during the wait would count as well; a test that
        // needs this read alone must start with no other under way.
        const int before = reads.count();
        dialog.setImportPath(path);
        return QTest::qWaitFor([&] { return reads.count() > before; });
    }

    ScriptedModalCalls calls;
    QList<Qorm::CustomMetaDataFieldData> fields;
    LoggingImportDialog dialog;
    // Created before the constructor body runs, so a read started by setting the import type is
    // counted too.
    QSignalSpy reads {&dialog, &LoggingImportDialog::readFinished};
};

} // namespace

class TestLoggingImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void pathWithBlanks();
    void formatFromSuffix_data();
    void formatFromSuffix();
    void failures_data();
    void failures();
    void specialFiles_data();
    void specialFiles();
    void typedPathReadOncePaused();
    void fileChooser();
    void customFieldsRekeyed();
    void streamedFormatReadAgainOnImport();
    void largeCsvLogsLittle();
    void choicesKeptPerType();
    void storedFormatNotOffered();
    void cancelStoresNothing();
    void countsInTheirNumber_data();
    void countsInTheirNumber();
    void opensOnAFolderThatExists_data();
    void opensOnAFolderThatExists();
    void importWithNothingRead_data();
    void importWithNothingRead();
    void importTakesATypedPathAtOnce();
    void readsOffTheGuiThread();
    void ownFilesReadBack_data();
    void ownFilesReadBack();
    void refusedFileSaysWhy_data();
    void refusedFileSaysWhy();

private:
    // One folder for the whole run: files from earlier tests and rows stay in it, and writing the
    // same name again replaces the content.
    QTemporaryDir m_dir;
    QString file(const QString &name, const QByteArray &bytes);
};

// Stops the whole run when the file cannot be written, since the checks after it would otherwise
// fail for a misleading reason. The file is closed on return, so the dialog sees its full content.
QString TestLoggingImportDialog::file(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestLoggingImportDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::setConfFile(m_dir.filePath(QStringLiteral("zuredi.conf")));
    // A home of the test's own, whose desktop folder the tests make and take away.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    // Set before the first dialog exists, so the home folder it falls back on is this one and not
    // the user's.
    qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
    // The desktop folder is looked up through a file in the configuration folder. Without this
    // line a user's own setting could name another desktop than home/Desktop.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home/.config"))));
}

void TestLoggingImportDialog::init()
{
    // Choices stored by one test would otherwise change the path, format and boxes the next dialog
    // opens with.
    for (const char *path : settingPaths)
        Settings::instance()->remove(Settings::Key(path));
    // The registry is emptied first so that real readers registered by an earlier test cannot
    // remain. Log entries then get the line reader for five formats, but markers get one for Avid
    // markers alone; a marker test that needs entries has to choose that format or register
    // readers itself.
    clearLogEntryReaders();
    for (ImportExportFormat format : {ImportExportXML, ImportExportCSV, ImportExportTranscript,
             ImportExportAvidSubtitle, ImportExportAvidLogExchange})
        setLogEntryReader(ImportExportLogEntries, format, linesReader);
    setLogEntryReader(ImportExportMarkers, ImportExportAvidMarkers, linesReader);
}

void TestLoggingImportDialog::cleanup()
{
    clearLogEntryReaders();
}

void TestLoggingImportDialog::form()
{
    Dialog d;
    QCOMPARE(d.dialog.objectName(), QStringLiteral("LoggingImport"));
    QVERIFY(!d.path()->accessibleName().isEmpty());
    QCOMPARE(d.dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->text(),
        QStringLiteral("Import"));
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Import Log Entries"));
    QVERIFY(d.radio("radioButton_Transcript")->isEnabled());
    // The Avid markers format is offered for markers and the transcript for log entries; the
    // second dialog below checks the reverse.
    QVERIFY(!d.radio("radioButton_avidMarkers")->isEnabled());
    QCOMPARE(d.checked(), QStringLiteral("radioButton_XML"));
    // Nothing stored: a folder that exists, nothing read, the default options.
    QVERIFY(d.path()->text().endsWith(QDir::separator()));
    QVERIFY(QFileInfo(d.path()->text()).isDir());
    QCOMPARE(d.summary(), QString());
    QCOMPARE(d.box("checkBox_replaceExisting")->isChecked(), false);
    QCOMPARE(d.box("checkBox_absolute")->isChecked(), true);

    // Both dialogs live at the same time, which shows that the type belongs to the dialog and is
    // not shared.
    Dialog markers(ImportExportMarkers);
    QCOMPARE(markers.dialog.windowTitle(), QStringLiteral("Import Markers"));
    QVERIFY(!markers.radio("radioButton_Transcript")->isEnabled());
    QVERIFY(markers.radio("radioButton_avidMarkers")->isEnabled());
}

void TestLoggingImportDialog::pathWithBlanks()
{
    const QString path = file(QStringLiteral("my log notes.csv"), "first\nsecond\n");
    Dialog d;
    // The blanks around the path are dropped before the file is opened; those inside the name have
    // to stay.
    QVERIFY(d.setPath(QStringLiteral("  ") + path + QStringLiteral(" ")));
    QCOMPARE(d.checked(), QStringLiteral("radioButton_CSV"));
    QCOMPARE(d.summary(), QStringLiteral("Summary of results for %1\n\nRead 2 log entries\n\n").arg(path));
    d.press(QDialogButtonBox::Ok);
    // The result can be checked right after the press because this reader's entries were kept from
    // the first read, so no second read delays the closing.
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(d.dialog.entries().size(), 2);
    QCOMPARE(d.dialog.entries()[1].name(), QStringLiteral("second"));
    // The trimmed path is stored, though the key speaks of a folder.
    QCOMPARE(setting("log-import/logentries/folder").toString(), path);
}

void TestLoggingImportDialog::formatFromSuffix_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("checked");

    const int entries = ImportExportLogEntries;
    const int markers = ImportExportMarkers;
    // Padding that places the subtitle marker, 15 bytes long, around the 1024 bytes the format
    // guess looks at.
    const QByteArray pad1000(1000, 'x');
    const QByteArray pad1030(1030, 'x');
    QTest::newRow("CSV upper case") << entries << "NOTES.CSV" << QByteArray("a\n") << "radioButton_CSV";
    QTest::newRow("XML mixed case") << entries << "Notes.Xml" << QByteArray("a\n") << "radioButton_XML";
    QTest::newRow("ALE upper case") << entries << "REEL.ALE" << QByteArray("a\n") << "radioButton_avidLogExchange";
    QTest::newRow("text is a transcript")
        << entries << "talk.TXT" << QByteArray("[00:01] hi\n") << "radioButton_Transcript";
    QTest::newRow("subtitles at the start")
        << entries << "subs.txt" << QByteArray("@ BEGIN Subtitles\n") << "radioButton_avidSubtitle";
    // 1000 + 15 = 1015 bytes, so the marker lies whole within the first 1024 and is found. It is
    // in lower case here and mixed case in the row before, so case does not matter.
    QTest::newRow("subtitles before byte 1024")
        << entries << "subs.txt" << QByteArray(pad1000 + "begin subtitles") << "radioButton_avidSubtitle";
    // Here the marker begins before byte 1024 and ends after it. Half a marker does not count, and
    // the file is taken for a transcript.
    QTest::newRow("subtitles across byte 1024")
        << entries << "subs.txt" << QByteArray(pad1000 + "xxxxxxxxxxxxbegin subtitles") << "radioButton_Transcript";
    QTest::newRow("subtitles after byte 1024")
        << entries << "subs.txt" << QByteArray(pad1030 + "begin subtitles") << "radioButton_Transcript";
    // The length is given because the literal holds a zero byte at which a plain conversion would
    // stop. The text has 20 bytes and the 21st is the literal's own closing zero. The marker
    // behind the zero must not be found.
    QTest::newRow("subtitles after a zero byte")
        << entries << "subs.txt" << QByteArray("abc\0 begin subtitles", 21) << "radioButton_Transcript";
    // A suffix that says nothing leaves the format as it was, here the default XML.
    QTest::newRow("other suffix keeps the format") << entries << "notes.dat" << QByteArray("a\n") << "radioButton_XML";
    QTest::newRow("markers: text changes nothing")
        << markers << "subs.txt" << QByteArray("begin subtitles") << "radioButton_XML";
    // A suffix may not select a format that is not offered for the type, so the choice stays on
    // XML.
    QTest::newRow("markers: ALE not offered") << markers << "reel.ale" << QByteArray("a\n") << "radioButton_XML";
    QTest::newRow("markers: CSV") << markers << "m.csv" << QByteArray("a\n") << "radioButton_CSV";
}

void TestLoggingImportDialog::formatFromSuffix()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, checked);

    const QString path = file(name, bytes);
    Dialog d {ImportExportType(type)};
    // For markers, XML and CSV have no reader in this test. The read still ends with its signal,
    // so the wait succeeds and the chosen format can be compared.
    QVERIFY(d.setPath(path));
    QCOMPARE(d.checked(), checked);
}

void TestLoggingImportDialog::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");

    QTest::newRow("blanks only") << "   " << false << "No import file specified.";
    QTest::newRow("missing") << "gone.csv" << false << "The file %1 does not exist.";
    // Both faults apply here, and the missing file is the one reported: existence is checked
    // before the suffix is judged.
    QTest::newRow("missing document") << "Notes.docx" << false << "The file %1 does not exist.";
    QTest::newRow("document") << "Notes.DOCX" << true
                              << "The file %1 looks like a document.\n\nTry putting the document contents into a "
                                 "txt file and re-importing.";
    QTest::newRow("spreadsheet") << "Sheet.ODS" << true
                                 << "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv "
                                    "file and re-importing.";
    QTest::newRow("empty") << "empty.csv" << true << "The file %1 was empty.";
}

void TestLoggingImportDialog::failures()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, message);

    QString path = name;
    // A name of blanks is passed as it stands. Others become a path in the test's folder, with the
    // file written or left out as the row says.
    if (!name.trimmed().isEmpty())
        path = create ? file(name, name == "empty.csv" ? QByteArray() : QByteArray("a\n")) : m_dir.filePath(name);
    Dialog d;
    QVERIFY(d.setPath(path));
    // Text without a place marker is compared as it is, since arg() would print a warning when it
    // has nothing to replace.
    QCOMPARE(d.summary(), message.contains("%1") ? message.arg(path) : message);
}

void TestLoggingImportDialog::specialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString notRegular = QStringLiteral("The file %1 is not a regular file.");
    QTest::newRow("directory") << "directory" << notRegular;
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("FIFO named .txt") << "fifo.txt" << notRegular;
    QTest::newRow("character device") << "device" << notRegular;
    // One byte over the limit is refused, and the next row shows that exactly the limit is still
    // read.
    QTest::newRow("past the bound") << "large"
                                    << QStringLiteral("The file %1 is too large to import (more than 64 MiB).");
    // The two entries are the "a" before the newline and the long run of zero bytes after it,
    // which the line reader takes for a second line.
    QTest::newRow("at the bound") << "bound" << QStringLiteral("Summary of results for %1\n\nRead 2 log entries\n\n");
    QTest::newRow("no reader for the format")
        << "noreader" << QStringLiteral("Files of the format Avid Log Exchange (ALE) cannot be read by this version.");
}

void TestLoggingImportDialog::specialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QString path;
    if (kind == "directory") {
        path = m_dir.filePath("folder.csv");
        QVERIFY(QDir().mkpath(path));
    } else if (kind.startsWith("fifo")) {
        // The kind "fifo" becomes fifo.csv. For "fifo.txt" the next lines drop the added suffix
        // again, so the .txt case, where the format guess looks into the content, is covered too.
        path = m_dir.filePath(kind + ".csv");
        if (kind.endsWith(".txt"))
            path = m_dir.filePath(kind);
        // mkfifo() fails when the name exists already, so a leftover is removed first.
        QFile::remove(path);
        // Opening a FIFO for reading blocks until someone writes, and nobody does here. The dialog
        // has to learn the kind of file without such an open, or this test would hang.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        // This device never reaches an end, so a read up to the end of the file would not finish.
        path = QStringLiteral("/dev/zero");
    } else if (kind == "large" || kind == "bound") {
        path = file(kind + ".csv", "a\n");
        QFile f(path);
        // Sparse: no disk space needed.
        QVERIFY(f.resize(LoggingImportDialog::MaxFileSize + (kind == "large" ? 1 : 0)));
    } else {
        path = file("reel.ale", "a\n");
        // A null reader takes back the one init() registered, which leaves the format on offer but
        // with nothing to read it.
        setLogEntryReader(ImportExportLogEntries, ImportExportAvidLogExchange, nullptr);
    }
    Dialog d;
    QVERIFY(d.setPath(path));
    QCOMPARE(d.summary(), message.contains("%1") ? message.arg(path) : message);
    d.press(QDialogButtonBox::Ok);
    // The row at the bound delivers its two entries; the refused ones must deliver none. The check
    // covers both with one limit.
    QVERIFY(d.dialog.entries().size() <= 2);
}

void TestLoggingImportDialog::typedPathReadOncePaused()
{
    const QString path = file(QStringLiteral("typed notes.csv"), "one\n");
    Dialog d;
    // Clears the folder the dialog opened on; otherwise the typed path would be added to it.
    d.path()->clear();
    QTest::keyClicks(d.path(), path);
    // Nothing read while typing.
    QCOMPARE(d.summary(), QString());
    // The keys started the pause timer but it has not run out, so a read is due and not yet begun.
    QVERIFY(d.timer()->isActive());
    // A blank typed at the end stays in the field (the next keys may be a name with blanks),
    // and the path read is the trimmed text.
    QTest::keyClick(d.path(), Qt::Key_Space);
    QCOMPARE(d.path()->text(), path + QLatin1Char(' '));
    // Cuts the pause short instead of waiting for it; the timer then fires on the next turn of the
    // event loop.
    d.timer()->start(0);
    // The expected text carries the path without the typed blank, although the field still shows
    // it.
    QTRY_COMPARE(d.summary(), QStringLiteral("Summary of results for %1\n\nRead 1 log entry\n\n").arg(path));
    QCOMPARE(d.checked(), QStringLiteral("radioButton_CSV"));
    // A click on a format reads again at once.
    d.radio("radioButton_Transcript")->click();
    QCOMPARE(d.checked(), QStringLiteral("radioButton_Transcript"));
    QTRY_VERIFY(d.summary().contains("Read 1 log entry"));
}

void TestLoggingImportDialog::fileChooser()
{
    const QString path = file(QStringLiteral("chosen.ale"), "a\nb\n");
    Dialog d;
    const QString before = d.path()->text();
    // An empty answer stands for a cancelled file chooser, which must leave the field as it was.
    d.calls.fileNext(QString());
    d.dialog.findChild<QPushButton *>("pushButton_ImportPath")->click();
    QCOMPARE(d.path()->text(), before);
    d.calls.fileNext(path);
    d.dialog.findChild<QPushButton *>("pushButton_ImportPath")->click();
    QCOMPARE(d.path()->text(), path);
    QCOMPARE(d.checked(), QStringLiteral("radioButton_avidLogExchange"));
    QTRY_VERIFY(d.summary().contains("Read 2 log entries"));
    QCOMPARE(d.calls.fileDialogs().size(), 2);
    // The recorded call holds the title, the starting path and the filter. The chooser starts at
    // what the field shows.
    QCOMPARE(d.calls.fileDialogs()[0], (QStringList {"Import", before, "*.*"}));
    QVERIFY(d.calls.unexpected().isEmpty());
}

void TestLoggingImportDialog::customFieldsRekeyed()
{
    // The reader ignores the file and gives two entries with the same three custom values, which
    // is enough to show that warnings are not repeated per entry.
    setLogEntryReader(ImportExportLogEntries, ImportExportCSV, [](const QByteArray &, QString *) {
        QList<Qorm::LogEntryData> entries;
        for (int i = 0; i < 2; ++i) {
            Qorm::LogEntryData entry;
            // Values are matched by the field's display name: "Camera" has a field, "Lens" has
            // none, and "take_no" is the column name of a field that is called "Take", so it does
            // not match either.
            entry.setCustomData(QMap<QString, QVariant> {{"Camera", "A"}, {"Lens", "50"}, {"take_no", 3}});
            entries << entry;
        }
        return entries;
    });
    Dialog d;
    Qorm::CustomMetaDataFieldData camera;
    camera.setName(QStringLiteral("Camera"));
    camera.setDatabaseColumnName(QStringLiteral("camera_no"));
    Qorm::CustomMetaDataFieldData take;
    take.setName(QStringLiteral("Take"));
    take.setDatabaseColumnName(QStringLiteral("take_no"));
    // The fields must be there before the path is set, because the read that follows builds the
    // warnings from them.
    d.fields = {camera, take};
    const QString path = file(QStringLiteral("custom.csv"), "x\n");
    QVERIFY(d.setPath(path));
    const QString lens
        = QStringLiteral("No import mapping for field 'Lens' to Qorm custom log entry meta data field.\n");
    // This warning comes second because a QMap runs through its keys in order, and "Lens" sorts
    // before "take_no".
    const QString takeKey
        = QStringLiteral("No import mapping for field 'take_no' to Qorm custom log entry meta data field.\n");
    // Each field without a mapping is named once, however many entries carry it.
    QCOMPARE(d.summary(),
        QStringLiteral("Summary of results for %1\n\nRead 2 log entries\n\n\nImport warnings:\n").arg(path) + lens
            + takeKey);
    d.press(QDialogButtonBox::Ok);
    const QList<Qorm::LogEntryData> entries = d.dialog.entries();
    QCOMPARE(entries.size(), 2);
    // The matched value moves from "Camera" to the column name "camera_no", and the two without a
    // mapping are dropped.
    QCOMPARE(entries[0].customData(), (QMap<QString, QVariant> {{"camera_no", "A"}}));
    // Imported values count as the entry's starting state, not as edits made by the user.
    QVERIFY(!entries[0].hasDirtyCustomFields());
}

// A format read a line at a time keeps the file's bytes, not its entries: the summary counts them
// as they go by, and "Import" reads the same entries once more on a worker, keyed alike, before
// the dialog closes. Cancel while they are read takes the import back.
void TestLoggingImportDialog::streamedFormatReadAgainOnImport()
{
    // Atomic, since the reader raises it on a worker while the test reads it here. It and the
    // semaphore are declared before the dialogs, so they exist for as long as a dialog can start a
    // read.
    std::atomic<int> reads {0};
    // Holds the worker in a read until the test lets it go on.
    QSemaphore gate;
    std::atomic<bool> gated {false};
    setLogEntryStreamReader(
        ImportExportLogEntries, ImportExportCSV, [&](const QByteArray &bytes, const LogEntrySink &sink) {
            ++reads;
            // The gate is closed only for the cancelled import further down; the earlier reads run
            // straight through.
            if (gated)
                gate.acquire();
            for (const QByteArray &line : bytes.split('\n')) {
                if (line.isEmpty())
                    continue;
                Qorm::LogEntryData entry;
                entry.setName(QString::fromUtf8(line), true);
                entry.setCustomData(QMap<QString, QVariant> {{"Camera", line}, {"Lens", "50"}});
                // Entries are handed on one at a time, so the reader never holds the whole list.
                sink(std::move(entry));
            }
        });
    Qorm::CustomMetaDataFieldData camera;
    camera.setName(QStringLiteral("Camera"));
    camera.setDatabaseColumnName(QStringLiteral("camera_no"));
    const QString path = file(QStringLiteral("streamed.csv"), "a\nb\nc\n");
    {
        Dialog d;
        d.fields = {camera};
        QVERIFY(d.setPath(path));
        // Setting the path costs one read, which was enough for the count and the warnings.
        QCOMPARE(reads.load(), 1);
        QCOMPARE(d.summary(),
            QStringLiteral("Summary of results for %1\n\nRead 3 log entries\n\n\nImport warnings:\n"
                           "No import mapping for field 'Lens' to Qorm custom log entry meta data field.\n")
                .arg(path));
        // The spy is made before the press so that the signal cannot come before it is listening.
        QSignalSpy accepted(&d.dialog, &QDialog::accepted);
        d.press(QDialogButtonBox::Ok);
        // Unlike with a kept list, the dialog does not close inside the click: the entries are
        // read again first, so the test waits for the signal.
        QVERIFY(accepted.wait());
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(reads.load(), 2);
        const QList<Qorm::LogEntryData> entries = d.dialog.entries();
        // Still 2: asking for the entries hands over what the second read collected and starts no
        // third one.
        QCOMPARE(reads.load(), 2);
        QCOMPARE(entries.size(), 3);
        for (int i = 0; i < entries.size(); ++i) {
            const QString name = QString(QChar('a' + i));
            QCOMPARE(entries.at(i).name(), name);
            // The reader stored the line as bytes, so the expected value is a QByteArray too; a
            // QString would make the two variants differ in type.
            QCOMPARE(entries.at(i).customData(), (QMap<QString, QVariant> {{"camera_no", name.toUtf8()}}));
        }
    }
    // Opened without the file of the import before, so that its read is the only one.
    Settings::instance()->remove(Settings::Key("log-import/logentries/folder"));
    Dialog cancelled;
    QVERIFY(cancelled.setPath(path));
    // Read after the summary's read has ended, so that the one read the import adds can be told
    // apart.
    const int readsBefore = reads;
    gated = true;
    QSignalSpy accepted(&cancelled.dialog, &QDialog::accepted);
    cancelled.press(QDialogButtonBox::Ok);
    // Waits until the worker has entered the reader and is about to block at the gate, which makes
    // the cancel below fall in the middle of a read.
    QTRY_COMPARE(reads.load(), readsBefore + 1);
    // A second press while entries are being taken must not start another read, so the button is
    // off meanwhile.
    QVERIFY(!cancelled.dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    cancelled.press(QDialogButtonBox::Cancel);
    // Lets the blocked worker finish. Without it the pool would never become idle and the wait
    // below would fail.
    gate.release();
    QCOMPARE(cancelled.dialog.result(), int(QDialog::Rejected));
    QVERIFY(cancelled.dialog.entries().isEmpty());
    // The taking worker's end changes nothing any more.
    QTRY_COMPARE(Thread::backgroundPool()->activeThreadCount(), 0);
    // An idle pool means the worker is done, but its answer may still be in this thread's queue.
    // It is delivered here so the checks below would see its effect.
    QCoreApplication::processEvents();
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(cancelled.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(reads.load(), readsBefore + 1);
}

// A large CSV file with every kind of bad line, read and imported with debug logging on, writes a
// few lines to the log, not some for every line of the file: the first bad lines of each kind,
// then a count of the rest.
void TestLoggingImportDialog::largeCsvLogsLittle()
{
    // The line reader is replaced by the program's own readers, whose logging is what is measured
    // here.
    clearLogEntryReaders();
    registerLogReaders();
    QByteArray bytes = "In,Out,Name,Comment,Rating,Color\n";
    const int lines = 100000;
    int refused = 0;
    int entries = 0;
    for (int i = 0; i < lines; ++i) {
        // Ten is added to each part so that it has two digits. For i = 1500 the text is
        // 10:00:11:10, and for i = 90000 it is 11:00:20:10.
        const QByteArray in = QByteArray::number(10 + i / 90000 % 10) + ":00:" + QByteArray::number(10 + i / 1500 % 50)
            + ":" + QByteArray::number(10 + i % 15);
        // Seven fields against the six of the header, so the line is refused. The branches exclude
        // one another: i = 59 fits this one and the next and is counted once, here.
        if (i % 7 == 3) {
            bytes += in + "," + in + ",extra,field,3,Red,surplus\n";
            ++refused;
        } else if (i % 17 == 8) {
            bytes += "junk\n";
            ++refused;
        } else if (i % 13 == 6) {
            // Six fields but times that cannot be read. The line is neither counted as refused nor
            // as an entry, and has its own message and count below.
            bytes += "soon,later,name,c,3,Red\n";
        } else {
            // The comma in the quoted comment does not split the field, so the line keeps six. One
            // with the unknown colour "mauve" still gives an entry and merely causes a message.
            bytes += in + ",," + "entry " + QByteArray::number(i) + ",\"a, comment\",3,"
                + (i % 11 == 5 ? "mauve" : "Blue") + "\n";
            ++entries;
        }
    }
    const QString path = file(QStringLiteral("large.csv"), bytes);

    // Rules further on win over earlier ones, so debug output is on for the program and off again
    // for Qt's own categories.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
    MessageCapture capture;
    {
        Dialog d;
        // Slow under the sanitizers: the waits are generous.
        d.dialog.setImportPath(path);
        QVERIFY(QTest::qWaitFor([&] { return d.reads.count() > 0; }, 300000));
        // Made after the first read and before the press, for the same reason as elsewhere: the
        // import reads again and closes later.
        QSignalSpy accepted(&d.dialog, &QDialog::accepted);
        d.press(QDialogButtonBox::Ok);
        QVERIFY(accepted.wait(300000));
        QCOMPARE(d.dialog.entries().size(), entries);
    }
    // The filter rules hold for the whole process, so they are taken back before the next test.
    QLoggingCategory::setFilterRules(QString());

    // Two reads (the summary's and the import's), each of a handful of lines per kind of line.
    const QStringList logged = capture.all();
    // On failure the message shows the first 40 lines logged, enough to see which kind is
    // repeated.
    QVERIFY2(logged.size() <= 100,
        qPrintable(QStringLiteral("%1 lines logged for %2 lines read:\n%3")
                       .arg(logged.size())
                       .arg(lines)
                       .arg(logged.mid(0, 40).join('\n'))));
    // Each read logs its first ten refused lines, so two reads log 20. Those ten are i = 3, 8, 10,
    // 17, 24, 25, 31, 38, 42 and 45: seven with a surplus field and three without a separator.
    // That makes 14 mismatches, which is 20 less the 6 others.
    QCOMPARE(
        logged.filter(QStringLiteral("Fields count mismatch")).size(), 2 * 10 - logged.filter("No separator").size());
    // The closing count is what remains after the ten shown, and it appears once per read, so
    // twice.
    QCOMPARE(logged.filter(QStringLiteral("... and %1 more refused lines").arg(refused - 10)).size(), 2);
    QCOMPARE(logged.filter(QStringLiteral(" more lines without a readable time")).size(), 2);
    QCOMPARE(logged.filter(QStringLiteral(" more lines with an unknown colour")).size(), 2);
}

void TestLoggingImportDialog::choicesKeptPerType()
{
    const QString path = file(QStringLiteral("kept.ale"), "a\n");
    {
        Dialog d;
        QVERIFY(d.setPath(path));
        // The clicks reverse both defaults: replace goes from off to on, absolute from on to off.
        // A value that was not stored would therefore show in the next dialog.
        d.box("checkBox_replaceExisting")->click();
        d.box("checkBox_absolute")->click();
        QCOMPARE(d.dialog.importOptions().replaceExisting, true);
        QCOMPARE(d.dialog.importOptions().absoluteTimecodes, false);
        d.press(QDialogButtonBox::Ok);
    }
    // The format was picked by the suffix and not by a click, and is stored all the same.
    QCOMPARE(setting("log-import/logentries/format").toInt(), int(ImportExportAvidLogExchange));
    {
        Dialog again;
        QCOMPARE(again.path()->text(), path);
        QCOMPARE(again.checked(), QStringLiteral("radioButton_avidLogExchange"));
        // The remembered file still exists, so the new dialog reads it without being asked.
        QTRY_VERIFY(again.summary().contains("Read 1 log entry"));
        QCOMPARE(again.box("checkBox_replaceExisting")->isChecked(), true);
        QCOMPARE(again.box("checkBox_absolute")->isChecked(), false);
    }
    // Markers have their own keys, so the choices made for log entries leave this dialog at its
    // defaults.
    Dialog markers(ImportExportMarkers);
    QCOMPARE(markers.checked(), QStringLiteral("radioButton_XML"));
    QCOMPARE(markers.summary(), QString());
    QCOMPARE(markers.dialog.importOptions().replaceExisting, false);
    QCOMPARE(markers.dialog.importOptions().absoluteTimecodes, true);
}

void TestLoggingImportDialog::storedFormatNotOffered()
{
    // A format that exists but belongs to markers, stored under the key for log entries.
    Settings::instance()->setValue(Settings::Key("log-import/logentries/format"), int(ImportExportAvidMarkers));
    // The message is announced before the dialog is made, since it comes while the dialog opens.
    // The test also fails if it does not come. The number in it is the stored one, so it changes
    // with the enum.
    QTest::ignoreMessage(QtWarningMsg, "ImportFormat 22 not available.  Falling back to default:");
    Dialog d;
    QCOMPARE(d.checked(), QStringLiteral("radioButton_XML"));
}

void TestLoggingImportDialog::cancelStoresNothing()
{
    const QString path = file(QStringLiteral("cancelled.csv"), "a\n");
    Dialog d;
    QVERIFY(d.setPath(path));
    d.box("checkBox_replaceExisting")->click();
    d.press(QDialogButtonBox::Cancel);
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    QVERIFY(d.dialog.entries().isEmpty());
    // Even the format, which the suffix changed without a click, must not be stored.
    for (const char *p : settingPaths)
        QVERIFY2(!setting(p).isValid(), p);
}

void TestLoggingImportDialog::countsInTheirNumber_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    const int entries = ImportExportLogEntries;
    const int markers = ImportExportMarkers;
    QTest::newRow("one log entry") << entries << QByteArray("a\n") << "Read 1 log entry";
    QTest::newRow("two log entries") << entries << QByteArray("a\nb\n") << "Read 2 log entries";
    // Zero takes the plural. The file is not empty, since it holds a newline, so this is a count
    // of none and not the message for an empty file.
    QTest::newRow("no log entry") << entries << QByteArray("\n") << "Read 0 log entries";
    QTest::newRow("one marker") << markers << QByteArray("a\n") << "Read 1 marker";
    QTest::newRow("three markers") << markers << QByteArray("a\nb\nc\n") << "Read 3 markers";
}

void TestLoggingImportDialog::countsInTheirNumber()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    // The name ending in .ale selects a format that has a reader. The .txt name changes nothing
    // for markers, so the format clicked below stays.
    const QString path = file(type == ImportExportMarkers ? "counted.txt" : "counted.ale", bytes);
    Dialog d {ImportExportType(type)};
    if (type == ImportExportMarkers)
        d.radio("radioButton_avidMarkers")->click();
    QVERIFY(d.setPath(path));
    QCOMPARE(d.summary(), QStringLiteral("Summary of results for %1\n\n%2\n\n").arg(path, line));
}

void TestLoggingImportDialog::opensOnAFolderThatExists_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("read");
    // Paths below the test's folder; "" stores nothing.
    QTest::newRow("nothing stored, a desktop") << "" << true << "home/Desktop/" << false;
    QTest::newRow("nothing stored, no desktop") << "" << false << "home/" << false;
    QTest::newRow("the last file, still there") << "last/notes.csv" << true << "last/notes.csv" << true;
    QTest::newRow("the last file, gone") << "last/gone.csv" << true << "last/" << false;
    // Three levels are missing here, so the search has to go up more than one parent until it
    // reaches a folder that exists.
    QTest::newRow("the last file's folders, gone") << "last/away/deeper/gone.csv" << true << "last/" << false;
    QTest::newRow("a folder") << "last" << true << "last/" << false;
}

// The dialog opens on what exists: the file of the last import, read again, or the nearest
// folder that is there, never on a folder that is not.
void TestLoggingImportDialog::opensOnAFolderThatExists()
{
    QFETCH(QString, stored);
    QFETCH(bool, desktop);
    QFETCH(QString, opened);
    QFETCH(bool, read);
    QDir base(m_dir.path());
    QVERIFY(base.mkpath(QStringLiteral("last")));
    file(QStringLiteral("last/notes.csv"), "a\n");
    // Either way the state is made afresh, since an earlier row may have left the desktop folder
    // in place or taken it away.
    if (desktop)
        QVERIFY(base.mkpath(QStringLiteral("home/Desktop")));
    else
        QVERIFY(QDir(base.filePath(QStringLiteral("home/Desktop"))).removeRecursively());
    // Stored before the dialog is built, because the dialog chooses its opening path as it is set
    // up.
    if (!stored.isEmpty())
        Settings::instance()->setValue(Settings::Key("log-import/logentries/folder"), base.filePath(stored));

    Dialog d;
    // Folders are expected with a closing slash and the file without one, so the comparison also
    // tells which of the two the dialog opened on.
    QCOMPARE(d.path()->text(), base.filePath(opened));
    QVERIFY(QFileInfo::exists(d.path()->text()));
    if (read)
        QTRY_VERIFY(d.summary().contains(QStringLiteral("Read 1 log entry")));
    else
        QCOMPARE(d.summary(), QString());
    // The file chooser starts there too.
    d.calls.fileNext(QString());
    d.dialog.findChild<QPushButton *>("pushButton_ImportPath")->click();
    // The second recorded argument is where the chooser starts. value() gives an empty string when
    // no call was recorded, so the comparison fails rather than the run stopping.
    QCOMPARE(d.calls.fileDialogs().value(0).value(1), base.filePath(opened));
}

void TestLoggingImportDialog::importWithNothingRead_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    const int entries = ImportExportLogEntries;
    const int markers = ImportExportMarkers;
    const QString noneRead = QStringLiteral("No log entries were imported.");
    const QString chooseOne
        = QStringLiteral("No file is chosen. Choose the file to import with \"Folder\" or type its path.");
    // A name of "" keeps the folder the dialog opened on; "-" names a file that is not there.
    QTest::newRow("no file chosen") << entries << "" << QByteArray() << noneRead << chooseOne;
    QTest::newRow("no file chosen, markers")
        << markers << "" << QByteArray() << QStringLiteral("No markers were imported.") << chooseOne;
    QTest::newRow("a file that is not there")
        << entries << "-" << QByteArray() << noneRead << QStringLiteral("The file %1 does not exist.");
    QTest::newRow("an empty file") << entries << "empty.csv" << QByteArray() << noneRead
                                   << QStringLiteral("The file %1 was empty.");
    // The file is read without trouble but holds no entry, which needs another sentence than an
    // empty file does.
    QTest::newRow("nothing in the format") << entries << "blank.csv" << QByteArray("\n") << noneRead
                                           << QStringLiteral("The file %1 holds no log entries in the format chosen.");
    QTest::newRow("no markers in the format")
        << markers << "blank.txt" << QByteArray("\n") << QStringLiteral("No markers were imported.")
        << QStringLiteral("The file %1 holds no markers in the format chosen.");
}

// "Import" with nothing read tells the user why, through the modal calls, and keeps the dialog
// open for another file or format: it neither closes silently nor stores the choices.
void TestLoggingImportDialog::importWithNothingRead()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    Dialog d {ImportExportType(type)};
    // The marker reader is registered for this format alone, so without the click the reason given
    // would be about the format.
    if (type == ImportExportMarkers)
        d.radio("radioButton_avidMarkers")->click();
    QString path;
    if (name == QLatin1String("-"))
        path = m_dir.filePath(QStringLiteral("not-there.csv"));
    else if (!name.isEmpty())
        path = file(name, bytes);
    if (!path.isEmpty())
        QVERIFY(d.setPath(path));
    // The answer must be waiting before the press, because the box can be asked for during the
    // click.
    d.calls.answerNext(QMessageBox::Ok);
    d.press(QDialogButtonBox::Ok);

    // A read under way (the format's click) is waited for, then the user is told.
    QTRY_COMPARE(d.calls.boxes().size(), 1);
    const QList<ModalCalls::MessageBox> boxes = d.calls.boxes();
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].title, d.dialog.windowTitle());
    QCOMPARE(boxes[0].text, text);
    // The reason names the file when there is one. It stands in the informative text, while the
    // main text says that nothing was imported.
    QCOMPARE(boxes[0].informativeText, reason.contains("%1") ? reason.arg(path) : reason);
    QCOMPARE(boxes[0].parent, &d.dialog);
    // The dialog has not been accepted, so another file or format can still be tried in it.
    QVERIFY(d.dialog.result() != QDialog::Accepted);
    QVERIFY(d.dialog.entries().isEmpty());
    for (const char *p : settingPaths)
        QVERIFY2(!setting(p).isValid(), p);
}

// A path typed and "Import" pressed before the pause: the typed file is read and imported.
void TestLoggingImportDialog::importTakesATypedPathAtOnce()
{
    const QString path = file(QStringLiteral("quick.csv"), "one\ntwo\n");
    Dialog d;
    d.path()->clear();
    QTest::keyClicks(d.path(), path);
    // The timer still runs, which proves that the read below is started by the button and not by
    // the pause.
    QVERIFY(d.timer()->isActive());
    d.press(QDialogButtonBox::Ok);
    // It closes once the file is in.
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    QTRY_COMPARE(d.dialog.result(), int(QDialog::Accepted));
    // The press came before anything was read, yet the user must not be told that nothing was
    // imported.
    QVERIFY(d.calls.boxes().isEmpty());
    QCOMPARE(d.dialog.entries().size(), 2);
    QCOMPARE(setting("log-import/logentries/folder").toString(), path);
}

// A slow file (a share, a large file) is read on a worker: the window goes on, the summary says
// it is reading, a later choice wins over a read still under way, and "Import" waits for the read.
void TestLoggingImportDialog::readsOffTheGuiThread()
{
    // The semaphore keeps a worker inside the reader for as long as a test step needs. Reader and
    // dialog use these locals by reference, and the dialog, declared later, goes first.
    QSemaphore release;
    QAtomicInt slowReads;
    setLogEntryReader(ImportExportLogEntries, ImportExportCSV, [&](const QByteArray &bytes, QString *) {
        // Only the file that begins with "slow" blocks; others pass at once, so a quick read can
        // overtake a slow one.
        if (bytes.startsWith("slow")) {
            slowReads.fetchAndAddOrdered(1);
            release.acquire();
        }
        return linesReader(bytes);
    });
    const QString slow = file(QStringLiteral("slow.csv"), "slow\nsecond\nthird\n");
    const QString quick = file(QStringLiteral("quick.csv"), "one\n");
    Dialog d;
    d.dialog.setImportPath(slow);
    QCOMPARE(d.summary(), QStringLiteral("Reading %1...").arg(slow));
    // Waits until the worker is really in the reader, so that what follows happens during a read
    // and not before it.
    QTRY_COMPARE(slowReads.loadAcquire(), 1);
    bool ticked = false;
    // A timer can fire only if the event loop of this thread still turns, which it would not if
    // the read were done here.
    QTimer::singleShot(0, [&] { ticked = true; });
    QTRY_VERIFY(ticked);

    // The slow read still occupies one worker, so this one needs another thread of the pool to
    // finish.
    QVERIFY(d.setPath(quick));
    QCOMPARE(d.summary(), QStringLiteral("Summary of results for %1\n\nRead 1 log entry\n\n").arg(quick));
    // Taken after the quick read; the number must not rise when the slow one ends, as a dropped
    // read is not announced.
    const int reads = d.reads.count();
    release.release();
    // The slow read's answer comes after the quick one and is dropped.
    QTRY_COMPARE(Thread::backgroundPool()->activeThreadCount(), 0);
    // Delivers whatever the slow worker queued for this thread, so that a late answer would show
    // in the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(d.reads.count(), reads);
    QCOMPARE(d.summary(), QStringLiteral("Summary of results for %1\n\nRead 1 log entry\n\n").arg(quick));

    // "Import" during a read closes the dialog with what it reads.
    d.dialog.setImportPath(slow);
    // The second slow read is under way and blocked, so the press falls in the middle of it.
    QTRY_COMPARE(slowReads.loadAcquire(), 2);
    d.press(QDialogButtonBox::Ok);
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
    release.release();
    QTRY_COMPARE(d.dialog.result(), int(QDialog::Accepted));
    // The three lines of the slow file, which shows that the import took the read it waited for
    // and not the quick file's one entry.
    QCOMPARE(d.dialog.entries().size(), 3);
    QCOMPARE(setting("log-import/logentries/folder").toString(), slow);
}

void TestLoggingImportDialog::ownFilesReadBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("entries");
    // What the format carries: n name, c comment, i in, o out, r rating, k colour.
    QTest::addColumn<QString>("fields");

    ExportOptions options;
    // Names chosen to collide with the escapes in the file: text that looks like an escape
    // already, a control character that XML cannot hold, and comments of nothing but white space.
    // The third entry has no out time.
    const Entries xml {logEntry("10:00:01:12", "10:00:04:00", QString("_x005F") + QChar(0x01) + "x", "   ", 4, Qt::red),
        logEntry("10:00:05:00", "10:00:06:00", "a_x0041_ b", "\t\n", 2),
        logEntry("10:00:07:00", nullptr, "Goal", "from the left", 5, Qt::blue)};
    QTest::newRow("own XML") << int(ImportExportLogEntries) << "own.xml"
                             << "radioButton_XML" << logEntriesToXML(xml, options) << xml << "ncoirk";
    // Names and comments equal to column titles must not be taken for a header, and a byte order
    // mark that belongs to a name must not be removed as the file's own. Commas and quotes test
    // the quoting.
    const Entries csv {logEntry("10:00:01:12", "10:00:04:00", "Timecode", "Color", 4, Qt::red),
        logEntry("10:00:05:00", nullptr, "Color", "Timecode", 1),
        logEntry("10:00:07:00", "10:00:08:00", QChar(0xFEFF) + QString("mark"), "c, \"d\"", 5)};
    QTest::newRow("CSV") << int(ImportExportLogEntries) << "own.csv"
                         << "radioButton_CSV" << logEntriesToCSV(csv, options) << csv << "ncoirk";
    // The texts contain times, numbers, blank lines and subtitle arrows, which a reader might take
    // for the start of another entry. Rating and colour are not compared for this format.
    const Entries transcript {
        logEntry("10:00:01:00", "10:00:04:00", "Take at 10:00:05 - 10:00:06 again", "12:34:56 said the clock"),
        logEntry("10:00:05:00", "10:00:09:00", "", "first\n7\n\n 10:00:00 [x]\n00:00:01,500 --> 00:00:02,000"),
        logEntry("10:00:10:00", "10:00:11:00", "Goal", "")};
    QTest::newRow("transcript") << int(ImportExportLogEntries) << "own.txt"
                                << "radioButton_Transcript" << logEntriesToTranscript(transcript, options) << transcript
                                << "ncio";
    // Comments that look like a time line or like the closing marker. The names are empty and not
    // compared, so the letters are c, i and o.
    const Entries subtitles {logEntry("10:00:01:05", "10:00:04:00", "", "12:34:56 said the clock"),
        logEntry("10:00:05:00", "10:00:06:10", "", "01:00:00:05 01:00:01:00\n 01:00:02:00 01:00:03:00"),
        logEntry("10:00:07:00", "10:00:08:00", "", "say <end subtitles>")};
    QTest::newRow("Avid subtitles") << int(ImportExportLogEntries) << "own-subtitles.txt"
                                    << "radioButton_avidSubtitle" << logEntriesToAvidSubtitle(subtitles, options)
                                    << subtitles << "cio";
    // Markers carry a point and no range, so there are no out times here and the letter o is
    // missing.
    const Entries markers {logEntry("10:00:01:05", nullptr, "a \"12\" b", "10:00:00:00 c", 3, Qt::red),
        logEntry("10:00:05:00", nullptr, QChar(0xFEFF) + QString("first"), "#x", 3, Qt::green)};
    QTest::newRow("Avid markers") << int(ImportExportMarkers) << "own-markers.txt"
                                  << "radioButton_avidMarkers" << markerListToAvidMarkers(markers, options) << markers
                                  << "ncik";
}

// A user's own files, as the program writes them, read back through the dialog's readers into
// the entries they were written from.
void TestLoggingImportDialog::ownFilesReadBack()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, radio);
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, entries);
    QFETCH(QString, fields);
    // The real readers take the place of the line reader; with that one in place the files would
    // read as plain lines.
    clearLogEntryReaders();
    registerLogReaders();
    const QString path = file(name, bytes);
    Dialog d {ImportExportType(type)};
    // Chosen before the path is set, because a .txt name alone does not select the Avid markers
    // format.
    d.radio(radio)->click();
    QVERIFY(d.setPath(path));
    // Setting the path may change the format by suffix or content, so this checks that it agrees
    // with the one written.
    QCOMPARE(d.checked(), radio);
    d.press(QDialogButtonBox::Ok);
    // Formats that are read again on import close the dialog later, so the result is polled for.
    QTRY_COMPARE(d.dialog.result(), int(QDialog::Accepted));
    const Entries read = d.dialog.entries();
    // Compared before the loop, which uses the same index for both lists: a shorter or longer
    // result ends the test here.
    QCOMPARE(read.size(), entries.size());
    // Times are compared as text, so a failure shows readable values.
    const auto time = [](const Media::Timecode &t) { return t.toString(Media::Timecode::FormatColon); };
    for (int i = 0; i < read.size(); ++i) {
        const Qorm::LogEntryData &got = read.at(i);
        const Qorm::LogEntryData &written = entries.at(i);
        // A field is compared only when its letter is listed, since what a format does not carry
        // cannot come back.
        if (fields.contains('n'))
            QCOMPARE(got.name(), written.name());
        if (fields.contains('c'))
            QCOMPARE(got.comment(), written.comment());
        if (fields.contains('i'))
            QCOMPARE(time(got.inTime()), time(written.inTime()));
        if (fields.contains('o'))
            QCOMPARE(time(got.outTime()), time(written.outTime()));
        if (fields.contains('r'))
            QCOMPARE(got.rating(), written.rating());
        if (fields.contains('k'))
            QCOMPARE(got.color(), written.color());
    }
}

void TestLoggingImportDialog::refusedFileSaysWhy_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // Empty: the file reads.
    QTest::addColumn<QString>("refusal");
    const Entries three {logEntry("10:00:01:00", "10:00:02:00", "one", "a"),
        logEntry("10:00:03:00", "10:00:04:00", "two", "b"), logEntry("10:00:05:00", nullptr, "three", "c")};
    // One text serves both types: the dialog reads the same XML as log entries or as markers, and
    // the altered forms are made from it.
    const QByteArray written = logEntriesToXML(three, ExportOptions());
    for (const int type : {int(ImportExportLogEntries), int(ImportExportMarkers)}) {
        const char *const kind = type == ImportExportMarkers ? "markers" : "log entries";
        QTest::addRow("%s, as written", kind) << type << written << QString();
        // Each form brings its bytes and the sentence expected for it, so a new form becomes two
        // rows without a change here.
        for (const HostileXml::Form &form : HostileXml::refusedWhole(written, "qorm"))
            QTest::addRow("%s, %s", kind, qPrintable(form.name)) << type << form.bytes << form.refusal;
    }
}

// A file of three entries in the own XML that the XML bounds refuse says so where the user
// asked, with the bounds' sentence: in the summary and in the box "Import" brings, which keeps the
// dialog open with nothing taken and nothing stored; the same file as written reads its three.
void TestLoggingImportDialog::refusedFileSaysWhy()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    clearLogEntryReaders();
    registerLogReaders();
    const QString path = file(QStringLiteral("three.xml"), bytes);
    Dialog d {ImportExportType(type)};
    QVERIFY(d.setPath(path));
    QCOMPARE(d.checked(), QStringLiteral("radioButton_XML"));
    // The row with the text as written is the control: it shows that the altered forms are refused
    // for what was changed in them and not for the entries.
    if (refusal.isEmpty()) {
        QVERIFY2(d.summary().contains(type == ImportExportMarkers ? "Read 3 markers" : "Read 3 log entries"),
            qPrintable(d.summary()));
        d.press(QDialogButtonBox::Ok);
        QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(d.dialog.entries().size(), 3);
        return;
    }
    // Both values go into one arg() call, which fills them in a single pass; a "%" in the path
    // cannot be taken for a place to fill.
    const QString said = QStringLiteral("The file %1 was refused: %2").arg(path, refusal);
    QCOMPARE(d.summary(), said);
    d.calls.answerNext(QMessageBox::Ok);
    d.press(QDialogButtonBox::Ok);
    // The box may come after the click has returned, so it is waited for before its texts are
    // read.
    QTRY_COMPARE(d.calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = d.calls.boxes().constFirst();
    QCOMPARE(box.text,
        type == ImportExportMarkers ? QStringLiteral("No markers were imported.")
                                    : QStringLiteral("No log entries were imported."));
    // The box gives the same sentence as the summary, word for word, so the user meets one
    // explanation in both places.
    QCOMPARE(box.informativeText, said);
    QVERIFY(d.dialog.result() != QDialog::Accepted);
    QVERIFY(d.dialog.entries().isEmpty());
    // A refused file must not become the one the next dialog opens on, so neither its path nor the
    // other choices are stored.
    for (const char *p : settingPaths)
        QVERIFY2(!setting(p).isValid(), p);
}

QTEST_MAIN(TestLoggingImportDialog)
#include "tst_loggingimportdialog.moc"
