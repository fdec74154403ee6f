/*
 * Builds the import dialog and keeps its summary in step with the chosen path and mapping. A path,
 * set or typed, is looked at in the background, the answer narrows the mappings on offer, and a
 * second background call reads the file through the chosen one. Each such step raises a generation
 * number, and a result whose number is no longer the newest is dropped. The entries must be set
 * before the path, because a run takes them as they are when it starts. Accepting needs no run due
 * and no import under way, and may hand over to a caller's work before the dialog closes.
 */
#include "ui/metadatadialogs/MetaDataImportDialog.h"

#include "LibraryLogging.h"
#include "model/customui/CustomUI.h"
#include "ui/metadatadialogs/MetaDataImportDialogPrivate.h"
#include "ui/modal/ModalCalls.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

using Private = MetaDataImportDialog::MetaDataImportDialogPrivate;

namespace {

const Settings::Key groupKey("metadata-import");
const Settings::Key folderKey = Settings::Key(groupKey) += Settings::Key("folder");
const Settings::Key formatKey = Settings::Key(groupKey) += Settings::Key("format");

QString formText(const char *text)
{
    return QCoreApplication::translate("MetaDataImport", text);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QDir::separator();
}

} // namespace

// Starts no run: the box is filled and the folder set before the signals are connected, so the
// first read waits for setImportPath() or a change by the user.
Private::MetaDataImportDialogPrivate(MetaDataImportDialog *owner)
    : QObject(owner)
    , dialog(owner)
{
    // The form "MetaDataImport".
    dialog->setObjectName(QStringLiteral("MetaDataImport"));
    dialog->resize(418, 465);
    dialog->setWindowTitle(formText("Dialog"));
    auto *verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.label = new QLabel(formText("Import from:"), dialog);
    ui.label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(ui.label);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.lineEdit_ImportPath = new QLineEdit(dialog);
    ui.lineEdit_ImportPath->setObjectName(QStringLiteral("lineEdit_ImportPath"));
    ui.lineEdit_ImportPath->setAccessibleName(formText("Import from"));
    ui.label->setBuddy(ui.lineEdit_ImportPath);
    horizontalLayout->addWidget(ui.lineEdit_ImportPath);
    ui.pushButton_ImportPath = new QPushButton(formText("Folder"), dialog);
    ui.pushButton_ImportPath->setObjectName(QStringLiteral("pushButton_ImportPath"));
    horizontalLayout->addWidget(ui.pushButton_ImportPath);
    verticalLayout->addLayout(horizontalLayout);
    ui.label_3 = new QLabel(formText("Import as:"), dialog);
    ui.label_3->setObjectName(QStringLiteral("label_3"));
    verticalLayout->addWidget(ui.label_3);
    ui.comboBox = new QComboBox(dialog);
    ui.comboBox->setObjectName(QStringLiteral("comboBox"));
    ui.comboBox->setAccessibleName(formText("Import as"));
    ui.label_3->setBuddy(ui.comboBox);
    verticalLayout->addWidget(ui.comboBox);
    ui.label_2 = new QLabel(formText("Summary:"), dialog);
    ui.label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout->addWidget(ui.label_2);
    ui.plainTextEdit = new QPlainTextEdit(dialog);
    ui.plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    ui.plainTextEdit->setAccessibleName(formText("Summary"));
    ui.plainTextEdit->setReadOnly(true);
    ui.plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui.plainTextEdit->setMinimumSize(400, 150);
    verticalLayout->addWidget(ui.plainTextEdit);
    // Shown while a run is due or under way.
    auto *statusLayout = new QHBoxLayout;
    ui.label_status = new QLabel(dialog);
    ui.label_status->setObjectName(QStringLiteral("label_status"));
    ui.label_status->setTextFormat(Qt::PlainText);
    // A long clip name in the import's status wraps rather than widening the dialog.
    ui.label_status->setWordWrap(true);
    statusLayout->addWidget(ui.label_status, 1);
    ui.progressBar = new QProgressBar(dialog);
    ui.progressBar->setObjectName(QStringLiteral("progressBar"));
    ui.progressBar->setAccessibleName(tr("Reading"));
    ui.progressBar->setRange(0, 0);
    ui.progressBar->setTextVisible(false);
    statusLayout->addWidget(ui.progressBar);
    verticalLayout->addLayout(statusLayout);
    ui.label_status->hide();
    ui.progressBar->hide();
    ui.label_4 = new QLabel(formText("Options:"), dialog);
    ui.label_4->setObjectName(QStringLiteral("label_4"));
    verticalLayout->addWidget(ui.label_4);
    ui.checkBox_replaceExisting = new QCheckBox(formText("Replace existing entries with matching timecode"), dialog);
    ui.checkBox_replaceExisting->setObjectName(QStringLiteral("checkBox_replaceExisting"));
    ui.checkBox_replaceExisting->setChecked(false);
    verticalLayout->addWidget(ui.checkBox_replaceExisting);
    ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(ui.buttonBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    ui.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Import"));

    // A built-in mapping goes in only for a format the provided ones lack, and ahead of them: with
    // an AAF mapping provided but no Qorm XML one, the list is "Qorm XML" followed by the provided
    // mappings.
    const QList<Qorm::MetadataMapping> provided = CustomUI::instance()->metadataMappings();
    if (!haveMappingFormat(provided, AssetIO::ImportExportQormXML)) {
        Qorm::MetadataMapping own;
        own.setBaseFormat(AssetIO::ImportExportQormXML);
        own.setName(QStringLiteral("Qorm XML"));
        own.setUseDefaults(true);
        allMappings << own;
    }
    if (!haveMappingFormat(provided, AssetIO::ImportExportAAF)) {
        Qorm::MetadataMapping aaf;
        aaf.setBaseFormat(AssetIO::ImportExportAAF);
        aaf.setName(QStringLiteral("Avid AAF"));
        allMappings << aaf;
    }
    allMappings << provided;
    offeredMappings = allMappings;
    fillComboBox();

    const QString folder = Settings::instance()->value(folderKey, QString()).toString();
    ui.lineEdit_ImportPath->setText(folder.isEmpty() ? desktopFolder() : folder);

    typingTimer.setSingleShot(true);
    typingTimer.setInterval(400);
    connect(&typingTimer, &QTimer::timeout, this, &Private::onTypingPaused);
    connect(ui.comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Private::onImportFormatChanged);
    connect(ui.pushButton_ImportPath, &QPushButton::clicked, this, &Private::onSelectImportPath);
    // textEdited comes from the user's editing only; the setText() in pathStep() does not raise it
    // and so starts no second look.
    connect(ui.lineEdit_ImportPath, &QLineEdit::textEdited, this, &Private::onImportPathEdited);
}

QString Private::pathText() const
{
    return ui.lineEdit_ImportPath->text().trimmed();
}

// On false the mapping is left as it was. The box's index serves as an index into offeredMappings,
// which holds because fillComboBox() adds one item per mapping in that order.
bool Private::currentMapping(Qorm::MetadataMapping &mapping) const
{
    const int index = ui.comboBox->currentIndex();
    if (ui.comboBox->count() == 0 || index < 0 || index >= offeredMappings.size())
        return false;
    mapping = offeredMappings.at(index);
    return true;
}

// Refilling moves the current index, to none and then to the first item; without the blocker each
// move would start a run. After a look at a path, lookAtPath() starts the one run itself.
void Private::fillComboBox()
{
    const QSignalBlocker blocker(ui.comboBox);
    ui.comboBox->clear();
    for (const Qorm::MetadataMapping &mapping : qAsConst(offeredMappings))
        ui.comboBox->addItem(mapping.name());
}

// Stays on through the typing pause, the look at the path and the read, so the button is off from
// the first keystroke until the result is shown. A dropped result does not turn it off: that is
// left to the newer step.
void Private::setRunning(bool on)
{
    running = on;
    ui.label_status->setText(on ? tr("Reading the file...") : QString());
    ui.label_status->setVisible(on);
    ui.progressBar->setVisible(on);
    updateImportButton();
}

// Uses the same label and bar as setRunning(). The path and format inputs are disabled because a
// change to them would start a run and replace the import while it is being worked on.
void Private::setImporting(bool on)
{
    importing = on;
    ui.label_status->setText(on ? tr("Importing...") : QString());
    ui.label_status->setVisible(on);
    ui.progressBar->setVisible(on);
    for (QWidget *input :
        {static_cast<QWidget *>(ui.lineEdit_ImportPath), static_cast<QWidget *>(ui.pushButton_ImportPath),
            static_cast<QWidget *>(ui.comboBox), static_cast<QWidget *>(ui.checkBox_replaceExisting)})
        input->setEnabled(!on);
    ui.buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(!on);
    updateImportButton();
}

bool Private::importable() const
{
    return !running && !importing && !(import && import->failed());
}

void Private::updateImportButton()
{
    // Accepting while a run is due would take the run before; the button waits for this one.
    // A run that read nothing of the file has nothing to import: the summary says why.
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(importable());
}

// The field keeps the text as given, while the look uses it trimmed. An equal text is not set
// again, as that would move the cursor.
void Private::pathStep(const QString &path)
{
    if (ui.lineEdit_ImportPath->text() != path)
        ui.lineEdit_ImportPath->setText(path);
    lookAtPath(path.trimmed());
}

void Private::lookAtPath(const QString &path)
{
    typingTimer.stop();
    const int step = ++generation;
    setRunning(true);
    ui.plainTextEdit->clear();
    // Even a look at the path may wait on a file share.
    Thread::runInBackground(
        this, [path] { return importPathKind(path); },
        [this, step](const ImportPathKind &kind) {
            // Say this look took number 5 and the user types on: the edit makes it 6, 5 no longer
            // matches, and the look is dropped with neither the mappings nor the summary touched.
            if (step != generation)
                return;
            offerFor(kind);
            onImportFormatChanged();
        });
}

// An existing AAF file leaves only the AAF mappings; a path that does not exist, or whose format
// is invalid, leaves all of them for the user to choose from. The filter starts from allMappings
// each time, or a second file of another format would find its mappings gone.
void Private::offerFor(const ImportPathKind &kind)
{
    if (kind.exists && kind.format != AssetIO::ImportExportInvalid) {
        offeredMappings.clear();
        for (const Qorm::MetadataMapping &mapping : qAsConst(allMappings)) {
            if (mapping.baseFormat() == kind.format)
                offeredMappings << mapping;
        }
    } else {
        offeredMappings = allMappings;
    }
    fillComboBox();
}

void Private::onImportFormatChanged()
{
    typingTimer.stop();
    const int step = ++generation;
    Qorm::MetadataMapping mapping;
    // The box is empty when no mapping has the file's format. The run ends here, and runFinished()
    // is still sent, so that a listener does not wait for a result that will not come.
    if (!currentMapping(mapping)) {
        qCWarning(lcLibrary) << "MetadataImportDialog: No mapping!";
        // A run for another file must not be accepted for this one.
        import.clear();
        ui.plainTextEdit->setPlainText(QString());
        setRunning(false);
        emit dialog->runFinished();
        return;
    }
    qCDebug(lcLibrary) << "MetadataImportDialog - mapping:" << mapping;
    const AssetIO::MetaDataImport::Job job = AssetIO::MetaDataImport::prepare(pathText(), mapping, entries);
    setRunning(true);
    ui.plainTextEdit->clear();
    // The origins in the result are indexes into the list the job was made from, so that list
    // travels with the run; the dialog's own may have been set anew by the time it ends.
    const QList<AssetEntry> runEntries = entries;
    Thread::runInBackground(
        this, [job] { return AssetIO::MetaDataImport::run(job); },
        [this, step, runEntries](const QSharedPointer<AssetIO::MetaDataImportDefault> &result) {
            if (step != generation)
                return;
            // Set before the result is stored: without its entries it would match nothing for an
            // asset that has no file path.
            result->entries = runEntries;
            import = result;
            ui.plainTextEdit->setPlainText(result->resultText());
            setRunning(false);
            emit dialog->runFinished();
        });
}

void Private::onSelectImportPath()
{
    const QString path = pathText();
    const QString chosen = ModalCalls::orReal(calls)->openFileName(
        nullptr, tr("Import"), path.isEmpty() ? desktopFolder() : path, QStringLiteral("*.*"));
    if (chosen.isEmpty())
        return;
    pathStep(chosen);
}

// The new number makes a look or read under way stale at once, without waiting for the pause;
// otherwise its result could appear and enable the button for a path no longer in the field.
void Private::onImportPathEdited(const QString &)
{
    // Each keystroke would read the file again: look once typing pauses.
    ++generation;
    setRunning(true);
    typingTimer.start();
}

void Private::onTypingPaused()
{
    // A blank typed so far may be the first of a name with spaces: the field keeps it.
    lookAtPath(pathText());
}

MetaDataImportDialog::MetaDataImportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new MetaDataImportDialogPrivate(this))
{
    adjustSize();
    setWindowTitle(tr("Metadata Import"));
}

// The private object is a QObject child of the dialog, so it is deleted with it.
MetaDataImportDialog::~MetaDataImportDialog() = default;

// Starts no run: entries set after a run has begun count from the next one.
void MetaDataImportDialog::setAssetEntries(const QList<AssetEntry> &entries)
{
    d->entries = entries;
}

QList<AssetEntry> MetaDataImportDialog::assetEntries() const
{
    return d->entries;
}

void MetaDataImportDialog::setImportPath(const QString &path)
{
    d->pathStep(path);
}

QSharedPointer<AssetIO::MetaDataImport> MetaDataImportDialog::data() const
{
    return d->import;
}

// Replaces the import without a run; the button is updated because a failed import turns it off. A
// run still under way replaces this import when it ends.
void MetaDataImportDialog::setData(const QSharedPointer<AssetIO::MetaDataImport> &import)
{
    d->import = import;
    d->updateImportButton();
}

AssetIO::ImportOptions MetaDataImportDialog::importOptions() const
{
    AssetIO::ImportOptions options;
    options.replaceExisting = d->ui.checkBox_replaceExisting->isChecked();
    return options;
}

bool MetaDataImportDialog::isRunning() const
{
    return d->running;
}

void MetaDataImportDialog::setAcceptance(const Acceptance &work)
{
    d->acceptance = work;
}

void MetaDataImportDialog::setWorkStatus(const QString &text)
{
    if (d->importing)
        d->ui.label_status->setText(text);
}

bool MetaDataImportDialog::isImporting() const
{
    return d->importing;
}

void MetaDataImportDialog::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void MetaDataImportDialog::setTypingPause(int milliseconds)
{
    d->typingTimer.setInterval(qMax(0, milliseconds));
}

// Can be called without the button, so the button's condition is tested again here. The format,
// the folder and the fields are stored before the acceptance work starts, not once it is done.
void MetaDataImportDialog::accept()
{
    if (!d->importable())
        return;
    Qorm::MetadataMapping mapping;
    Settings *settings = Settings::instance();
    settings->setValue(formatKey, d->currentMapping(mapping) ? mapping.name() : QString());
    settings->setValue(folderKey, QFileInfo(d->pathText()).absolutePath());
    // Only the accepted run's new allowed values reach the service.
    if (d->import) {
        const QList<Qorm::CustomMetaDataFieldData> fields = d->import->updatedFields();
        if (!fields.isEmpty())
            CustomUI::instance()->updateFields(fields);
    }
    if (!d->acceptance) {
        QDialog::accept();
        return;
    }
    d->setImporting(true);
    // The dialog may be gone by the time the work reports back; the guarded pointer is null then,
    // and the callback does nothing.
    const QPointer<MetaDataImportDialog> self(this);
    d->acceptance(this, [self] {
        if (!self)
            return;
        self->d->setImporting(false);
        // The base class is called directly: importing has just been turned off, so the dialog's
        // own accept() would pass its test and start the work a second time.
        self->QDialog::accept();
    });
}

// Escape and the window's close button come here too, so turning off Cancel alone would not keep
// the dialog open while the import works.
void MetaDataImportDialog::reject()
{
    if (d->importing)
        return;
    QDialog::reject();
}
