/*
 * Shows one asset entry in four tables that share a single metadata model, each through its own
 * filter proxy. setAsset replaces the model and the proxies but leaves the widgets; buildLayout
 * replaces the widgets but leaves the model, and both then attach proxies and fit the table sizes
 * again. Changes of the entry come in through onAssetChanged as a refresh. A switched toggle goes
 * through onDataChanged into the settings, where the next setAsset finds it.
 */
#include "AssetMetaDataPanel.h"

#include "AssetMetaDataModelItemDelegate.h"
#include "AssetMetaDataPanelPrivate.h"
#include "AssetMetaDataUI.h"

#include "ui/assetmetadata/AssetMetaDataModel.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/EditTableView.h"
#include "util/settings/Settings.h"

#include "LibraryLogging.h"

#include <QHeaderView>
#include <QLayout>
#include <QTableView>

namespace AssetMetaData {

namespace {

const char DurationKey[] = "meta-data/duration-as-timecode";
const char InOutKey[] = "meta-data/in-out-as-timecode";
const char RateKey[] = "meta-data/rate-as-fields";

// Ties a toggle field to its settings key. setAsset reads the settings by this table and
// onDataChanged writes them by it.
struct Toggle
{
    Model::UserField field;
    const char *key;
    const char *debugText;
};

const Toggle toggles[] = {{Model::FieldDuration, DurationKey, "show timecode duration:"},
    {Model::FieldInOut, InOutKey, "show in out duration:"}, {Model::FieldFrameRate, RateKey, "show field rate:"}};

} // namespace

Panel::PanelPrivate::PanelPrivate(Panel *panel)
    : QObject(panel)
    , owner(panel)
    , commentSearch(Admin::Server::instance()->isBrowseCommentSearchEnabled())
{
    // The panel's own d is not assigned until this constructor returns, so buildLayout may use the
    // owner as a plain widget only. There is no model yet either; the panel's constructor brings
    // one with its first setAsset.
    buildLayout(TrayLayout);
}

Panel::PanelPrivate::~PanelPrivate()
{
    entry.disconnectValueChanged(this, SLOT(onAssetChanged(Qorm::Field)));
}

QList<QTableView *> Panel::PanelPrivate::tables() const
{
    if (!ui)
        return {};
    // The order counts: attachModels pairs the tables with their sections by position.
    return {ui->fileTableView(), ui->videoAudioTableView(), ui->timecodeTableView(), ui->otherTableView()};
}

void Panel::PanelPrivate::setAsset(const AssetEntry &newEntry)
{
    for (QTableView *table : tables()) {
        // The proxies go before the model they filter, and each table lets go of its proxy before
        // that is deleted.
        QAbstractItemModel *proxy = table->model();
        table->setModel(nullptr);
        delete proxy;
    }
    delete model;
    model = nullptr;
    // The old entry has to be disconnected before it is overwritten, or its changes would keep
    // arriving here.
    entry.disconnectValueChanged(this, SLOT(onAssetChanged(Qorm::Field)));
    entry = newEntry;
    entry.connectValueChanged(this, SLOT(onAssetChanged(Qorm::Field)));

    model = new Model(this);
    model->setReadOnly(readOnly);
    model->setAsset(entry);
    for (const Toggle &toggle : toggles) {
        const bool on = Settings::instance()->value(Settings::Key(toggle.key), false).toBool();
        model->setData(model->indexOfField(toggle.field), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Connected only now, so that loading the toggles writes nothing back.
    connect(model, &QAbstractItemModel::dataChanged, this, &PanelPrivate::onDataChanged);
    attachModels();
    for (QTableView *table : tables())
        fitTable(table);
}

void Panel::PanelPrivate::buildLayout(int newLayout)
{
    if (newLayout == layout)
        return;
    layout = newLayout;
    // The delegates are children of this object, not of the tables, so without this they would
    // pile up with each change of layout.
    for (QTableView *table : tables())
        delete table->itemDelegate();
    ui.reset();
    // Searched anew each round, because deleting a widget also deletes the widgets inside it, and
    // a list made beforehand would hold dead pointers.
    while (QWidget *child = owner->findChild<QWidget *>())
        delete child;
    // Qt refuses a second layout on a widget, so the old one must go before the new wrapper makes
    // its own.
    delete owner->layout();

    if (layout == PanelLayout)
        ui = std::make_unique<PanelUIWrapper>(owner);
    else
        ui = std::make_unique<TrayUIWrapper>(owner);
    for (QTableView *table : tables())
        configureTable(table);
    attachModels();
    for (QTableView *table : tables())
        fitTable(table);
}

void Panel::PanelPrivate::configureTable(QTableView *table)
{
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 2);
    table->horizontalHeader()->setDefaultSectionSize(120);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(true);
    table->setItemDelegate(new AssetMetaDataModelItemDelegate(this, commentSearch));
    table->setAccessibleName(table->objectName());
}

void Panel::PanelPrivate::attachModels()
{
    const QList<QTableView *> views = tables();
    if (views.isEmpty())
        return;
    const MetaDataSections sections[] = {MetaDataSectionMetaData, MetaDataSectionVideo | MetaDataSectionAudio,
        MetaDataSectionTimecode, MetaDataSectionKeywords};
    for (int i = 0; i < views.size(); ++i) {
        QTableView *table = views.at(i);
        QAbstractItemModel *old = table->model();
        FilteredModel *proxy = createFilteredModel(model, sections[i], table);
        // The view moves to the new proxy before the old one is deleted.
        table->setModel(proxy);
        if (old && old->parent() == table)
            delete old;
    }
    // The comment's label and value fill the blank rows below it.
    const int span = Admin::Server::instance()->isBrowseCommentSearchEnabled() ? 5 : 3;
    QTableView *other = ui->otherTableView();
    other->setSpan(0, 0, span, 1);
    other->setSpan(0, 1, span, 1);
}

void Panel::PanelPrivate::fitTable(QTableView *table)
{
    QAbstractItemModel *proxy = table->model();
    const int rows = proxy ? proxy->rowCount() : 0;
    const int columns = proxy ? proxy->columnCount() : 0;
    if (rows == 0) {
        table->hide();
        return;
    }
    table->show();
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    // For example, 4 rows of 16 pixels and 2 columns of 120 give 244 by 68. In the tray 68 is the
    // maximum height as well, so the table cannot grow downwards.
    table->setMinimumSize(columns * table->horizontalHeader()->defaultSectionSize() + 4, rows * rowHeight + 4);
    table->setShowGrid(true);
    if (layout == TrayLayout) {
        table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        table->setMaximumHeight(rows * rowHeight + 4);
    }
}

void Panel::PanelPrivate::onAssetChanged(Qorm::Field)
{
    // An open editor in one table holds back the refresh of all four, as they share the model.
    for (QTableView *table : tables()) {
        if (auto *editTable = qobject_cast<EditTableView *>(table); editTable && editTable->editing())
            return;
    }
    if (model)
        model->refresh();
}

void Panel::PanelPrivate::onDataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    // Only the toggle cells carry a state worth keeping; a refresh also reaches the labels.
    if (!model || !model->isToggleable(topLeft))
        return;
    const int field = model->fieldOfIndex(topLeft);
    for (const Toggle &toggle : toggles) {
        if (toggle.field != field)
            continue;
        const bool on = model->data(topLeft, Qt::CheckStateRole).toInt() == Qt::Checked;
        qCDebug(lcLibrary) << toggle.debugText << (on ? "true" : "false");
        Settings::instance()->setValue(Settings::Key(toggle.key), on);
        return;
    }
}

Panel::Panel(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new PanelPrivate(this))
{
    // An empty entry still creates a model, so asset() and setReadOnly have one to work on from
    // the start.
    setAsset(AssetEntry());
    setTextZoomTarget(this);
    setSkipTextZoom(true);
}

Panel::~Panel() = default;

// Do not keep the reference beyond the next setAsset, which deletes the model it came from.
const AssetEntry &Panel::asset() const
{
    static const AssetEntry empty;
    return d->model ? d->model->asset() : empty;
}

void Panel::setLayout(Layout layout)
{
    d->buildLayout(layout);
}

void Panel::setReadOnly(bool readOnly)
{
    // Kept as well as passed on, since each setAsset makes a new model and sets the flag on it.
    d->readOnly = readOnly;
    if (d->model)
        d->model->setReadOnly(readOnly);
}

bool Panel::isReadOnly() const
{
    return d->readOnly;
}

UIWrapper *Panel::ui() const
{
    return d->ui.get();
}

// Taking the entry by value matters: a caller may pass the result of asset(), and the private
// setAsset deletes the model before it copies its argument.
void Panel::setAsset(AssetEntry entry)
{
    d->setAsset(entry);
}

} // namespace AssetMetaData
