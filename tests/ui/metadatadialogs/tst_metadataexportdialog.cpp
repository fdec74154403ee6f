/*
 * Drives the metadata export dialog through its own widgets and checks what it previews, writes,
 * proposes as a path and stores in the settings. The usual path is open() to build and show a
 * dialog, choose() to switch the format and exportTo() to press Export, after which the preview
 * bytes, the file and the stored keys are compared. Previews are built on a worker, so tests wait
 * for previewUpdated or for isBusy() to turn false before they read one. Message boxes and file
 * choosers are answered from m_calls, whose answers must be queued before the click that asks.
 * Settings, desktop folder and current template are shared by the whole process, so tests reset or
 * restore what they change.
 */
#include "ui/metadatadialogs/MetaDataExportDialog.h"

#include "CustomUIWait.h"
#include "FileSizeLimit.h"
#include "LocalServices.h"
#include "MapSettingsStore.h"
#include "PeerTools.h"
#include "ScriptedModalCalls.h"
#include "TestMetadataService.h"

#include "model/customui/CustomUI.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using AssetIO::ImportExportFormat;

// The data tables hold this enum in QVariant cells; addColumn() and QFETCH need the metatype for
// that.
Q_DECLARE_METATYPE(AssetIO::ImportExportType)

namespace {

// Shared by the timecodes tc() builds. They fall on whole seconds, so the frame part of the
// expected texts is 00.
const Media::FrameRate fps25(25, 1, false);

// Counts from ten o'clock: tc(4) is 10:00:04:00, the text the subtitle row looks for. The number
// goes straight into the seconds field; the largest passed in here is 40.
Media::Timecode tc(int seconds)
{
    return Media::Timecode(10, 0, seconds, 0, fps25);
}

// Names and comments that each reader must give back whole: quotes, separators and markup.
const QString goalName = QStringLiteral("Goal, \"one\"");
// The accented letter takes two bytes in UTF-8, so a wrong encoding shows. The tags and the
// ampersand have to be escaped in HTML and XML to come back as text.
const QString goalComment = QStringLiteral("Zo\u00eb <b>wide</b> & more");
const QString saveName = QStringLiteral("Keeper's save");
// The semicolon must stay inside one cell; the table readers below split at commas or tabs.
const QString saveComment = QStringLiteral("From the left; low");

// One entry runs from 10:00:01 to 10:00:04, the other from 10:00:10 to 10:00:12. The rows of
// previewIsTheFile_data() spell out these times, so a change here has to be made there too.
QList<Qorm::LogEntryData> twoEntries()
{
    Qorm::LogEntryData goal(tc(1), tc(4), goalName, goalComment, QColor(Qt::red));
    Qorm::LogEntryData save(tc(10), tc(12), saveName, saveComment, QColor(Qt::green));
    return {goal, save};
}

// The comment has both a comma and quotes, so a CSV writer must quote the field and double the
// inner quotes for a reader to get one cell back.
Qorm::ClipData clipNamed(int id, const QString &name)
{
    Qorm::ClipData clip;
    clip.setClipID(id);
    clip.metaData().setClipName(name);
    clip.assetData().setComments(QStringLiteral("Clip comment, \"quoted\""));
    return clip;
}

// Gives the file a single location. The second number differs from the file ID, 19 for file 9 and
// 21 for file 11, so that the two cannot be mixed up unnoticed.
Qorm::FileLocationData fileAt(int id, const QString &path)
{
    Qorm::FileData file;
    file.setFileID(id);
    Qorm::FileLocationData location(file);
    location.addMediaSpaceLocation(
        Qorm::LocationData(id, 10 + id, "Space", QUuid(), "editor", path, false, QDateTime(), QVariant()));
    return location;
}

// The path reaches the image through its file location. A lone image is expected to give its file
// name to the export: /media/still.jpg gives still.jpg.
Qorm::ImageEssenceData imageAt(int id, const QString &path)
{
    Qorm::ImageEssenceData image;
    image.setFileLocationData(fileAt(id, path));
    return image;
}

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file does
// not pass for an empty one and the failed comparison says why.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True when QFile took all the bytes. They are flushed when the local file object closes on
// return, so the dialog finds the full contents afterwards.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The tests read an invalid QVariant as "nothing stored under this key", which differs from a
// stored false or an empty text.
QVariant stored(const QString &key)
{
    return Settings::instance()->value(Settings::Key(key));
}

// The cells an outside reader gives back from the file, as one JSON list of texts.
const char csvCells[] = R"(
import csv, io, json, sys
text = sys.stdin.buffer.read().decode('utf-8-sig')
sys.stdout.write(json.dumps([c for r in csv.reader(io.StringIO(text, newline='')) for c in r]))
)";
// Same as the CSV reader but with tabs between cells. Decoding as utf-8-sig drops a byte-order
// mark if there is one, so it does not stick to the first cell, and newline='' leaves line breaks
// inside quoted cells as they are.
const char avidCells[] = R"(
import csv, io, json, sys
text = sys.stdin.buffer.read().decode('utf-8-sig')
sys.stdout.write(json.dumps([c for r in csv.reader(io.StringIO(text, newline=''), dialect='excel-tab') for c in r]))
)";
// Gathers the text of td and th cells and drops text outside them. Character references are turned
// back into characters, so escaped values compare equal. Had the writer left <b>wide</b>
// unescaped, the parser would take the tags as markup and the cell would read just "wide".
const char htmlCells[] = R"(
import json, sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th') and self.cell is not None:
            self.cells.append(self.cell.strip())
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Cells()
p.feed(sys.stdin.buffer.read().decode('utf-8'))
sys.stdout.write(json.dumps(p.cells))
)";
// Lists the trimmed text of the elements and leaves out blank ones. Attributes are not listed, so
// a value looked for here must be written as element text. The parser gets bytes, not text, and so
// follows the encoding the document declares.
const char xmlCells[] = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
sys.stdout.write(json.dumps([e.text.strip() for e in root.iter() if e.text and e.text.strip()]))
)";
// The transcript's stamped lines ("hh:mm:ss [name]") and the text below them, and the Avid
// subtitle's blocks of a time line and its text.
const char transcriptCells[] = R"(
import json, re, sys
cells = []
for line in sys.stdin.buffer.read().decode('utf-8').split('\n'):
    m = re.fullmatch(r'(\d\d:\d\d:\d\d) \[(.*)\]', line)
    if m: cells += [m.group(1), m.group(2)]
    elif line and not re.fullmatch(r'\d\d:\d\d:\d\d', line): cells.append(line)
sys.stdout.write(json.dumps(cells))
)";
// The begin and end lines must enclose the whole file; without them fullmatch() gives None and the
// script stops with an exception. Blocks are split at blank lines, the first line of a block must
// be exactly two timecodes, and the rest of it is one cell, line breaks included.
const char avidSubtitleCells[] = R"(
import json, re, sys
text = sys.stdin.buffer.read().decode('utf-8')
body = re.fullmatch(r'<begin subtitles>\n(.*)<end subtitles>\n?', text, re.S).group(1)
cells = []
for block in body.strip('\n').split('\n\n'):
    times, words = block.split('\n', 1)
    m = re.fullmatch(r'(\d\d:\d\d:\d\d:\d\d) (\d\d:\d\d:\d\d:\d\d)', times)
    cells += [m.group(1), m.group(2), words]
sys.stdout.write(json.dumps(cells))
)";

} // namespace

// Qt Test runs the private slots in the order declared here, with init() and cleanup() round every
// data row. A slot ending in _data fills the table for the test of the same name.
class TestMetaDataExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void previewIsTheFile_data();
    void previewIsTheFile();
    void basesAndPaths_data();
    void basesAndPaths();
    void formatChangeFixesTheSuffix_data();
    void formatChangeFixesTheSuffix();
    void visibleOptions_data();
    void visibleOptions();
    void optionsFollowTheBoxes();
    void previewFollowsEveryChange();
    void refreshRacesRefreshAndClose_data();
    void refreshRacesRefreshAndClose();
    void closedWhileThePreviewIsLaidOut();
    void settingsRoundTrip();
    void folderButton();
    void noDesktopFolder();
    void unwritableTarget_data();
    void unwritableTarget();
    void writeCutShortKeepsTheOldFile();
    void emptyExportWritesNothing_data();
    void emptyExportWritesNothing();
    void replacingAnOldFileIsAsked_data();
    void replacingAnOldFileIsAsked();
    void namesDifferPerFormat_data();
    void namesDifferPerFormat();
    // Last: the template it loads stays current.
    void customFieldsOfTheTemplate();

private:
    // A dialog over the content, set up and with its first preview shown.
    std::unique_ptr<MetaDataExportDialog> open(AssetIO::ImportExportType kind, const QString &baseName = QString(),
        const QList<Qorm::LogEntryData> &entries = twoEntries());
    // False covers a refused or failed export as well as a missing exportFinished signal, which is
    // waited for up to the spy's default of five seconds.
    bool exportTo(MetaDataExportDialog *dialog, const QString &path);
    // A check that fails in here records the failure but returns from this helper alone; the
    // calling test carries on.
    void choose(MetaDataExportDialog *dialog, ImportExportFormat format);

    // HOME points in here for the whole run, so the folder has to live as long as the test object.
    QTemporaryDir m_home;
    // Replaced in init(), which also removes the folder of the row before, so a row starts with an
    // empty folder and may list its contents exactly.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The stores belong to the settings object.
    std::unique_ptr<MapSettingsStores> m_stores;
    // The dialogs get its address and not a copy, so it must outlive them. It holds the queued
    // answers and the record of the boxes and choosers asked for.
    ScriptedModalCalls m_calls;
};

// The environment is changed first, so that the paths and the stores set up after it are worked
// out for the temporary home.
void TestMetaDataExportDialog::initTestCase()
{
    // The desktop folder lies inside the test.
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    // Dropped so that a value from the session that runs the test cannot lead out of the temporary
    // home.
    qunsetenv("XDG_DESKTOP_DIR");
    // Moves Qt's writable settings and data locations to test folders, away from those of the
    // person running the test.
    QStandardPaths::setTestModeEnabled(true);
    m_stores = std::make_unique<MapSettingsStores>();
    // A guard for the tests that follow: they write into the desktop folder, and noDesktopFolder()
    // deletes it with its contents. A failure here keeps Qt Test from running them.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).startsWith(m_home.path()));
    // The new home starts empty. Without a desktop folder the dialog proposes the home folder, and
    // the default paths expected elsewhere would not match.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
}

// A dialog takes its format, folder and boxes from the settings when it is set up, so values left
// by an earlier row would change how the next one starts.
void TestMetaDataExportDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Settings::instance()->clear();
    // The tests count the recorded boxes from zero and answers are used up in order, so nothing
    // may be left over from the row before.
    m_calls.clear();
}

// Fails a row in which m_calls noted a modal call as unexpected, so that the tests need not look
// for stray boxes themselves.
void TestMetaDataExportDialog::cleanup()
{
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join('\n')));
}

// Content, base name and modal calls are set before init(), which works out the format and path
// and starts the first preview. An assets dialog gets one clip carrying the entries, one image and
// one file; a log entries dialog gets the entries and the base name.
std::unique_ptr<MetaDataExportDialog> TestMetaDataExportDialog::open(
    AssetIO::ImportExportType kind, const QString &baseName, const QList<Qorm::LogEntryData> &entries)
{
    auto dialog = std::make_unique<MetaDataExportDialog>();
    dialog->setModalCalls(&m_calls);
    dialog->setExportBaseName(baseName);
    // The dialog is not told its kind: calling the asset setters or setLogEntries() is what
    // decides it.
    if (kind == AssetIO::ImportExportAssets) {
        dialog->setClips({AssetIO::ClipExport {clipNamed(5, QStringLiteral("Interview")), entries, {}}});
        dialog->setImages({imageAt(9, QStringLiteral("/media/still.jpg"))});
        dialog->setFiles({fileAt(11, QStringLiteral("/media/notes.pdf"))});
    } else {
        dialog->setLogEntries(entries);
    }
    // Listens before init() starts the build, so a preview that arrives while the window is still
    // being shown is counted too.
    QSignalSpy shown(dialog.get(), &MetaDataExportDialog::previewUpdated);
    dialog->init();
    // Shown, so that clicks reach its buttons.
    dialog->show();
    // QVERIFY returns without a value and cannot be used in a function that returns a dialog. The
    // helper warns and leaves the verdict to the caller's checks.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("the dialog was not shown");
    // The preview may have come during the wait for the window. The count is looked at first,
    // since wait() waits for a further signal and would run into its time limit.
    if (shown.isEmpty() && !shown.wait())
        qWarning("no preview arrived");
    return dialog;
}

// Clicks the format's radio button as a user would, checks that the dialog took the format, and
// returns once the preview is rebuilt.
void TestMetaDataExportDialog::choose(MetaDataExportDialog *dialog, ImportExportFormat format)
{
    // Lists the six formats the tests pass in. A new format needs the object name of its button
    // here.
    const QMap<ImportExportFormat, const char *> names {{AssetIO::ImportExportHTML, "radioButton_HTML"},
        {AssetIO::ImportExportXML, "radioButton_XML"}, {AssetIO::ImportExportCSV, "radioButton_CSV"},
        {AssetIO::ImportExportTranscript, "radioButton_Transcript"},
        {AssetIO::ImportExportAvidSubtitle, "radioButton_avidSubtitle"},
        {AssetIO::ImportExportAvidMarkers, "radioButton_avidMarkers"}};
    auto *button = dialog->findChild<QRadioButton *>(QString::fromLatin1(names.value(format)));
    QVERIFY(button);
    // On the indicator: a radio button takes clicks on its indicator and text only.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    // The format has to change within the click itself, so it is compared at once, while the
    // preview comes later from the worker and is waited for.
    QCOMPARE(dialog->currentFormat(), format);
    QTRY_VERIFY(!dialog->isBusy());
}

// Presses Export with the path typed in; true when the dialog closed as accepted.
bool TestMetaDataExportDialog::exportTo(MetaDataExportDialog *dialog, const QString &path)
{
    auto *edit = dialog->findChild<QLineEdit *>("lineEdit_ExportPath");
    // Typing inserts at the cursor, so the proposed path has to go first. With an empty path
    // nothing is typed and the field stays empty, which the "no path" row relies on.
    edit->clear();
    QTest::keyClicks(edit, path);
    // The signal may be sent inside click(), for example when the path is refused at once, so the
    // spy is set up before it and asked before any waiting.
    QSignalSpy finished(dialog, &MetaDataExportDialog::exportFinished);
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    if (finished.isEmpty() && !finished.wait())
        return false;
    // The signal's flag and the dialog's own result must agree; success reported by a dialog that
    // was not accepted counts as false.
    return finished.first().first().toBool() && dialog->result() == QDialog::Accepted;
}

// Checks the fixed parts of the form for both kinds, then that cancelling leaves the settings
// alone.
void TestMetaDataExportDialog::form()
{
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Reel_logentries"));
    QCOMPARE(dialog->objectName(), QStringLiteral("LoggingExport"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Markers Export"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Export"));
    QVERIFY(buttons->button(QDialogButtonBox::Cancel));
    auto *preview = dialog->findChild<QPlainTextEdit *>("plainTextEdit");
    // The text stands for the bytes to be written, so it cannot be edited, and without wrapping a
    // line on the screen is a line of the file.
    QVERIFY(preview->isReadOnly());
    QCOMPARE(preview->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!dialog->findChild<QLineEdit *>("lineEdit_ExportPath")->accessibleName().isEmpty());
    QCOMPARE(dialog->findChild<QPushButton *>("pushButton_ExportPath")->text(), QStringLiteral("Folder"));

    auto assets = open(AssetIO::ImportExportAssets);
    QCOMPARE(assets->windowTitle(), QStringLiteral("Asset Export"));
    // Only XML and CSV are offered for assets.
    QStringList shown;
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
    // The expected list also depends on XML being created before CSV, as findChildren() follows
    // the order of the children.
    for (QRadioButton *button : assets->findChildren<QRadioButton *>()) {
        if (!button->isHidden())
            shown << button->text();
    }
    QCOMPARE(shown, (QStringList {"XML", "CSV"}));
    // Cancel stores no format or folder.
    buttons = assets->findChild<QDialogButtonBox *>("buttonBox");
    // init() cleared the settings before this test and nothing has been exported, so a valid value
    // under either key below would have come from cancelling.
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(assets->result(), int(QDialog::Rejected));
    QVERIFY(!stored("export/assets/format_as_string").isValid());
    QVERIFY(!stored("export/assets/folder").isValid());
}

// The values are the cells an outside reader must find. The file may hold more, such as headings,
// which the test does not object to.
void TestMetaDataExportDialog::previewIsTheFile_data()
{
    QTest::addColumn<AssetIO::ImportExportType>("kind");
    QTest::addColumn<ImportExportFormat>("format");
    QTest::addColumn<QStringList>("values");
    const auto logs = AssetIO::ImportExportLogEntries;
    const QStringList all {goalName, goalComment, saveName, saveComment};
    QTest::newRow("log entries as HTML") << logs << AssetIO::ImportExportHTML << all;
    QTest::newRow("log entries as XML") << logs << AssetIO::ImportExportXML << all;
    QTest::newRow("log entries as CSV") << logs << AssetIO::ImportExportCSV << all;
    QTest::newRow("log entries as Avid markers") << logs << AssetIO::ImportExportAvidMarkers << all;
    QTest::newRow("log entries as a transcript")
        << logs << AssetIO::ImportExportTranscript << (all + QStringList {"10:00:01", "10:00:10"});
    // Subtitles are checked for the comments and for both timecodes with frames, but not for
    // names. The transcript row above looks for names and comments, and for start times without
    // frames.
    QTest::newRow("log entries as Avid subtitles")
        << logs << AssetIO::ImportExportAvidSubtitle
        << QStringList {goalComment, saveComment, "10:00:01:00", "10:00:04:00", "10:00:10:00", "10:00:12:00"};
    const auto assets = AssetIO::ImportExportAssets;
    QTest::newRow("assets as XML") << assets << AssetIO::ImportExportXML
                                   << QStringList {"Interview", "Clip comment, \"quoted\"", goalName, goalComment};
    // "Clipname" is set nowhere in the test data, so it has to come from the exporter as a
    // heading. The markers' texts are not looked for in this row.
    QTest::newRow("assets as CSV") << assets << AssetIO::ImportExportCSV
                                   << QStringList {"Interview", "Clip comment, \"quoted\"", "Clipname"};
}

// The preview holds exactly the bytes written, and an outside reader gives back the values.
void TestMetaDataExportDialog::previewIsTheFile()
{
    QFETCH(AssetIO::ImportExportType, kind);
    QFETCH(ImportExportFormat, format);
    QFETCH(QStringList, values);
    auto dialog = open(kind, QStringLiteral("Match_logentries"));
    choose(dialog.get(), format);
    // Taken before the export, so the file is compared with what was on show when the user pressed
    // Export and not with a later rebuild.
    const QByteArray preview = dialog->previewBytes();
    QVERIFY(!preview.isEmpty());
    QCOMPARE(dialog->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(), QString::fromUtf8(preview));

    const QString path = m_dir->filePath(QStringLiteral("out.") + AssetIO::standardSuffixForType(format));
    QVERIFY(exportTo(dialog.get(), path));
    const QByteArray written = readFile(path);
    QCOMPARE(written, preview);
    // The format is stored by its name, such as ImportExportCSV, in a group for the kind:
    // export/assets or export/logentries.
    QCOMPARE(stored(QStringLiteral("export/%1/format_as_string")
                        .arg(kind == AssetIO::ImportExportAssets ? "assets" : "logentries"))
                 .toString(),
        AssetIO::stringFromImportExportFormat(format));
    // The key is named folder but holds the full path of the exported file. Its folder part is
    // taken out when a later dialog proposes a path, as basesAndPaths() checks.
    QCOMPARE(
        stored(QStringLiteral("export/%1/folder").arg(kind == AssetIO::ImportExportAssets ? "assets" : "logentries"))
            .toString(),
        path);

    QString python = QStringLiteral("python3");
    const char *script = nullptr;
    // Picks the script that can read the format. The checks above have already passed by now, so a
    // missing tool skips just the reading back.
    switch (format) {
    case AssetIO::ImportExportHTML:
        script = htmlCells;
        break;
    case AssetIO::ImportExportXML: {
        if (!PeerTools::haveTool(QStringLiteral("xmllint")))
            QSKIP("xmllint is not installed");
        // The schema is checked first, as a document may parse and give back its values and still
        // have a wrong structure.
        const QString failure = PeerTools::relaxNgFailure(written);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        script = xmlCells;
        break;
    }
    case AssetIO::ImportExportCSV:
        script = csvCells;
        break;
    case AssetIO::ImportExportAvidMarkers:
        script = avidCells;
        break;
    case AssetIO::ImportExportTranscript:
        script = transcriptCells;
        break;
    // Stands for the Avid subtitles, the one format of the table not named above. A format added
    // to the table needs its own case, or its file goes to the subtitle reader.
    default:
        script = avidSubtitleCells;
        break;
    }
    if (!PeerTools::haveTool(python))
        QSKIP("python3 is not installed");
    QString failure;
    const QByteArray answer = PeerTools::python(script, written, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + "\n" + QString::fromUtf8(written)));
    // Output that is not a JSON list becomes an empty list here, and the loop below then reports
    // the first value as not found.
    const QStringList cells = QJsonDocument::fromJson(answer).array().toVariantList().isEmpty()
        ? QStringList()
        : QVariant(QJsonDocument::fromJson(answer).array().toVariantList()).toStringList();
    // Whole cells are compared, so a value that was split at its comma or left with its escapes is
    // not found.
    for (const QString &value : values)
        QVERIFY2(cells.contains(value), qPrintable(value + " not in " + cells.join(" | ")));
}

// The rows pair what is stored and handed in with the format, path and export name the dialog must
// work out from it.
void TestMetaDataExportDialog::basesAndPaths_data()
{
    QTest::addColumn<AssetIO::ImportExportType>("kind");
    // A code more than a count: 1 is a clip, -1 is an image, 2 is a clip and an image, and 0 goes
    // with the log entries rows.
    QTest::addColumn<int>("assets");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("storedFormat");
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<ImportExportFormat>("checked");
    // Relative to the desktop folder unless absolute.
    QTest::addColumn<QString>("path");
    // The name passed on in the export options. It drops the ending that the file name keeps:
    // Match_logentries.xml is exported under the name Match.
    QTest::addColumn<QString>("optionsName");
    const auto logs = AssetIO::ImportExportLogEntries;
    const auto assets = AssetIO::ImportExportAssets;
    QTest::newRow("log entries, nothing stored") << logs << 0 << "Match_logentries" << QString() << QString()
                                                 << AssetIO::ImportExportXML << "Match_logentries.xml"
                                                 << "Match";
    QTest::newRow("markers lose their suffix in the options")
        << logs << 0 << "Cut_markers"
        << "ImportExportAvidMarkers" << QString() << AssetIO::ImportExportAvidMarkers << "Cut_markers.txt"
        << "Cut";
    QTest::newRow("one clip gives its name")
        << assets << 1 << QString() << QString() << QString() << AssetIO::ImportExportXML << "Interview.xml"
        << "Interview";
    // The image's own suffix belongs to the name, so the format's suffix is added after it and
    // does not replace it.
    QTest::newRow("one image gives its file name")
        << assets << -1 << QString() << QString() << QString() << AssetIO::ImportExportXML << "still.jpg.xml"
        << "still.jpg";
    QTest::newRow("two assets") << assets << 2 << QString() << QString() << QString() << AssetIO::ImportExportXML
                                << "export.xml"
                                << "export";
    // The stored text is a real format name but has no button for assets, so the dialog falls back
    // to XML as it does for an unknown text.
    QTest::newRow("HTML is not offered for assets")
        << assets << 2 << QString() << "ImportExportHTML" << QString() << AssetIO::ImportExportXML << "export.xml"
        << "export";
    QTest::newRow("a stored text that does not parse")
        << logs << 0 << "Match"
        << "Spreadsheet" << QString() << AssetIO::ImportExportXML << "Match.xml"
        << "Match";
    // Of the stored path just the folder is used: old.csv gives way to the new base name with the
    // suffix of the format. The test does not create the folder.
    QTest::newRow("the stored folder with the base name")
        << logs << 0 << "Match_logentries"
        << "ImportExportCSV"
        << "/Volumes/Media/old.csv" << AssetIO::ImportExportCSV << "/Volumes/Media/Match_logentries.csv"
        << "Match";
    QTest::newRow("the stored folder for assets")
        << assets << 1 << QString() << "ImportExportCSV"
        << "/srv/exports/A001.csv" << AssetIO::ImportExportCSV << "/srv/exports/Interview.csv"
        << "Interview";
}

// Stores the settings first, then sets up a dialog and reads the format, path and export name from
// it. The window need not be shown for that, so open() is not used.
void TestMetaDataExportDialog::basesAndPaths()
{
    QFETCH(AssetIO::ImportExportType, kind);
    QFETCH(int, assets);
    QFETCH(QString, baseName);
    QFETCH(QString, storedFormat);
    QFETCH(QString, storedFolder);
    QFETCH(ImportExportFormat, checked);
    QFETCH(QString, path);
    QFETCH(QString, optionsName);
    const QString group = kind == AssetIO::ImportExportAssets ? "export/assets/" : "export/logentries/";
    // An empty cell in the table means that the key is left unset, not that an empty text is
    // stored.
    if (!storedFormat.isEmpty())
        Settings::instance()->setValue(Settings::Key(group + "format_as_string"), storedFormat);
    if (!storedFolder.isEmpty())
        Settings::instance()->setValue(Settings::Key(group + "folder"), storedFolder);

    MetaDataExportDialog dialog;
    dialog.setExportBaseName(baseName);
    if (kind == AssetIO::ImportExportAssets) {
        QList<AssetIO::ClipExport> clips;
        QList<Qorm::ImageEssenceData> images;
        // With 1 there is a lone clip, with -1 a lone image and with 2 both. A lone asset gives
        // its name to the export, while two fall back to "export".
        if (assets >= 1)
            clips << AssetIO::ClipExport {clipNamed(5, QStringLiteral("Interview")), {}, {}};
        if (assets == -1 || assets >= 2)
            images << imageAt(9, QStringLiteral("/media/still.jpg"));
        dialog.setClips(clips);
        dialog.setImages(images);
        dialog.setFiles({});
    } else {
        dialog.setLogEntries(twoEntries());
    }
    dialog.init();
    QCOMPARE(dialog.currentFormat(), checked);
    // A row's path without a leading slash is looked for in the desktop folder, the dialog's
    // default when no folder is stored.
    const QString expected = path.startsWith('/')
        ? path
        : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/') + path;
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEdit_ExportPath")->text(), expected);
    QCOMPARE(dialog.exportOptions().exportName, optionsName);
    // Lets the first preview finish, so that no build is still running when the dialog on the
    // stack goes.
    QTRY_VERIFY(!dialog.isBusy());
}

// A row types a path under one format, switches to another and gives the path the field must then
// show.
void TestMetaDataExportDialog::formatChangeFixesTheSuffix_data()
{
    QTest::addColumn<ImportExportFormat>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ImportExportFormat>("to");
    QTest::addColumn<QString>("path");
    QTest::newRow("CSV to transcript") << AssetIO::ImportExportCSV << "/x/take.csv" << AssetIO::ImportExportTranscript
                                       << "/x/take.txt";
    QTest::newRow("no suffix gains one") << AssetIO::ImportExportXML << "/x/take" << AssetIO::ImportExportCSV
                                         << "/x/take.csv";
    // Everything after the first dot counts as the suffix: take.clip.csv has the base take, so the
    // result is take.xml and not take.clip.xml.
    QTest::newRow("the base name ends at the first dot")
        << AssetIO::ImportExportCSV << "/x/take.clip.csv" << AssetIO::ImportExportXML << "/x/take.xml";
    // Both formats use .txt, so the typed path has to come through the change untouched.
    QTest::newRow("the right suffix stays")
        << AssetIO::ImportExportTranscript << "/x/take.txt" << AssetIO::ImportExportAvidMarkers << "/x/take.txt";
    QTest::newRow("spaces round the path go")
        << AssetIO::ImportExportXML << "  /x/take.xml " << AssetIO::ImportExportHTML << "/x/take.html";
    // The path ends in a folder. Adding a suffix would make a file named just .csv, so the text
    // stays as typed.
    QTest::newRow("no base name") << AssetIO::ImportExportXML << "/x/" << AssetIO::ImportExportCSV << "/x/";
}

void TestMetaDataExportDialog::formatChangeFixesTheSuffix()
{
    QFETCH(ImportExportFormat, from);
    QFETCH(QString, typed);
    QFETCH(ImportExportFormat, to);
    QFETCH(QString, path);
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    // Sets the starting format before typing, because the click may itself rewrite the path in the
    // field.
    choose(dialog.get(), from);
    auto *edit = dialog->findChild<QLineEdit *>("lineEdit_ExportPath");
    // The typed text replaces the selection; without it the text would be added to the proposed
    // path.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    choose(dialog.get(), to);
    QCOMPARE(edit->text(), path);
}

void TestMetaDataExportDialog::visibleOptions_data()
{
    QTest::addColumn<AssetIO::ImportExportType>("kind");
    QTest::addColumn<bool>("clips");
    QTest::addColumn<ImportExportFormat>("format");
    // The markers box shows for assets that include a clip, and then for XML but not for CSV. The
    // three CSV boxes show for CSV with either kind.
    QTest::addColumn<bool>("markers");
    QTest::addColumn<bool>("csvBoxes");
    const auto logs = AssetIO::ImportExportLogEntries;
    const auto assets = AssetIO::ImportExportAssets;
    QTest::newRow("log entries, XML") << logs << false << AssetIO::ImportExportXML << false << false;
    QTest::newRow("log entries, CSV") << logs << false << AssetIO::ImportExportCSV << false << true;
    QTest::newRow("assets with a clip, XML") << assets << true << AssetIO::ImportExportXML << true << false;
    QTest::newRow("assets with a clip, CSV") << assets << true << AssetIO::ImportExportCSV << false << true;
    QTest::newRow("images and files only, XML") << assets << false << AssetIO::ImportExportXML << false << false;
}

// Checks which boxes show for a kind and a format. The rows need assets without a clip, which
// open() does not offer, so the dialog is built here.
void TestMetaDataExportDialog::visibleOptions()
{
    QFETCH(AssetIO::ImportExportType, kind);
    QFETCH(bool, clips);
    QFETCH(ImportExportFormat, format);
    QFETCH(bool, markers);
    QFETCH(bool, csvBoxes);
    MetaDataExportDialog dialog;
    dialog.setModalCalls(&m_calls);
    if (kind == AssetIO::ImportExportAssets) {
        dialog.setClips(
            clips ? QList<AssetIO::ClipExport> {{clipNamed(5, "Interview"), {}, {}}} : QList<AssetIO::ClipExport>());
        dialog.setImages({imageAt(9, "/media/still.jpg")});
        dialog.setFiles({fileAt(11, "/media/notes.pdf")});
    } else {
        dialog.setLogEntries(twoEntries());
    }
    dialog.init();
    dialog.show();
    // isVisible() is false while the window itself is not shown, so without this wait the boxes
    // expected to show would fail.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(&dialog, format);
    QCOMPARE(dialog.findChild<QCheckBox *>("checkBox_markers")->isVisible(), markers);
    for (const char *name : {"checkBox_csv_comments", "checkBox_csv_framerates", "checkBox_csv_bom"})
        QCOMPARE(dialog.findChild<QCheckBox *>(name)->isVisible(), csvBoxes);
    // Common to all the rows: the custom metadata box shows whatever the kind and format.
    QVERIFY(dialog.findChild<QCheckBox *>("checkBox_custommetadata")->isVisible());
}

// The CSV boxes reach the options only for CSV; "Include markers" only for assets.
void TestMetaDataExportDialog::optionsFollowTheBoxes()
{
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    // The boxes are cleared while XML is the format, hidden ones included. setChecked() does that
    // without needing them on the screen.
    for (const char *name : {"checkBox_csv_comments", "checkBox_csv_framerates", "checkBox_csv_bom",
             "checkBox_custommetadata", "checkBox_markers"})
        dialog->findChild<QCheckBox *>(name)->setChecked(false);
    // Freshly made options are the reference. While the format is XML the cleared CSV boxes must
    // not show in the options, which keep these defaults.
    const AssetIO::ExportOptions defaults;
    AssetIO::ExportOptions options = dialog->exportOptions();
    QCOMPARE(options.exportCsvComments, defaults.exportCsvComments);
    QCOMPARE(options.exportCsvFramerates, defaults.exportCsvFramerates);
    QCOMPARE(options.exportCsvBom, defaults.exportCsvBom);
    QCOMPARE(options.exportAssetCustomMetadata, false);
    // The markers box was cleared above as well, but for log entries the option stays true; for
    // assets, at the end of the test, the box does count.
    QCOMPARE(options.exportMarkers, true);
    choose(dialog.get(), AssetIO::ImportExportCSV);
    options = dialog->exportOptions();
    QCOMPARE(options.exportCsvComments, false);
    QCOMPARE(options.exportCsvFramerates, false);
    QCOMPARE(options.exportCsvBom, false);

    auto assets = open(AssetIO::ImportExportAssets);
    assets->findChild<QCheckBox *>("checkBox_markers")->setChecked(false);
    QCOMPARE(assets->exportOptions().exportMarkers, false);
}

// Every format change and option click rebuilds the preview, on the worker.
void TestMetaDataExportDialog::previewFollowsEveryChange()
{
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match_logentries"));
    auto *preview = dialog->findChild<QPlainTextEdit *>("plainTextEdit");
    QVERIFY(dialog->previewBytes().startsWith("<?xml"));
    choose(dialog.get(), AssetIO::ImportExportCSV);
    // The BOM box starts checked (its default).
    QVERIFY(dialog->previewBytes().startsWith("\xEF\xBB\xBF"));
    // Made after the first CSV preview has come, so the count of 1 below belongs to the one click
    // that follows.
    QSignalSpy shown(dialog.get(), &MetaDataExportDialog::previewUpdated);
    auto *bom = dialog->findChild<QCheckBox *>("checkBox_csv_bom");
    // Clicks near the left edge, where the box's indicator is, at half its height.
    QTest::mouseClick(bom, Qt::LeftButton, {}, QPoint(4, bom->height() / 2));
    QVERIFY(!bom->isChecked());
    QTRY_COMPARE(shown.count(), 1);
    QVERIFY(!dialog->previewBytes().startsWith("\xEF\xBB\xBF"));
    // CSV doubles quotes inside a field, so the name Goal, "one" is looked for as Goal, ""one"".
    QVERIFY(dialog->previewBytes().contains(goalName.toUtf8().replace("\"", "\"\"")));
    QCOMPARE(preview->toPlainText(), QString::fromUtf8(dialog->previewBytes()));
    // Two clicks while the first is being built: the preview ends at the last state.
    QTest::mouseClick(bom, Qt::LeftButton, {}, QPoint(4, bom->height() / 2));
    auto *comments = dialog->findChild<QCheckBox *>("checkBox_csv_comments");
    QTest::mouseClick(comments, Qt::LeftButton, {}, QPoint(4, comments->height() / 2));
    // isBusy() has to cover the rebuild for the second click as well, or the checks below could
    // read the preview of the first.
    QTRY_VERIFY(!dialog->isBusy());
    // The byte-order mark box has now been clicked twice and is on again. The comments box was
    // clicked once and is off, so the export's comment text must be gone.
    QVERIFY(dialog->previewBytes().startsWith("\xEF\xBB\xBF"));
    QVERIFY(!dialog->previewBytes().contains("QORM Export"));
    QCOMPARE(preview->toPlainText(), QString::fromUtf8(dialog->previewBytes()));
}

void TestMetaDataExportDialog::refreshRacesRefreshAndClose_data()
{
    // How many times an option box is clicked when the first preview shows; each click asks for a
    // rebuild.
    QTest::addColumn<int>("refreshes");
    // The count of shown previews at which the dialog is deleted. With -1 it is deleted straight
    // after init(), before the event loop runs again.
    QTest::addColumn<int>("closeAfterShown");
    // How many previews are shown before the close; the dialog goes in the same turn of the
    // event loop as the last one shown, while the worker that built it may still hold its copy.
    QTest::newRow("closed while the first builds") << 0 << -1;
    QTest::newRow("closed as the first shows") << 0 << 1;
    QTest::newRow("closed while a second builds") << 1 << 1;
    QTest::newRow("closed as the second shows") << 1 << 2;
    QTest::newRow("two refreshes at once, closed as the last shows") << 2 << 2;
}

// A preview the worker has built and the window shown, replaced or closed at once: every document
// is deleted once, by whoever holds it last, and none is touched after.
void TestMetaDataExportDialog::refreshRacesRefreshAndClose()
{
    QFETCH(int, refreshes);
    QFETCH(int, closeAfterShown);
    QList<Qorm::LogEntryData> entries;
    // Eighty entries give the worker more to do, which leaves more room for the close to fall into
    // a build.
    for (int i = 0; i < 40; ++i)
        entries << twoEntries();
    // The timing differs from round to round, so the same sequence is repeated to meet different
    // orders of worker and window.
    for (int round = 0; round < 60; ++round) {
        auto *dialog = new MetaDataExportDialog;
        dialog->setModalCalls(&m_calls);
        dialog->setExportBaseName(QStringLiteral("Race"));
        dialog->setLogEntries(entries);
        // Becomes null when the dialog is destroyed. After the loop this tells a real close from
        // the time limit running out.
        QPointer<MetaDataExportDialog> alive(dialog);
        int shown = 0;
        // The dialog is also the receiver, so the connection goes with it. The lambda holds this
        // round's variables by reference, and they live until the round ends.
        connect(dialog, &MetaDataExportDialog::previewUpdated, dialog, [&] {
            ++shown;
            if (shown == 1) {
                // The clicks follow one another inside the same slot call, so with two of them the
                // second request comes right behind the first.
                for (int i = 0; i < refreshes; ++i)
                    dialog->findChild<QCheckBox *>("checkBox_custommetadata")->click();
            }
            if (shown == closeAfterShown)
                dialog->deleteLater();
        });
        dialog->init();
        // Deletes the dialog directly while its first preview is still being built; no signal is
        // waited for in this row.
        if (closeAfterShown < 0) {
            delete dialog;
            continue;
        }
        // Woken by the worker's hand-over, as the window is, rather than polling.
        QEventLoop loop;
        connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Ends the loop if the dialog is not destroyed within 20 seconds. The timer is bound to
        // the loop and falls away with it when the round ends earlier.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY2(alive.isNull(), "the preview never came");
    }
    // Documents left to a deferred delete go before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dialog closed while the worker lays out its preview: the build lays out no more of it (the
// fonts it lays out with go with the application, which may follow at once) and lets the
// document go; a preview of many chunks is whole when the dialog stays.
void TestMetaDataExportDialog::closedWhileThePreviewIsLaidOut()
{
    QList<Qorm::LogEntryData> entries;
    // Forty comments of 10,000 letters come to 400,000 characters, enough for the layout to take
    // several chunks. The letter changes with the entry: entry 0 is all a, entry 25 all z and
    // entry 26 all a again.
    for (int i = 0; i < 40; ++i)
        entries << Qorm::LogEntryData(tc(i), tc(i + 1), QStringLiteral("Long %1").arg(i),
            QString(10000, QLatin1Char('a' + i % 26)), QColor(Qt::red));
    // The worker signals here that it has begun to lay out a chunk; it then waits on the other
    // semaphore until the test lets it go on.
    QSemaphore reached;
    QSemaphore release;
    QAtomicInt laidOut = 0;
    // The hook refers to the variables above, so it must be gone before they are. The guard is
    // declared after them and so runs first, also when a check leaves the test early.
    const auto unhook = qScopeGuard([] { MetaDataExportDialog::setPreviewChunkHookForTesting(nullptr); });
    MetaDataExportDialog::setPreviewChunkHookForTesting([&] {
        // fetchAndAddOrdered() returns the count before the addition, so just the first call sees
        // 0 and stops; later calls are merely counted.
        if (laidOut.fetchAndAddOrdered(1) == 0) {
            reached.release();
            release.acquire();
        }
    });
    {
        // The dialog is destroyed at the end of this block while the worker is still held in the
        // hook. Closing must therefore not wait for the build, or the test would hang here.
        auto dialog = std::make_unique<MetaDataExportDialog>();
        dialog->setModalCalls(&m_calls);
        dialog->setLogEntries(entries);
        dialog->init();
        // Once this passes, the worker is known to be inside the layout, so the close that follows
        // cannot come too early or too late.
        QVERIFY(reached.tryAcquire(1, 30000));
    }
    release.release();
    // Lets the build run to its end before the count is read; a chunk laid out after the close
    // would otherwise be missed.
    QVERIFY(Thread::backgroundPool()->waitForDone(30000));
    // Just the chunk that was held: after the close the build must not begin another.
    QCOMPARE(laidOut.loadAcquire(), 1);

    // Left open, the same preview comes whole.
    laidOut = 1;
    // The count was set to 1 so that the hook does not stop the worker this time. At 0 the first
    // chunk would wait for a release that nobody gives while open() waits for the preview.
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Long"), entries);
    // Counting started at 1, so a value above 3 means at least three chunks, and the comparison
    // below really tests that they join without a gap.
    QVERIFY(laidOut.loadAcquire() > 3);
    QCOMPARE(dialog->findChild<QPlainTextEdit *>()->toPlainText(), QString::fromUtf8(dialog->previewBytes()));
}

// Checks what is stored on a click and what on an export, then that a second dialog starts from
// it. The first dialog is gone before the second one opens, so the state can come from the
// settings alone.
void TestMetaDataExportDialog::settingsRoundTrip()
{
    {
        auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match_logentries"));
        choose(dialog.get(), AssetIO::ImportExportCSV);
        auto *framerates = dialog->findChild<QCheckBox *>("checkBox_csv_framerates");
        QTest::mouseClick(framerates, Qt::LeftButton, {}, QPoint(4, framerates->height() / 2));
        // One click stores the state of all five boxes. The one clicked is now false, and the
        // other four are stored with the true they started with.
        QCOMPARE(stored("export/logentries/export-csv-framerates"), QVariant(false));
        QCOMPARE(stored("export/logentries/export-csv-bom"), QVariant(true));
        QCOMPARE(stored("export/logentries/export-custom-metadata"), QVariant(true));
        QCOMPARE(stored("export/logentries/export-markers"), QVariant(true));
        QCOMPARE(stored("export/logentries/export-csv-comments"), QVariant(true));
        // Options clicked but nothing exported: no format or folder yet.
        QVERIFY(!stored("export/logentries/format_as_string").isValid());
        QVERIFY(exportTo(dialog.get(), m_dir->filePath("take.csv")));
        QCOMPARE(stored("export/logentries/format_as_string").toString(), QStringLiteral("ImportExportCSV"));
        // The assets' group is another.
        QVERIFY(!stored("export/assets/format_as_string").isValid());
        QVERIFY(!stored("export/assets/export-csv-framerates").isValid());
    }
    auto again = open(AssetIO::ImportExportLogEntries, QStringLiteral("Reel_logentries"));
    QCOMPARE(again->currentFormat(), AssetIO::ImportExportCSV);
    QVERIFY(!again->findChild<QCheckBox *>("checkBox_csv_framerates")->isChecked());
    QVERIFY(again->findChild<QCheckBox *>("checkBox_csv_bom")->isChecked());
    // The folder comes from the path exported before and the file name from the new base name:
    // take.csv gives way to Reel_logentries.csv.
    QCOMPARE(again->findChild<QLineEdit *>("lineEdit_ExportPath")->text(),
        QDir(m_dir->path()).absolutePath() + QStringLiteral("/Reel_logentries.csv"));
    QVERIFY(!again->exportOptions().exportCsvFramerates);

    // Assets have their own group of settings, so this dialog still starts with XML and with the
    // frame rates box on.
    auto assets = open(AssetIO::ImportExportAssets);
    QCOMPARE(assets->currentFormat(), AssetIO::ImportExportXML);
    QVERIFY(assets->findChild<QCheckBox *>("checkBox_csv_framerates")->isChecked());
}

// Plays the chooser three times: cancelled, with a file chosen, and opened from an empty field.
void TestMetaDataExportDialog::folderButton()
{
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    choose(dialog.get(), AssetIO::ImportExportCSV);
    auto *edit = dialog->findChild<QLineEdit *>("lineEdit_ExportPath");
    const QString start = edit->text();
    auto *button = dialog->findChild<QPushButton *>("pushButton_ExportPath");
    // An empty path stands for a cancelled chooser, after which the field has to keep its text.
    m_calls.fileNext(QString());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), start);
    // A recorded chooser lists its title, the path it starts at and the name filter. The start is
    // the text of the field and the filter follows the format.
    QCOMPARE(m_calls.fileDialogs().value(0), (QStringList {"Export", start, "*.csv"}));
    m_calls.fileNext(QStringLiteral("/srv/chosen.csv"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("/srv/chosen.csv"));
    // An empty field starts the chooser at the default path.
    edit->clear();
    m_calls.fileNext(QString());
    QTest::mouseClick(button, Qt::LeftButton);
    // Index 2 is the third chooser of this test and entry 1 its start path. value() gives an empty
    // default when the chooser was not opened, so the comparison fails without an index out of
    // range.
    QCOMPARE(m_calls.fileDialogs().value(2).value(1),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Match.csv"));
}

// A home without a desktop folder (a new user on many a machine) starts in the home folder, where
// the export can be written.
void TestMetaDataExportDialog::noDesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // This deletes the folder with all it holds, which is acceptable because initTestCase() made
    // sure that it lies in the temporary home.
    QVERIFY(QDir(desktop).removeRecursively());
    {
        MetaDataExportDialog dialog;
        dialog.setModalCalls(&m_calls);
        dialog.setExportBaseName(QStringLiteral("Match"));
        dialog.setLogEntries(twoEntries());
        dialog.init();
        choose(&dialog, AssetIO::ImportExportCSV);
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEdit_ExportPath")->text(), m_home.path() + "/Match.csv");
        QTRY_VERIFY(!dialog.isBusy());
    }
    // The tests after this one expect their default paths in the desktop folder, so it is made
    // again.
    QVERIFY(QDir().mkpath(desktop));
}

void TestMetaDataExportDialog::unwritableTarget_data()
{
    QTest::addColumn<QString>("target");
    // The target is an existing folder with a file in it; neither may be changed.
    QTest::newRow("a folder") << "folder";
    // The parent folder does not exist, and a failed export must not create it.
    QTest::newRow("in a missing folder") << "missing/take.xml";
    QTest::newRow("no path") << "";
}

// Nothing is stored, the error is shown and the dialog stays open for another path.
void TestMetaDataExportDialog::unwritableTarget()
{
    QFETCH(QString, target);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    // A file inside shows whether the folder survived the attempt with its contents.
    QVERIFY(writeFile(m_dir->filePath("folder/inside.txt"), "kept"));
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    const QString path = target.isEmpty() ? QString() : m_dir->filePath(target);
    // One answer is enough, since the error is the sole box expected; a folder as the target must
    // not bring up the question about replacing a file.
    m_calls.answerNext(QMessageBox::Ok);
    QVERIFY(!exportTo(dialog.get(), path));
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = m_calls.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The message has to name the path that failed, or say "no path" when the field was empty.
    QVERIFY2(box.text.contains(target.isEmpty() ? QStringLiteral("no path") : path), qPrintable(box.text));
    QVERIFY(!stored("export/logentries/format_as_string").isValid());
    QVERIFY(!stored("export/logentries/folder").isValid());
    // The exact listing also rules out a temporary file left behind by the attempt.
    QCOMPARE(
        QDir(m_dir->filePath("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {"inside.txt"});
    QCOMPARE(readFile(m_dir->filePath("folder/inside.txt")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("missing")));

    // Another path then works.
    QVERIFY(exportTo(dialog.get(), m_dir->filePath("take.xml")));
    // The same dialog writes the file after the failure, so the failed attempt must not leave it
    // busy or without its preview.
    QCOMPARE(readFile(m_dir->filePath("take.xml")), dialog->previewBytes());
}

// A write past the process's file-size limit fails, says why and leaves the old file as it was,
// with no temporary beside it; the dialog stays open. The few bytes waited in the save file's
// buffer until its commit, which took their write coming up short for done.
void TestMetaDataExportDialog::writeCutShortKeepsTheOldFile()
{
    const QString path = m_dir->filePath("take.xml");
    const QByteArray old("the old export\n");
    QVERIFY(writeFile(path, old));
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    // Makes sure that the export really goes past the limit of 32 bytes set below.
    QVERIFY(dialog->previewBytes().size() > 64);
    // Answers are used in order: Yes to replacing the existing file, then OK to the warning about
    // the failed write.
    m_calls.answerNext(QMessageBox::Yes);
    m_calls.answerNext(QMessageBox::Ok);
    // Starts as true, so the check below passes only if exportTo() ran and returned false.
    bool exported = true;
    {
        // The limit applies to the whole process, so it is kept to this block and the checks after
        // it run without it.
        const FileSizeLimit limit(32);
        QVERIFY(limit.set());
        exported = exportTo(dialog.get(), path);
    }
    QVERIFY(!exported);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_calls.boxes().size(), 2);
    const ModalCalls::MessageBox box = m_calls.boxes().last();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Just the start of the text is compared, because the reason that follows the colon comes from
    // the failed write.
    QVERIFY2(box.text.startsWith(QStringLiteral("The file %1 could not be written: ").arg(path)), qPrintable(box.text));
    QCOMPARE(readFile(path), old);
    // The exact listing shows that no temporary file was left beside the old export.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {"take.xml"});
    QVERIFY(!stored("export/logentries/folder").isValid());
}

void TestMetaDataExportDialog::emptyExportWritesNothing_data()
{
    QTest::addColumn<AssetIO::ImportExportType>("kind");
    QTest::addColumn<ImportExportFormat>("format");
    // With the byte-order mark (checked by default) that the CSV writer gives even for no rows.
    QTest::newRow("CSV of no log entries") << AssetIO::ImportExportLogEntries << AssetIO::ImportExportCSV;
    QTest::newRow("Avid markers of no log entries")
        << AssetIO::ImportExportLogEntries << AssetIO::ImportExportAvidMarkers;
    QTest::newRow("XML of no assets") << AssetIO::ImportExportAssets << AssetIO::ImportExportXML;
}

void TestMetaDataExportDialog::emptyExportWritesNothing()
{
    QFETCH(AssetIO::ImportExportType, kind);
    QFETCH(ImportExportFormat, format);
    // open() would put assets into the dialog, so this one is built by hand. The setters are still
    // called, with empty lists, because they decide the kind.
    auto dialog = std::make_unique<MetaDataExportDialog>();
    dialog->setModalCalls(&m_calls);
    if (kind == AssetIO::ImportExportAssets) {
        dialog->setClips({});
        dialog->setImages({});
        dialog->setFiles({});
    } else {
        dialog->setLogEntries({});
    }
    dialog->init();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    choose(dialog.get(), format);
    QTRY_COMPARE(
        dialog->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(), QStringLiteral("Nothing to export"));
    const QString old = m_dir->filePath("old.txt");
    QVERIFY(writeFile(old, "earlier export"));
    const QString fresh = m_dir->filePath("fresh.txt");
    // One path has an earlier export and the other has no file. A single OK is queued for both, so
    // the old file must not raise the question about replacing: the empty export is refused before
    // that.
    for (const QString &path : {old, fresh}) {
        m_calls.answerNext(QMessageBox::Ok);
        QVERIFY(!exportTo(dialog.get(), path));
    }
    // One box for each path, so pressing Export a second time gives the message again.
    QCOMPARE(m_calls.boxes().size(), 2);
    QVERIFY2(m_calls.boxes().first().text.contains("Nothing to export"), qPrintable(m_calls.boxes().first().text));
    QCOMPARE(readFile(old), QByteArray("earlier export"));
    QVERIFY(!QFileInfo::exists(fresh));
    const QString group = kind == AssetIO::ImportExportAssets ? "export/assets/" : "export/logentries/";
    QVERIFY(!stored(group + "format_as_string").isValid());
    QVERIFY(!stored(group + "folder").isValid());
}

void TestMetaDataExportDialog::replacingAnOldFileIsAsked_data()
{
    QTest::addColumn<QString>("how");
    // A QMessageBox button as a number, or -1 when no question is expected.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("typed, the user agrees") << "typed" << int(QMessageBox::Yes) << true;
    QTest::newRow("typed, the user will not") << "typed" << int(QMessageBox::No) << false;
    // Closing the question without picking a button must count as a refusal.
    QTest::newRow("typed, the question closed") << "typed" << int(QMessageBox::Escape) << false;
    // The file dialog asked before it chose the file: no second question.
    QTest::newRow("chosen in the file dialog") << "chosen" << -1 << true;
    // The path the dialog proposed, with the file of an earlier export there.
    QTest::newRow("proposed, the user will not") << "proposed" << int(QMessageBox::No) << false;
}

// An existing file is replaced only once the user agreed; then a shorter export leaves none of its
// bytes. Refused, the file stays as it was, nothing is stored and the dialog stays open.
void TestMetaDataExportDialog::replacingAnOldFileIsAsked()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString path = how == QLatin1String("proposed")
        ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Match.csv")
        : m_dir->filePath("take.csv");
    // Far longer than the export, so if the old file were overwritten without being cut, its tail
    // would show in the comparison.
    const QByteArray old(100000, 'x');
    QVERIFY(writeFile(path, old));
    // The proposed file lies in the desktop folder, which outlives this row, so it is removed by
    // hand. The other rows write into m_dir, which init() replaces.
    const auto removeProposed = qScopeGuard([&] {
        if (how == QLatin1String("proposed"))
            QFile::remove(path);
    });
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"));
    choose(dialog.get(), AssetIO::ImportExportCSV);
    auto *edit = dialog->findChild<QLineEdit *>("lineEdit_ExportPath");
    // exportTo() is not used here: it types the path again, which would turn a chosen or proposed
    // path into a typed one.
    QSignalSpy finished(dialog.get(), &MetaDataExportDialog::exportFinished);
    if (how == QLatin1String("typed")) {
        edit->clear();
        QTest::keyClicks(edit, path);
    } else if (how == QLatin1String("chosen")) {
        m_calls.fileNext(path);
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_ExportPath"), Qt::LeftButton);
    }
    // In the proposed row nothing was entered, so this checks that the dialog itself arrived at
    // the path of the old file.
    QCOMPARE(edit->text(), path);
    // Without a queued answer a question would be unexpected, so the chosen row also proves that
    // none is asked.
    if (answer >= 0)
        m_calls.answerNext(QMessageBox::StandardButton(answer));
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    // The signal has to come after a refusal too, with false, and exactly once.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), replaced);

    QCOMPARE(m_calls.boxes().size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        const ModalCalls::MessageBox box = m_calls.boxes().first();
        // The question names the file without its folder: take.csv in the typed rows, Match.csv in
        // the proposed one.
        QCOMPARE(box.text,
            QStringLiteral("Match.csv already exists.\nDo you want to replace it?")
                .replace("Match.csv", QFileInfo(path).fileName()));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so pressing Enter without reading does not replace the file.
        QCOMPARE(box.defaultButton, QMessageBox::No);
    }
    if (replaced) {
        QCOMPARE(readFile(path), dialog->previewBytes());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(stored("export/logentries/folder").toString(), path);
    } else {
        QCOMPARE(readFile(path), old);
        QVERIFY(dialog->isVisible());
        QVERIFY(!stored("export/logentries/folder").isValid());
        // The button must be usable again after the refusal, so that the user can try another
        // path.
        QVERIFY(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    }
    // The pattern also matches names that go on after the suffix, such as a temporary file named
    // after its target, so the listing would show one left behind.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList({"*.csv*"}, QDir::Files), QStringList {QFileInfo(path).fileName()});
}

void TestMetaDataExportDialog::namesDifferPerFormat_data()
{
    QTest::addColumn<ImportExportFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("HTML") << AssetIO::ImportExportHTML << "Reel_logentries.html";
    QTest::newRow("XML") << AssetIO::ImportExportXML << "Reel_logentries.xml";
    QTest::newRow("CSV") << AssetIO::ImportExportCSV << "Reel_logentries.csv";
    QTest::newRow("Avid markers") << AssetIO::ImportExportAvidMarkers << "Reel_logentries.txt";
    // Avid markers, transcript and subtitles share .txt. The markers keep the plain base name and
    // the other two add an ending, so exports of one reel do not overwrite each other.
    QTest::newRow("transcript") << AssetIO::ImportExportTranscript << "Reel_logentries_transcript.txt";
    QTest::newRow("Avid subtitles") << AssetIO::ImportExportAvidSubtitle << "Reel_logentries_subtitles.txt";
}

// Each format proposes a file of its own, also those that share the text suffix, whether the
// dialog opens in it or the user switches to it from any other; a name the user typed keeps its
// base.
void TestMetaDataExportDialog::namesDifferPerFormat()
{
    QFETCH(ImportExportFormat, format);
    QFETCH(QString, name);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/');
    // The stored format makes the dialog open in it, so this first part checks the name proposed
    // without any switch.
    Settings::instance()->setValue(
        Settings::Key("export/logentries/format_as_string"), AssetIO::stringFromImportExportFormat(format));
    {
        auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Reel_logentries"));
        QCOMPARE(dialog->currentFormat(), format);
        QCOMPARE(dialog->findChild<QLineEdit *>("lineEdit_ExportPath")->text(), desktop + name);
    }
    // The dialogs below must start in the default format and not in the one stored above.
    Settings::instance()->clear();
    const QList<ImportExportFormat> others {AssetIO::ImportExportHTML, AssetIO::ImportExportXML,
        AssetIO::ImportExportCSV, AssetIO::ImportExportAvidMarkers, AssetIO::ImportExportTranscript,
        AssetIO::ImportExportAvidSubtitle};
    // A row switches to its format from the five others, so together the six rows cover all 30
    // ordered pairs.
    for (const ImportExportFormat from : others) {
        if (from == format)
            continue;
        auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Reel_logentries"));
        auto *edit = dialog->findChild<QLineEdit *>("lineEdit_ExportPath");
        choose(dialog.get(), from);
        // The two formats must propose different files; otherwise the comparison after the switch
        // would prove nothing.
        QVERIFY(edit->text() != desktop + name);
        choose(dialog.get(), format);
        QCOMPARE(edit->text(), desktop + name);
        // A name of the user's own keeps its base.
        edit->selectAll();
        QTest::keyClicks(edit, desktop + QStringLiteral("mine.csv"));
        // Switching changes the suffix but adds no ending to a typed name: for the transcript,
        // mine.csv becomes mine.txt and not mine_transcript.txt.
        choose(dialog.get(), from);
        QCOMPARE(QFileInfo(edit->text()).completeBaseName(), QStringLiteral("mine"));
    }
}

// The current template's fields name the custom values: for log entries only the fields that
// extend log entries, for assets all three kinds.
void TestMetaDataExportDialog::customFieldsOfTheTemplate()
{
    // A service on this machine holds the template and its fields, so the test runs the usual
    // loading path without an outside server.
    TestMetadataService service;
    QVERIFY(service.start());
    TestMetadata::routeServicesToLocalHost();
    TestMetadata::StandInClient client(service.port());
    QormAPI::setClientForTesting(&client);
    // The client is a local object that others reach through a pointer. The guard is declared
    // after it and so clears the pointer before the client is destroyed, also when a check fails.
    const auto unset = qScopeGuard([] { QormAPI::setClientForTesting(nullptr); });
    const QString fields = QStringLiteral("custom_metadata_fields");
    const QString templates = QStringLiteral("custom_metadata_configurations");
    // Tells the service which key holds the ID in the records of a table; it differs between
    // fields and templates.
    service.setIdKey(fields, QStringLiteral("custom_field_id"));
    service.setIdKey(templates, QStringLiteral("configuration_id"));
    QList<Qorm::CustomMetaDataFieldData> records;
    // One field for each of the three kinds that a field can extend, so a field that ends up in
    // the wrong group of the options is noticed.
    const QList<std::tuple<int, const char *, const char *, Qorm::CustomMetaDataFieldData::Extends>> made {
        {1, "reporter", "Reporter", Qorm::CustomMetaDataFieldData::Assets},
        {2, "shot_type", "Shot Type", Qorm::CustomMetaDataFieldData::Logs},
        {3, "marker_kind", "Marker Kind", Qorm::CustomMetaDataFieldData::Markers}};
    for (const auto &[id, key, name, extends] : made) {
        Qorm::CustomMetaDataFieldData field;
        field.setCustomFieldID(id);
        field.setDatabaseColumnName(QString::fromLatin1(key));
        field.setName(QString::fromLatin1(name));
        field.setType(QVariant::String);
        field.setExtends(extends);
        field.clearDirty();
        records << field;
        service.put(fields, id, field.toJSON(0).toMap());
    }
    Qorm::CustomMetaDataConfigurationData news;
    news.setConfigurationID(4);
    news.setName(QStringLiteral("News"));
    news.setDefault(true);
    // The template carries the same three fields that were put into the service one by one.
    news.setFields(records);
    service.put(templates, 4, news.toJSON(0).toMap());
    service.setUserTemplates({4});
    // The provider's first load found no service; the template is made current as a user does.
    QVERIFY(CustomUIWait::settled());
    // Asks for template 4, the configuration ID set above. The dialogs below must be opened after
    // this, as they take their custom fields from the current template.
    QVERIFY(CustomUIWait::use(4, false));
    QVERIFY(CustomUI::instance()->configuration().isValid());

    QList<Qorm::LogEntryData> entries = twoEntries();
    // Just the first entry gets a value; the second has none for this field.
    entries[0].setCustomData(QStringLiteral("shot_type"), QStringLiteral("Wide shot"));
    auto dialog = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"), entries);
    choose(dialog.get(), AssetIO::ImportExportCSV);
    AssetIO::ExportOptions options = dialog->exportOptions();
    // The options map a field's database column to the name shown to the user, here shot_type to
    // Shot Type. The other two maps stay empty for log entries.
    QCOMPARE(options.logEntryCustomFields, (QMap<QString, QString> {{"shot_type", "Shot Type"}}));
    QVERIFY(options.assetCustomFields.isEmpty());
    QVERIFY(options.markerCustomFields.isEmpty());
    // The heading comes from the template and the value from the entry; both have to be in the
    // same CSV.
    QVERIFY2(dialog->previewBytes().contains("Shot Type"), dialog->previewBytes().constData());
    QVERIFY2(dialog->previewBytes().contains("Wide shot"), dialog->previewBytes().constData());
    QVERIFY(exportTo(dialog.get(), m_dir->filePath("custom.csv")));
    QCOMPARE(readFile(m_dir->filePath("custom.csv")), dialog->previewBytes());

    // Left out when the box is cleared.
    auto without = open(AssetIO::ImportExportLogEntries, QStringLiteral("Match"), entries);
    choose(without.get(), AssetIO::ImportExportCSV);
    auto *box = without->findChild<QCheckBox *>("checkBox_custommetadata");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTRY_VERIFY(!without->isBusy());
    QVERIFY(!without->exportOptions().exportAssetCustomMetadata);
    // The entry still has its value, so its absence comes from the cleared box.
    QVERIFY2(!without->previewBytes().contains("Wide shot"), without->previewBytes().constData());

    auto assets = open(AssetIO::ImportExportAssets);
    options = assets->exportOptions();
    // Assets carry clips and their markers as well, so here all three maps are filled, each with
    // the one field that extends its kind.
    QCOMPARE(options.assetCustomFields, (QMap<QString, QString> {{"reporter", "Reporter"}}));
    QCOMPARE(options.logEntryCustomFields, (QMap<QString, QString> {{"shot_type", "Shot Type"}}));
    QCOMPARE(options.markerCustomFields, (QMap<QString, QString> {{"marker_kind", "Marker Kind"}}));
}

// Provides main() with an application object, which widgets need before they can be made. The
// class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestMetaDataExportDialog)
#include "tst_metadataexportdialog.moc"
