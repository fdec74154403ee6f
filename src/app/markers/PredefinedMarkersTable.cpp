/*
 * Puts the predefined markers into a frame with a table and buttons to add, remove and reorder
 * rows. The buttons act on the current row through the model, and the model's signals come back
 * here to renumber the shortcuts, restore the selection and report the change to the frame's user.
 * The public methods hand their work to the model, the delegate and the view.
 */
#include "app/markers/PredefinedMarkersTable.h"
#include "app/markers/PredefMarksModel.h"
#include "app/markers/PredefMarksModelItemDelegate.h"

#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/MetaDataTableUi.h"

#include <QHeaderView>
#include <QItemSelectionModel>

// A QObject with slots declared in a source file, which is why the moc output is included at the
// end.
class PredefinedMarkersTable::PredefinedMarkersTablePrivate : public QObject
{
    Q_OBJECT
public:
    explicit PredefinedMarkersTablePrivate(PredefinedMarkersTable *owner);

    PredefinedMarkersTable *q;
    MetaDataTableUi ui;
    PredefMarksModel *model;
    PredefMarksModelItemDelegate *delegate;

public slots:
    void onDataChanged();
    void onItemMoved(const QModelIndex &moved);
    void onAdd();
    void onRemove();
    void onUp();
    void onDown();
};

PredefinedMarkersTable::PredefinedMarkersTablePrivate::PredefinedMarkersTablePrivate(PredefinedMarkersTable *owner)
    : QObject(owner)
    , q(owner)
    , model(new PredefMarksModel(this))
    , delegate(new PredefMarksModelItemDelegate(this))
{
    // Has to come first, as it creates the buttons and the view that the lines below use.
    setupMetaDataTableUi(q, &ui);

    connect(ui.pushButton_add, &QAbstractButton::clicked, this, &PredefinedMarkersTablePrivate::onAdd);
    connect(ui.pushButton_remove, &QAbstractButton::clicked, this, &PredefinedMarkersTablePrivate::onRemove);
    connect(ui.pushButton_up, &QAbstractButton::clicked, this, &PredefinedMarkersTablePrivate::onUp);
    connect(ui.pushButton_down, &QAbstractButton::clicked, this, &PredefinedMarkersTablePrivate::onDown);
    connect(model, &QAbstractItemModel::dataChanged, this, &PredefinedMarkersTablePrivate::onDataChanged);
    connect(model, &PredefMarksModel::itemMoved, this, &PredefinedMarkersTablePrivate::onItemMoved);

    setupMetaDataTableView(ui.tableView, model, PredefinedMarkersTable::tr("Predefined markers"));
    // The view does not take ownership of a delegate; this object is its parent and deletes it.
    ui.tableView->setItemDelegate(delegate);
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onDataChanged()
{
    emit q->dataChanged();
    // An edited comment may need a different row height.
    ui.tableView->resizeRowsToContents();
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onItemMoved(const QModelIndex &moved)
{
    // Clearing every row's record first means that no old one still holds a key while the new ones
    // are written.
    model->removeShortCuts();
    model->updateShortCuts();
    selectMovedRow(ui.tableView, moved);
    emit q->dataChanged();
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onAdd()
{
    model->removeShortCuts();
    const QModelIndex current = ui.tableView->currentIndex();
    // Inserts below the current row, so current row 2 gives 3, and appends when there is none. The
    // model emits itemMoved during this call, so the new row is numbered and selected before it
    // returns.
    model->insertRows(current.isValid() ? current.row() + 1 : -1, 1);
    model->updateShortCuts();
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onRemove()
{
    const QModelIndex current = ui.tableView->currentIndex();
    if (current.isValid())
        model->removeRows(current.row(), 1);
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onUp()
{
    const QModelIndex current = ui.tableView->currentIndex();
    // moveEntry places a row below its target, so one step up means aiming two rows higher: row 3
    // aims at 1 and lands at 2, row 1 aims at -1 and lands first. Row 0 would aim at -2, which is
    // refused.
    if (current.isValid())
        model->moveEntry(current.row(), current.row() - 2);
}

void PredefinedMarkersTable::PredefinedMarkersTablePrivate::onDown()
{
    const QModelIndex current = ui.tableView->currentIndex();
    // The last row would aim past the end, which moveEntry refuses, so it stays.
    if (current.isValid())
        model->moveEntry(current.row(), current.row() + 1);
}

// The table

PredefinedMarkersTable::PredefinedMarkersTable(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new PredefinedMarkersTablePrivate(this))
{
}

PredefinedMarkersTable::~PredefinedMarkersTable() = default;

void PredefinedMarkersTable::setEditable(bool editable)
{
    d->model->setEditable(editable);
}

QList<PredefinedMarkerProperties> PredefinedMarkersTable::markerList() const
{
    return d->model->markerList();
}

void PredefinedMarkersTable::setMarkerList(const QList<PredefinedMarkerProperties> &list)
{
    d->model->setMarkerList(list);
}

void PredefinedMarkersTable::setShortCuts(ShortCutsSandbox *sandbox)
{
    // This writes nothing to the sandbox, and neither does setMarkerList. Until rows are added,
    // moved or removed, edits reach just the records the sandbox already holds.
    d->model->setShortCuts(sandbox);
}

void PredefinedMarkersTable::reset()
{
    const int rows = d->model->rowCount();
    // Going through removeRows also takes the rows' shortcuts out of the sandbox, which setting an
    // empty list would not do.
    if (rows > 0)
        d->model->removeRows(0, rows);
}

void PredefinedMarkersTable::setModalCalls(ModalCalls *calls)
{
    d->delegate->setModalCalls(calls);
    d->ui.tableView->setModalCalls(calls);
}

#include "PredefinedMarkersTable.moc"
