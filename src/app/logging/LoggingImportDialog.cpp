/*
 * Lets the user pick a file and a format, reads the file on a worker, shows a summary and hands
 * the parsed entries to the caller once the dialog is accepted. A new path or format starts a new
 * read with a new number, and onRead drops results whose number is no longer the latest. Accepting
 * waits for a running read and then copies the result to a separate member, which entries()
 * serves. Formats with a stream reader are parsed twice, first to count and check and again on
 * accepting to build the entries, while list formats keep theirs from the first pass. The import
 * type must be set before the dialog is used.
 */
#include "app/logging/LoggingImportDialog.h"
#include "LibraryLogging.h"
#include "app/logging/LoggingImportDialogPrivate.h"
#include "interchange/assetio/LogReaders.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "model/customui/CustomUI.h"
#include "ui/modal/ModalCalls.h"
#include "util/mem/FreedMemory.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"
#include "util/translations/CountText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// How long typing must pause before a typed path is read.
constexpr int TypingPauseMs = 500;

// The form's texts have a translation context of their own, apart from the one tr uses for the
// messages.
QString formText(const char *text)
{
    return QCoreApplication::translate("LoggingImport", text);
}

// Log entries and markers each remember their own format, path and options; another type would use
// the bare group.
Settings::Key typeGroup(AssetIO::ImportExportType type)
{
    const Settings::Key group("log-import");
    switch (type) {
    case AssetIO::ImportExportLogEntries:
        return group + Settings::Key("logentries");
    case AssetIO::ImportExportMarkers:
        return group + Settings::Key("markers");
    default:
        return group;
    }
}

// The context of the dialog's messages.
constexpr const char *MessageContext = "LoggingImportDialog::LoggingImportDialogPrivate";

// Both separators are accepted because Qt writes paths with "/" even where the native one is a
// backslash. "/a" becomes "/a/", and the root "/" is not doubled.
QString withSeparator(const QString &folder)
{
    return folder.endsWith(QDir::separator()) || folder.endsWith(QLatin1Char('/')) ? folder
                                                                                   : folder + QDir::separator();
}

// A folder that is there to start from: the path's own folder or the nearest one above it that
// exists, else the desktop folder when there is one, else the home folder. The desktop location
// is only where a desktop would be: many a machine has none.
QString existingFolderFor(const QString &path)
{
    if (!path.isEmpty()) {
        const QFileInfo info(QDir::cleanPath(path));
        if (info.isDir())
            return withSeparator(info.absoluteFilePath());
        // For "/media/card/log.csv" with just "/media" present, "/media/card" fails, its parent
        // "/media" is found and "/media/" is returned. A root is its own parent, so comparing the
        // two ends the climb when not even the root exists.
        for (QString folder = info.absolutePath();;) {
            if (QFileInfo(folder).isDir())
                return withSeparator(folder);
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder)
                break;
            folder = up;
        }
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return withSeparator(desktop);
    return withSeparator(QDir::homePath());
}

// The keys under which the log's custom fields store values, by the field names users know
// and files carry.
using FieldKeys = QHash<QString, QStringList>;

// Names need not be unique: two fields "Scene" with keys k1 and k2 give "Scene" the list k1, k2,
// and an imported value then goes to both.
FieldKeys fieldKeys(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    FieldKeys keys;
    for (const Qorm::CustomMetaDataFieldData &field : fields)
        keys[field.name()].append(field.key());
    return keys;
}

// Remembers, once each, the names of the entry's custom values that no field takes.
void noteUnmapped(const Qorm::LogEntryData &entry, const FieldKeys &keys, QStringList &unmapped, QSet<QString> &seen)
{
    const QMap<QString, QVariant> found = entry.customData();
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // The set makes the test quick over many entries, while the list keeps the names in the
        // order they were first met.
        if (!keys.contains(it.key()) && !seen.contains(it.key())) {
            seen.insert(it.key());
            unmapped << it.key();
        }
    }
}

// The entry's custom values go under the keys of the fields of their names (every field of the
// name, when several share it); values no field takes are dropped. Marks stay as they were.
void rekey(Qorm::LogEntryData &entry, const FieldKeys &keys)
{
    const QMap<QString, QVariant> found = entry.customData();
    if (found.isEmpty())
        return;
    // A new map is filled instead of changing the old one, so a key just written is never taken
    // for a name. With "Scene" mapped to k1 and k2, the values Scene=4 and Foo=x become k1=4 and
    // k2=4, and Foo is gone.
    QMap<QString, QVariant> keyed;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const auto keysOfName = keys.constFind(it.key());
        if (keysOfName == keys.constEnd())
            continue;
        for (const QString &key : *keysOfName)
            keyed.insert(key, it.value());
    }
    entry.setCustomData(keyed);
}

} // namespace

using Private = LoggingImportDialog::LoggingImportDialogPrivate;

Private::LoggingImportDialogPrivate(LoggingImportDialog *dialog)
    : QObject(dialog)
    , q(dialog)
{
}

Private::~LoggingImportDialogPrivate()
{
    // A large file's read leaves the heap with many free pages, many of them in the arena of the
    // worker that read it: they go back, whether the user imported or cancelled.
    read = ReadOutcome();
    accepted = ReadOutcome();
    takenEntries.clear();
    // This comes last: the members would otherwise be freed after this body, too late for their
    // memory to be returned here.
    Mem::returnFreedMemory();
}

// Creates the widgets and connects the buttons and the timer. The format and path signals are
// connected in setImportType, which also fills the button group, so the form is not usable before
// that call.
void Private::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("LoggingImport"));
    q->resize(418, 419);
    q->setWindowTitle(formText("Dialog"));
    auto *layout = new QVBoxLayout(q);

    auto *label = new QLabel(formText("Import from:"), q);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    auto *pathRow = new QHBoxLayout;
    lineEdit_ImportPath = new QLineEdit(q);
    lineEdit_ImportPath->setObjectName(QStringLiteral("lineEdit_ImportPath"));
    lineEdit_ImportPath->setAccessibleName(formText("Import from"));
    label->setBuddy(lineEdit_ImportPath);
    pathRow->addWidget(lineEdit_ImportPath);
    pushButton_ImportPath = new QPushButton(formText("Folder"), q);
    pushButton_ImportPath->setObjectName(QStringLiteral("pushButton_ImportPath"));
    pathRow->addWidget(pushButton_ImportPath);
    layout->addLayout(pathRow);

    auto *label3 = new QLabel(formText("Import as:"), q);
    label3->setObjectName(QStringLiteral("label_3"));
    layout->addWidget(label3);
    // Buttons appear in the order of the calls, since each is added to the layout at once. Which
    // of them belong together is settled later through formatGroup.
    auto radio = [&](const char *name, const char *text) {
        auto *button = new QRadioButton(formText(text), q);
        button->setObjectName(QLatin1String(name));
        layout->addWidget(button);
        return button;
    };
    radioButton_XML = radio("radioButton_XML", "XML");
    radioButton_CSV = radio("radioButton_CSV", "CSV");
    radioButton_Transcript = radio("radioButton_Transcript", "Transcript");
    radioButton_avidSubtitle = radio("radioButton_avidSubtitle", "Avid Subtitle ");
    radioButton_avidMarkers = radio("radioButton_avidMarkers", "Avid Markers ");
    radioButton_avidLogExchange = radio("radioButton_avidLogExchange", "Avid Log Exchange (ALE)");

    auto *label2 = new QLabel(formText("Summary:"), q);
    label2->setObjectName(QStringLiteral("label_2"));
    layout->addWidget(label2);
    plainTextEdit = new QPlainTextEdit(q);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setMinimumSize(400, 150);
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    plainTextEdit->setReadOnly(true);
    plainTextEdit->setAccessibleName(formText("Summary"));
    label2->setBuddy(plainTextEdit);
    layout->addWidget(plainTextEdit);

    auto *label4 = new QLabel(formText("Options:"), q);
    label4->setObjectName(QStringLiteral("label_4"));
    layout->addWidget(label4);
    checkBox_replaceExisting = new QCheckBox(formText("Replace existing entries with matching timecode"), q);
    checkBox_replaceExisting->setObjectName(QStringLiteral("checkBox_replaceExisting"));
    layout->addWidget(checkBox_replaceExisting);
    checkBox_absolute = new QCheckBox(formText("Treat timecodes as absolute values"), q);
    checkBox_absolute->setObjectName(QStringLiteral("checkBox_absolute"));
    checkBox_absolute->setToolTip(formText(
        "Uncheck this option if the timecodes in the file being imported are relative to the start of the clip"));
    layout->addWidget(checkBox_absolute);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, q);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // accept and reject are virtual, so these connections reach this dialog's overrides and their
    // checks run before it closes.
    connect(buttonBox, &QDialogButtonBox::accepted, q, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, q, &QDialog::reject);
    // Just the text changes; the button is still found as QDialogButtonBox::Ok, which
    // takeThenAccept and stopTaking rely on.
    buttonBox->button(QDialogButtonBox::Ok)->setText(formText("Import"));

    readTimer = new QTimer(this);
    readTimer->setObjectName(QStringLiteral("readTimer"));
    // Starting a running timer restarts it, so keystrokes at 0, 200 and 400 ms lead to one read at
    // 900 ms.
    readTimer->setSingleShot(true);
    readTimer->setInterval(TypingPauseMs);
    connect(readTimer, &QTimer::timeout, this, &Private::onTypingPaused);
}

// Asks the buttons themselves, so a format set by suffix or by the subtitle check counts like a
// clicked one. With none checked the result is ImportExportInvalid.
AssetIO::ImportExportFormat Private::formatInForce() const
{
    const QList<QPair<QRadioButton *, AssetIO::ImportExportFormat>> table {{radioButton_XML, AssetIO::ImportExportXML},
        {radioButton_CSV, AssetIO::ImportExportCSV}, {radioButton_Transcript, AssetIO::ImportExportTranscript},
        {radioButton_avidSubtitle, AssetIO::ImportExportAvidSubtitle},
        {radioButton_avidMarkers, AssetIO::ImportExportAvidMarkers},
        {radioButton_avidLogExchange, AssetIO::ImportExportAvidLogExchange}};
    for (const auto &row : table) {
        if (row.first->isChecked())
            return row.second;
    }
    return AssetIO::ImportExportInvalid;
}

// A source that was set takes precedence over the program's configuration. This is called before
// the worker starts, which then works on a copy of the list.
QList<Qorm::CustomMetaDataFieldData> Private::customFields() const
{
    if (fieldSource)
        return fieldSource();
    return CustomUI::instance()->configuration().fields(Qorm::CustomMetaDataFieldData::Logs);
}

// Checks the format that fits the suffix in any letter case; an unknown suffix leaves the choice
// alone. Checking a button in code raises no idClicked, so no read starts here and the callers
// start one afterwards.
void Private::checkFormatForSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        radioButton_CSV->setChecked(true);
    } else if (suffix == QLatin1String("xml")) {
        radioButton_XML->setChecked(true);
    } else if (suffix == QLatin1String("ale")) {
        radioButton_avidLogExchange->setChecked(true);
    } else if (suffix == QLatin1String("txt") && radioButton_Transcript->isEnabled()) {
        radioButton_Transcript->setChecked(true);
        // Whether it is an Avid subtitle file is told by its first bytes, when it is read.
        sniffSubtitle = true;
    }
}

void Private::setPath(const QString &path)
{
    // A pause still running from typing would otherwise read the file a second time.
    readTimer->stop();
    if (lineEdit_ImportPath->text() != path)
        lineEdit_ImportPath->setText(path);
    // The suffix comes from the trimmed text, since "log.csv " would give "csv " and match
    // nothing. It has to be settled before the next call, which takes the format from the buttons.
    checkFormatForSuffix(path.trimmed());
    onImportFormatChanged();
}

// Returns an empty string on success and the message for the user otherwise. After success the
// bytes are not empty and at most MaxFileSize long. It runs on the worker and touches no widget.
QString Private::readFile(const QString &path, QByteArray &bytes)
{
    if (path.isEmpty())
        return tr("No import file specified.");
    const QFileInfo info(path);
    if (!QFile::exists(path))
        return tr("The file %1 does not exist.").arg(path);
    const QString suffix = info.suffix().toLower();
    static const QStringList documents {"doc", "docx", "pdf", "rtf", "odf"};
    static const QStringList spreadsheets {"xls", "xlsx", "ods"};
    // Judged by suffix alone, before the file is opened, so the user gets advice on converting it
    // rather than a parser's complaint.
    if (documents.contains(suffix))
        return tr("The file %1 looks like a document.\n\nTry putting the document contents into a txt file and "
                  "re-importing.")
            .arg(path);
    if (spreadsheets.contains(suffix))
        return tr("The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and "
                  "re-importing.")
            .arg(path);
    // Folders, pipes and devices are no files to import; a pipe or device might never end.
    if (!info.isFile())
        return tr("The file %1 is not a regular file.").arg(path);
    if (info.size() > LoggingImportDialog::MaxFileSize)
        return tr("The file %1 is too large to import (more than %2 MiB).")
            .arg(path)
            .arg(LoggingImportDialog::MaxFileSize / (1024 * 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The file %1 could not be opened.").arg(path);
    // The file may grow after the size check.
    bytes = file.read(LoggingImportDialog::MaxFileSize + 1);
    // One byte more than the limit was asked for: exactly MaxFileSize bytes pass, and one more
    // shows that the file is longer without reading the rest.
    if (bytes.size() > LoggingImportDialog::MaxFileSize) {
        bytes.clear();
        return tr("The file %1 is too large to import (more than %2 MiB).")
            .arg(path)
            .arg(LoggingImportDialog::MaxFileSize / (1024 * 1024));
    }
    if (bytes.isEmpty())
        return tr("The file %1 was empty.").arg(path);
    return QString();
}

QList<Qorm::LogEntryData> Private::ReadOutcome::takeEntries() const
{
    // Without a stream reader the entries were kept and already carry field keys, so they must not
    // be rekeyed again.
    if (!stream)
        return entries;
    QList<Qorm::LogEntryData> list;
    list.reserve(count);
    // The fields are those stored with the read, so this pass maps names as the summary reported
    // them even if the configuration has changed since. The count of the first pass sizes the
    // list; each call parses the bytes anew.
    const FieldKeys keys = fieldKeys(fields);
    stream(bytes, [&](Qorm::LogEntryData &&entry) {
        rekey(entry, keys);
        list.append(entry);
    });
    return list;
}

// Runs on the worker with its arguments alone, without access to the dialog. A failure is told by
// a non-empty error in the result; a file that parses to nothing is no error and just has the
// count 0.
Private::ReadOutcome Private::readAndParse(const QString &path, AssetIO::ImportExportFormat format, Readers readers,
    Readers subtitleReaders, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    ReadOutcome outcome;
    outcome.format = format;
    QByteArray bytes;
    outcome.error = readFile(path, bytes);
    if (!outcome.error.isEmpty())
        return outcome;
    // Subtitle readers are passed just for a ".txt" path whose format was chosen by suffix. When
    // the head of the file matches, both format and readers switch, and the result carries the new
    // format so that onRead can check the right button.
    if (!subtitleReaders.isNull() && AssetIO::looksLikeAvidSubtitle(bytes.left(AssetIO::AvidSubtitleHeadSize))) {
        outcome.format = AssetIO::ImportExportAvidSubtitle;
        readers = std::move(subtitleReaders);
    }
    // Tested after the subtitle check, because that may have replaced the readers and the format
    // named in the message.
    if (readers.isNull()) {
        outcome.error
            = QCoreApplication::translate(MessageContext, "Files of the format %1 cannot be read by this version.")
                  .arg(AssetIO::userNameFromImportExportFormat(outcome.format));
        outcome.noReader = true;
        return outcome;
    }
    outcome.fields = fields;
    const FieldKeys keys = fieldKeys(fields);
    QSet<QString> seen;
    if (readers.stream) {
        // Counted and looked at, not kept.
        readers.stream(bytes, [&](Qorm::LogEntryData &&entry) {
            noteUnmapped(entry, keys, outcome.unmapped, seen);
            ++outcome.count;
        });
        // The raw bytes and the reader are kept in place of the entries, which lets takeEntries
        // parse again once the user accepts.
        outcome.bytes = bytes;
        outcome.stream = std::move(readers.stream);
    } else {
        QString refused;
        outcome.entries = readers.list(bytes, &refused);
        // A refusal counts just when no entries came. An empty list without a reason goes on as a
        // read of 0 entries.
        if (outcome.entries.isEmpty() && !refused.isEmpty()) {
            outcome.error
                = QCoreApplication::translate(MessageContext, "The file %1 was refused: %2").arg(path, refused);
            qCInfo(lcLibrary).noquote() << QStringLiteral("refused %1 as %2: %3")
                                               .arg(path, AssetIO::userNameFromImportExportFormat(outcome.format),
                                                   refused);
            return outcome;
        }
        for (Qorm::LogEntryData &entry : outcome.entries) {
            // The order matters: noteUnmapped needs the names from the file, and rekey replaces
            // them with keys and drops those it cannot map.
            noteUnmapped(entry, keys, outcome.unmapped, seen);
            rekey(entry, keys);
        }
        outcome.count = outcome.entries.size();
    }
    qCInfo(lcLibrary).noquote() << QStringLiteral("read %1 entries of %2 from %3")
                                       .arg(outcome.count)
                                       .arg(AssetIO::userNameFromImportExportFormat(outcome.format), path);
    return outcome;
}

// Starts a new read of the path and format now in the form; a change of either ends here. The old
// result is cleared first, so accept cannot use it for the new choice.
void Private::onImportFormatChanged()
{
    // Entries being taken belong to the previous choice. This must precede the busy cursor below,
    // because stopTaking resets the cursor.
    stopTaking();
    read = ReadOutcome();
    readError.clear();
    // The file may be large or on a slow share: it is read and parsed on a worker, and only the
    // last read asked for is shown.
    const QString path = lineEdit_ImportPath->text().trimmed();
    const AssetIO::ImportExportFormat format = formatInForce();
    const auto readersOf = [this](AssetIO::ImportExportFormat of) {
        return Readers {AssetIO::logEntryReader(importType, of), AssetIO::logEntryStreamReader(importType, of)};
    };
    // The readers are made here because they depend on the import type; the worker gets them, the
    // path and the fields as copies and uses no member of the dialog.
    Readers readers = readersOf(format);
    Readers subtitleReaders;
    if (sniffSubtitle)
        subtitleReaders = readersOf(AssetIO::ImportExportAvidSubtitle);
    // The check holds for one read. A user who then clicks "Transcript" for the same file gets it
    // read as a transcript and is not switched back.
    sniffSubtitle = false;
    const QList<Qorm::CustomMetaDataFieldData> fields = customFields();
    // An earlier read is not interrupted. If read 4 ends after read 5 was started, onRead sees 4
    // against 5 and ignores it.
    const quint64 generation = ++readGeneration;
    reading = true;
    plainTextEdit->setPlainText(tr("Reading %1...").arg(path));
    q->setCursor(Qt::BusyCursor);
    Thread::runInBackground(
        this,
        [path, format, readers = std::move(readers), subtitleReaders = std::move(subtitleReaders), fields] {
            return readAndParse(path, format, readers, subtitleReaders, fields);
        },
        [this, generation, path](const ReadOutcome &outcome) { onRead(generation, path, outcome); });
}

void Private::onRead(quint64 generation, const QString &path, const ReadOutcome &outcome)
{
    // The return comes before the cursor and the flag are touched, since both belong to the newer
    // read still running.
    if (generation != readGeneration)
        return;
    reading = false;
    q->unsetCursor();
    // Shows the format found by the subtitle check. Checking the button in code raises no
    // idClicked, so the file is not read again.
    if (outcome.format == AssetIO::ImportExportAvidSubtitle && radioButton_Transcript->isChecked())
        radioButton_avidSubtitle->setChecked(true);
    if (outcome.noReader)
        qCWarning(lcLibrary) << "no reader for import format" << outcome.format << "of type" << importType;
    // On failure the result stays the empty one set when the read started, so accept finds a count
    // of 0 and explains it with readError.
    if (!outcome.error.isEmpty()) {
        readError = outcome.error;
        plainTextEdit->setPlainText(outcome.error);
        emit q->readFinished();
        // Comes last, as it may close the dialog or open a message box.
        acceptOnceRead();
        return;
    }
    read = outcome;

    QString countLine;
    if (importType == AssetIO::ImportExportMarkers) {
        //: %n is the number of markers (0 or more)
        countLine = Util::countText(MessageContext, "Read %n marker",
            QT_TRANSLATE_N_NOOP("LoggingImportDialog::LoggingImportDialogPrivate", "Read %n markers"), read.count);
    } else if (importType == AssetIO::ImportExportLogEntries) {
        //: %n is the number of log entries (0 or more)
        countLine = Util::countText(MessageContext, "Read %n log entry",
            QT_TRANSLATE_N_NOOP("LoggingImportDialog::LoggingImportDialogPrivate", "Read %n log entries"), read.count);
    }
    // A type other than markers and log entries leaves the count line empty.
    QString summary = QStringLiteral("Summary of results for ") + path + QStringLiteral("\n\n") + countLine
        + QStringLiteral("\n\n");
    // Each field once: a file of many lines carries the same fields on every line.
    if (!read.unmapped.isEmpty()) {
        summary += QStringLiteral("\n") + tr("Import warnings:\n");
        for (const QString &name : qAsConst(read.unmapped))
            summary += tr("No import mapping for field '%1' to Qorm custom log entry meta data field.").arg(name)
                + QStringLiteral("\n");
    }
    plainTextEdit->setPlainText(summary);
    emit q->readFinished();
    acceptOnceRead();
}

// Builds the entries of a streamed file on a worker and closes the dialog when they arrive. Until
// then the dialog stays open, and a cancel or a new path or format calls this off through
// stopTaking.
void Private::takeThenAccept()
{
    taking = true;
    taken = false;
    const quint64 generation = ++takeGeneration;
    q->setCursor(Qt::BusyCursor);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    // The entries come in a box that is emptied on arrival: the call's own copy of its result
    // would otherwise hold them until its watcher is gone.
    using Entries = std::shared_ptr<QList<Qorm::LogEntryData>>;
    // The worker holds its own copy of the accepted result, so resetting the member meanwhile does
    // not disturb it. The bytes are implicitly shared, so that copy does not duplicate the file.
    Thread::runInBackground(
        this, [outcome = accepted] { return std::make_shared<QList<Qorm::LogEntryData>>(outcome.takeEntries()); },
        [this, generation](const Entries &entries) {
            // stopTaking raises the number, so entries that arrive after a cancel or a new read
            // are dropped and do not close the dialog.
            if (generation != takeGeneration)
                return;
            // Restores the cursor and the button and clears the taking flag before the dialog
            // closes.
            stopTaking();
            taken = true;
            takenEntries = std::move(*entries);
            // The file's bytes are not needed any more while the caller imports the entries.
            accepted = ReadOutcome();
            // The base class is named on purpose: the override would find a streamed result again
            // and start another take instead of closing.
            q->QDialog::accept();
        });
}

// Does nothing when no take is running, so callers need not ask. The worker itself goes on;
// raising the number makes its result worthless.
void Private::stopTaking()
{
    if (!taking)
        return;
    ++takeGeneration;
    taking = false;
    q->unsetCursor();
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void Private::acceptOnceRead()
{
    if (!acceptWhenRead)
        return;
    // Cleared before the call, so one press of "Import" leads to one attempt. After a failed read
    // that attempt shows the reason and leaves the dialog open.
    acceptWhenRead = false;
    q->accept();
}

// The tests go from the plainest cause to the rest. The dialog may open on a folder, and reading
// that gives "not a regular file", so the advice to choose a file has to come before readError.
// The last texts are for a file that was read but held nothing.
QString Private::nothingReadReason() const
{
    const QString path = lineEdit_ImportPath->text().trimmed();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return tr("No file is chosen. Choose the file to import with \"Folder\" or type its path.");
    if (!readError.isEmpty())
        return readError;
    if (importType == AssetIO::ImportExportMarkers)
        return tr("The file %1 holds no markers in the format chosen.").arg(path);
    return tr("The file %1 holds no log entries in the format chosen.").arg(path);
}

void Private::onSelectImportPath()
{
    QString start = lineEdit_ImportPath->text().trimmed();
    // A path that exists is passed on as it is, file or folder; otherwise the dialog starts at the
    // nearest folder above it, or at the desktop or home folder for an empty field.
    if (!QFileInfo::exists(start))
        start = existingFolderFor(start);
    const QString chosen
        = ModalCalls::orReal(modalCalls)->openFileName(nullptr, tr("Import"), start, QStringLiteral("*.*"));
    // An empty answer means the user cancelled, and the path and its result stay.
    if (!chosen.isEmpty())
        setPath(chosen);
}

// A read already running is not dropped at the keystroke; it is superseded once the pause ends and
// a new one starts.
void Private::onImportPathEdited(const QString &)
{
    // The field keeps what is typed, blanks included, so that paths with blanks can be typed;
    // the path read is the trimmed text. Each keystroke restarts the wait: the file is read
    // once typing pauses. A new path also takes back an "Import" waiting for the old one.
    acceptWhenRead = false;
    readTimer->start();
}

void Private::onTypingPaused()
{
    checkFormatForSuffix(lineEdit_ImportPath->text().trimmed());
    onImportFormatChanged();
}

// Returns the accepted dialog, from which the caller takes entries and options, or null when the
// user cancelled.
std::unique_ptr<LoggingImportDialog> LoggingImportDialog::ask(
    ModalCalls *calls, AssetIO::ImportExportType type, const QString &path)
{
    auto dialog = std::make_unique<LoggingImportDialog>();
    dialog->setModalCalls(calls);
    // The type comes before the path: it decides which formats are enabled and fills the path
    // field from the settings, which would overwrite a path given earlier.
    dialog->setImportType(type);
    if (!path.isEmpty())
        dialog->setImportPath(path);
    if (ModalCalls::orReal(calls)->exec(dialog.get()) != QDialog::Accepted)
        return nullptr;
    return dialog;
}

LoggingImportDialog::LoggingImportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new LoggingImportDialogPrivate(this))
{
    d->buildForm();
    adjustSize();
}

LoggingImportDialog::~LoggingImportDialog() = default;

void LoggingImportDialog::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
}

// Asked at the start of each read. As setImportType may read the last file at once, a source meant
// for that read has to be set before it.
void LoggingImportDialog::setCustomFieldSource(const std::function<QList<Qorm::CustomMetaDataFieldData>()> &source)
{
    d->fieldSource = source;
}

void LoggingImportDialog::setImportType(AssetIO::ImportExportType type)
{
    const bool logEntries = type == AssetIO::ImportExportLogEntries;
    setWindowTitle(logEntries ? tr("Import Log Entries") : tr("Import Markers"));
    d->importType = type;

    // Emptied first, so a second call with another type leaves no button of the first one in the
    // group.
    for (QAbstractButton *button : d->formatGroup.buttons())
        d->formatGroup.removeButton(button);
    // The ids are the format values themselves, which lets a stored number be looked up as a
    // button below.
    d->formatGroup.addButton(d->radioButton_XML, AssetIO::ImportExportXML);
    d->formatGroup.addButton(d->radioButton_CSV, AssetIO::ImportExportCSV);
    if (logEntries) {
        d->formatGroup.addButton(d->radioButton_Transcript, AssetIO::ImportExportTranscript);
        d->formatGroup.addButton(d->radioButton_avidSubtitle, AssetIO::ImportExportAvidSubtitle);
        d->formatGroup.addButton(d->radioButton_avidLogExchange, AssetIO::ImportExportAvidLogExchange);
    } else {
        d->formatGroup.addButton(d->radioButton_avidMarkers, AssetIO::ImportExportAvidMarkers);
    }
    for (QRadioButton *button :
        {d->radioButton_Transcript, d->radioButton_avidSubtitle, d->radioButton_avidLogExchange}) {
        button->setVisible(logEntries);
        // Disabled as well as hidden, because checkFormatForSuffix asks isEnabled before it picks
        // the transcript format.
        button->setEnabled(logEntries);
    }
    d->radioButton_avidMarkers->setVisible(!logEntries);
    d->radioButton_avidMarkers->setEnabled(!logEntries);
    d->formatGroup.setExclusive(true);

    const Settings::Key group = typeGroup(type);
    Settings *settings = Settings::instance();
    int format = settings->value(group + Settings::Key("format"), AssetIO::ImportExportXML).toInt();
    // A stored number that is unknown or belongs to the other type has no button in the group. XML
    // is added for both types, so the fallback has one.
    if (!d->formatGroup.button(format)) {
        qCWarning(lcLibrary) << "ImportFormat" << format << "not available.  Falling back to default:";
        format = AssetIO::ImportExportXML;
    }
    d->formatGroup.button(format)->setChecked(true);

    // The file of the last import is read again while it is there; otherwise the dialog opens
    // on a folder that exists, the nearest to it, and reads nothing.
    const QString folder = settings->value(group + Settings::Key("folder"), QString()).toString().trimmed();
    // The suffix then overrules the stored format: with XML stored and a path ending in ".csv",
    // CSV is checked and read.
    if (!folder.isEmpty() && QFileInfo(folder).isFile())
        d->setPath(folder);
    else
        d->lineEdit_ImportPath->setText(existingFolderFor(folder));

    // A default-constructed ImportOptions supplies the values for settings not stored yet.
    const AssetIO::ImportOptions defaults;
    d->checkBox_replaceExisting->setChecked(
        settings->value(group + Settings::Key("replace-existing"), defaults.replaceExisting).toBool());
    d->checkBox_absolute->setChecked(
        settings->value(group + Settings::Key("absolute"), defaults.absoluteTimecodes).toBool());

    // idClicked and textEdited come from the user's actions alone, so values set in code start no
    // read through them. UniqueConnection keeps a second call from doubling the connections.
    connect(&d->formatGroup, &QButtonGroup::idClicked, d, &LoggingImportDialogPrivate::onImportFormatChanged,
        Qt::UniqueConnection);
    connect(d->pushButton_ImportPath, &QPushButton::clicked, d, &LoggingImportDialogPrivate::onSelectImportPath,
        Qt::UniqueConnection);
    connect(d->lineEdit_ImportPath, &QLineEdit::textEdited, d, &LoggingImportDialogPrivate::onImportPathEdited,
        Qt::UniqueConnection);
}

// Call after setImportType, which sets the path field itself. A known suffix changes the format,
// and reading starts at once.
void LoggingImportDialog::setImportPath(const QString &path)
{
    d->setPath(path);
}

void LoggingImportDialog::accept()
{
    // A second press while the entries are taken changes nothing.
    if (d->taking)
        return;
    // A typed path not read yet is read now: "Import" takes what the field says, once it is read.
    if (d->readTimer->isActive())
        d->onTypingPaused();
    // The press is remembered, and onRead calls accept again through acceptOnceRead when the
    // result is there.
    if (d->reading) {
        d->acceptWhenRead = true;
        return;
    }
    // This covers failed reads too, since they leave the result empty.
    if (d->read.count == 0) {
        // Closing would import nothing without a word: the user is told, and the dialog stays
        // for another file or format, or Cancel.
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Warning;
        box.title = windowTitle();
        box.text = d->importType == AssetIO::ImportExportMarkers ? tr("No markers were imported.")
                                                                 : tr("No log entries were imported.");
        box.informativeText = d->nothingReadReason();
        box.parent = this;
        ModalCalls::orReal(d->modalCalls)->messageBox(box);
        return;
    }
    // A snapshot apart from the current read, so entries() gives nothing from a file that was
    // merely previewed.
    d->accepted = d->read;
    d->taken = false;
    d->takenEntries.clear();
    const Settings::Key group = typeGroup(d->importType);
    Settings *settings = Settings::instance();
    // Saved just when there is something to import, so a failed attempt does not replace the last
    // good choice. The format is the one now checked, after a switch by suffix or subtitle check.
    settings->setValue(group + Settings::Key("format"), static_cast<int>(d->formatInForce()));
    settings->setValue(group + Settings::Key("folder"), d->lineEdit_ImportPath->text().trimmed());
    settings->setValue(group + Settings::Key("replace-existing"), d->checkBox_replaceExisting->isChecked());
    settings->setValue(group + Settings::Key("absolute"), d->checkBox_absolute->isChecked());
    // A streamed file still has to be parsed into entries, and the dialog closes when that is
    // done. Other formats have their entries already and close at once.
    if (d->accepted.stream) {
        d->takeThenAccept();
        return;
    }
    QDialog::accept();
}

void LoggingImportDialog::reject()
{
    // Must come first, or entries arriving later would accept a dialog the user has cancelled.
    // With the results cleared as well, entries() returns an empty list.
    d->stopTaking();
    d->accepted = LoggingImportDialogPrivate::ReadOutcome();
    d->taken = false;
    d->takenEntries.clear();
    QDialog::reject();
}

QList<Qorm::LogEntryData> LoggingImportDialog::entries() const
{
    // Entries taken on the worker are returned from memory. Otherwise the accepted result supplies
    // them, which is an empty list before anything is accepted.
    if (d->taken)
        return d->takenEntries;
    return d->accepted.takeEntries();
}

AssetIO::ImportOptions LoggingImportDialog::importOptions() const
{
    // Read from the check boxes at the time of the call, so the dialog must still exist when the
    // caller asks.
    AssetIO::ImportOptions options;
    options.replaceExisting = d->checkBox_replaceExisting->isChecked();
    options.absoluteTimecodes = d->checkBox_absolute->isChecked();
    return options;
}
