/*
 * Builds the markers table on a host widget and turns selection, edits and navigation into calls
 * on a markers model seen through a sorting proxy. The user sees proxy rows while entries are read
 * and written in the model, so indexes are mapped at each crossing. Panel carries the public
 * operations and refuses edits that are not allowed; PanelPrivate carries the widgets, the wiring
 * and the shared state, such as the shown sequence and the row to return to. A change of sequence,
 * validity or template makes the model read again, possibly in the background, and
 * onLoadingChanged then finishes what had to wait.
 */
#include "Panel.h"
#include "PanelPrivate.h"

#include "MarkersModelItemDelegate.h"

#include "LibraryLogging.h"
#include "media/core/TimecodePeriod.h"
#include "model/markers/QormCmdRemoveSequenceMarker.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "ui/modal/ModalCalls.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/LoadingView.h"
#include "util/core/CheckedConnect.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace Markers {

namespace {

// Reads as null once the host is destroyed, so instance() cannot build a panel on a dead widget.
QPointer<QWidget> s_frame;
// Set by instance() and cleared by the destructor of that same panel, after which instance() can
// create another while the host lives.
Panel *s_instance = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------
// The private half: the form and its wiring.

Panel::PanelPrivate::PanelPrivate(Panel *owner, QWidget *host)
    : QObject(owner)
    , panel(owner)
    , parentWidget(host)
{
    // Qt looks argument types up by name when it delivers a signal through the event loop; the
    // registration lets filesDropped be carried that way.
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    setupUi();

    // Neither model gets a parent: the destructor deletes them itself, after taking them away from
    // the table.
    sortModel = new MarkersSortModel();
    // The proxy sorts again as soon as the model's data changes, so an edited time can move its
    // row at once. Code that edits a marker therefore has to work out its table row after the
    // edit.
    sortModel->setDynamicSortFilter(true);
    model = new MarkersModel();
    sortModel->setSourceModel(model);
    // This call gives the table the selection model that selectionChanged is connected to below.
    // Setting another model later would bring a new selection model and leave that connection
    // behind.
    loggingTableView->setModel(sortModel);

    loggingTableView->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    delegate = new MarkersModelItemDelegate(this);
    // The view does not take ownership of a delegate; this one lives as a child of the private
    // half.
    loggingTableView->setItemDelegate(delegate);
    loggingTableView->setSortingEnabled(true);
    loggingTableView->sortByColumn(MarkersModel::ColumnTime, Qt::AscendingOrder);
    loggingTableView->setDragEnabled(true);
    loggingTableView->setDragDropMode(QAbstractItemView::DragDrop);

    QHeaderView *header = loggingTableView->horizontalHeader();
    header->setSectionResizeMode(MarkersModel::ColumnNumber, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(MarkersModel::ColumnTime, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(MarkersModel::ColumnColour, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setMinimumHeight(30);
    loggingTableView->verticalHeader()->setDefaultSectionSize(40);
    loggingTableView->verticalHeader()->hide();
    loggingTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    loggingTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    loggingTableView->setWordWrap(true);

    deleteShortcut = new QShortcut(QKeySequence::Delete, loggingTableView);
    // Delete acts only while the table or one of its children has the focus, so the key stays free
    // for the rest of the window.
    deleteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteShortcut, SIGNAL(activated()), this, SLOT(onDeleteShortcutActivated()));

    connect(loggingTableView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onDoubleClicked(QModelIndex)));
    connect(loggingTableView->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
        SLOT(onModelSelectionChanged()));
    // The slot drops the template id: whichever template it is, the columns are rebuilt by a
    // reload.
    checked_connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), this, SLOT(onTemplateChanged()));
    loggingTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        loggingTableView, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenuRequested(QPoint)));
    connect(model, SIGNAL(filesDropped(QList<QUrl>)), this, SLOT(onFilesDropped(QList<QUrl>)));
    connect(model, &MarkersModel::markerConflict, this, &PanelPrivate::onMarkerConflict);
    connect(model, &MarkersModel::loadingChanged, this, &PanelPrivate::onLoadingChanged);
    connect(model, &MarkersModel::readFailureChanged, this, &PanelPrivate::showReadFailure);
}

// Composes the note from the model's state at the time of the call. Without a failure the text
// stays empty, which hides the note and clears the table's description, so the same call serves
// both to show and to withdraw the message.
void Panel::PanelPrivate::showReadFailure()
{
    QString said;
    if (model->readFailed()) {
        const QString detail = model->readFailure().isEmpty()
            ? QCoreApplication::translate("Markers::Panel", "no word why")
            : model->readFailure();
        // A refusal is tested first, then any other answer; what remains is a service that gave no
        // answer.
        if (model->readRefused())
            said = QCoreApplication::translate("Markers::Panel",
                "The markers of %1 could not be read: the metadata service refused to give them (%2). They are "
                "asked for again shortly.");
        else if (model->readAnswered())
            said = QCoreApplication::translate(
                "Markers::Panel", "The markers of %1 could not be read: %2. They are asked for again shortly.");
        else
            said = QCoreApplication::translate("Markers::Panel",
                "The markers of %1 could not be read: the metadata service cannot be reached (%2). They are read "
                "again once it answers.");
        // Both places are filled in one pass. Chained calls would search the inserted name again,
        // and a sequence named "Reel %2" would swallow the detail.
        said = said.arg(model->sequenceName(), detail);
    }
    if (unreadNote) {
        unreadNote->setText(said);
        unreadNote->setVisible(!said.isEmpty());
    }
    // During a load the description is left alone; onLoadingChanged calls this again when the load
    // ends.
    if (tableGuard && !model->isLoading())
        loggingTableView->setAccessibleDescription(said);
}

void Panel::PanelPrivate::onLoadingChanged(bool loading)
{
    // The markers are read in the background: the table says so while they come.
    if (!tableGuard)
        return;
    // Called at both ends of a load: the flag puts the loading message up and takes it down again.
    Widgets::showLoading(
        loggingTableView, loading, QCoreApplication::translate("Markers::Panel", "Loading markers..."));
    if (loading)
        return;
    // Imports asked for during the load were queued, as they have to be compared with the markers
    // that have now arrived.
    scheduleWaitingImports();
    showReadFailure();
    const int row = rowAfterReload;
    // The kept row serves one load only. It is cleared before use so that a later, unrelated load
    // does not move the selection.
    rowAfterReload = -1;
    // A selection made while the markers were coming wins over the kept row.
    if (row != -1 && !loggingTableView->selectionModel()->hasSelection())
        selectModelRow(row);
}

void Panel::PanelPrivate::onMarkerConflict(const QString &message)
{
    // The box waits for the event loop: it must not run inside the refresh that found the
    // conflict.
    if (conflicts.isEmpty())
        QMetaObject::invokeMethod(this, "showConflicts", Qt::QueuedConnection);
    // Only the first message queues the box; later ones join the list until it runs. Three
    // conflicts in one refresh thus give one box with three lines. The box is called by its name,
    // so showConflicts must stay invokable under it.
    conflicts << message;
}

void Panel::PanelPrivate::showConflicts()
{
    const QStringList shown = conflicts;
    // Emptied before the box opens, since the box turns the event loop: a conflict arriving
    // meanwhile finds an empty list and queues a box of its own.
    conflicts.clear();
    if (shown.isEmpty())
        return;
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Warning;
    box.title = QCoreApplication::translate("Markers::Panel", "Markers changed by another user");
    box.text = shown.join(QLatin1Char('\n'));
    box.parent = parentWidget;
    ModalCalls::orReal(modalCalls)->messageBox(box);
}

Panel::PanelPrivate::~PanelPrivate()
{
    // The table goes with its host; it must not reach the models once they are gone.
    if (tableGuard) {
        // The guard is null when the host was destroyed first and took the table with it; then
        // there is nothing to detach.
        tableGuard->setItemDelegate(nullptr);
        tableGuard->setModel(nullptr);
    }
    // The proxy goes before the model it reads from, so it is not left with a deleted source.
    delete sortModel;
    delete model;
}

void Panel::PanelPrivate::setupUi()
{
    // A name the host already has is kept, as style sheets and lookups may go by it.
    if (parentWidget->objectName().isEmpty())
        parentWidget->setObjectName(QStringLiteral("MarkersPanel"));
    parentWidget->resize(216, 408);
    vboxLayout = new QVBoxLayout(parentWidget);
    vboxLayout->setSpacing(0);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    loggingTableView = new QTableView(parentWidget);
    loggingTableView->setObjectName(QStringLiteral("loggingTableView"));
    loggingTableView->setAccessibleName(QCoreApplication::translate("Markers::Panel", "Markers"));
    // loggingTableView is not cleared when the host deletes the table, whereas the guard is. Code
    // that may run after the host is gone has to test the guard first.
    tableGuard = loggingTableView;
    vboxLayout->addWidget(loggingTableView);
    unreadNote = new QLabel(parentWidget);
    unreadNote->setObjectName(QStringLiteral("unreadNote"));
    unreadNote->setAccessibleName(QCoreApplication::translate("Markers::Panel", "Markers not read"));
    unreadNote->setWordWrap(true);
    // The note contains sequence names and the service's own words; as plain text, any markup
    // characters in them are shown literally.
    unreadNote->setTextFormat(Qt::PlainText);
    unreadNote->setMargin(4);
    unreadNote->setStyleSheet(QStringLiteral("QLabel { background: #3a2a10; color: #ffb347; }"));
    unreadNote->hide();
    vboxLayout->addWidget(unreadNote);
    // Only connects slots of the host that follow the on_object_signal naming; the panel's own
    // slots are connected one by one in the constructor.
    QMetaObject::connectSlotsByName(parentWidget);
}

// The condition for adding and changing markers: a valid sequence is shown, and neither the panel
// nor the sequence is read-only.
bool Panel::PanelPrivate::writable() const
{
    return sequence && sequence->isValid() && model && !readOnly && !sequence->isReadOnly();
}

// Weaker than writable(): without a sequence, or with one that is not valid, this is true as long
// as the panel is not read-only. The callers then depend on finding a row to act on.
bool Panel::PanelPrivate::removable() const
{
    if (readOnly)
        return false;
    return !(sequence && sequence->isValid() && sequence->isReadOnly());
}

void Panel::PanelPrivate::reload()
{
    // Drops any row kept for an earlier load. A caller that wants a row restored must set it after
    // this call, as onTemplateChanged does.
    rowAfterReload = -1;
    // The proxy gets the sequence before the model does, so it is in place when the new rows are
    // sorted.
    sortModel->sequence = sequence;
    model->setSequence(sequence);
}

void Panel::PanelPrivate::onSequenceValidChanged(bool b)
{
    // A signal that repeats the known state must not cause another read; setSequence records the
    // state at the start.
    if (b == sequenceValid)
        return;
    sequenceValid = b;
    reload();
}

void Panel::PanelPrivate::onTemplateChanged()
{
    // Noted before the reload, which may replace the rows. With no row or several rows selected
    // the number is -1 and nothing is restored.
    const QModelIndex selected = selectedIndex(MarkersModel::ColumnNumber);
    const int modelRow = selected.isValid() ? sortModel->mapToSource(selected).row() : -1;
    // The template's marker fields are the custom columns: the model rebuilds them.
    reload();
    // The markers are the same ones: back to the kept row once they are read again.
    if (model->isLoading())
        rowAfterReload = modelRow;
    else
        selectModelRow(modelRow);
}

void Panel::PanelPrivate::selectModelRow(int modelRow)
{
    // The kept row, or the last should fewer come back.
    if (modelRow != -1 && model->rowCount() > 0) {
        // With row 7 kept and five markers read back, min(7, 4) selects row 4.
        const int row = std::min(modelRow, model->rowCount() - 1);
        selectRow(sortModel->mapFromSource(model->index(row, MarkersModel::ColumnNumber)).row());
    }
}

void Panel::PanelPrivate::onCustomContextMenuRequested(const QPoint &pt)
{
    auto *menu = new QMenu(loggingTableView);
    QAction *importAction = menu->addAction(QCoreApplication::translate("Markers::Panel", "Import..."));
    connect(importAction, &QAction::triggered, this, &PanelPrivate::onImport);
    QAction *exportAction = menu->addAction(QCoreApplication::translate("Markers::Panel", "Export..."));
    connect(exportAction, &QAction::triggered, this, &PanelPrivate::onExport);
    // The menu is deleted right after this call, so whatever stands behind the modal calls must be
    // done with it on return. The chosen action runs its import or export inside the call.
    ModalCalls::orReal(modalCalls)->menu(menu, loggingTableView->mapToGlobal(pt));
    delete menu;
}

// ---------------------------------------------------------------------------------------------
// The panel: creation and configuration.

void Panel::initialize(QWidget *host)
{
    s_frame = host;
}

Panel *Panel::instance()
{
    // Creation waits for the first request that finds a host. Until then the result is null, and
    // each later call returns the same panel.
    if (!s_instance && s_frame) {
        s_instance = new Panel(nullptr, s_frame);
        MarkerList::setInstance(s_instance);
    }
    return s_instance;
}

// The private half is a child of the panel, so no destructor deletes it explicitly. While it is
// being constructed d is not set yet, so its constructor must not call panel operations that use
// d.
Panel::Panel(QObject *parent, QWidget *host)
    : MarkerList(parent)
    , d(new PanelPrivate(this, host))
{
    setTextZoomTarget(d->loggingTableView);
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(tr("Initializing Markers..."));
}

Panel::~Panel()
{
    // A panel constructed directly must not clear the pointer to the shared one.
    if (s_instance == this)
        s_instance = nullptr;
}

Qorm::SequencePtr Panel::sequence() const
{
    return d->sequence;
}

QModelIndexList Panel::selectedRows() const
{
    return d->loggingTableView->selectionModel()->selectedRows(0);
}

void Panel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    d->model->setReadOnly(readOnly);
}

bool Panel::refresh()
{
    qCDebug(lcLibrary) << "Markers::Panel::refresh";
    // A sequence that is not valid is not read; the result is true all the same.
    if (d->sequenceValid)
        d->model->setSequence(d->sequence);
    return true;
}

void Panel::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
}

// Moves the panel to another sequence, or to none when null. The order matters: the old sequence
// is disconnected first, then the shared state is replaced, and only then does the model start to
// read, since its signals lead to slots that use that state.
void Panel::setSequence(Qorm::SequencePtr shown)
{
    if (shown == d->sequence)
        return;
    // Removes only the connections to the private half; other listeners of the sequence keep
    // theirs.
    if (d->sequence)
        disconnect(d->sequence.data(), nullptr, d, nullptr);
    d->sequence = shown;
    d->sequenceValid = shown && shown->isValid();
    d->sortModel->sequence = shown;
    // The kept row belonged to the markers of the previous sequence.
    d->rowAfterReload = -1;
    if (shown)
        connect(shown.data(), SIGNAL(validChanged(bool)), d, SLOT(onSequenceValidChanged(bool)));
    d->model->setSequence(shown);
    // An import waiting for the sequence shown before imports nothing now.
    d->scheduleWaitingImports();
}

void Panel::setCurrentTemplate(int) { }

bool Panel::isVisible() const
{
    return d->loggingTableView->isVisible();
}

bool Panel::increaseFontSize()
{
    increaseWidgetFontSize(d->loggingTableView);
    return true;
}

bool Panel::decreaseFontSize()
{
    decreaseWidgetFontSize(d->loggingTableView);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Edits.

QModelIndex Panel::PanelPrivate::targetCell(int id, int column) const
{
    // An id of -1 stands for the single selected row. The result is a model index in both cases,
    // ready for setData, and is invalid when nothing or more than one row is selected.
    if (id == -1) {
        const QModelIndex selected = selectedIndex(column);
        return selected.isValid() ? sortModel->mapToSource(selected) : QModelIndex();
    }
    return model->indexForEntry(id, column);
}

// Returns the id the model gave the marker, or -1 when nothing was added. Outside an import the
// new marker is also placed by its time and selected.
int Panel::addEntry(const MarkerListEntry &entry, int id)
{
    if (!d->writable())
        return -1;
    const int added = d->model->addEntry(entry, id);
    if (added == -1)
        return -1;
    d->loggingTableView->setFocus(Qt::OtherFocusReason);
    // During an import only the id is collected; importMarkerList selects all the new rows
    // together at the end.
    if (d->importing) {
        d->importedIDs << added;
        return added;
    }
    // The added marker's own row: another marker may sit at the same time.
    const QModelIndex index = d->model->indexForEntry(added, MarkersModel::ColumnTime);
    if (index.isValid()) {
        // Setting the time again places the marker on the sequence entry under it.
        d->model->setData(index, QVariant::fromValue(entry.time), Qt::EditRole);
        // Mapped only now, because setting the time may have moved the row in the sorted table.
        d->selectRow(d->sortModel->mapFromSource(index).row());
    }
    return added;
}

void Panel::setTimecode(const Media::Timecode &time, int id)
{
    if (!d->writable())
        return;
    const QModelIndex target = d->targetCell(id, MarkersModel::ColumnTime);
    if (!target.isValid())
        return;
    d->model->setData(target, QVariant::fromValue(time), Qt::EditRole);
    // The model index still names the marker, but its table row is looked up after the edit: a
    // marker moved from the first to the last time also moves to the other end of the table.
    d->selectRow(d->sortModel->mapFromSource(target).row());
}

void Panel::setColor(const QColor &color, int id)
{
    if (!d->writable())
        return;
    const QModelIndex target = d->targetCell(id, MarkersModel::ColumnColour);
    if (!target.isValid())
        return;
    d->model->setData(target, color, Qt::EditRole);
    d->selectRow(d->sortModel->mapFromSource(target).row());
}

void Panel::setComments(const QString &comment, int id)
{
    if (!d->writable())
        return;
    const QModelIndex target = d->targetCell(id, MarkersModel::ColumnComment);
    if (!target.isValid())
        return;
    d->model->setData(target, comment, Qt::EditRole);
    d->selectRow(d->sortModel->mapFromSource(target).row());
}

void Panel::editComment()
{
    // No editor is opened in a table the user cannot see.
    if (!d->loggingTableView->isVisible() || !d->removable())
        return;
    // This is already an index of the table, so it goes to the view without mapping.
    const QModelIndex index = d->selectedIndex(MarkersModel::ColumnComment);
    if (!index.isValid())
        return;
    d->loggingTableView->setFocus(Qt::OtherFocusReason);
    d->loggingTableView->setCurrentIndex(index);
    d->loggingTableView->edit(index);
}

int Panel::removeEntry()
{
    if (!d->removable())
        return -1;
    const QModelIndex selected = d->selectedIndex(MarkersModel::ColumnNumber);
    const QModelIndex index = selected.isValid() ? d->sortModel->mapToSource(selected) : QModelIndex();
    if (!index.isValid())
        return -1;
    const int id = d->model->entry(index).id();
    // Taken before the removal, when the selected row still exists.
    const int viewRow = selected.row();
    // Nothing was removed: the caller must not think otherwise.
    if (!d->model->removeEntry(id))
        return -1;
    // Selects whatever has moved up into the gap. With rows 0 to 4, removing row 2 selects the
    // former row 3; removing row 4 leaves nothing selected, as no row has that number any more.
    d->selectRow(viewRow);
    return id;
}

bool Panel::removeEntry(int id)
{
    if (!d->removable())
        return false;
    // An unknown id gives an invalid model index, which maps to an invalid table index and ends in
    // the warning below.
    const QModelIndex shown = d->sortModel->mapFromSource(d->model->indexForEntry(id, MarkersModel::ColumnNumber));
    if (!shown.isValid()) {
        qCWarning(lcLibrary) << "Markers::Panel::removeEntry: invalid id for entry:" << id;
        return false;
    }
    const bool removed = d->model->removeEntry(id);
    // Only the row number stored in the old index is used here. If the model refused the removal,
    // the marker still standing there is selected.
    d->selectRow(shown.row());
    return removed;
}

void Panel::PanelPrivate::onDeleteShortcutActivated()
{
    // Commands that a read-only panel refuses would leave empty steps on the stack.
    if (!removable())
        return;
    // The ids are collected before the first command runs: each removal shifts the rows, so the
    // selected indexes would no longer name the same markers.
    QList<int> ids;
    const QModelIndexList rows = loggingTableView->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows) {
        const QModelIndex index = sortModel->mapToSource(row);
        if (index.isValid())
            ids << model->entry(index).id();
    }
    QormUndoStack *stack = QormUndoStack::instance();
    // Several removals are bracketed into one undo step; a single command already is one.
    const bool several = rows.size() > 1;
    if (several)
        stack->beginMacro(QCoreApplication::translate("Markers::Panel", "Remove Markers"));
    for (int id : qAsConst(ids))
        stack->push(new QormCmdRemoveSequenceMarker(id));
    if (several)
        stack->endMacro();
}

// ---------------------------------------------------------------------------------------------
// Selection and navigation.

void Panel::PanelPrivate::selectRow(int viewRow)
{
    QItemSelectionModel *selection = loggingTableView->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // A row that is already current and selected is left alone, together with any others selected
    // beside it: with rows 2 and 3 selected and 3 current, asking for row 3 keeps both. It also
    // avoids a needless selection signal.
    if (current.isValid() && current.row() == viewRow && selection->isRowSelected(viewRow, QModelIndex()))
        return;
    selection->clearSelection();
    selection->setCurrentIndex(sortModel->index(viewRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Returns the given column of the single selected row as a table index, which callers must map
// before using it on the model. With several rows there is no telling which one is meant, so the
// result is invalid.
QModelIndex Panel::PanelPrivate::selectedIndex(int column) const
{
    const QModelIndexList rows = loggingTableView->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return QModelIndex();
    if (rows.size() > 1) {
        qCWarning(lcLibrary) << "MarkersPanel - multiple selected rows";
        return QModelIndex();
    }
    return sortModel->index(rows.constFirst().row(), column);
}

MarkerListEntryList Panel::PanelPrivate::currentEntryList() const
{
    MarkerListEntryList entries;
    const QModelIndexList rows = loggingTableView->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows) {
        const QModelIndex index = sortModel->mapToSource(row);
        if (index.isValid())
            entries << model->entry(index);
    }
    return entries;
}

MarkerListEntryList Panel::currentEntryList() const
{
    return d->currentEntryList();
}

void Panel::PanelPrivate::onModelSelectionChanged()
{
    emit panel->markersSelected(currentEntryList());
}

void Panel::PanelPrivate::onDoubleClicked(const QModelIndex &)
{
    // The clicked index is ignored; the first selected marker is reported.
    const MarkerListEntryList entries = currentEntryList();
    if (!entries.isEmpty())
        emit panel->markerActivated(entries.constFirst());
}

void Panel::selectEntryByID(int id)
{
    if (id == -1) {
        d->loggingTableView->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex shown = d->sortModel->mapFromSource(d->model->indexForEntry(id, MarkersModel::ColumnNumber));
    if (!shown.isValid()) {
        qCWarning(lcLibrary) << "Markers::Panel::selectEntry: invalid index for entry:" << id;
        return;
    }
    d->selectRow(shown.row());
}

void Panel::selectEntryByDbID(int dbID)
{
    const QModelIndex shown
        = d->sortModel->mapFromSource(d->model->indexForEntryByDatabaseID(dbID, MarkersModel::ColumnNumber));
    if (!shown.isValid()) {
        qCWarning(lcLibrary) << "Markers::Panel::selectEntry: invalid db id for entry:" << dbID;
        return;
    }
    d->selectRow(shown.row());
    if (d->loggingTableView->isRowHidden(shown.row()))
        d->loggingTableView->scrollTo(shown, QAbstractItemView::EnsureVisible);
}

// Selects the nearest marker later (direction 1) or earlier (direction -1) than the selected one.
// It compares times over all model rows, so the result does not depend on the column the table is
// sorted by.
void Panel::PanelPrivate::goToEntry(int direction)
{
    if (!sequence)
        return;
    // Without a single selected marker there is nothing to measure from.
    const QModelIndex selected = selectedIndex(MarkersModel::ColumnNumber);
    if (!selected.isValid())
        return;
    const MarkerListEntry reference = model->entry(sortModel->mapToSource(selected));
    if (reference.id() == -1)
        return;
    const Media::Timecode start = sequence->timecodeStart();
    const qint64 referenceOffset = Media::TimecodePeriod(start, reference.time).totalFrames();
    int best = -1;
    qint64 bestDistance = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const MarkerListEntry entry = model->entry(model->index(row, MarkersModel::ColumnNumber));
        if (entry.id() == reference.id())
            continue;
        // Multiplying by the direction makes markers on the wanted side positive. With the
        // reference at frame 100 and others at 40, 90 and 130, forward gives -60, -10 and 30 and
        // picks 130; backward gives 60, 10 and -30 and picks 90.
        const qint64 distance = (Media::TimecodePeriod(start, entry.time).totalFrames() - referenceOffset) * direction;
        // Markers at the reference's own time have distance 0 and are passed over. Of several at
        // the same nearest time, the first in model order wins.
        if (distance > 0 && (best == -1 || distance < bestDistance)) {
            best = row;
            bestDistance = distance;
        }
    }
    // Past the first or last marker the selection stays where it is; there is no wrapping round.
    if (best == -1)
        return;
    const QModelIndex shown = sortModel->mapFromSource(model->index(best, MarkersModel::ColumnNumber));
    if (shown.isValid())
        selectRow(shown.row());
}

void Panel::goToPreviousEntry()
{
    d->goToEntry(-1);
}

void Panel::goToNextEntry()
{
    d->goToEntry(1);
}

int Panel::count() const
{
    return d->sortModel ? d->sortModel->rowCount() : 0;
}

// The row counts in the table's present order, so the same number may name another marker after
// sorting.
MarkerListEntry Panel::at(unsigned int row) const
{
    return d->model->entry(d->sortModel->mapToSource(d->sortModel->index(int(row), 0)));
}

MarkerListEntry Panel::byID(unsigned int id) const
{
    return d->model->entry(d->model->indexForEntry(int(id), 0));
}

} // namespace Markers
