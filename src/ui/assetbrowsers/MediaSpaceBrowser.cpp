/*
 * Builds the media space tree with its filter bar and keeps it current from a timer, status
 * messages and the stored settings. The view sits on the filter model, so its indexes are mapped
 * to the source model before an item is read. A private object holds the widgets and state, and
 * the public widget mostly forwards to it. Activating a row sets the current space and clicking
 * one sets the selected space, which the context menu and its actions use. Scan and stop requests
 * copy their inputs on the GUI thread, run in the background and report through
 * scanRequestFinished.
 */
#include "ui/assetbrowsers/MediaSpaceBrowser.h"

#include "LibraryLogging.h"

#include "interchange/automation/SimpleAutomationService.h"
#include "interchange/scan/ScanJSONClient.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sessions/AdminServer.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Their values are compared as one list in this order, so the list built when settings arrive and
// the one in showStoredFilter must keep the same order and defaults.
const Settings::Key showFilterKey("mediabrowser/showfilter", Settings::Key::Reset);
const Settings::Key filterKey("mediabrowser/filter", Settings::Key::Reset);
const Settings::Key groupKey("mediabrowser/group", Settings::Key::Reset);
const Settings::Key onlineKey("mediabrowser/online", Settings::Key::Reset);
const Settings::Key assetGroupsKey("mediabrowser/asset-groups", Settings::Key::Reset);

// Looks a text up under the private class's translation context. The filter bar's labels use the
// public class's context instead, so a text moved from one to the other no longer finds its
// translation.
QString privateText(const char *text)
{
    return QCoreApplication::translate("MediaSpaceBrowser::MediaSpaceBrowserPrivate", text);
}

// Carries the outcome of a scan request from the worker to the GUI thread. A null id means
// failure, and error is filled in just for that case.
struct ScanAnswer
{
    QUuid id;
    bool succeeded = false;
    QString error;
};

} // namespace

// A QObject child of the widget, so that connections and single-shot timers naming it as receiver
// end with it. Qt deletes it from the base class destructor, when the MediaSpaceBrowser part is
// already gone, so its destructor must not call the browser.
class MediaSpaceBrowser::MediaSpaceBrowserPrivate : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    explicit MediaSpaceBrowserPrivate(MediaSpaceBrowser *owner);
    ~MediaSpaceBrowserPrivate() override;

    bool handleMessage(const QString &name, const QVariant &value) override;

    QModelIndex rowOf(const Qorm::MediaSpaceData &space) const;
    // The filter the settings keep, shown; stored back only once the settings have been read.
    void showStoredFilter();
    QMenu *buildContextMenu();
    void scanMediaSpace(Scan::ScanSpeed speed);

    MediaSpaceBrowser *browser;
    MediaSpacesModel *model = nullptr;
    FilteredMediaSpacesModel *filterModel = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    HighlightedTreeView *treeView = nullptr;
    QWidget *filterWidget = nullptr;
    QLineEdit *lineEditFilter = nullptr;
    QCheckBox *checkBoxGroup = nullptr;
    QCheckBox *checkBoxOnline = nullptr;
    QCheckBox *checkBoxAssetGroups = nullptr;
    // These three are copies of records, not pointers to items: a rebuild of the model deletes its
    // items, and the rows are then found again from these copies by UUID.
    Qorm::MediaSpaceData requestedSpace;
    Qorm::MediaSpaceData currentSpace;
    Qorm::MediaSpaceData selectedSpace;
    QTimer refreshTimer;
    // The filter the settings held when it was shown, and whether they had been read then: settings
    // that answer later (a start while the settings database does not) have theirs shown.
    QVariantList shownFilter;
    bool filterRead = false;
    // Copied into each background job, so a job never reads this field from its own thread.
    MediaSpaceBrowser::ScanClientMaker scanClients;
    ModalCalls *modalCalls = nullptr;
    // Both rights are asked again for each menu built, so a change in the session shows in the
    // next menu without telling the browser.
    std::function<bool()> scanFeature = [] { return Admin::Server::instance()->isFeatureEnabled(Qorm::FeatureScan); };
    std::function<bool()> administrator = [] { return Admin::Server::instance()->isAdministrator(); };

public slots:
    void init();
    void onRefreshTimeout();
    void itemActivated(const QModelIndex &index);
    void itemSelected(const QModelIndex &index);
    void onUpdateSelection();
    void onToggleFilterVisibility();
    void updateFilter();
    void onTextFilterChanged();
    void onGroupSpacesChanged(bool checked);
    void onShowOnlineSpacesChanged(bool checked);
    void onShowAssetGroupsChanged(bool checked);
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    void onCustomContextMenuRequested(const QPoint &position);
    void onScanMediaSpaceQuick();
    void onScanMediaSpaceNormal();
    void onScanMediaSpaceFull();
    void onScanMediaSpaceCancel();
    void onCopyMediaSpaceName();
    void onActivateAutomationTemplate();
};

// The order matters: showStoredFilter fills the widgets and calls both models, so they must exist
// first. The timer and the message handler come last, because both lead to work on the model and
// the tree.
MediaSpaceBrowser::MediaSpaceBrowserPrivate::MediaSpaceBrowserPrivate(MediaSpaceBrowser *owner)
    : QObject(owner)
    , browser(owner)
    , scanClients([](const Credentials &credentials) { return std::make_unique<Scan::JSONClient>(credentials); })
{
    if (SplashScreen *splash = SplashScreen::instance())
        splash->showMessage(privateText("Retrieving Media Space details..."));

    if (browser->objectName().isEmpty())
        browser->setObjectName(QStringLiteral("MediaSpaceBrowser"));
    browser->resize(542, 386);
    verticalLayout = new QVBoxLayout(browser);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    treeView = new HighlightedTreeView(browser);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setAccessibleName(QCoreApplication::translate("MediaSpaceBrowser", "Media spaces"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    // setSizePolicy replaces the whole policy, so the view's own height-for-width flag is carried
    // over by hand.
    policy.setHeightForWidth(treeView->sizePolicy().hasHeightForWidth());
    treeView->setSizePolicy(policy);
    treeView->setMinimumSize(0, 10);
    treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treeView->setSortingEnabled(true);
    verticalLayout->addWidget(treeView);
    filterWidget = new QWidget(browser);
    filterWidget->setObjectName(QStringLiteral("filterWidget"));
    filterWidget->setStyleSheet(QString());
    auto *filterLayout = new QHBoxLayout(filterWidget);
    filterLayout->setObjectName(QStringLiteral("horizontalLayout"));
    filterLayout->setSpacing(4);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QCoreApplication::translate("MediaSpaceBrowser", "Filter:"), filterWidget);
    label->setObjectName(QStringLiteral("label"));
    filterLayout->addWidget(label);
    lineEditFilter = new QLineEdit(filterWidget);
    lineEditFilter->setObjectName(QStringLiteral("lineEdit_filter"));
    lineEditFilter->setAccessibleName(QCoreApplication::translate("MediaSpaceBrowser", "Media space filter"));
    label->setBuddy(lineEditFilter);
    // The field takes the width the bar has left rather than asking for its own: the bar's wish
    // would widen the whole media browser panel and narrow the logging panel beside it.
    lineEditFilter->setSizePolicy(QSizePolicy::Ignored, lineEditFilter->sizePolicy().verticalPolicy());
    lineEditFilter->setMinimumWidth(60);
    filterLayout->addWidget(lineEditFilter);
    checkBoxGroup = new QCheckBox(QCoreApplication::translate("MediaSpaceBrowser", "Group"), filterWidget);
    checkBoxGroup->setObjectName(QStringLiteral("checkBox_group"));
    filterLayout->addWidget(checkBoxGroup);
    checkBoxOnline = new QCheckBox(QCoreApplication::translate("MediaSpaceBrowser", "Online"), filterWidget);
    checkBoxOnline->setObjectName(QStringLiteral("checkBox_online"));
    filterLayout->addWidget(checkBoxOnline);
    checkBoxAssetGroups = new QCheckBox(QCoreApplication::translate("MediaSpaceBrowser", "Asset Groups"), filterWidget);
    checkBoxAssetGroups->setObjectName(QStringLiteral("checkBox_asset_groups"));
    filterLayout->addWidget(checkBoxAssetGroups);
    verticalLayout->addWidget(filterWidget);
    filterLayout->setSpacing(12);

    connect(treeView, &QAbstractItemView::activated, this, &MediaSpaceBrowserPrivate::itemActivated);
    // A single click marks a space for the menu, while activation, which depending on the platform
    // is a double click, a single click or Enter, chooses it. Where one click activates, both
    // slots run.
    connect(treeView, &QAbstractItemView::clicked, this, &MediaSpaceBrowserPrivate::itemSelected);
    connect(
        treeView, &QWidget::customContextMenuRequested, this, &MediaSpaceBrowserPrivate::onCustomContextMenuRequested);
    // The view emits customContextMenuRequested under this policy alone.
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    filterModel = new FilteredMediaSpacesModel(this);
    model = new MediaSpacesModel(this);
    filterModel->setSourceModel(model);
    // Lets the proxy sort and filter again whenever the source reports changed or inserted rows,
    // so a refresh that updates a name in place also moves its row.
    filterModel->setDynamicSortFilter(true);
    filterModel->setSortRole(Qt::DisplayRole);
    filterModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    // The model emits this at the end of each refresh, which is how the highlight and the
    // selection come back after a reset.
    connect(model, &MediaSpacesModel::updateSelection, this, &MediaSpaceBrowserPrivate::onUpdateSelection);
    treeView->setModel(filterModel);
    treeView->setItemDelegate(createMediaSpacesModelItemDelegate(treeView));

    treeView->header()->hide();
    // With the last section stretched, the status column would take the spare width. This way it
    // is as wide as its text and the name column gets the rest.
    treeView->header()->setStretchLastSection(false);
    treeView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    treeView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    treeView->setRootIsDecorated(true);
    treeView->setSortingEnabled(true);
    treeView->sortByColumn(0, Qt::AscendingOrder);

    // Works while the focus is in the tree or a child of it. The filter field is not a child of
    // the tree, so the shortcut does not fire from there. Without auto-repeat, holding the keys
    // down toggles the bar once instead of making it flicker.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_F), treeView);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, &MediaSpaceBrowserPrivate::onToggleFilterVisibility);

    Settings *settings = Settings::instance();
    // Must be set before the call below, which writes to the settings only if they have been read.
    filterRead = settings->storeLoaded();
    showStoredFilter();
    // While filterRead is false the first loaded values are shown even if they equal the defaults
    // on screen, since the write-back in showStoredFilter is still due. After that, values equal
    // to those last shown are ignored, so the widgets and the tree are left alone.
    connect(settings, &Settings::valuesArrived, this, [this] {
        Settings *answering = Settings::instance();
        if (!answering->storeLoaded())
            return;
        // The defaults must match those in showStoredFilter, or an unset key would look like a
        // change each time.
        const QVariantList stored {answering->value(showFilterKey, true).toBool(),
            answering->value(filterKey, QString()).toString(), answering->value(groupKey, true).toBool(),
            answering->value(onlineKey, true).toBool(), answering->value(assetGroupsKey, true).toBool()};
        if (filterRead && stored == shownFilter)
            return;
        filterRead = true;
        showStoredFilter();
    });
    // textEdited and clicked come from user actions, not from setText or setChecked. That lets
    // showStoredFilter fill the widgets without each value being stored and applied again.
    connect(lineEditFilter, &QLineEdit::textEdited, this, &MediaSpaceBrowserPrivate::onTextFilterChanged);
    connect(checkBoxGroup, &QCheckBox::clicked, this, &MediaSpaceBrowserPrivate::onGroupSpacesChanged);
    connect(checkBoxOnline, &QCheckBox::clicked, this, &MediaSpaceBrowserPrivate::onShowOnlineSpacesChanged);
    connect(checkBoxAssetGroups, &QCheckBox::clicked, this, &MediaSpaceBrowserPrivate::onShowAssetGroupsChanged);

    refreshTimer.setInterval(10000);
    connect(&refreshTimer, &QTimer::timeout, this, &MediaSpaceBrowserPrivate::onRefreshTimeout);
    refreshTimer.start();
    SystemMessageHandler::instance()->installMessageHandler(this);
    // Runs once control is back in the event loop, so sources and a requested space set right
    // after construction are in place for init's refresh.
    QTimer::singleShot(0, this, &MediaSpaceBrowserPrivate::init);
}

MediaSpaceBrowser::MediaSpaceBrowserPrivate::~MediaSpaceBrowserPrivate()
{
    SystemMessageHandler::instance()->uninstallMessageHandler(this);
}

// Repeats every second until a refresh yields at least one space, then enables the model and
// applies the space asked for meanwhile. With an empty list it goes on trying, next to the regular
// refresh timer.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::init()
{
    treeView->highlightRow(QModelIndex());
    model->refresh();
    if (model->spaceIDs.isEmpty()) {
        QTimer::singleShot(1000, this, &MediaSpaceBrowserPrivate::init);
        return;
    }
    treeView->highlightRow(QModelIndex());
    // Setting the flag changes what the model's flags() returns for the rows but sends no signal.
    // The refresh that follows reports the rows as changed, so it has to come after.
    model->enabled = true;
    model->refresh();
    setMediaSpace(requestedSpace);
}

// The common path for the timer, a changed status message and refresh(). The highlight is dropped
// before the model may delete its items; the refresh then ends in updateSelection, which sets it
// again for a valid current space.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onRefreshTimeout()
{
    treeView->highlightRow(QModelIndex());
    model->refresh();
    treeView->window()->update();
    emit browser->refreshed();
}

// Returns false for other message names, leaving them unhandled here. The lists hold names of
// spaces, not IDs. For example, a scan message whose running list goes from empty to "News" is
// stored in runningScans, and the refresh then marks that space as scanning.
bool MediaSpaceBrowser::MediaSpaceBrowserPrivate::handleMessage(const QString &name, const QVariant &value)
{
    const bool scan = name == QLatin1String("scan:spaces:status");
    if (!scan && name != QLatin1String("proxy:spaces:status"))
        return false;
    // A value of another shape reads as empty lists.
    const QVariantMap map = value.toMap();
    const QStringList queued = map.value(QStringLiteral("queued")).toStringList();
    const QStringList running = map.value(QStringLiteral("running")).toStringList();
    // References into the model: assigning through them changes what the next refresh reads, but
    // the rows keep their old status until then.
    QStringList &storedQueued = scan ? model->queuedScans : model->queuedProxies;
    QStringList &storedRunning = scan ? model->runningScans : model->runningProxies;
    if (queued != storedQueued || running != storedRunning) {
        storedQueued = queued;
        storedRunning = running;
        // Deferred, so that the message handler returns before the tree may be rebuilt. Unchanged
        // lists cause no refresh, which keeps repeated messages cheap.
        QTimer::singleShot(0, this, &MediaSpaceBrowserPrivate::onRefreshTimeout);
    }
    return true;
}

// Invalid both when the model does not hold the space and when the filter hides its row, so
// callers cannot tell the two apart.
QModelIndex MediaSpaceBrowser::MediaSpaceBrowserPrivate::rowOf(const Qorm::MediaSpaceData &space) const
{
    return filterModel->mapFromSource(model->findIndex(model->root(), space));
}

// A group row has an item too: its record carries just the two types that define the group, and it
// is emitted like any other. An index without an item gives a default record.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::itemActivated(const QModelIndex &index)
{
    const MediaSpaceItem *item = model->itemOf(filterModel->mapToSource(index));
    currentSpace = item ? item->space : Qorm::MediaSpaceData();
    qCDebug(lcLibrary) << "Activated:" << currentSpace.name();
    emit browser->mediaSpaceChosen(currentSpace);
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::itemSelected(const QModelIndex &index)
{
    const MediaSpaceItem *item = model->itemOf(filterModel->mapToSource(index));
    selectedSpace = item ? item->space : Qorm::MediaSpaceData();
    emit browser->mediaSpaceSelected(selectedSpace);
}

// Restores what a model reset takes from the view. Rows are looked up again because indexes from
// before the reset are no longer valid. It emits neither mediaSpaceChosen nor mediaSpaceSelected.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onUpdateSelection()
{
    if (currentSpace.isValid()) {
        const QModelIndex row = rowOf(currentSpace);
        treeView->highlightRow(row);
        // Climbs from the row to the top level, so the group around the current space is opened as
        // well. A hidden space gives an invalid row and the loop does not run.
        for (QModelIndex at = row; at.isValid(); at = at.parent())
            treeView->expand(at);
    }
    if (selectedSpace.isValid()) {
        const QModelIndex row = rowOf(selectedSpace);
        // Select without Clear adds the row to the selection, so rows that are already selected
        // stay so.
        if (row.isValid())
            treeView->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The request is stored before the lookup, so that init can repeat it once the tree is filled. If
// the row is missing or filtered out, currentSpace keeps its value. selectedSpace is not touched
// here, so the menu still acts on the space last clicked.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    requestedSpace = space;
    const QModelIndex row = rowOf(space);
    if (!row.isValid())
        return;
    // The lookup goes by UUID, so the item's record can be newer or fuller than the one passed in.
    // That is the one to keep.
    const MediaSpaceItem *item = model->itemOf(filterModel->mapToSource(row));
    if (item)
        currentSpace = item->space;
    treeView->highlightRow(row);
    treeView->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reads the five values, fills the bar, regroups the model if needed and applies the filter. It
// runs in the constructor and again when settings arrive later with other values.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::showStoredFilter()
{
    Settings *settings = Settings::instance();
    const bool showFilter = settings->value(showFilterKey, true).toBool();
    const QString filter = settings->value(filterKey, QString()).toString();
    const bool group = settings->value(groupKey, true).toBool();
    const bool online = settings->value(onlineKey, true).toBool();
    const bool assetGroups = settings->value(assetGroupsKey, true).toBool();
    // Holds the values as stored, before the visibility is worked out, so that a later arrival can
    // be compared with them.
    shownFilter = {showFilter, filter, group, online, assetGroups};
    lineEditFilter->setText(filter);
    checkBoxGroup->setChecked(group);
    checkBoxOnline->setChecked(online);
    checkBoxAssetGroups->setChecked(assetGroups);
    // A filter in use is never hidden.
    const bool shown = !group || !online || !assetGroups || !filter.isEmpty() || showFilter;
    // Writing earlier would overwrite the user's stored choice with defaults. For example, with
    // showFilter and online both stored as false, shown is true: it is written back, and the
    // remembered list is changed with it, so the next arrival compares equal and is ignored.
    if (filterRead && settings->storeLoaded()) {
        settings->setValue(showFilterKey, shown);
        shownFilter[0] = shown;
    }
    filterWidget->setVisible(shown);
    if (group != model->groupSpaces) {
        // Grouping changes the shape of the tree but not the set of IDs, so refresh() would see no
        // reason to rebuild without the explicit request.
        model->groupSpaces = group;
        model->rebuildRequested = true;
        model->refresh();
    }
    filterModel->setFilter(filter, online, assetGroups);
}

// The visibility is stored too, so that the next start shows the bar the same way unless a filter
// in use calls for it.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onToggleFilterVisibility()
{
    const bool show = !filterWidget->isVisible();
    Settings::instance()->setValue(showFilterKey, show);
    filterWidget->setVisible(show);
}

// Takes the values from the widgets, not from the settings. Grouping is missing here because it is
// a matter of the source model, not of the filter.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::updateFilter()
{
    filterModel->setFilter(
        lineEditFilter->text().trimmed(), checkBoxOnline->isChecked(), checkBoxAssetGroups->isChecked());
}

// Runs on each edit. The stored and applied text is trimmed, so "news " filters as "news", but the
// field itself is left alone: trimming it would stop the user from typing a space between two
// words.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onTextFilterChanged()
{
    Settings::instance()->setValue(filterKey, lineEditFilter->text().trimmed());
    updateFilter();
}

// Compares with the model first, so a click that brings no change there costs no rebuild. The
// highlight is cleared ahead of the reset and comes back through updateSelection.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onGroupSpacesChanged(bool checked)
{
    Settings::instance()->setValue(groupKey, checked);
    treeView->highlightRow(QModelIndex());
    if (model->groupSpaces != checked) {
        model->groupSpaces = checked;
        model->rebuildRequested = true;
        model->refresh();
    }
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onShowOnlineSpacesChanged(bool checked)
{
    Settings::instance()->setValue(onlineKey, checked);
    updateFilter();
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onShowAssetGroupsChanged(bool checked)
{
    Settings::instance()->setValue(assetGroupsKey, checked);
    updateFilter();
}

// Gives null when no space is selected, when the selected one has a removal date or when the model
// no longer holds it. The menu is also a child of the tree, so it goes with the tree if its owner
// has not deleted it by then.
QMenu *MediaSpaceBrowser::MediaSpaceBrowserPrivate::buildContextMenu()
{
    if (!selectedSpace.isValid() || selectedSpace.removed().isValid())
        return nullptr;
    // Looks in the source model rather than the filtered one, so a selected space that the filter
    // now hides still has its menu.
    const QModelIndex source = model->findIndex(model->root(), selectedSpace);
    if (!source.isValid())
        return nullptr;
    const MediaSpaceItem *item = model->itemOf(source);
    auto *menu = new QMenu(treeView);
    if (scanFeature() && selectedSpace.scanEnabled()) {
        QMenu *scan = menu->addMenu(privateText("Scan..."));
        // The status is the one set by the last refresh. A space that is queued or scanning can be
        // cancelled but not scanned again; otherwise the speeds are offered, with Full for
        // administrators.
        if (item && (item->status & (MediaSpaceItem::QueuedForScan | MediaSpaceItem::Scanning))) {
            scan->addAction(privateText("Cancel"), this, &MediaSpaceBrowserPrivate::onScanMediaSpaceCancel);
        } else {
            scan->addAction(privateText("Quick"), this, &MediaSpaceBrowserPrivate::onScanMediaSpaceQuick);
            scan->addAction(privateText("Normal"), this, &MediaSpaceBrowserPrivate::onScanMediaSpaceNormal);
            if (administrator())
                scan->addAction(privateText("Full"), this, &MediaSpaceBrowserPrivate::onScanMediaSpaceFull);
        }
    }
    menu->addAction(privateText("Copy Name"), this, &MediaSpaceBrowserPrivate::onCopyMediaSpaceName);
    SimpleAutomationService *automation = SimpleAutomationService::instance();
    if (automation->isAvailable()) {
        const QStringList templates = automation->availableTemplatesForSpaces();
        if (!templates.isEmpty()) {
            QMenu *sub = menu->addMenu(privateText("Automation..."));
            // The action's text is the template name, and the slot reads it back from there, so it
            // must be added unchanged and untranslated.
            for (const QString &name : templates)
                sub->addAction(name, this, &MediaSpaceBrowserPrivate::onActivateAutomationTemplate);
        }
    }
    return menu;
}

// The position is in viewport coordinates, as item views send it, hence the mapping through the
// viewport and not the tree.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onCustomContextMenuRequested(const QPoint &position)
{
    QMenu *menu = buildContextMenu();
    if (!menu)
        return;
    // The tree can be destroyed while the menu is open and would take the menu with it. The guard
    // is null then, and deleting null does nothing.
    QPointer<QMenu> guard(menu);
    ModalCalls::orReal(modalCalls)->menu(menu, treeView->viewport()->mapToGlobal(position));
    delete guard.data();
}

// Does nothing without a selected space. The background function makes the client, sends the
// request and returns a ScanAnswer, which the second function turns into a signal and, on failure,
// a warning.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::scanMediaSpace(Scan::ScanSpeed speed)
{
    if (!selectedSpace.isValid())
        return;
    // The record and the user are read into locals here because the worker lambda captures by
    // value. Naming selectedSpace inside it would capture this and read the field from another
    // thread while a click may change it.
    const Credentials credentials = User::current().credentials();
    const QString name = selectedSpace.name();
    const bool proxies = selectedSpace.streamingProxyCreationEnabled();
    const bool editing = selectedSpace.editingProxyCreationEnabled();
    const MediaSpaceBrowser::ScanClientMaker maker = scanClients;
    // The request blocks its thread until the service answers: never the GUI thread.
    Thread::runInBackground(
        this,
        [=] {
            ScanAnswer answer;
            std::unique_ptr<Scan::JSONClient> client = maker(credentials);
            answer.id = client->scanMediaSpace(name, speed, proxies, editing, false, QString(), true);
            // The error text has to be fetched here, while the client still exists; it ends with
            // this function.
            answer.succeeded = !answer.id.isNull();
            if (!answer.succeeded)
                answer.error = client->getError();
            return answer;
        },
        [this, name](const ScanAnswer &answer) {
            // The signal goes out before the warning, so listeners do not have to wait until the
            // user has closed the box.
            if (!answer.succeeded) {
                emit browser->scanRequestFinished(false);
                ModalCalls::warning(modalCalls, treeView, privateText("Scan Failed"), answer.error);
                return;
            }
            qCDebug(lcLibrary) << "MediaSpaceBrowser::scanMediaSpace scanning space:" << name
                               << "scan job id:" << answer.id;
            emit browser->scanRequestFinished(true);
        });
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onScanMediaSpaceQuick()
{
    scanMediaSpace(Scan::Quick);
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onScanMediaSpaceNormal()
{
    scanMediaSpace(Scan::Normal);
}

// Of the two buttons offered, Yes alone gets past the test below; any other way of closing the box
// leaves the space as it is.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onScanMediaSpaceFull()
{
    const QString text = privateText("A Full Scan re-applies metadata extraction rules to ALL media, overwriting "
                                     "changes you may have made to the Qorm database since the last Full Scan.\n\n")
        + privateText("Do you want to continue?");
    const QMessageBox::StandardButton answer = ModalCalls::warning(
        modalCalls, treeView, privateText("Qorm"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Escape closes the box with No as well.
    if (answer == QMessageBox::No || answer == QMessageBox::Escape || answer == QMessageBox::NoButton)
        return;
    scanMediaSpace(Scan::Full);
}

// A scan's job id is logged but not kept, so the stop request names the space and passes a null
// id. The row's status does not change here; it follows from the next status message.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onScanMediaSpaceCancel()
{
    if (!selectedSpace.isValid())
        return;
    const Credentials credentials = User::current().credentials();
    const QString name = selectedSpace.name();
    const MediaSpaceBrowser::ScanClientMaker maker = scanClients;
    // The client is a temporary that lives until the end of the full expression, so it outlasts
    // the call made on it.
    Thread::runInBackground(
        this, [=] { return maker(credentials)->stopScanMediaSpace(name, QUuid()); },
        [this](bool succeeded) { emit browser->scanRequestFinished(succeeded); });
}

void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onCopyMediaSpaceName()
{
    if (selectedSpace.isValid())
        QApplication::clipboard()->setText(selectedSpace.name(), QClipboard::Clipboard);
}

// The template is known from the action that sent the signal, so this works as a directly
// connected slot. Called in another way, sender() is not an action and nothing happens.
void MediaSpaceBrowser::MediaSpaceBrowserPrivate::onActivateAutomationTemplate()
{
    qCDebug(lcLibrary) << "AutomationTemplateActivated" << sender();
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString name = action->text();
    qCDebug(lcLibrary) << "AutomationTemplateActivated" << name;
    if (name.isEmpty())
        return;
    if (!SimpleAutomationService::instance()->triggerTemplate(name, selectedSpace))
        qCWarning(lcLibrary) << "failed to trigger template";
}

MediaSpaceBrowser::MediaSpaceBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new MediaSpaceBrowserPrivate(this))
{
    setTextZoomTarget(d->treeView);
}

// The private object needs no delete here, being a child of this widget.
MediaSpaceBrowser::~MediaSpaceBrowser() = default;

void MediaSpaceBrowser::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    d->setMediaSpace(space);
}

// The header starts hidden. The model keeps a single text for the first column, whatever role is
// passed.
void MediaSpaceBrowser::setHeaderText(const QString &text)
{
    if (text.isEmpty()) {
        d->treeView->header()->hide();
        return;
    }
    d->model->setHeaderData(0, Qt::Horizontal, text, Qt::EditRole);
    d->treeView->header()->show();
    // Hides the arrow alone; the rows stay sorted by name.
    d->treeView->header()->setSortIndicatorShown(false);
}

Qorm::MediaSpaceData MediaSpaceBrowser::mediaSpace() const
{
    return d->currentSpace;
}

Qorm::MediaSpaceData MediaSpaceBrowser::selectedSpace() const
{
    return d->selectedSpace;
}

void MediaSpaceBrowser::refresh()
{
    d->onRefreshTimeout();
}

// Also replaces the drive source with one that returns no drives, so that a given list of spaces
// is not mixed with the mounts of this machine. It takes effect with the next refresh.
void MediaSpaceBrowser::setSpaceSource(MediaSpacesModel::SpaceSource source)
{
    d->model->setSources(std::move(source), [] { return QMap<QString, QDir>(); });
}

void MediaSpaceBrowser::setRights(std::function<bool()> scanFeature, std::function<bool()> administrator)
{
    d->scanFeature = std::move(scanFeature);
    d->administrator = std::move(administrator);
}

// Requests already started keep the maker they copied; later ones use the new one.
void MediaSpaceBrowser::setScanClientMaker(ScanClientMaker maker)
{
    d->scanClients = std::move(maker);
}

void MediaSpaceBrowser::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
}

QMenu *MediaSpaceBrowser::contextMenu()
{
    return d->buildContextMenu();
}

HighlightedTreeView *MediaSpaceBrowser::treeView() const
{
    return d->treeView;
}

MediaSpacesModel *MediaSpaceBrowser::model() const
{
    return d->model;
}

FilteredMediaSpacesModel *MediaSpaceBrowser::filterModel() const
{
    return d->filterModel;
}

#include "MediaSpaceBrowser.moc"
