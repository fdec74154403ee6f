/*
 * Connects a table view, its four buttons and a SubjectModel. Button clicks become model calls on
 * the view's current row, and the model's signals come back to refit or reselect rows and to emit
 * the widget's dataChanged. Callers load and fetch the rows through setSubject and subject.
 */
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/MetaDataTableUi.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

class MetaDataTable::MetaDataTablePrivate : public QObject
{
    Q_OBJECT
public:
    explicit MetaDataTablePrivate(MetaDataTable *owner);

    MetaDataTable *q;
    MetaDataTableUi ui;
    SubjectModel *model;

public slots:
    void onDataChanged();
    void onItemMoved(const QModelIndex &moved);
    void onAdd();
    void onRemove();
    void onUp();
    void onDown();
};

MetaDataTable::MetaDataTablePrivate::MetaDataTablePrivate(MetaDataTable *owner)
    : QObject(owner)
    , q(owner)
    , model(new SubjectModel(this))
{
    // Must come first: it creates the buttons and the view that the lines below use.
    setupMetaDataTableUi(q, &ui);

    connect(ui.pushButton_add, &QAbstractButton::clicked, this, &MetaDataTablePrivate::onAdd);
    connect(ui.pushButton_remove, &QAbstractButton::clicked, this, &MetaDataTablePrivate::onRemove);
    connect(ui.pushButton_up, &QAbstractButton::clicked, this, &MetaDataTablePrivate::onUp);
    connect(ui.pushButton_down, &QAbstractButton::clicked, this, &MetaDataTablePrivate::onDown);
    connect(model, &QAbstractItemModel::dataChanged, this, &MetaDataTablePrivate::onDataChanged);
    connect(model, &SubjectModel::itemMoved, this, &MetaDataTablePrivate::onItemMoved);

    setupMetaDataTableView(ui.tableView, model, MetaDataTable::tr("Subjects"));
}

void MetaDataTable::MetaDataTablePrivate::onDataChanged()
{
    emit q->dataChanged();
    ui.tableView->resizeRowsToContents();
}

void MetaDataTable::MetaDataTablePrivate::onItemMoved(const QModelIndex &moved)
{
    // The buttons act on the current row, so making the moved row current lets repeated clicks
    // carry the same row on.
    selectMovedRow(ui.tableView, moved);
    emit q->dataChanged();
}

void MetaDataTable::MetaDataTablePrivate::onAdd()
{
    const QModelIndex current = ui.tableView->currentIndex();
    // The new row goes below the current one: current row 2 inserts at 3. With no current row, -1
    // is passed.
    model->insertRows(current.isValid() ? current.row() + 1 : -1, 1);
}

void MetaDataTable::MetaDataTablePrivate::onRemove()
{
    const QModelIndex current = ui.tableView->currentIndex();
    if (!current.isValid())
        return;
    model->removeRows(current.row(), 1);
    // An emptied table has no row left that the model's dataChanged could name, so the owner is
    // told from here.
    if (model->rowCount() == 0)
        emit q->dataChanged();
}

void MetaDataTable::MetaDataTablePrivate::onUp()
{
    const QModelIndex current = ui.tableView->currentIndex();
    if (current.isValid())
        model->moveItem(current.row(), current.row() - 2);
}

void MetaDataTable::MetaDataTablePrivate::onDown()
{
    const QModelIndex current = ui.tableView->currentIndex();
    if (current.isValid())
        model->moveItem(current.row(), current.row() + 1);
}

// The table

MetaDataTable::MetaDataTable(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new MetaDataTablePrivate(this))
{
}

MetaDataTable::~MetaDataTable() = default;

void MetaDataTable::setSubject(const QList<SubjectDescription> &rows)
{
    {
        // Blocks this widget's signals, not the model's: the view still follows the new rows,
        // while a dataChanged that onDataChanged emits meanwhile is dropped. The block ends with
        // the scope.
        const QSignalBlocker blocker(this);
        d->model->setRows(rows);
    }
    d->ui.tableView->resizeRowsToContents();
}

QList<SubjectDescription> MetaDataTable::subject() const
{
    // Trims a copy, so the model keeps its rows. Only the end is cut: A, empty, B, empty gives A,
    // empty, B.
    QList<SubjectDescription> rows = d->model->rows();
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

void MetaDataTable::setEditable(bool editable)
{
    d->model->setEditable(editable);
}

void MetaDataTable::setColumnNames(const QStringList &names)
{
    d->model->setColumnNames(names);
}

void MetaDataTable::setModalCalls(ModalCalls *calls)
{
    d->ui.tableView->setModalCalls(calls);
}

#include "MetaDataTable.moc"
