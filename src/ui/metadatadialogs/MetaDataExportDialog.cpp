/*
 * Lets the user pick a format and options, previews the export and writes it to a file. The
 * setters fill one Content; init, which must follow them, derives the buttons, stored options and
 * path from it. A change of format or option raises a state number, and a worker builds the bytes
 * and a laid-out document, shown if no newer change has come. An export reuses those bytes when
 * they match the present state, else builds them anew on its own worker. A shared lock and closed
 * flag stop preview builds when the dialog goes.
 */
#include "ui/metadatadialogs/MetaDataExportDialog.h"

#include "LibraryLogging.h"

#include "interchange/assetio/AssetCSV.h"
#include "interchange/assetio/AvidLists.h"
#include "interchange/assetio/HtmlExport.h"
#include "interchange/assetio/LogEntryCSV.h"
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/Transcript.h"
#include "model/customui/CustomUI.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "ui/modal/ModalCalls.h"
#include "util/files/FileUtils.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <mutex>

#include <atomic>
#include <memory>

using AssetIO::ImportExportFormat;

namespace {

// What is exported, copied whole to the worker.
struct Content
{
    // Decides which lists exportBytes reads: logEntries for the log entry kind, the three others
    // for assets. A list of the other kind may still be filled and is then left alone.
    AssetIO::ImportExportType kind = AssetIO::ImportExportLogEntries;
    QList<Qorm::LogEntryData> logEntries;
    QList<AssetIO::ClipExport> clips;
    QList<Qorm::ImageEssenceData> images;
    QList<Qorm::FileLocationData> files;
};

// The first format of each list is what init falls back to when the stored one is not offered: XML
// for assets, HTML for log entries.
QList<ImportExportFormat> offeredFormats(AssetIO::ImportExportType kind)
{
    if (kind == AssetIO::ImportExportAssets)
        return {AssetIO::ImportExportXML, AssetIO::ImportExportCSV};
    return {AssetIO::ImportExportHTML, AssetIO::ImportExportXML, AssetIO::ImportExportCSV,
        AssetIO::ImportExportAvidMarkers, AssetIO::ImportExportTranscript, AssetIO::ImportExportAvidSubtitle};
}

// Runs on the worker: the writers touch nothing of the dialog.
QByteArray exportBytes(ImportExportFormat format, const Content &content, const AssetIO::ExportOptions &options)
{
    const bool assets = content.kind == AssetIO::ImportExportAssets;
    switch (format) {
    case AssetIO::ImportExportHTML:
        return assets ? QByteArray() : AssetIO::logEntriesToHtml(content.logEntries, options);
    case AssetIO::ImportExportXML:
        if (!assets)
            return AssetIO::logEntriesToXML(content.logEntries, options);
        // With nothing in the three lists the XML writer is not called, so the empty result reads
        // as nothing to export instead of being a document without assets.
        if (content.clips.isEmpty() && content.images.isEmpty() && content.files.isEmpty())
            return QByteArray();
        return AssetIO::assetsToXML(content.clips, content.images, content.files, {}, options);
    case AssetIO::ImportExportCSV:
        return assets ? AssetIO::assetsToCSV(content.clips, content.images, content.files, options)
                      : AssetIO::logEntriesToCSV(content.logEntries, options);
    case AssetIO::ImportExportTranscript:
        return assets ? QByteArray() : AssetIO::logEntriesToTranscript(content.logEntries, options);
    case AssetIO::ImportExportAvidSubtitle:
        return assets ? QByteArray() : AssetIO::logEntriesToAvidSubtitle(content.logEntries, options);
    case AssetIO::ImportExportAvidMarkers:
        return assets ? QByteArray() : AssetIO::markerListToAvidMarkers(content.logEntries, options);
    default:
        return QByteArray();
    }
}

// No bytes, or only the byte-order mark that the CSV writers put before an empty document.
bool holdsNothing(const QByteArray &bytes)
{
    return bytes.isEmpty() || bytes == QByteArrayLiteral("\xEF\xBB\xBF");
}

// A document filled on the worker for the GUI thread, taken there at most once. The worker's
// copies of the result outlive the hand-over by a moment (the task and the future's store let
// go of theirs on the worker thread, after the window may have shown the document and deleted
// it again), so the last copy deletes only a document nobody took, and never looks at one that
// was taken.
class DocumentHandOver
{
public:
    explicit DocumentHandOver(QTextDocument *document)
        : m_document(document)
    {
    }
    ~DocumentHandOver()
    {
        // Posted to the document's own thread, from whichever thread lets go last.
        if (QTextDocument *left = m_document.exchange(nullptr))
            left->deleteLater();
    }
    DocumentHandOver(const DocumentHandOver &) = delete;
    DocumentHandOver &operator=(const DocumentHandOver &) = delete;

    // The document, now the caller's; null once taken.
    QTextDocument *take() { return m_document.exchange(nullptr); }

private:
    // Atomic because take() runs on the GUI thread and the destructor may run on the worker:
    // exchange hands the pointer to a single caller, and the destructor reads null once the
    // document was taken.
    std::atomic<QTextDocument *> m_document;
};

// A preview built on the worker: the bytes and the document that shows them. Laying out a text
// of megabytes takes longer than the writer, so the document is filled there too and only handed
// to the preview on the GUI thread.
struct Preview
{
    QByteArray bytes;
    // Shared because Preview is copied on its way between threads, while the document has a single
    // taker. Stays null when the build found the gate closed.
    std::shared_ptr<DocumentHandOver> document;
};

// What the dialog and its preview builds share. A build lays out its text (with the GUI's fonts)
// only while it holds the lock and the dialog is there: the dialog, going, waits for at most one
// chunk's layout, and no build lays out text or holds a document after it, nor after the
// application.
struct PreviewGate
{
    static constexpr int ChunkCharacters = 64 * 1024;
    // Called on the worker after each chunk but the last, outside the lock; for tests.
    static std::function<void()> chunkLaidOut;
    std::mutex mutex;
    bool closed = false;
};

std::function<void()> PreviewGate::chunkLaidOut;

// Where the preview's text is cut for its layout: after the last line break in the chunk, else
// not inside a surrogate pair.
int chunkEnd(const QString &text, int from)
{
    // A text of 150000 characters without line breaks is cut at 65536, 131072 and 150000. With the
    // chunk's last break at index 60000 the first cut would be 60001, the break staying with its
    // line.
    const int end = qMin(text.size(), from + PreviewGate::ChunkCharacters);
    if (end == text.size())
        return end;
    const int lineEnd = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (lineEnd >= from)
        return lineEnd + 1;
    // Cutting between the halves of a pair would insert two lone surrogates. Leaving the high half
    // to the next chunk still moves on, as a chunk cut here is 65536 characters long.
    return text.at(end - 1).isHighSurrogate() ? end - 1 : end;
}

// Writes the bytes without the lock, then lays out their text under it. The font string and the
// words for an empty export were read on the GUI thread beforehand, so no widget is touched here.
// If the gate closes on the way, the bytes come back without a document.
Preview buildPreview(ImportExportFormat format, const Content &content, const AssetIO::ExportOptions &options,
    const QString &font, const QString &nothing, QThread *gui, const std::shared_ptr<PreviewGate> &gate)
{
    Preview preview;
    preview.bytes = exportBytes(format, content, options);
    const QString text = holdsNothing(preview.bytes) ? nothing : QString::fromUtf8(preview.bytes);
    // Fonts and layout are the GUI's: only while the dialog is there, a chunk at a time.
    QTextDocument *document = nullptr;
    QTextCursor cursor;
    // The test for 0 lets the loop run once even for an empty text, so that there is a document to
    // hand over; qMax below then sets at to 1 and ends it.
    for (int at = 0; at == 0 || at < text.size();) {
        if (at > 0 && PreviewGate::chunkLaidOut)
            PreviewGate::chunkLaidOut();
        // Taken anew for each chunk and let go at the end of the pass, which gives the dialog's
        // destructor a chance to close the gate between two chunks.
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->closed) {
            delete document;
            return preview;
        }
        if (!document) {
            document = new QTextDocument;
            // Without this the inserted chunks would be recorded for undo, which a read-only
            // preview has no use for.
            document->setUndoRedoEnabled(false);
            // QPlainTextEdit needs a document whose layout is a QPlainTextDocumentLayout;
            // setDocument in showPreview depends on this line.
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
            QFont given;
            given.fromString(font);
            document->setDefaultFont(given);
            QTextOption option = document->defaultTextOption();
            option.setWrapMode(QTextOption::NoWrap);
            document->setDefaultTextOption(option);
            cursor = QTextCursor(document);
        }
        const int end = chunkEnd(text, at);
        cursor.insertText(text.mid(at, end - at));
        at = qMax(end, 1);
    }
    // The lock was dropped after the last chunk, so the gate may have closed since; the look is
    // repeated before the document leaves this thread.
    std::lock_guard<std::mutex> lock(gate->mutex);
    if (gate->closed) {
        delete document;
        return preview;
    }
    // The cursor is tied to the document; it is let go here so that this thread no longer works on
    // the document once the GUI thread may use it.
    cursor = QTextCursor();
    // moveToThread has to be called from the thread the object lives in, and works only without a
    // parent. From here on a deleteLater from DocumentHandOver runs on the GUI thread.
    document->moveToThread(gui);
    preview.document = std::make_shared<DocumentHandOver>(document);
    return preview;
}

// How an export on the worker ended.
struct Outcome
{
    // Set when there were no bytes to write, which is no error: the error text stays empty then.
    // Neither this nor an error text means that the file was written.
    bool nothing = false;
    QString error;
};

Outcome writeExport(const QString &path, const QByteArray &bytes)
{
    Outcome outcome;
    if (holdsNothing(bytes)) {
        outcome.nothing = true;
        return outcome;
    }
    // QSaveFile writes to a temporary file and puts it in place at the commit, so a failure on the
    // way leaves an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    if (file.write(bytes) != bytes.size()) {
        outcome.error = file.errorString();
        file.cancelWriting();
        return outcome;
    }
    if (!FileUtils::commitWhole(file))
        outcome.error = file.errorString();
    return outcome;
}

const QString separator = QStringLiteral("/");

} // namespace

// The dialog's form, state and work. Widgets, settings and questions to the user stay in the
// dialog's thread, while the two background jobs get copies of what they need. previewRunning and
// exporting are independent, so an export may start during a preview build.
class MetaDataExportDialog::MetaDataExportDialogPrivate : public QObject
{
    Q_OBJECT

public:
    MetaDataExportDialogPrivate(MetaDataExportDialog *dialog);

    void setupForm();
    QString groupKey() const;
    Settings::Key key(const char *name) const;
    // The format radio buttons in the order the first checked one decides.
    QList<QPair<QRadioButton *, ImportExportFormat>> formatButtons() const;
    ImportExportFormat format() const;
    QString suffix() const { return AssetIO::standardSuffixForType(format()); }
    QString proposedFileName(ImportExportFormat format) const;
    QString defaultPath() const;
    void applyBaseName(const QString &name);
    void applyVisibility();
    AssetIO::ExportOptions options() const;
    void refreshPreview();
    void startPreview();
    void showPreview(const Preview &preview);
    void exportFile();
    // Whether the file may be written: there is none yet, or the user agreed to replace it.
    bool mayReplace(const QString &path);
    void exportDone(const QString &path, ImportExportFormat written, const Outcome &outcome);
    bool hasClips() const { return content.kind == AssetIO::ImportExportAssets && !content.clips.isEmpty(); }

public slots:
    void onExportFormatChanged();
    void onExportOptionsChanged();
    void onSelectExportPath();

public:
    // The form "LoggingExport".
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_3 = nullptr;
    QRadioButton *radioButton_HTML = nullptr;
    QRadioButton *radioButton_XML = nullptr;
    QRadioButton *radioButton_CSV = nullptr;
    QRadioButton *radioButton_Transcript = nullptr;
    QRadioButton *radioButton_avidSubtitle = nullptr;
    QRadioButton *radioButton_avidMarkers = nullptr;
    QLabel *label_2 = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QGridLayout *gridLayout = nullptr;
    QCheckBox *checkBox_custommetadata = nullptr;
    QCheckBox *checkBox_markers = nullptr;
    QCheckBox *checkBox_csv_comments = nullptr;
    QCheckBox *checkBox_csv_framerates = nullptr;
    QCheckBox *checkBox_csv_bom = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *lineEdit_ExportPath = nullptr;
    QPushButton *pushButton_ExportPath = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    MetaDataExportDialog *q;
    QButtonGroup *group = nullptr;
    Content content;
    QString baseName;
    ModalCalls *calls = nullptr;

    // Each change of format or option is a new state; a preview built for an older one is
    // dropped, and while one is being built only the newest change starts another.
    int state = 0;
    // The state whose bytes are in shown. It starts at -1 because state starts at 0: otherwise an
    // export before the first preview would take the empty shown for up-to-date bytes.
    int shownState = -1;
    bool previewRunning = false;
    QByteArray shown;
    QTextDocument *previewDocument = nullptr;
    // Held by the dialog and by each running build, so a build that ends after the dialog still
    // finds the mutex and the closed flag.
    std::shared_ptr<PreviewGate> previewGate = std::make_shared<PreviewGate>();
    bool exporting = false;
    // An existing file chosen in the file dialog, which asked before replacing it.
    QString confirmedPath;
};

// Runs inside the dialog's member list: the QDialog base is ready, so widgets can be put on it,
// but the dialog's d is not set yet, and methods that go through it cannot be used from here.
MetaDataExportDialog::MetaDataExportDialogPrivate::MetaDataExportDialogPrivate(MetaDataExportDialog *dialog)
    : QObject(dialog)
    , q(dialog)
{
    setObjectName(QStringLiteral("MetaDataExportDialogPrivate"));
    setupForm();
}

void MetaDataExportDialog::MetaDataExportDialogPrivate::setupForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("LoggingExport"));
    q->resize(418, 483);
    q->setWindowTitle(QCoreApplication::translate("LoggingExport", "Dialog"));
    // The form's words are looked up in the context "LoggingExport", not in the class's own, so
    // tr() would not find translations filed there.
    const auto text = [](const char *source) { return QCoreApplication::translate("LoggingExport", source); };

    verticalLayout = new QVBoxLayout(q);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label_3 = new QLabel(text("Export as:"), q);
    label_3->setObjectName(QStringLiteral("label_3"));
    verticalLayout->addWidget(label_3);
    const auto radio = [this, &text](const char *name, const char *label) {
        auto *button = new QRadioButton(text(label), q);
        button->setObjectName(QString::fromLatin1(name));
        verticalLayout->addWidget(button);
        return button;
    };
    radioButton_HTML = radio("radioButton_HTML", "HTML");
    radioButton_XML = radio("radioButton_XML", "XML");
    radioButton_CSV = radio("radioButton_CSV", "CSV");
    radioButton_Transcript = radio("radioButton_Transcript", "Transcript");
    radioButton_avidSubtitle = radio("radioButton_avidSubtitle", "Avid Subtitle");
    radioButton_avidMarkers = radio("radioButton_avidMarkers", "Avid Markers");
    label_2 = new QLabel(text("Preview:"), q);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout->addWidget(label_2);
    plainTextEdit = new QPlainTextEdit(q);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setMinimumSize(400, 150);
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    plainTextEdit->setReadOnly(true);
    plainTextEdit->setAccessibleName(text("Preview"));
    verticalLayout->addWidget(plainTextEdit);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const auto check = [this, &text](const char *name, const char *label, int row, int column) {
        auto *box = new QCheckBox(text(label), q);
        box->setObjectName(QString::fromLatin1(name));
        gridLayout->addWidget(box, row, column);
        return box;
    };
    checkBox_custommetadata = check("checkBox_custommetadata", "Include custom metadata", 0, 0);
    checkBox_markers = check("checkBox_markers", "Include markers", 0, 1);
    checkBox_csv_comments = check("checkBox_csv_comments", "Include CSV comments", 1, 1);
    checkBox_csv_framerates = check("checkBox_csv_framerates", "Include Frame Rate in Timecodes", 2, 0);
    checkBox_csv_bom = check("checkBox_csv_bom", "Include CSV BOM", 2, 1);
    verticalLayout->addLayout(gridLayout);

    label = new QLabel(text("Export to:"), q);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    lineEdit_ExportPath = new QLineEdit(q);
    lineEdit_ExportPath->setObjectName(QStringLiteral("lineEdit_ExportPath"));
    lineEdit_ExportPath->setAccessibleName(text("Export to"));
    label->setBuddy(lineEdit_ExportPath);
    horizontalLayout->addWidget(lineEdit_ExportPath);
    pushButton_ExportPath = new QPushButton(text("Folder"), q);
    pushButton_ExportPath->setObjectName(QStringLiteral("pushButton_ExportPath"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press Folder instead
    // of Export.
    pushButton_ExportPath->setAutoDefault(false);
    horizontalLayout->addWidget(pushButton_ExportPath);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, q);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // accept is virtual, so this reaches the dialog's override, which starts an export and leaves
    // the window open for now; reject closes it without one.
    connect(buttonBox, &QDialogButtonBox::accepted, q, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, q, &QDialog::reject);

    group = new QButtonGroup(this);
    group->setExclusive(true);
}

// Log entries and assets keep separate settings: the last path lies under
// "export/logentries/folder" or "export/assets/folder". The group follows content.kind, so the
// kind must be set before a setting is read.
QString MetaDataExportDialog::MetaDataExportDialogPrivate::groupKey() const
{
    return QStringLiteral("export/")
        + (content.kind == AssetIO::ImportExportAssets ? QStringLiteral("assets") : QStringLiteral("logentries"));
}

Settings::Key MetaDataExportDialog::MetaDataExportDialogPrivate::key(const char *name) const
{
    return Settings::Key(groupKey() + separator + QLatin1String(name));
}

QList<QPair<QRadioButton *, ImportExportFormat>>
MetaDataExportDialog::MetaDataExportDialogPrivate::formatButtons() const
{
    return {{radioButton_HTML, AssetIO::ImportExportHTML}, {radioButton_XML, AssetIO::ImportExportXML},
        {radioButton_CSV, AssetIO::ImportExportCSV}, {radioButton_Transcript, AssetIO::ImportExportTranscript},
        {radioButton_avidSubtitle, AssetIO::ImportExportAvidSubtitle},
        {radioButton_avidMarkers, AssetIO::ImportExportAvidMarkers}};
}

// Asks the buttons themselves and keeps no copy of the choice. With none checked, as before init,
// it logs a warning and answers HTML.
ImportExportFormat MetaDataExportDialog::MetaDataExportDialogPrivate::format() const
{
    for (const auto &button : formatButtons()) {
        if (button.first->isChecked())
            return button.second;
    }
    qCWarning(lcLibrary) << "unknown export option";
    return AssetIO::ImportExportHTML;
}

// The formats that share the text suffix each add a word of their own, so that exporting one
// after another never proposes the file the other wrote.
QString MetaDataExportDialog::MetaDataExportDialogPrivate::proposedFileName(ImportExportFormat format) const
{
    // With the base "Match", HTML gives "Match." and its suffix, a transcript "Match_transcript."
    // and its suffix. onExportFormatChanged compares the path with these names, so the same base
    // and format must give the same name each time.
    QString tail;
    if (format == AssetIO::ImportExportTranscript)
        tail = QStringLiteral("_transcript");
    else if (format == AssetIO::ImportExportAvidSubtitle)
        tail = QStringLiteral("_subtitles");
    return baseName + tail + QLatin1Char('.') + AssetIO::standardSuffixForType(format);
}

QString MetaDataExportDialog::MetaDataExportDialogPrivate::defaultPath() const
{
    // The desktop folder when there is one: many a machine has none, and a path into a folder
    // that is not there fails the export.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder + separator + proposedFileName(format());
}

// Completes a path that has a folder but not the format's suffix: "/out/" becomes "/out/" plus the
// proposed name. A path that already ends in the suffix is kept. An empty field or bare name
// returns before suffix() is asked, as init has not yet checked a button at its first call.
void MetaDataExportDialog::MetaDataExportDialogPrivate::applyBaseName(const QString &name)
{
    if (name.isEmpty())
        return;
    baseName = name;
    const QString path = lineEdit_ExportPath->text().trimmed();
    if (!path.contains(separator))
        return;
    const QFileInfo info(path);
    if (info.suffix() != suffix())
        lineEdit_ExportPath->setText(info.absolutePath() + separator + proposedFileName(format()));
}

void MetaDataExportDialog::MetaDataExportDialogPrivate::applyVisibility()
{
    const bool csv = format() == AssetIO::ImportExportCSV;
    checkBox_csv_comments->setVisible(csv);
    checkBox_csv_framerates->setVisible(csv);
    checkBox_csv_bom->setVisible(csv);
    checkBox_markers->setVisible(hasClips() && !csv);
    checkBox_custommetadata->setVisible(true);
}

// Gathers what the writers need from the widgets and from CustomUI, and so runs before a job
// starts, not in it. CSV settings are taken over for CSV only; for the other formats the defaults
// of ExportOptions stand.
AssetIO::ExportOptions MetaDataExportDialog::MetaDataExportDialogPrivate::options() const
{
    AssetIO::ExportOptions options;
    QString name = baseName;
    // baseName keeps such a tail, exportName loses it: "Match_logentries" gives "Match". remove()
    // takes out each occurrence, wherever it stands in the name.
    name.remove(QStringLiteral("_logentries"));
    name.remove(QStringLiteral("_markers"));
    options.exportName = name;
    options.exportAssetCustomMetadata = checkBox_custommetadata->isChecked();
    if (format() == AssetIO::ImportExportCSV) {
        options.exportCsvComments = checkBox_csv_comments->isChecked();
        options.exportCsvFramerates = checkBox_csv_framerates->isChecked();
        options.exportCsvBom = checkBox_csv_bom->isChecked();
    }
    const CustomUI *provider = CustomUI::instance();
    options.logEntryCustomFields = provider->currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Logs);
    if (content.kind == AssetIO::ImportExportAssets) {
        options.exportMarkers = checkBox_markers->isChecked();
        options.assetCustomFields = provider->currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Assets);
        options.markerCustomFields
            = provider->currentTemplateFieldsKeysAndNames(Qorm::CustomMetaDataFieldData::Markers);
    }
    return options;
}

// Quick changes do not pile up builds: with state 1 being built, two more changes raise state to
// 3; the result for 1 is dropped and one build for 3 follows, none for 2.
void MetaDataExportDialog::MetaDataExportDialogPrivate::refreshPreview()
{
    ++state;
    if (!previewRunning)
        startPreview();
}

void MetaDataExportDialog::MetaDataExportDialogPrivate::startPreview()
{
    previewRunning = true;
    label_2->setText(tr("Preview: building..."));
    const int building = state;
    Thread::runInBackground(
        this,
        [format = format(), content = content, options = options(), font = plainTextEdit->font().toString(),
            nothing = tr("Nothing to export"), gui = thread(),
            gate = previewGate] { return buildPreview(format, content, options, font, nothing, gui, gate); },
        [this, building](const Preview &preview) {
            previewRunning = false;
            // The restart happens inside this callback, so previewRunning is true again before
            // other GUI code can see it false.
            if (building != state) {
                startPreview();
                return;
            }
            showPreview(preview);
        });
}

// Called for a result whose state is still the newest, which is why shownState may be set to
// state. From here on exportFile can use the bytes in shown.
void MetaDataExportDialog::MetaDataExportDialogPrivate::showPreview(const Preview &preview)
{
    QTextDocument *document = preview.document->take();
    if (!document)
        return;
    shown = preview.bytes;
    shownState = state;
    label_2->setText(QCoreApplication::translate("LoggingExport", "Preview:"));
    // The edit's own first document stays its child; the last preview's goes.
    QTextDocument *previous = previewDocument;
    previewDocument = document;
    previewDocument->setParent(plainTextEdit);
    plainTextEdit->setDocument(previewDocument);
    if (previous)
        previous->deleteLater();
    emit q->previewUpdated();
}

// Runs after the radio button has changed, so format() and suffix() already give the new format.
void MetaDataExportDialog::MetaDataExportDialogPrivate::onExportFormatChanged()
{
    applyVisibility();
    refreshPreview();
    const QString path = lineEdit_ExportPath->text().trimmed();
    const QFileInfo info(path);
    // The name proposed for another format becomes this one's; a name of the user's keeps its base.
    for (const ImportExportFormat other : offeredFormats(content.kind)) {
        // Take the base "Match" and the path "/out/Match_transcript" with its suffix, now switched
        // to HTML: the name equals the transcript's proposal and becomes HTML's. Changing the
        // suffix alone would leave "_transcript" in the name.
        if (other != format() && !info.fileName().isEmpty() && info.fileName() == proposedFileName(other)) {
            lineEdit_ExportPath->setText(info.absolutePath() + separator + proposedFileName(format()));
            return;
        }
    }
    const QString base = info.baseName();
    if (base.isEmpty() || info.suffix() == suffix())
        return;
    if (info.suffix().isEmpty())
        lineEdit_ExportPath->setText(path + QLatin1Char('.') + suffix());
    else
        lineEdit_ExportPath->setText(info.absolutePath() + separator + base + QLatin1Char('.') + suffix());
}

// Runs on clicks, not on the setChecked calls in init, so reading the stored values does not write
// them back. All five are stored each time, whichever box was clicked, under the kind's own group.
void MetaDataExportDialog::MetaDataExportDialogPrivate::onExportOptionsChanged()
{
    refreshPreview();
    Settings *settings = Settings::instance();
    settings->setValue(key("export-custom-metadata"), checkBox_custommetadata->isChecked());
    settings->setValue(key("export-markers"), checkBox_markers->isChecked());
    settings->setValue(key("export-csv-comments"), checkBox_csv_comments->isChecked());
    settings->setValue(key("export-csv-framerates"), checkBox_csv_framerates->isChecked());
    settings->setValue(key("export-csv-bom"), checkBox_csv_bom->isChecked());
}

void MetaDataExportDialog::MetaDataExportDialogPrivate::onSelectExportPath()
{
    const QString path = lineEdit_ExportPath->text().trimmed();
    const QString chosen = ModalCalls::orReal(calls)->saveFileName(
        nullptr, tr("Export"), path.isEmpty() ? defaultPath() : path, QStringLiteral("*.%1").arg(suffix()));
    if (chosen.isEmpty())
        return;
    // The file dialog has asked before choosing a file that is there.
    if (QFileInfo(chosen).isFile())
        confirmedPath = QFileInfo(chosen).absoluteFilePath();
    lineEdit_ExportPath->setText(chosen);
}

// Starts one export at a time. Path, format, options and content are copied here, so changes made
// in the form while the worker writes do not reach it. An export that gets past the first test
// ends with one exportFinished, from here or from exportDone.
void MetaDataExportDialog::MetaDataExportDialogPrivate::exportFile()
{
    if (exporting)
        return;
    const QString path = lineEdit_ExportPath->text().trimmed();
    // The preview already holds the bytes of this state unless a change is still being built.
    const bool current = !previewRunning && shownState == state;
    // An export of nothing writes nothing, so it asks nothing either.
    if (!(current && holdsNothing(shown)) && !mayReplace(path)) {
        emit q->exportFinished(false);
        return;
    }
    exporting = true;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    const ImportExportFormat written = format();
    const QByteArray bytes = current ? shown : QByteArray();
    Thread::runInBackground(
        this,
        [current, bytes, path, written, content = content, options = options()] {
            return writeExport(path, current ? bytes : exportBytes(written, content, options));
        },
        [this, path, written](const Outcome &outcome) { exportDone(path, written, outcome); });
}

// Remembers the agreed path, so trying again after a failed write does not ask anew. Just the
// latest one is kept, as an absolute path. An empty path passes too, as there is nothing to
// replace; the write then fails and exportDone says why.
bool MetaDataExportDialog::MetaDataExportDialogPrivate::mayReplace(const QString &path)
{
    const QFileInfo target(path);
    // A folder is not replaced: writing to it fails and says so.
    if (path.isEmpty() || !target.exists() || target.isDir() || target.absoluteFilePath() == confirmedPath)
        return true;
    // The file dialog's own question.
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Warning;
    box.title = q->windowTitle();
    box.text = tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName());
    box.informativeText = QDir::toNativeSeparators(target.absolutePath());
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::No;
    box.parent = q;
    if (ModalCalls::orReal(calls)->messageBox(box) != QMessageBox::Yes)
        return false;
    confirmedPath = target.absoluteFilePath();
    return true;
}

void MetaDataExportDialog::MetaDataExportDialogPrivate::exportDone(
    const QString &path, ImportExportFormat written, const Outcome &outcome)
{
    exporting = false;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    if (outcome.nothing) {
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Information;
        box.title = tr("Export");
        box.text = tr("Nothing to export: no file was written.");
        box.parent = q;
        ModalCalls::orReal(calls)->messageBox(box);
        emit q->exportFinished(false);
        return;
    }
    if (!outcome.error.isEmpty()) {
        qCWarning(lcLibrary) << "export to" << path << "failed:" << outcome.error;
        ModalCalls::warning(calls, q, tr("Export"),
            path.isEmpty()
                ? tr("No file was written: no path is given.")
                : tr("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), outcome.error));
        emit q->exportFinished(false);
        return;
    }
    Settings *settings = Settings::instance();
    // Stored after a success only, so a path that failed is not proposed next time. written is the
    // format at the start of the export; the radio buttons may have changed since.
    settings->setValue(key("format_as_string"), AssetIO::stringFromImportExportFormat(written));
    settings->setValue(key("folder"), path);
    // The qualified call closes the dialog; plain accept() would reach the override and start
    // another export.
    q->QDialog::accept();
    emit q->exportFinished(true);
}

// MetaDataExportDialog

void MetaDataExportDialog::warnLogEntriesUnread(
    ModalCalls *calls, QWidget *parent, const QString &name, const QString &why, bool refused, bool answered)
{
    using Private = MetaDataExportDialogPrivate;
    const QString words = why.isEmpty() ? Private::tr("no word why") : why;
    QString said;
    if (refused)
        said = Private::tr("The log entries of %1 could not be read: the metadata service refused to give them "
                           "(%2). No file was written: export again in a moment.");
    else if (answered)
        said = Private::tr("The log entries of %1 could not be read: %2. No file was written: export again once "
                           "the service gives them.");
    else
        said = Private::tr("The log entries of %1 could not be read: the metadata service cannot be reached "
                           "(%2). No file was written: export again once it answers.");
    // The two-argument arg fills both places in one pass, so a name that itself holds "%2" is
    // printed as it is.
    ModalCalls::warning(calls, parent, Private::tr("Export"), said.arg(name, words));
}

MetaDataExportDialog::MetaDataExportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new MetaDataExportDialogPrivate(this))
{
    d->buttonBox->button(QDialogButtonBox::Ok)->setText(MetaDataExportDialogPrivate::tr("Export"));
    adjustSize();
}

// The private object is a Qt child and goes with the dialog.
MetaDataExportDialog::~MetaDataExportDialog()
{
    // A build laying out a chunk now ends that chunk first, then stops.
    std::lock_guard<std::mutex> lock(d->previewGate->mutex);
    // Written under the lock, so a build sees it at its next look, deletes its unfinished document
    // and returns. The lock is let go at the end of this body, before QObject deletes d as a
    // child, so the mutex is not destroyed while held.
    d->previewGate->closed = true;
}

void MetaDataExportDialog::setPreviewChunkHookForTesting(std::function<void()> hook)
{
    // The worker reads this static without a lock, so it may be changed only while no preview is
    // being built. It holds for all dialogs at once.
    PreviewGate::chunkLaidOut = std::move(hook);
}

void MetaDataExportDialog::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void MetaDataExportDialog::setExportBaseName(const QString &name)
{
    d->applyBaseName(name);
}

QString MetaDataExportDialog::exportBaseName() const
{
    return d->baseName;
}

// Like setClips, setImages and setFiles, belongs before init, which reads the kind to choose the
// formats and the settings group. The last of these called decides the kind; lists of the other
// kind stay filled.
void MetaDataExportDialog::setLogEntries(const QList<Qorm::LogEntryData> &entries)
{
    setWindowTitle(tr("Markers Export"));
    d->content.kind = AssetIO::ImportExportLogEntries;
    d->content.logEntries = entries;
}

QList<Qorm::LogEntryData> MetaDataExportDialog::logEntries() const
{
    return d->content.logEntries;
}

void MetaDataExportDialog::setClips(const QList<AssetIO::ClipExport> &clips)
{
    setWindowTitle(tr("Asset Export"));
    d->content.kind = AssetIO::ImportExportAssets;
    d->content.clips = clips;
}

void MetaDataExportDialog::setImages(const QList<Qorm::ImageEssenceData> &images)
{
    setWindowTitle(tr("Asset Export"));
    d->content.kind = AssetIO::ImportExportAssets;
    d->content.images = images;
}

void MetaDataExportDialog::setFiles(const QList<Qorm::FileLocationData> &files)
{
    setWindowTitle(tr("Asset Export"));
    d->content.kind = AssetIO::ImportExportAssets;
    d->content.files = files;
}

QList<AssetIO::ClipExport> MetaDataExportDialog::clips() const
{
    return d->content.clips;
}

QList<Qorm::ImageEssenceData> MetaDataExportDialog::images() const
{
    return d->content.images;
}

QList<Qorm::FileLocationData> MetaDataExportDialog::files() const
{
    return d->content.files;
}

// The order counts: the content must be set before, and the format must be checked before the path
// is completed, as the suffix comes from it. Meant for one call, since a second would connect the
// signals again and run the slots twice per click.
void MetaDataExportDialog::init()
{
    Content &content = d->content;
    if (d->baseName.isEmpty()) {
        QString name = MetaDataExportDialogPrivate::tr("export");
        // A single asset lends its name; one clip and two images make 3, so the name stays
        // "export". Log entries alone give 0 and the same result, unless a base name was set
        // before.
        if (content.clips.size() + content.images.size() + content.files.size() == 1) {
            if (!content.clips.isEmpty())
                name = content.clips.first().clip.metaData().clipName();
            else if (!content.images.isEmpty())
                name = content.images.first().fileLocationData().fileName();
            else
                name = content.files.first().fileName();
        }
        setExportBaseName(name);
    }

    const QList<ImportExportFormat> offered = offeredFormats(content.kind);
    for (QAbstractButton *button : d->group->buttons())
        d->group->removeButton(button);
    for (const auto &button : d->formatButtons()) {
        const bool shown = offered.contains(button.second);
        if (shown)
            d->group->addButton(button.first, int(button.second));
        button.first->setVisible(shown);
    }
    d->group->setExclusive(true);

    d->checkBox_markers->setVisible(d->hasClips());
    QList<QCheckBox *> boxes {d->checkBox_custommetadata, d->checkBox_markers, d->checkBox_csv_comments,
        d->checkBox_csv_framerates, d->checkBox_csv_bom};
    for (QCheckBox *box : boxes)
        connect(box, &QCheckBox::clicked, d, &MetaDataExportDialogPrivate::onExportOptionsChanged);
    Settings *settings = Settings::instance();
    d->checkBox_custommetadata->setChecked(settings->value(d->key("export-custom-metadata"), true).toBool());
    d->checkBox_markers->setChecked(settings->value(d->key("export-markers"), true).toBool());
    d->checkBox_csv_comments->setChecked(settings->value(d->key("export-csv-comments"), true).toBool());
    d->checkBox_csv_framerates->setChecked(settings->value(d->key("export-csv-framerates"), true).toBool());
    d->checkBox_csv_bom->setChecked(settings->value(d->key("export-csv-bom"), true).toBool());

    const QString stored = settings->value(d->key("format_as_string"), QStringLiteral("ImportExportXML")).toString();
    ImportExportFormat format = AssetIO::stringToImportExportFormat(stored).valueOr(AssetIO::ImportExportXML);
    // A stored name that means no format has become XML above; a format that this kind does not
    // offer gives way to the first in the list.
    if (!offered.contains(format))
        format = offered.first();
    if (QAbstractButton *button = d->group->button(int(format)))
        button->setChecked(true);

    const QString folder = settings->value(d->key("folder")).toString();
    if (!folder.isEmpty()) {
        // The setting holds the last file written: "/out/Match.xml" gives "/out/". The old name is
        // dropped, and setting the same base name again lets applyBaseName append the present
        // proposal.
        d->lineEdit_ExportPath->setText(QFileInfo(folder).absolutePath() + separator);
        setExportBaseName(d->baseName);
    } else {
        d->lineEdit_ExportPath->setText(d->defaultPath());
    }

    // idClicked is not sent for the setChecked above, which is why the visibility and the first
    // preview need their own calls below.
    connect(d->group, &QButtonGroup::idClicked, d, &MetaDataExportDialogPrivate::onExportFormatChanged);
    connect(d->pushButton_ExportPath, &QPushButton::clicked, d, &MetaDataExportDialogPrivate::onSelectExportPath);
    d->applyVisibility();
    d->refreshPreview();
}

AssetIO::ImportExportFormat MetaDataExportDialog::currentFormat() const
{
    return d->format();
}

AssetIO::ExportOptions MetaDataExportDialog::exportOptions() const
{
    return d->options();
}

QByteArray MetaDataExportDialog::previewBytes() const
{
    return d->shown;
}

bool MetaDataExportDialog::isBusy() const
{
    return d->previewRunning || d->exporting;
}

// Does not close the window itself: exportDone closes it after the file is written, and on a
// failure or a refused replacement it stays open.
void MetaDataExportDialog::accept()
{
    d->exportFile();
}

#include "MetaDataExportDialog.moc"
