/*
 * Shows the entries of one sequence in a table and ties together its view, model, delegate and
 * header. The width of the picture column and the stored aspect ratio set the row height, and
 * width and height together give the picture size the model is told. Row selection travels both
 * ways through QormSignals, with two flags that keep a browser from answering itself.
 * setSequence() swaps the model's content, watches the new sequence for read failures and sizes
 * the rows again.
 */
#include "ui/sequences/SequenceBrowser.h"

#include "media/core/AspectRatio.h"
#include "model/undo/QormSignals.h"
#include "ui/sequences/SequenceModel.h"
#include "ui/sequences/SequenceModelItemDelegate.h"
#include "ui/sequences/SequenceView.h"
#include "ui/shared/HeaderHold.h"
#include "ui/shared/HeaderStretcher.h"
#include "util/settings/Settings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

// Built on first use, so it does not depend on the order in which static objects are set up.
const Settings::Key &aspectRatioKey()
{
    static const Settings::Key key("playback/display-aspect-ratio");
    return key;
}

// One source shared by all browsers. While it is empty, onEntryActivated() asks the keyboard.
std::function<Qt::KeyboardModifiers()> &modifierSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

// A missing or unconvertible value gives a default-constructed ratio.
Media::AspectRatio storedAspectRatio()
{
    const QVariant stored = Settings::instance()->value(aspectRatioKey());
    return stored.canConvert<Media::AspectRatio>() ? stored.value<Media::AspectRatio>() : Media::AspectRatio();
}

} // namespace

// Has no Q_OBJECT, so connections to it must use member function pointers or lambdas, not SLOT()
// text.
class SequenceBrowser::SequenceBrowserPrivate : public QObject
{
public:
    explicit SequenceBrowserPrivate(SequenceBrowser *browser)
        : QObject(browser)
        , q(browser)
    {
        layout = new QVBoxLayout(browser);
        layout->setObjectName(QStringLiteral("verticalLayout"));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new SequenceView(browser);
        view->setObjectName(QStringLiteral("sequenceView"));
        view->setAccessibleName(SequenceBrowser::tr("Sequence entries"));
        view->setProperty("qorm-frame", SequenceBrowser::tr("sunken-bottom"));
        layout->addWidget(view, 1);
        readFailureLine = new QLabel(browser);
        readFailureLine->setObjectName(QStringLiteral("readFailureLine"));
        readFailureLine->setAccessibleName(SequenceBrowser::tr("Sequence entries not read"));
        readFailureLine->setWordWrap(true);
        // Plain text, because the line shows a sequence name and an error message, whose
        // characters must not be taken for markup.
        readFailureLine->setTextFormat(Qt::PlainText);
        readFailureLine->setMargin(4);
        readFailureLine->setStyleSheet(QStringLiteral("QLabel { background: #3a2a10; color: #ffb347; }"));
        readFailureLine->hide();
        layout->addWidget(readFailureLine);

        delegate = new SequenceModelItemDelegate(this);
        delegate->setAspectRatio(storedAspectRatio());
        view->setItemDelegate(delegate);
        header = new HeaderStretcher(view, SequenceModel::ColumnComment);
        view->setHorizontalHeader(header);
        // A drag of the picture column's edge reads the pictures again once, where it stops.
        headerHold = new HeaderHold(header);
        connect(headerHold, &HeaderHold::released, this, [this] { updatePictureSize(); });
        model = new SequenceModel(this);
        // Gives the view its columns and a new selection model, so layOutColumns() and the
        // selection connection below must come after it.
        view->setModel(model);
        if (Settings *settings = Settings::instance()) {
            connect(settings, &Settings::settingChanged, this, [this](const Settings::Key &key, const QVariant &) {
                if (key == aspectRatioKey())
                    onAspectRatioChanged();
            });
        }
        onAspectRatioChanged();
        // sectionResized is not connected yet, so these widths do not touch the row height. The
        // rows start at 40, and the picture size has to be set by a call of its own.
        layOutColumns();
        updatePictureSize();
        connect(view, &QAbstractItemView::activated, this, &SequenceBrowserPrivate::onEntryActivated);
        connect(view, &SequenceView::openEntry, this, [this](const Qorm::SequenceEntry &entry) {
            // An entry without a clip is not reported.
            if (entry.clip())
                emit q->clipActivated(entry.clip());
        });
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int size) { onSectionResized(index, size); });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SequenceBrowserPrivate::onTableSelectionChanged);
        connect(QormSignals::instance(), &QormSignals::signalSequenceSelectionChanged, this,
            &SequenceBrowserPrivate::onSequenceSelectionChanged);
        connect(model, &SequenceModel::error, q, &SequenceBrowser::error);
    }

    void layOutColumns()
    {
        QHeaderView *columns = view->horizontalHeader();
        // The time columns cannot be dragged, so their width is measured from a full time text in
        // the view's font, plus 12 pixels.
        const int timeWidth = view->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00")) + 12;
        for (int column : {SequenceModel::ColumnNumber, SequenceModel::ColumnIn, SequenceModel::ColumnOut,
                 SequenceModel::ColumnDuration, SequenceModel::ColumnComment})
            columns->setSectionResizeMode(column, QHeaderView::Fixed);
        columns->setSectionResizeMode(SequenceModel::ColumnThumb, QHeaderView::Interactive);
        columns->setSectionResizeMode(SequenceModel::ColumnName, QHeaderView::Interactive);
        columns->resizeSection(SequenceModel::ColumnNumber, 35);
        columns->resizeSection(SequenceModel::ColumnThumb, 65);
        for (int column : {SequenceModel::ColumnIn, SequenceModel::ColumnOut, SequenceModel::ColumnDuration})
            columns->resizeSection(column, timeWidth);
        view->verticalHeader()->setDefaultSectionSize(40);
    }

    // Passes the unchanged column width on as if it had been resized, since the row height depends
    // on the ratio as well.
    void onAspectRatioChanged()
    {
        ratio = storedAspectRatio();
        delegate->setAspectRatio(ratio);
        onSectionResized(SequenceModel::ColumnThumb, view->horizontalHeader()->sectionSize(SequenceModel::ColumnThumb));
    }

    // Rows are as high as the thumbnails are at the aspect ratio.
    void onSectionResized(int index, int size)
    {
        // The ratio test also keeps a zero out of the division below.
        if (index != SequenceModel::ColumnThumb || ratio.ratio() <= 0)
            return;
        // At 16:9 a column of 65 gives 49 / 1.78, which is cut to 27. A column of 16 or less gives
        // no positive height, and the rows keep the one they had.
        const int height = int((size - 16) / ratio.ratio());
        if (height <= 0)
            return;
        // The default covers rows that arrive later and is what updatePictureSize() reads, so it
        // is set before that call. The loop brings the existing rows along.
        view->verticalHeader()->setDefaultSectionSize(height);
        for (int row = 0; row < model->rowCount(); ++row)
            view->setRowHeight(row, height);
        updatePictureSize();
    }

    // Tells the model the size its rows show pictures at: a cell as the table paints it (less its
    // grid line), every row being as high as the column makes it.
    void updatePictureSize()
    {
        // While the edge is held the rows still follow the drag, but the model is not told. The
        // released() connection calls this again at the end.
        if (headerHold->isHeld())
            return;
        const int grid = view->showGrid() ? 1 : 0;
        // With the grid shown, a column of 65 and rows of 27 make a cell of 64 by 26.
        const QSize cell(view->horizontalHeader()->sectionSize(SequenceModel::ColumnThumb) - grid,
            view->verticalHeader()->defaultSectionSize() - grid);
        model->setPictureSize(delegate->pictureSize(cell));
    }

    // Shift reports the entry's clip alone; otherwise the sequence goes along with the entry. The
    // row number serves as the position in the sequence, so rows and entries must keep the same
    // order.
    void onEntryActivated(const QModelIndex &index)
    {
        const Qorm::SequencePtr sequence = model->sequence();
        if (!sequence || !index.isValid())
            return;
        const Qorm::SequenceEntry entry = sequence->entryAt(index.row());
        const auto &source = modifierSource();
        const Qt::KeyboardModifiers modifiers = source ? source() : QGuiApplication::keyboardModifiers();
        if (modifiers & Qt::ShiftModifier)
            emit q->clipActivated(entry.clip());
        else
            emit q->sequenceEntryActivated(sequence, entry);
    }

    // Announces the ids of the selected rows. It stays silent while onSequenceSelectionChanged()
    // works, which would otherwise send out half-applied selections row by row.
    void onTableSelectionChanged()
    {
        const Qorm::SequencePtr sequence = model->sequence();
        if (applying || !sequence)
            return;
        QList<int> ids;
        // selectedRows() counts only rows selected in full and gives one index for each.
        for (const QModelIndex &row : view->selectionModel()->selectedRows(SequenceModel::ColumnNumber))
            ids << sequence->entryAt(row.row()).id();
        // The signal comes back to this browser too. The flag makes its own slot ignore it, while
        // other browsers can apply it.
        announcing = true;
        QormSignals::instance()->emitSignalSequenceSelectionChanged(ids);
        announcing = false;
    }

    // Makes the table match the announced ids. Ids that are not in this sequence are ignored, and
    // an empty list clears the selection without scrolling.
    void onSequenceSelectionChanged(const QList<int> &ids)
    {
        const Qorm::SequencePtr sequence = model->sequence();
        if (announcing || !sequence)
            return;
        applying = true;
        QItemSelectionModel *selection = view->selectionModel();
        QModelIndex first;
        for (int row = 0; row < model->rowCount(); ++row) {
            // Spans the row up to the comment column, because onTableSelectionChanged() later
            // skips rows that are only partly selected.
            const QItemSelection whole(model->index(row, 0), model->index(row, SequenceModel::ColumnComment));
            // Each row is cleared before it is tested: with entries 4, 7 and 9 and the ids 7 and
            // 9, row 0 ends cleared, rows 1 and 2 selected, and the view scrolls to row 1.
            selection->select(whole, QItemSelectionModel::Deselect);
            if (ids.contains(sequence->entryAt(row).id())) {
                selection->select(whole, QItemSelectionModel::Select);
                if (!first.isValid())
                    first = model->index(row, 0);
            }
        }
        if (first.isValid())
            view->scrollTo(first);
        applying = false;
    }

    // The line under the entries: why the stored sequence shown could not be read, while it
    // could not; the entries shown meanwhile are those read before.
    void showReadFailure()
    {
        const Qorm::SequencePtr sequence = model->sequence();
        const QString failure = sequence ? sequence->readFailure() : QString();
        if (failure.isEmpty()) {
            readFailureLine->hide();
            readFailureLine->clear();
            return;
        }
        const QString name = sequence->name().isEmpty() ? QString::number(sequence->db_id()) : sequence->name();
        readFailureLine->setText(SequenceBrowser::tr("The entries of sequence %1 could not be read from the metadata "
                                                     "service (%2). They are read again once it answers.")
                                     .arg(name, failure));
        readFailureLine->show();
    }

    SequenceBrowser *q;
    QVBoxLayout *layout = nullptr;
    QLabel *readFailureLine = nullptr;
    // Handle of the connection to the sequence shown, kept so that setSequence() can cut it.
    // Before the first sequence it is empty, and disconnecting it has no effect.
    QMetaObject::Connection watchedSequence;
    SequenceView *view = nullptr;
    HeaderStretcher *header = nullptr;
    HeaderHold *headerHold = nullptr;
    SequenceModelItemDelegate *delegate = nullptr;
    SequenceModel *model = nullptr;
    Media::AspectRatio ratio;
    bool applying = false;
    bool announcing = false;
};

SequenceBrowser::SequenceBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new SequenceBrowserPrivate(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SequenceBrowser"));
    resize(446, 679);
    setFrameShape(QFrame::NoFrame);
    setTextZoomTarget(d->view);
}

SequenceBrowser::~SequenceBrowser() = default;

// Reaches all browsers, as the source is shared. An empty function brings back the real keyboard
// state.
void SequenceBrowser::setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers)
{
    modifierSource() = std::move(modifiers);
}

// Accepts null, which leaves nothing watched and hides the failure line. A call still queued from
// the former sequence shows the new one's state, since showReadFailure() asks the model when it
// runs.
void SequenceBrowser::setSequence(Qorm::SequencePtr sequence)
{
    disconnect(d->watchedSequence);
    d->model->setSequence(sequence);
    // Told by the thread that reads: queued to this one.
    if (sequence)
        d->watchedSequence = connect(
            sequence.data(), &Qorm::Sequence::readFailureChanged, d, [this] { d->showReadFailure(); },
            Qt::QueuedConnection);
    // Called at once as well: the sequence may have failed before it was watched, and the former
    // one's message has to go.
    d->showReadFailure();
    d->header->setStretchSection(SequenceModel::ColumnComment);
    for (int column = 0; column < d->model->columnCount(); ++column)
        d->view->showColumn(column);
    // The width is unchanged, but the new rows still need their height, which this call sets.
    d->onSectionResized(
        SequenceModel::ColumnThumb, d->view->horizontalHeader()->sectionSize(SequenceModel::ColumnThumb));
}

Qorm::SequencePtr SequenceBrowser::sequence() const
{
    return d->model->sequence();
}

// The view belongs to the browser, whose private object uses it unchecked, so callers must not
// delete it.
SequenceView *SequenceBrowser::view() const
{
    return d->view;
}

SequenceModel *SequenceBrowser::model() const
{
    return d->model;
}
