/*
 * Shows a restore job as an editable table and turns what the user does there into signals for the
 * owner. The delegate supplies timecode and backup editors and writes their values back through
 * the model. The view handles the context menu, the Delete key and the opening of a parent clip.
 * The browser builds model, view, header and delegate, and keeps row height and picture size in
 * step with the width of the picture column and the display aspect ratio setting. A width change
 * sets the row height first and then the model's picture size, because the second is computed from
 * the first.
 */
#include "ui/restore/KebJobBrowser.h"

#include "LibraryLogging.h"
#include "ui/restore/KebJobModel.h"

#include "media/core/AspectRatio.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shared/HeaderHold.h"
#include "ui/shared/HeaderStretcher.h"
#include "ui/time/TimecodeEdit.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const Settings::Key aspectRatioKey("playback/display-aspect-ratio");

} // namespace

// --- delegate ---

KebJobModelItemDelegate::KebJobModelItemDelegate(QObject *parent)
    : Qorm::ModelItemDelegate(parent)
{
    // The kit's status column is the model's ProgressColumn here, not its StatusColumn, which
    // stays a plain text cell.
    setThumbnailColumn(KebJobModel::ThumbColumn);
    setStatusColumn(KebJobModel::ProgressColumn);
}

// Start and end get a timecode editor, the backup column gets a list, and the other columns fall
// back to the kit's editor. The editor is created empty; setEditorData fills in the current value
// afterwards.
QWidget *KebJobModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return Qorm::ModelItemDelegate::createEditor(parent, option, index);
    switch (index.column()) {
    case KebJobModel::StartColumn:
    case KebJobModel::EndColumn: {
        auto *edit = new TimecodeEdit(parent);
        edit->setAccessibleName(index.column() == KebJobModel::StartColumn ? tr("Start") : tr("End"));
        // Each change of the timecode is committed at once, while the editor stays open, so the
        // job follows the typing instead of waiting for the editor to close.
        connect(edit, &TimecodeEdit::timecodeChanged, this, &KebJobModelItemDelegate::emitCommitData);
        return edit;
    }
    case KebJobModel::BackupColumn: {
        auto *box = new QComboBox(parent);
        box->setAccessibleName(tr("Backup"));
        const QVariantList ids = index.data(KebJobModel::BackupIdsRole).toList();
        const QVariantList texts = index.data(KebJobModel::BackupTextsRole).toList();
        // The two lists run in parallel: text i belongs to id i. The id is kept as the item's user
        // data, which is what setEditorData searches for and setModelData writes, so two backups
        // with the same text stay distinct.
        for (int i = 0; i < ids.size(); ++i)
            box->addItem(texts.value(i).toString(), ids.at(i).toInt());
        return box;
    }
    default:
        return Qorm::ModelItemDelegate::createEditor(parent, option, index);
    }
}

void KebJobModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<TimecodeEdit *>(editor)) {
        // Without the blocker, loading a value could emit timecodeChanged, which commits it
        // straight back to the model as if the user had edited it.
        const QSignalBlocker blocker(edit);
        edit->setTimecode(index.data(Qt::EditRole).value<Media::Timecode>());
        return;
    }
    // The column is checked as well as the type, so that a combo box the kit might create for
    // another column still goes to the base class.
    if (auto *box = qobject_cast<QComboBox *>(editor); box && index.column() == KebJobModel::BackupColumn) {
        if (box->count() == 0)
            return;
        const int found = box->findData(index.data(Qt::EditRole), Qt::UserRole, Qt::MatchExactly);
        // When the entry's preferred backup is not in the list, the last one is selected. This
        // matches the cell text, for which the model also falls back to the last backup. With ids
        // 4, 9 and 12 and a preferred id of 7, the box shows 12.
        box->setCurrentIndex(found >= 0 ? found : box->count() - 1);
        return;
    }
    Qorm::ModelItemDelegate::setEditorData(editor, index);
}

// Writes the typed value, a Media::Timecode or a backup id, under Qt::EditRole. The model's result
// is not looked at here; it emits dataChanged even for a refused value, so the cell shows what the
// job really holds.
void KebJobModelItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<TimecodeEdit *>(editor)) {
        model->setData(index, QVariant::fromValue(edit->timecode()), Qt::EditRole);
        return;
    }
    if (auto *box = qobject_cast<QComboBox *>(editor); box && index.column() == KebJobModel::BackupColumn) {
        model->setData(index, box->currentData(Qt::UserRole), Qt::EditRole);
        return;
    }
    Qorm::ModelItemDelegate::setModelData(editor, model, index);
}

// Finds the editor through sender(), so it works only as a slot called directly by an editor's
// signal; called as a plain function it would have no widget to commit.
void KebJobModelItemDelegate::emitCommitData()
{
    emit commitData(qobject_cast<QWidget *>(sender()));
}

// --- view ---

class KebJobView::KebJobViewPrivate : public QObject
{
public:
    explicit KebJobViewPrivate(KebJobView *view)
        : QObject(view)
        , view(view)
    {
    }

    // The class has no Q_OBJECT, so the inherited tr would look texts up under QObject. This one
    // fixes the translation context by name, and the string must match the one in the translation
    // files.
    static QString tr(const char *text) { return QCoreApplication::translate("KebJobView::KebJobViewPrivate", text); }

    // Gives one index per fully selected row, in column 0. A view without a model has no selection
    // model, which counts as nothing selected.
    QModelIndexList selectedRows() const
    {
        return view->selectionModel() ? view->selectionModel()->selectedRows(0) : QModelIndexList();
    }

    KebJobModel *jobModel() const { return qobject_cast<KebJobModel *>(view->model()); }

    // Builds the menu from the selection at the time of the click. Removing is offered only for a
    // job that can be changed, opening the parent clip only for a single row.
    void onCustomContextMenuRequested(const QPoint &point)
    {
        const QModelIndexList rows = selectedRows();
        if (rows.isEmpty())
            return;
        KebJobModel *model = jobModel();
        if (!model || !model->kebJob())
            return;
        const Keb::KebJobPtr job = model->kebJob();
        QStringList names;
        for (const QModelIndex &row : rows) {
            const QString name = job->entryAt(row.row()).name();
            if (!name.isEmpty())
                names << name;
        }
        QMenu menu(view);
        if (!model->isReadOnly()) {
            QString text;
            if (names.isEmpty())
                text = rows.size() > 1 ? tr("Remove entries from Job") : tr("Remove entry");
            else if (names.size() > 5)
                text = tr("Remove entries from Job");
            else
                text = tr("Remove '%1' from Job").arg(names.join(QStringLiteral(", ")));
            QAction *remove = menu.addAction(text);
            connect(remove, &QAction::triggered, this, [this] { onDeleteCurrentItem(); });
        }
        if (rows.size() == 1) {
            const QString name = job->entryAt(rows.first().row()).name();
            QAction *open
                = menu.addAction(name.isEmpty() ? tr("Open Parent Clip") : tr("Open Parent Clip of '%1'").arg(name));
            connect(open, &QAction::triggered, this, [this] { onOpenCurrentItem(); });
        }
        // Several rows of a read-only job offer neither action, and an empty menu is not opened.
        if (menu.actions().isEmpty())
            return;
        // A scroll area reports the menu position in viewport coordinates, so the viewport, not
        // the view, maps it to the screen; the view would be off by the header's height.
        ModalCalls::orReal(modal)->menu(&menu, view->viewport()->mapToGlobal(point));
    }

    // Serves both the menu and the Delete key. The shortcut has no check of its own, so the
    // read-only test has to be here.
    void onDeleteCurrentItem()
    {
        KebJobModel *model = jobModel();
        if (model && model->isReadOnly())
            return;
        // Each removal shifts the rows below it, so plain indexes would go stale. With rows 1 and
        // 3 selected, removing 1 turns 3 into 2, and the persistent index follows. The rows go one
        // at a time because the model refuses to remove more than one per call.
        QList<QPersistentModelIndex> rows;
        for (const QModelIndex &row : selectedRows())
            rows << QPersistentModelIndex(row);
        for (const QPersistentModelIndex &row : qAsConst(rows)) {
            if (row.isValid())
                view->model()->removeRows(row.row(), 1, row.parent());
        }
    }

    // Does nothing unless exactly one row is selected, as the signal carries a single entry.
    void onOpenCurrentItem()
    {
        const QModelIndexList rows = selectedRows();
        KebJobModel *model = jobModel();
        if (rows.size() != 1 || !model || !model->kebJob())
            return;
        emit view->openEntry(model->kebJob()->entryAt(rows.first().row()));
    }

    KebJobView *view;
    ModalCalls *modal = nullptr;
};

KebJobView::KebJobView(QWidget *parent)
    : DropIndicatorTableView(parent)
    , d(new KebJobViewPrivate(this))
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, d,
        [this](const QPoint &point) { d->onCustomContextMenuRequested(point); });
    auto *shortcut = new QShortcut(QKeySequence::Delete, this);
    // Delete acts only while the table or one of its children has the focus. The default scope is
    // the whole window, where the key would remove entries while the user works in another widget.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, d, [this] { d->onDeleteCurrentItem(); });
}

// Hides the base class's function of the same name, so the pointer is handed on as well: the menu
// reads it from here, the base class from its own copy.
void KebJobView::setModalCalls(ModalCalls *calls)
{
    d->modal = calls;
    DropIndicatorTableView::setModalCalls(calls);
}

// --- browser ---

class KebJobBrowser::KebJobBrowserPrivate : public QObject
{
public:
    explicit KebJobBrowserPrivate(KebJobBrowser *browser)
        : QObject(browser)
        , browser(browser)
    {
    }

    // Makes the rows as high as the picture column's width asks for. Sixteen pixels of the width
    // are left out of the picture: a width of 65 at a ratio of 1.75 gives 49 / 1.75 = 28. The
    // default height is set before updatePictureSize, which reads it, and also serves rows added
    // later; existing rows are then set one by one.
    void onSectionResized(int section, int, int newSize)
    {
        if (section != KebJobModel::ThumbColumn)
            return;
        const int height = int((newSize - 16) / delegate->aspectRatio().ratio());
        view->verticalHeader()->setDefaultSectionSize(height);
        updatePictureSize();
        if (!view->model() || view->model()->rowCount() < 1)
            return;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            view->setRowHeight(row, height);
            // updateGeometries is a protected slot of the item view, so it is called by name
            // through the meta object.
            if (auto *stretcher = qobject_cast<HeaderStretcher *>(view->horizontalHeader()))
                QMetaObject::invokeMethod(stretcher, "updateGeometries");
        }
    }

    // Tells the model the size its rows show pictures at: a cell as the table paints it (less its
    // grid line), every row being as high as the column makes it.
    void updatePictureSize()
    {
        // While the column edge is being dragged the size is left alone; the released signal calls
        // this again with the final width. Otherwise each step of the drag could ask for larger
        // pictures.
        if (headerHold && headerHold->isHeld())
            return;
        // With the grid shown, a column of 65 and rows of 28 leave a cell of 64 by 27. The default
        // row height is used, not that of a real row, so the size is right even for an empty
        // table.
        const int grid = view->showGrid() ? 1 : 0;
        const QSize cell(
            view->columnWidth(KebJobModel::ThumbColumn) - grid, view->verticalHeader()->defaultSectionSize() - grid);
        model->setPictureSize(delegate->pictureSize(cell));
    }

    // Runs the resize step again with the unchanged column width, since a new ratio changes the
    // row height just as a new width does. The old size of 0 is not used.
    void onAspectRatioChanged()
    {
        delegate->setAspectRatio(Settings::instance()->value(aspectRatioKey).value<Media::AspectRatio>());
        onSectionResized(KebJobModel::ThumbColumn, 0, view->columnWidth(KebJobModel::ThumbColumn));
    }

    // Activating a row reports the job and the entry; with Shift held it reports the entry's clip
    // instead.
    void onEntryActivated(const QModelIndex &index)
    {
        const Keb::KebJobPtr job = model->kebJob();
        if (!job || !index.isValid())
            return;
        const Keb::KebJobEntry entry = job->entryAt(index.row());
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            emit browser->clipActivated(entry.clip());
        else
            emit browser->kebJobEntryActivated(job, entry);
    }

    // Image and file entries have no clip, and nothing is opened for them.
    void onOpenEntry(const Keb::KebJobEntry &entry)
    {
        if (entry.clip())
            emit browser->clipActivated(entry.clip());
    }

    QVBoxLayout *layout = nullptr;
    KebJobView *view = nullptr;
    KebJobBrowser *browser;
    HeaderStretcher *header = nullptr;
    HeaderHold *headerHold = nullptr;
    KebJobModelItemDelegate *delegate = nullptr;
    KebJobModel *model = nullptr;
};

KebJobBrowser::KebJobBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , AbstractTextZoomInterface(nullptr)
    , d(new KebJobBrowserPrivate(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KebJobBrowser"));
    resize(446, 679);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setVerticalStretch(1);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    d->layout = new QVBoxLayout(this);
    d->layout->setObjectName(QStringLiteral("verticalLayout"));
    d->layout->setSpacing(0);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->view = new KebJobView(this);
    d->view->setObjectName(QStringLiteral("kebJobView"));
    QSizePolicy viewPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewPolicy.setVerticalStretch(1);
    d->view->setSizePolicy(viewPolicy);
    d->view->setProperty("qorm-frame", tr("sunken-bottom"));
    d->view->setAccessibleName(tr("Restore job entries"));
    d->layout->addWidget(d->view);

    d->delegate = new KebJobModelItemDelegate(d);
    d->delegate->setAspectRatio(Settings::instance()->value(aspectRatioKey).value<Media::AspectRatio>());
    d->view->setItemDelegate(d->delegate);
    d->header = new HeaderStretcher(d->view, KebJobModel::NameColumn);
    d->view->setHorizontalHeader(d->header);
    // A drag of the picture column's edge reads the pictures again once, where it stops.
    d->headerHold = new HeaderHold(d->header);
    connect(d->headerHold, &HeaderHold::released, d, [p = d] { p->updatePictureSize(); });
    // The model is set before the resize modes and column widths below, because the header has no
    // sections until a model gives it columns. Addressing a section that does not exist is an
    // error in QHeaderView.
    d->model = new KebJobModel(d);
    d->view->setModel(d->model);
    QHeaderView *header = d->view->horizontalHeader();
    for (int section : {3, 4, 5})
        header->setSectionResizeMode(section, QHeaderView::Fixed);
    for (int section : {6, 7})
        header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    d->view->setColumnWidth(KebJobModel::ThumbColumn, 65);
    // Wide enough for a full timecode in the view's font, plus 12 pixels of room.
    const int timecodeWidth = QFontMetrics(d->view->font()).horizontalAdvance(QStringLiteral("00:00:00:00")) + 12;
    d->view->setColumnWidth(KebJobModel::StartColumn, timecodeWidth);
    d->view->setColumnWidth(KebJobModel::EndColumn, timecodeWidth);
    header->setStretchLastSection(false);
    header->setMinimumHeight(30);
    d->view->verticalHeader()->hide();
    d->view->verticalHeader()->setDefaultSectionSize(40);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->view->setWordWrap(true);

    QMetaObject::connectSlotsByName(this);
    KebJobBrowserPrivate *p = d;
    connect(d->view, &QAbstractItemView::activated, d, [p](const QModelIndex &index) { p->onEntryActivated(index); });
    connect(d->view, &KebJobView::openEntry, d, [p](const Keb::KebJobEntry &entry) { p->onOpenEntry(entry); });
    // Connected only after the columns have got their first widths, so those do not run the resize
    // step. The onAspectRatioChanged call at the end of the constructor does the first sizing in
    // one go.
    connect(header, &QHeaderView::sectionResized, d,
        [p](int section, int oldSize, int newSize) { p->onSectionResized(section, oldSize, newSize); });
    connect(d->model, &KebJobModel::error, this, &KebJobBrowser::error);
    // The slot is given by name, so it has to be on a class with Q_OBJECT. The private class has
    // none, which is why the browser takes the signal and passes it on.
    Settings::instance()->connectValueChanged(aspectRatioKey, this, SLOT(onAspectRatioSettingChanged()));
    d->onAspectRatioChanged();
}

// Nothing to delete by hand: the private object is a child of the browser, and the delegate and
// model are children of the private object.
KebJobBrowser::~KebJobBrowser() = default;

void KebJobBrowser::onAspectRatioSettingChanged()
{
    d->onAspectRatioChanged();
}

// A null job empties the table. Setting a job resets the model, so the stretched column, the
// visibility of all columns and the row heights are applied again afterwards, when the new rows
// exist.
void KebJobBrowser::setKebJob(Keb::KebJobPtr job)
{
    d->model->setKebJob(job);
    d->header->setStretchSection(KebJobModel::NameColumn);
    for (int column = 0; column < KebJobModel::ColumnCount; ++column)
        d->view->setColumnHidden(column, false);
    d->onAspectRatioChanged();
}

Keb::KebJobPtr KebJobBrowser::kebJob() const
{
    return d->model->kebJob();
}

KebJobView *KebJobBrowser::view() const
{
    return d->view;
}

KebJobModel *KebJobBrowser::model() const
{
    return d->model;
}

void KebJobBrowser::setModalCalls(ModalCalls *calls)
{
    d->view->setModalCalls(calls);
}

bool KebJobBrowser::increaseFontSize()
{
    increaseWidgetFontSize(d->view);
    return true;
}

bool KebJobBrowser::decreaseFontSize()
{
    decreaseWidgetFontSize(d->view);
    return true;
}
