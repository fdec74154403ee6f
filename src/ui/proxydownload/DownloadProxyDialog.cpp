/*
 * Runs proxy transfers one at a time from a table in which a ProxyItem stands behind each row.
 * setEntries comes before init, which creates the network manager, loads the options and builds
 * the rows. The OK button leads to onAccept, which starts, stops or closes depending on runState.
 * startNextDownLoad starts one ticked row, and that row's finished signal calls it again until no
 * ticked row is left. A changed name option rebuilds the whole table, so row states do not outlive
 * it.
 */
#include "DownloadProxyDialog.h"
#include "DownloadProxyDialogPrivate.h"
#include "ProxyDownloadNames.h"
#include "ProxyItem.h"

#include "model/assets/Thumbnail.h"
#include "model/entries/DesktopLauncher.h"
#include "model/sequences/SequenceEntry.h"
#include "model/users/User.h"
#include "records/assets/AssetCollectionData.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/metadata/QormAPI.h"
#include "ui/shared/ModelItemDelegate.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

namespace {

// The keys are built by adding to a copy of groupKey, so the group key itself stays unchanged. The
// texts are the stored names: after changing one, earlier saved values are no longer found and the
// defaults apply.
const Settings::Key groupKey("downloadproxy");
const Settings::Key nameKey = Settings::Key(groupKey) += Settings::Key("name");
const Settings::Key folderKey = Settings::Key(groupKey) += Settings::Key("folder");
const Settings::Key movKey = Settings::Key(groupKey) += Settings::Key("mov");
const Settings::Key upperKey = Settings::Key(groupKey) += Settings::Key("upercase");

// Guards the three overrides below. Readers copy the value under the lock and use it after
// release, so no chooser or sender runs while the mutex is held.
std::mutex seamMutex;
QString prefixOverride;
DownloadProxyDialog::EventSender eventSender;
DownloadProxyDialog::FolderChooser folderChooser;

} // namespace

using Private = DownloadProxyDialog::DownloadProxyDialogPrivate;

// Builds the whole form but no rows; the table has no model until the first rebuild. The object is
// a child of the dialog, and the widgets belong to the dialog rather than to this object.
DownloadProxyDialog::DownloadProxyDialogPrivate::DownloadProxyDialogPrivate(DownloadProxyDialog *dialog)
    : QObject(dialog)
    , dialog(dialog)
{
    dialog->setWindowTitle(Private::text("Download Proxy"));
    auto *layout = new QVBoxLayout(dialog);
    auto *names = new QHBoxLayout;
    useClipName = new QRadioButton(Private::text("Use Clip Name"), dialog);
    useClipName->setObjectName(QStringLiteral("radioButton_clipName"));
    useOriginalName = new QRadioButton(Private::text("Use Original Name"), dialog);
    useOriginalName->setObjectName(QStringLiteral("radioButton_originalName"));
    // Radio buttons with the same parent exclude each other, so no button group is needed. One is
    // checked from the start, and loadOptions later applies the stored choice.
    useClipName->setChecked(true);
    names->addWidget(useClipName);
    names->addWidget(useOriginalName);
    names->addStretch();
    layout->addLayout(names);
    movExtension = new QCheckBox(Private::text("Save with .mov extension"), dialog);
    movExtension->setObjectName(QStringLiteral("checkBox_mov"));
    upperCaseExtension = new QCheckBox(Private::text("Save with uppercase extension"), dialog);
    upperCaseExtension->setObjectName(QStringLiteral("checkBox_uppercase"));
    layout->addWidget(movExtension);
    layout->addWidget(upperCaseExtension);
    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(Private::text("Folder:"), dialog);
    folder = new QLineEdit(dialog);
    folder->setObjectName(QStringLiteral("lineEdit_folder"));
    folder->setAccessibleName(Private::text("Download folder"));
    folderLabel->setBuddy(folder);
    folderButton = new QToolButton(dialog);
    folderButton->setObjectName(QStringLiteral("toolButton_folder"));
    folderButton->setText(QStringLiteral("..."));
    folderButton->setAccessibleName(Private::text("Choose download folder"));
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(folderButton);
    layout->addLayout(folderRow);
    table = new QTableView(dialog);
    table->setObjectName(QStringLiteral("tableView"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops names from being edited in place. Column 0 still carries the tick that decides whether
    // a row is downloaded.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->verticalHeader()->hide();
    layout->addWidget(table, 1);
    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("label_message"));
    // Plain text, so that characters such as < in a message are shown as they are and not read as
    // markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->hide();
    layout->addWidget(messageLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    closeButton = new QPushButton(Private::text("Close"), dialog);
    closeButton->setObjectName(QStringLiteral("pushButton_close"));
    // Push buttons in a dialog are auto-default, so with the focus on Close, Enter would press it.
    // Switched off, Enter goes to the default button, Download.
    closeButton->setAutoDefault(false);
    okButton = new QPushButton(Private::text("Download"), dialog);
    okButton->setObjectName(QStringLiteral("pushButton_ok"));
    okButton->setDefault(true);
    buttons->addWidget(closeButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    dialog->resize(560, 420);

    // Goes through the overridden accept(), which does not close the dialog by itself; the same
    // button serves as Download, Stop and Done.
    connect(okButton, &QPushButton::clicked, dialog, &DownloadProxyDialog::accept);
    connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    // clicked comes from the user only, not from setChecked, so loading the stored choice does not
    // trigger a rebuild. The check boxes below use stateChanged, which setChecked does raise;
    // loadOptions blocks it for that reason.
    connect(useClipName, &QRadioButton::clicked, this, &DownloadProxyDialogPrivate::onUpdateDisplay);
    connect(useOriginalName, &QRadioButton::clicked, this, &DownloadProxyDialogPrivate::onUpdateDisplay);
    connect(movExtension, &QCheckBox::stateChanged, this, &DownloadProxyDialogPrivate::onUpdateDisplay);
    connect(upperCaseExtension, &QCheckBox::stateChanged, this, &DownloadProxyDialogPrivate::onUpdateDisplay);
    connect(folderButton, &QToolButton::clicked, this, &DownloadProxyDialogPrivate::onSelectDownloadPath);
    connect(table, &QTableView::customContextMenuRequested, this,
        &DownloadProxyDialogPrivate::onCustomContextMenuRequested);
    connect(table, &QTableView::clicked, this, &DownloadProxyDialogPrivate::onItemClicked);
}

DownloadProxyDialog::DownloadProxyDialogPrivate::~DownloadProxyDialogPrivate() = default;

ProxyDownload::NameOptions DownloadProxyDialog::DownloadProxyDialogPrivate::nameOptions() const
{
    ProxyDownload::NameOptions options;
    options.useOriginalName = useOriginalName->isChecked();
    options.movExtension = movExtension->isChecked();
    options.upperCaseExtension = upperCaseExtension->isChecked();
    return options;
}

// The name depends on the current state of the option widgets. They are disabled during a run, so
// a row is written under the name that rebuild displayed for it.
QString DownloadProxyDialog::DownloadProxyDialogPrivate::localFileName(const Qorm::ClipPtr &clip) const
{
    return ProxyDownload::localFileName(clip->clipName(), clip->proxyFileName(), nameOptions());
}

// Fills the widgets without building rows; init calls rebuild once afterwards. The stored name
// choice is a number: 1 means the original name, anything else the clip name.
void DownloadProxyDialog::DownloadProxyDialogPrivate::loadOptions()
{
    Settings *settings = Settings::instance();
    // Without the blockers, each setChecked that changes a box would run onUpdateDisplay and
    // rebuild the table before all options are in place.
    const QSignalBlocker blockMov(movExtension);
    const QSignalBlocker blockUpper(upperCaseExtension);
    if (settings->value(nameKey, 0).toInt() == 1)
        useOriginalName->setChecked(true);
    else
        useClipName->setChecked(true);
    const QString stored = settings->value(folderKey, QString()).toString();
    // An empty stored folder counts as not set and gives the desktop folder, so the field is
    // prefilled on first use.
    folder->setText(stored.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : stored);
    movExtension->setChecked(settings->value(movKey, false).toBool());
    upperCaseExtension->setChecked(settings->value(upperKey, false).toBool());
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::saveOptions()
{
    Settings *settings = Settings::instance();
    settings->setValue(nameKey, useOriginalName->isChecked() ? 1 : 0);
    settings->setValue(folderKey, folder->text().trimmed());
    settings->setValue(movKey, movExtension->isChecked());
    settings->setValue(upperKey, upperCaseExtension->isChecked());
}

// Emits only on a real change, and after the new value is stored, so a slot that calls runState()
// already sees it. Going from Ready to Ready, as after an option change, is silent.
void DownloadProxyDialog::DownloadProxyDialogPrivate::setRunState(int state)
{
    const bool changed = runState != state;
    runState = state;
    if (changed)
        emit dialog->runStateChanged(state);
}

// Leaves out okButton, which must stay usable as Stop, and the table, whose ticks are read only
// when the walk reaches a row.
void DownloadProxyDialog::DownloadProxyDialogPrivate::setOptionsEnabled(bool enabled)
{
    closeButton->setEnabled(enabled);
    useClipName->setEnabled(enabled);
    useOriginalName->setEnabled(enabled);
    movExtension->setEnabled(enabled);
    upperCaseExtension->setEnabled(enabled);
    folder->setEnabled(enabled);
    folderButton->setEnabled(enabled);
}

// Throws away all rows and builds them anew from entries, with names from the current options.
// Needs the manager from init. States, output paths and the resume position are lost, so the next
// run starts at the top.
void DownloadProxyDialog::DownloadProxyDialogPrivate::rebuild()
{
    currentIndex = -1;
    // The items hold pointers to name items inside the old model, so they are deleted first, while
    // that model still exists.
    qDeleteAll(items);
    items.clear();
    auto *newModel = new QStandardItemModel(0, 3, this);
    newModel->setHorizontalHeaderLabels({Private::text("Name"), Private::text("Size"), Private::text("State")});
    auto *delegate = new Qorm::ModelItemDelegate(this);
    // Column 2 is the State column of the model above.
    delegate->setStatusColumn(2);
    QAbstractItemDelegate *oldDelegate = table->itemDelegate();
    QStandardItemModel *oldModel = model;
    model = newModel;
    // Taken by reference, so that a thumbnail fetch is begun on the stored entry and not on a
    // copy. entry.clip is used unchecked; setEntries keeps only entries that have a clip.
    for (AssetEntry &entry : entries) {
        const Qorm::ClipPtr clip = entry.clip;
        // A clip without a proxy file name is listed under its plain clip name, with no name
        // options applied.
        QString name = clip->proxyFileName().isEmpty() ? clip->clipName() : localFileName(clip);
        auto *nameItem = new QStandardItem(name);
        nameItem->setEditable(false);
        model->appendRow({nameItem, new QStandardItem, new QStandardItem});
        // The prefix carries no trailing slash, so the separator is added here. The URL is fixed
        // now, which means a later change of prefix reaches only rows built after it.
        const QString url = urlPrefix() + QLatin1Char('/')
            + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, clip->proxyFileName());
        auto *item = new ProxyItem(url, manager, nameItem, model, clip, entry.thumbIfReady(), this);
        // Direct: a finish that was queued could run after a new run had begun and end it.
        connect(item, &ProxyItem::finished, this, &DownloadProxyDialogPrivate::startNextDownLoad);
        items.append(item);
        // A thumbnail that is ready but empty is not asked for again; only one that is not ready
        // yet is fetched.
        if (entry.thumbIfReady().isNull() && !entry.thumbReady())
            fetchThumbnail(entry, item);
    }
    table->setModel(model);
    table->setItemDelegate(delegate);
    // On the first rebuild the table still has its own built-in delegate, which is not this
    // object's child and must be left alone. Later ones were created here and are replaced each
    // time.
    if (oldDelegate && oldDelegate->parent() == this)
        oldDelegate->deleteLater();
    // setModel does not take ownership, so the previous model would otherwise stay alive as a
    // child until the dialog goes.
    if (oldModel)
        oldModel->deleteLater();
    // Sections exist only once the table has a model with columns, so the widths are set after
    // setModel, and again for each new model.
    table->horizontalHeader()->resizeSection(0, 300);
    table->horizontalHeader()->resizeSection(1, 80);
    table->horizontalHeader()->resizeSection(2, 100);
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::fetchThumbnail(AssetEntry &entry, ProxyItem *item)
{
    // The picture is fetched off the GUI thread; the row takes it when it comes.
    const AssetEntry::ThumbFetch fetch = entry.beginThumbFetch();
    // A rebuild can delete the row while its picture is loading. The pointer then turns null and
    // the result is dropped.
    QPointer<ProxyItem> target(item);
    Thread::runInBackground(
        item, [fetch] { return fetch.load(); },
        [target](const QImage &image) {
            if (!target || image.isNull())
                return;
            target->nameItem()->setData(
                MediaMetaData::Thumbnail::addStatusIcons(MediaMetaData::Thumbnail::scaleForIcon(image),
                    target->clip() ? target->clip()->status() : 0, QColor(), false, false, 0),
                Qt::DecorationRole);
        });
}

// The override is checked in its own block, so the mutex is released before prefix() looks up the
// service.
QString DownloadProxyDialog::DownloadProxyDialogPrivate::urlPrefix()
{
    {
        std::lock_guard<std::mutex> lock(seamMutex);
        if (!prefixOverride.isEmpty())
            return prefixOverride;
    }
    return DownloadProxyDialog::prefix();
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::showMessage(const QString &text)
{
    messageLabel->setText(text);
    messageLabel->setVisible(!text.isEmpty());
}

// Starts the next ticked row after currentIndex, or ends the run when there is none. Called once
// by onAccept and then by each row's finished signal, so at most one walk is in progress.
void DownloadProxyDialog::DownloadProxyDialogPrivate::startNextDownLoad()
{
    // A finish that arrives after Stop ends here and does not start another row.
    if (runState != Downloading)
        return;
    const QString folderText = folder->text().trimmed();
    // With rows 0 and 2 ticked and currentIndex at -1, the first call starts row 0. The call from
    // its finish passes over row 1 and starts row 2, and the one after that leaves the loop and
    // ends the run.
    for (int i = currentIndex + 1; i < items.size(); ++i) {
        ProxyItem *item = items.at(i);
        if (item->nameItem()->checkState() != Qt::Checked)
            continue;
        currentIndex = i;
        const ProxyDownload::Target target = ProxyDownload::downloadTarget(folderText, localFileName(item->clip()));
        if (target.path.isEmpty()) {
            // A row that cannot start fails alone; the walk goes on with the next.
            item->setState(target.error);
            continue;
        }
        if (!item->start(target.path))
            continue;
        table->scrollTo(model->indexFromItem(item->nameItem()));
        // Recorded once the transfer has started, not when it completes, so a row that is
        // cancelled later still leaves an event. Rows that fail to start leave none.
        recordEvent(item->clip());
        return;
    }
    // Also reached at once when no row is ticked or none could start. The run then goes from
    // Downloading to Finished within a single press of the button.
    setOptionsEnabled(true);
    okButton->setText(Private::text("Done"));
    currentIndex = -1;
    setRunState(Finished);
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::recordEvent(const Qorm::ClipPtr &clip)
{
    Qorm::AssetEventData event(Qorm::AssetEventProxyDownload, clip->assetData().assetID(), User::current().userName(),
        clip->displayName(), QString(), QDateTime::currentDateTimeUtc());
    // Copied under the lock, so the background call needs no mutex and keeps its sender even if
    // the override is replaced meanwhile.
    EventSender sender;
    {
        std::lock_guard<std::mutex> lock(seamMutex);
        sender = eventSender;
    }
    // The history's record is not waited for; its failure stays in the client's last error.
    Thread::runInBackground(
        this,
        [event, sender]() mutable {
            if (sender)
                sender(event);
            else
                QormAPI::client()->createAssetEvent(event);
        },
        [] {});
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::onCustomContextMenuRequested(const QPoint &pt)
{
    QMenu *menu = buildContextMenu();
    if (!menu)
        return;
    // The position is in viewport coordinates, below the header, so it is mapped from the viewport
    // and not from the table. exec blocks until the menu closes; deleting it then keeps menus from
    // piling up under the table.
    menu->exec(table->viewport()->mapToGlobal(pt));
    delete menu;
}

QMenu *DownloadProxyDialog::DownloadProxyDialogPrivate::buildContextMenu()
{
    if (!singleCompletedItem())
        return nullptr;
    auto *menu = new QMenu(table);
    menu->addAction(Private::text("Explore to..."), this, &DownloadProxyDialogPrivate::onExploreToProxy);
    menu->addAction(Private::text("Open..."), this, &DownloadProxyDialogPrivate::onOpenProxy);
    return menu;
}

// Gives the item for the one selected row if its state is Completed, else null: for no selection,
// several rows, or a row in another state. The menu and both its actions use it, so the actions
// look up the row afresh.
ProxyItem *DownloadProxyDialog::DownloadProxyDialogPrivate::singleCompletedItem() const
{
    if (!model || !table->selectionModel())
        return nullptr;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return nullptr;
    const int row = rows.first().row();
    for (ProxyItem *item : items) {
        if (item->row() == row)
            return item->state() == Private::text("Completed") ? item : nullptr;
    }
    return nullptr;
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::onExploreToProxy()
{
    ProxyItem *item = singleCompletedItem();
    if (!item)
        return;
    DesktopLauncher::reveal(item->outputPath());
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::onOpenProxy()
{
    ProxyItem *item = singleCompletedItem();
    if (item)
        QDesktopServices::openUrl(QUrl::fromLocalFile(item->outputPath()));
}

// Keeps the State text in step with the tick: unticking a Pending row clears it, and ticking a row
// without a state makes it Pending. Rows with other states, such as Completed, keep them.
void DownloadProxyDialog::DownloadProxyDialogPrivate::onItemClicked(const QModelIndex &idx)
{
    if (!idx.isValid() || idx.column() != 0)
        return;
    for (ProxyItem *item : items) {
        if (item->row() != idx.row())
            continue;
        const QString state = item->state();
        const bool ticked = item->nameItem()->checkState() == Qt::Checked;
        if (!ticked && state == Private::text("Pending")) {
            item->setState(QString());
        } else if (ticked && state.isEmpty()) {
            item->setState(Private::text("Pending"));
            item->setProgress(-1);
        }
        break;
    }
    // Outside a run, a click in the name column makes the dialog ready again. After a finished run
    // this turns Done back into Download, so the button starts a run and does not close the
    // dialog.
    if (runState != Downloading) {
        okButton->setText(Private::text("Download"));
        setRunState(Ready);
    }
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::onUpdateDisplay()
{
    rebuild();
    okButton->setText(Private::text("Download"));
    setRunState(Ready);
}

void DownloadProxyDialog::DownloadProxyDialogPrivate::onSelectDownloadPath()
{
    QString start = folder->text().trimmed();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    FolderChooser chooser;
    {
        std::lock_guard<std::mutex> lock(seamMutex);
        chooser = folderChooser;
    }
    // Cancelling the chooser gives an empty string, and the folder field then keeps its text.
    const QString chosen = chooser ? chooser(start)
                                   : QFileDialog::getExistingDirectory(nullptr, Private::text("Download Proxy"), start,
                                       QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!chosen.isEmpty())
        folder->setText(chosen);
}

// The button's state machine. Ready and Stopped start a run, Downloading stops it and Finished
// closes the dialog. A refused folder leaves the state as it was, with the reason in the message
// line.
void DownloadProxyDialog::DownloadProxyDialogPrivate::onAccept()
{
    switch (runState) {
    case Ready:
    case Stopped: {
        // A run into no folder, or one relative to wherever the program started, is refused.
        const QString folderText = folder->text().trimmed();
        if (folderText.isEmpty()) {
            showMessage(Private::text("No download folder chosen"));
            return;
        }
        if (QDir::isRelativePath(folderText)) {
            showMessage(Private::text("The download folder must be a full path"));
            return;
        }
        showMessage(QString());
        saveOptions();
        // Controls, button text and state are set before startNextDownLoad, because that call may
        // finish the run immediately and set its own. Setting them afterwards would leave a
        // finished run showing Stop.
        setOptionsEnabled(false);
        okButton->setText(Private::text("Stop"));
        setRunState(Downloading);
        startNextDownLoad();
        break;
    }
    case Downloading:
        // The state changes before the cancel, so a finished signal raised by it meets the check
        // in startNextDownLoad and does not move on to the next row.
        setRunState(Stopped);
        if (currentIndex >= 0 && currentIndex < items.size())
            items.at(currentIndex)->cancel();
        okButton->setText(Private::text("Download"));
        setOptionsEnabled(true);
        // Steps back so that the next run takes up the cancelled row again: stopped at row 3,
        // currentIndex becomes 2 and the walk restarts at 3.
        currentIndex = currentIndex - 1;
        break;
    case Finished:
        // The folder can be edited after the run without leaving Finished, so the options are
        // saved a second time before closing.
        saveOptions();
        dialog->reject();
        break;
    default:
        break;
    }
}

DownloadProxyDialog::DownloadProxyDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new DownloadProxyDialogPrivate(this))
{
}

DownloadProxyDialog::~DownloadProxyDialog()
{
    // The items go first: a transfer still running removes its partial file.
    qDeleteAll(d->items);
    d->items.clear();
    // d is also a child of the dialog. Deleting it here removes it from the child list, so it is
    // not deleted twice, and the model, delegate and network manager go with it.
    delete d;
}

// Keeps the first occurrence of each clip ID. Clip 7 followed by a sequence of clips 7, 9 and 9
// gives 7 and 9. Entries with neither a valid clip nor a valid sequence are dropped. The table
// does not change until the next rebuild.
void DownloadProxyDialog::setEntries(const QList<AssetEntry> &entries)
{
    QList<AssetEntry> distinct;
    QSet<int> seen;
    for (const AssetEntry &entry : entries) {
        if (entry.hasValidClip()) {
            const int id = entry.clip->clipID();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            distinct.append(entry);
        } else if (entry.hasValidSequence()) {
            for (const Qorm::SequenceEntry &sequenceEntry : entry.sequence->entries()) {
                const Qorm::ClipPtr clip = sequenceEntry.clip();
                if (!clip || seen.contains(clip->clipID()))
                    continue;
                seen.insert(clip->clipID());
                distinct.append(AssetEntry(clip));
            }
        }
    }
    d->entries = distinct;
}

QList<AssetEntry> DownloadProxyDialog::entries() const
{
    return d->entries;
}

void DownloadProxyDialog::init()
{
    // Created once and kept if init is called again. It must exist before rebuild, which hands it
    // to each row.
    if (!d->manager)
        d->manager = new QNetworkAccessManager(d);
    d->loadOptions();
    d->rebuild();
    d->okButton->setText(DownloadProxyDialogPrivate::text("Download"));
    d->setRunState(Ready);
}

// Does not call QDialog::accept, so pressing the button or Enter does not close the dialog.
// Closing goes through reject, so exec() returns Rejected after a complete run too.
void DownloadProxyDialog::accept()
{
    d->onAccept();
}

QString DownloadProxyDialog::prefix()
{
    const std::shared_ptr<ServiceMonitorAccess> monitor = ServiceMonitorAccess::installed();
    const QHostAddress host = monitor ? monitor->host(Qorm::FilesHttpService).address : QHostAddress();
    if (host.isNull())
        return QStringLiteral("http://");
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // setHost adds the square brackets that an IPv6 address needs in a URL, which plain string
    // joining would miss.
    url.setHost(host.toString());
    url.setPort(Metadata::JSONClient::filesHttpPort());
    return url.toString();
}

int DownloadProxyDialog::runState() const
{
    return d->runState;
}

QTableView *DownloadProxyDialog::tableView() const
{
    return d->table;
}

QStandardItemModel *DownloadProxyDialog::model() const
{
    return d->model;
}

QPushButton *DownloadProxyDialog::okButton() const
{
    return d->okButton;
}

QPushButton *DownloadProxyDialog::closeButton() const
{
    return d->closeButton;
}

QString DownloadProxyDialog::message() const
{
    // isVisible is false while the dialog itself is not shown, so a non-empty text is enough for
    // the message to be returned.
    return d->messageLabel->isVisible() || !d->messageLabel->text().isEmpty() ? d->messageLabel->text() : QString();
}

QString DownloadProxyDialog::outputPath(int row) const
{
    for (ProxyItem *item : d->items) {
        if (item->row() == row)
            return item->outputPath();
    }
    return QString();
}

QMenu *DownloadProxyDialog::contextMenu()
{
    return d->buildContextMenu();
}

// Rows take their URL in rebuild, so this has to be set before init to affect them. An empty
// prefix brings back the service lookup.
void DownloadProxyDialog::setPrefixForTesting(const QString &prefix)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    prefixOverride = prefix;
}

void DownloadProxyDialog::setEventSenderForTesting(EventSender sender)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    eventSender = std::move(sender);
}

void DownloadProxyDialog::setFolderChooserForTesting(FolderChooser chooser)
{
    std::lock_guard<std::mutex> lock(seamMutex);
    folderChooser = std::move(chooser);
}
