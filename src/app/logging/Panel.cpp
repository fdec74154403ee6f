/*
 * Shows the log entries in a table inside a host widget: the view reads a sort and filter model,
 * which reads the entry model, and a delegate paints and edits the cells. Header signals run into
 * the private half, which refits row heights, comment rows, time columns and picture size and then
 * stores the header's state. Nothing is stored while restoringHeader is set, nor over a stored
 * layout that restore() has not shown yet. The public half configures these objects, relays the
 * model's signals and holds back a pending selection until entries have loaded. initialize() has
 * to name the host before instance() can make the panel.
 */
#include "Panel.h"
#include "HeaderLayout.h"
#include "PanelPrivate.h"
#include "UnsentNote.h"

#include "LibraryLogging.h"
#include "model/logging/LogDataProviderInterface.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/undo/QormSignals.h"
#include "playback/players/PlaybackSettings.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shared/HeaderHold.h"
#include "ui/shared/HeaderStretcher.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/LoadingView.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>
#include <utility>

namespace Logging {

namespace {

// Guarded, so that a host destroyed before the panel is made reads as null and instance() then
// makes none.
QPointer<QWidget> s_host;
Panel *s_instance = nullptr;

Settings::Key headerStateKey()
{
    return Settings::Key("logging/header-state");
}

// Wraps the playback settings' own key, so the table follows a change of the display ratio made
// anywhere in the program.
Settings::Key aspectRatioKey()
{
    return Settings::Key(PlaybackSettings::displayAspectRatioKey());
}

// Holds the ratings as one comma-separated string; highlightRows() parses it.
Settings::Key highlightRowsKey()
{
    return Settings::Key("logging/highlight-rows");
}

// The tallest row the thumbnail column makes.
constexpr int MaximumRowHeight = 4096;
// Below and above the text of a row fitted to its comment.
constexpr int FittedRowMargin = 10;

// A comment shows at most this many lines in its row; the tool tip and the editor hold the
// whole text.
constexpr int MaximumCommentLines = 4;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The log table asks for the width its built-in columns take, so that a window with room
// gives the panel the comment, rating and user columns without scrolling; the columns of a
// template beyond them may scroll.
class LogTableView : public QTableView
{
public:
    using QTableView::QTableView;

    // Adds up the visible sections below ColumnFirstCustom; the smaller of that and the header's
    // count keeps the loop within a header that has fewer sections. The vertical scroll bar's
    // width is counted even while it is hidden, so that its appearance takes no room from the
    // columns. The result is never narrower than the base class's hint.
    QSize sizeHint() const override
    {
        QSize hint = QTableView::sizeHint();
        const QHeaderView *header = horizontalHeader();
        int width = 0;
        for (int column = 0; column < std::min(header->count(), int(ColumnFirstCustom)); ++column) {
            if (!header->isSectionHidden(column))
                width += header->sectionSize(column);
        }
        width += 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        hint.setWidth(std::max(hint.width(), width));
        return hint;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The private half: form, header and rows.

Panel::PanelPrivate::PanelPrivate(Panel *panel, QWidget *host)
    : QObject(panel)
    , owner(panel)
    , hostWidget(host)
{
    // Comes first, because everything below uses the table and the layout made here.
    setupUi();

    sortModel = new LoggingSortModel();
    model = new LoggingModel();
    // Only read and remembered here; restore() applies it. Until then a non-empty headerState
    // makes storeHeaderState() return early, so the resizing done further down in this constructor
    // cannot overwrite the user's stored layout.
    headerState = Settings::instance()->value(headerStateKey()).toByteArray();
    keepHeaderState(headerState);

    // The models are chained and given to the view before the delegate is installed and the header
    // set up: installDelegate() measures the thumbnail section and passes a picture size to the
    // model. setModel() also creates the selection model connected below; another setModel() would
    // create a new one without that connection.
    sortModel->setSourceModel(model);
    loggingTableView->setModel(sortModel);
    // Under the table: what is not stored yet, while something holds it up.
    vboxLayout->addWidget(new UnsentNote(model, hostWidget));
    loggingTableView->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    installDelegate(new LoggingModelItemDelegate(this));

    QHeaderView *header = loggingTableView->horizontalHeader();
    header->setSectionsMovable(true);
    // Turning this on sorts at once by the header's current indicator, so the wanted first order
    // by colour has to be asked for after it. The view's sorting stays on even when sortingEnabled
    // is false; that flag governs the indicator and, with dragReorder, whether sections can be
    // clicked.
    loggingTableView->setSortingEnabled(true);
    if (sortingEnabled)
        loggingTableView->sortByColumn(ColumnColor, Qt::AscendingOrder);
    header->setSortIndicatorShown(sortingEnabled);
    loggingTableView->setDragEnabled(true);
    loggingTableView->setDragDropMode(QAbstractItemView::DragDrop);
    // Table and viewport are both watched, as a key event may be delivered to either;
    // eventFilter() treats them alike.
    loggingTableView->installEventFilter(this);
    loggingTableView->viewport()->installEventFilter(this);
    header->setSectionsClickable(sortingEnabled || dragReorder);

    // Connected only after the first sort, so that setting it up does not run the slots.
    // connectHeader() makes the same connections for a header that replaces this one, so a
    // connection added here usually belongs there too.
    connect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(onSectionResized(int, int, int)));
    connect(header, SIGNAL(sectionMoved(int, int, int)), this, SLOT(onSectionMoved(int, int, int)));
    connect(header, SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)), this,
        SLOT(onSortIndicatorChanged(int, Qt::SortOrder)));
    connect(header, &QHeaderView::sectionCountChanged, this, &PanelPrivate::onSectionCountChanged);
    holdPictureSizeOn(header);
    connect(Settings::instance(), &Settings::valuesArrived, this, &PanelPrivate::onSettingsArrived);
    Settings::instance()->connectValueChanged(aspectRatioKey(), this, SLOT(onAspectRatioChanged()));
    Settings::instance()->connectValueChanged(highlightRowsKey(), this, SLOT(onHighlightsChanged()));
    deleteShortcut = new QShortcut(QKeySequence::Delete, loggingTableView);
    // Works while the focus is in the table or one of its children, and leaves Delete alone in the
    // rest of the window.
    deleteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteShortcut, SIGNAL(activated()), this, SLOT(onDeleteShortcutActivated()));
    connect(loggingTableView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onDoubleClicked(QModelIndex)));
    connect(loggingTableView->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
        SLOT(onTableSelectionChanged()));
    connect(model, SIGNAL(modelAboutToBeReset()), owner, SIGNAL(aboutToReset()));
    loggingTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        loggingTableView, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenuRequested(QPoint)));
    connect(model, SIGNAL(filesDropped(QList<QUrl>)), this, SLOT(onFilesDropped(QList<QUrl>)));
    checked_connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), this, SLOT(onTemplateChanged()));

    for (Column column : {ColumnNumber, ColumnThumb, ColumnRating, ColumnIn, ColumnMark, ColumnOut})
        resizeToSectionWidth(column);
    header->setStretchLastSection(false);
    header->setMinimumHeight(30);

    // Last, since it needs the delegate, the models and the connected header; it sets the resize
    // modes and computes the first row heights.
    applyColumnLayout();
}

Panel::PanelPrivate::~PanelPrivate()
{
    // The table goes with its host; it must not reach the models or the delegate once they
    // are gone.
    if (tableGuard) {
        tableGuard->setItemDelegate(nullptr);
        tableGuard->setModel(nullptr);
    }
    // Neither model has a parent, so both are deleted here, the sort model before its source. The
    // delegate is a child of this object and goes afterwards, when the QObject base deletes its
    // children.
    delete sortModel;
    delete model;
}

void Panel::PanelPrivate::setupUi()
{
    // A name the host already has is kept, so that lookups and style rules that use it go on
    // working.
    if (hostWidget->objectName().isEmpty())
        hostWidget->setObjectName(QStringLiteral("LoggingPanel"));
    hostWidget->resize(310, 408);
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // The new policy replaces the host's whole, so its height-for-width flag is carried over by
    // hand.
    policy.setHeightForWidth(hostWidget->sizePolicy().hasHeightForWidth());
    hostWidget->setSizePolicy(policy);
    hostWidget->setMinimumSize(QSize(310, 0));
    hostWidget->setBaseSize(QSize(310, 0));
    vboxLayout = new QVBoxLayout(hostWidget);
    vboxLayout->setSpacing(0);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    loggingTableView = new LogTableView(hostWidget);
    loggingTableView->setObjectName(QStringLiteral("loggingTableView"));
    tableGuard = loggingTableView;
    loggingTableView->setAccessibleName(QCoreApplication::translate("Logging::Panel", "Log entries"));
    vboxLayout->addWidget(loggingTableView);
    QMetaObject::connectSlotsByName(hostWidget);
}

bool Panel::PanelPrivate::eventFilter(QObject *watched, QEvent *event)
{
    // Return ends the typing of a log text elsewhere; in the table it neither edits nor
    // triggers a shortcut.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        // Both event types are needed: accepting ShortcutOverride tells Qt the key is wanted here
        // and keeps it from shortcuts, and the KeyPress that follows is then swallowed too. The
        // keypad's Enter is Qt::Key_Enter and passes through.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool Panel::PanelPrivate::hasSection(Column column) const
{
    // A logical index outside the header has no visual index and gives -1, as before the model has
    // supplied its columns. A hidden section still has one, so it counts as present.
    return loggingTableView->horizontalHeader()->visualIndex(column) != -1;
}

int Panel::PanelPrivate::sectionWidth(Column column) const
{
    // A width given through setSectionWidth() goes before the built-in ones. Without one, the time
    // columns are measured in the table's current font, which is why they are resized again after
    // a font change.
    if (sectionWidths.contains(column))
        return sectionWidths.value(column);
    switch (column) {
    case ColumnNumber:
        return 30;
    case ColumnThumb:
        return 65;
    case ColumnIn:
    case ColumnOut:
    case ColumnMark:
        return QFontMetrics(loggingTableView->font()).horizontalAdvance(QStringLiteral("00:00:00:00")) + 22;
    case ColumnRating:
        return 45;
    default:
        return 100;
    }
}

void Panel::PanelPrivate::resizeToSectionWidth(Column column)
{
    if (hasSection(column))
        loggingTableView->horizontalHeader()->resizeSection(column, sectionWidth(column));
}

void Panel::PanelPrivate::resizeTimeColumns()
{
    // Each resize reports back here; a header that cannot take the width (a stored state can
    // say anything) would otherwise be asked again and again.
    if (resizingTimeColumns)
        return;
    resizingTimeColumns = true;
    resizeToSectionWidth(ColumnIn);
    resizeToSectionWidth(ColumnOut);
    resizingTimeColumns = false;
}

// Run again with each applyColumnLayout(), because a restored state or a replaced header brings
// its own clickable, movable and indicator settings.
void Panel::PanelPrivate::ensureSortingEnabled()
{
    if (!loggingTableView->isSortingEnabled()) {
        qCWarning(lcLibrary) << "LoggingPanel: sorting disabled!  Re-enabling it" << boolText(sortingEnabled)
                             << boolText(dragReorder);
    }
    QHeaderView *header = loggingTableView->horizontalHeader();
    header->setSectionsClickable(sortingEnabled || dragReorder);
    header->setSectionsMovable(true);
    loggingTableView->setSortingEnabled(true);
    // Has to follow setSortingEnabled(true), which shows the indicator by itself; in the other
    // order a panel with sorting off would still display the arrow.
    header->setSortIndicatorShown(sortingEnabled);
}

void Panel::PanelPrivate::applyColumnLayout()
{
    // Changing modes and sizes fires sectionResized, whose slot ends in saveHeaderState(); the
    // flag keeps these programmed changes out of the settings. It is a plain bool cleared at the
    // end, so this must not be called from inside another stretch that relies on it.
    restoringHeader = true;
    ensureSortingEnabled();
    QHeaderView *header = loggingTableView->horizontalHeader();
    // Columns without a section are skipped, as QHeaderView expects a valid index when a resize
    // mode is set.
    const auto mode = [&](Column column, QHeaderView::ResizeMode resizeMode) {
        if (hasSection(column))
            header->setSectionResizeMode(column, resizeMode);
    };
    mode(ColumnNumber, QHeaderView::ResizeToContents);
    mode(ColumnName, QHeaderView::ResizeToContents);
    mode(ColumnColor, QHeaderView::ResizeToContents);
    mode(ColumnRating, QHeaderView::ResizeToContents);
    mode(ColumnIn, QHeaderView::Fixed);
    mode(ColumnMark, QHeaderView::Fixed);
    mode(ColumnOut, QHeaderView::Fixed);
    mode(ColumnComment, QHeaderView::Interactive);
    loggingTableView->verticalHeader()->hide();
    // Only a starting value: the onSectionResized() call below replaces it with the height that
    // follows from the thumbnail column.
    loggingTableView->verticalHeader()->setDefaultSectionSize(40);
    loggingTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    loggingTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    loggingTableView->setWordWrap(true);
    if (delegate)
        delegate->setAspectRatio(aspectRatio());
    // Calls the slot directly so that row heights, comment fit and picture size are computed even
    // if no width changed. It comes after the delegate has its ratio, from which the row height is
    // derived.
    onSectionResized(ColumnThumb, 0, loggingTableView->horizontalHeader()->sectionSize(ColumnThumb));
    restoringHeader = false;
}

// Returns the header's present state even when it is not stored, because the filter setters use it
// to put the layout back afterwards.
QByteArray Panel::PanelPrivate::saveHeaderState()
{
    const QByteArray state = loggingTableView->horizontalHeader()->saveState();
    if (!restoringHeader)
        storeHeaderState(state);
    return state;
}

void Panel::PanelPrivate::storeHeaderState(const QByteArray &state)
{
    Settings *settings = Settings::instance();
    // Settings that have not been read yet would take this state in place of the one they keep,
    // and a stored state stays as it is until restore() has shown it.
    if (!settings->storeLoaded() || (!headerRestored && !headerState.isEmpty()))
        return;
    // With 14 sections kept and 11 in the table, the shown state is merged into the kept one; with
    // 11 or fewer kept, it is stored as it is. If either of the two cannot be read, the shown
    // state is stored alone.
    QByteArray stored = state;
    // The columns of a template with more of them keep what they had.
    if (keptSections > loggingTableView->horizontalHeader()->count()) {
        const HeaderLayout kept = HeaderLayout::read(keptState);
        const HeaderLayout shown = HeaderLayout::read(state);
        if (!kept.isEmpty() && !shown.isEmpty())
            stored = kept.mergedWith(shown);
    }
    // Kept along with the write because onSettingsArrived() compares the stored value with
    // keptState; a difference there would be taken for newly arrived settings and restored over
    // the user's layout.
    keepHeaderState(stored);
    settings->setValue(headerStateKey(), stored);
}

void Panel::PanelPrivate::keepHeaderState(const QByteArray &state)
{
    keptState = state;
    const int sections = HeaderLayout::sectionsOf(state);
    // An empty or unsound state gives -1, which makes both comparisons with a section count fail:
    // storeHeaderState() then merges nothing and onSectionCountChanged() applies nothing.
    keptSections = sections > 0 && HeaderLayout::isSound(state, sections) ? sections : -1;
}

// An empty or unsound state leaves the header as it is. Callers follow with applyColumnLayout(),
// since Qt's restoreState() also brings back the resize modes and the clickable and movable
// settings that were saved with the widths.
void Panel::PanelPrivate::restoreHeader(const QByteArray &state)
{
    if (state.isEmpty())
        return;
    const HeaderLayout stored = HeaderLayout::read(state);
    if (stored.isEmpty()) {
        qCWarning(lcLibrary) << "Logging::Panel: stored header state is not sound; not restored";
        return;
    }
    QHeaderView *header = loggingTableView->horizontalHeader();
    // Moves and resizes made by the restoring would otherwise be stored one by one as half-applied
    // layouts.
    restoringHeader = true;
    // A state stored under another template has other custom columns: the columns both have take
    // their layout from it, those it has beyond the table's when a template gives them.
    if (stored.count() == header->count())
        header->restoreState(state);
    else
        stored.applyTo(header, 0, stored.count(), true);
    hideProgramsColumns();
    restoringHeader = false;
}

void Panel::PanelPrivate::hideProgramsColumns()
{
    // The columns the program hides stay hidden: a state stored before they were hidden would
    // show them until the next clip.
    for (Column column : qAsConst(hiddenColumns))
        loggingTableView->setColumnHidden(column, true);
}

// Gives columns that have just appeared the layout remembered for them. With 14 sections kept and
// the table growing from 11 to 13, columns 11 and 12 take theirs and the first 11 are left alone.
// Nothing happens when columns go away or when the kept state has none beyond the old count.
void Panel::PanelPrivate::onSectionCountChanged(int oldCount, int newCount)
{
    if (newCount <= oldCount || keptSections <= oldCount)
        return;
    const HeaderLayout kept = HeaderLayout::read(keptState);
    if (kept.isEmpty())
        return;
    restoringHeader = true;
    kept.applyTo(loggingTableView->horizontalHeader(), oldCount, newCount, false);
    hideProgramsColumns();
    restoringHeader = false;
}

void Panel::PanelPrivate::onSettingsArrived()
{
    // Read before the settings that keep it had answered: what they keep takes over.
    if (!headerRestored || !Settings::instance()->storeLoaded())
        return;
    const QByteArray stored = Settings::instance()->value(headerStateKey()).toByteArray();
    // Equal means the value is the one last restored or written here, so the layout need not be
    // touched.
    if (stored == keptState)
        return;
    // restore() reads headerState, so the arrived value has to be in place before the call.
    headerState = stored;
    owner->restore();
}

// Height of a picture in the column's width less 16 pixels, held between 40 and MaximumRowHeight.
// At a ratio of 16:9, a 200 pixel column gives 184 / 1.78, cut to 103, while a 65 pixel one gives
// about 27 and so 40. Without a delegate or a valid ratio the picture counts as square.
int Panel::PanelPrivate::thumbnailRowHeight() const
{
    const int width = loggingTableView->horizontalHeader()->sectionSize(ColumnThumb);
    const Media::AspectRatio shape = delegate ? delegate->aspectRatio() : Media::AspectRatio();
    const double ratio = shape.isValid() ? shape.ratio() : 1.0;
    // A stored ratio can be anything: a very narrow one must not give rows beyond any screen.
    return int(std::min(std::max(40.0, (width - 16) / ratio), double(MaximumRowHeight)));
}

void Panel::PanelPrivate::updateRowHeights()
{
    const int height = thumbnailRowHeight();
    // The default serves rows inserted later, the loop those already there. The loop also flattens
    // rows raised for their comments, so fitCommentRows() has to run afterwards, as
    // onSectionResized() does.
    loggingTableView->verticalHeader()->setDefaultSectionSize(height);
    const int rows = sortModel->rowCount();
    for (int row = 0; row < rows; ++row)
        loggingTableView->setRowHeight(row, height);
    // A stretching header recomputes its sections once the rows have their heights.
    auto *stretcher = qobject_cast<HeaderStretcher *>(loggingTableView->horizontalHeader());
    // Invoked by name because updateGeometries() is a protected slot in QAbstractItemView.
    if (stretcher && rows > 0)
        QMetaObject::invokeMethod(stretcher, "updateGeometries");
    updatePictureSize();
}

void Panel::PanelPrivate::updatePictureSize()
{
    // While the header is held the size is left alone; the hold's released signal calls this again
    // with the final width.
    if (!delegate || !model || (headerHold && headerHold->isHeld()))
        return;
    // A cell as the table paints it (less its grid line), in a row as tall as the column makes
    // it: a longer comment's taller row leaves the picture's area as wide as it was.
    const int grid = loggingTableView->showGrid() ? 1 : 0;
    // For a 200 pixel column with a grid and a 103 pixel thumbnail row, the cell is 199 by 112:
    // 103 plus the margin of 10, less the grid line. The delegate turns that into the size the
    // picture is shown at.
    const QSize cell(loggingTableView->horizontalHeader()->sectionSize(ColumnThumb) - grid,
        thumbnailRowHeight() + FittedRowMargin - grid);
    model->setPictureSize(delegate->pictureSize(cell));
}

// Walks the entry model's rows and maps each to its row in the table, as sorting and filtering
// make the two differ; a negative table row is dropped by fitRowHeight(). Heights belong to table
// positions and not to entries, so this is needed after each change of order.
void Panel::PanelPrivate::fitCommentRows()
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant text = model->data(model->index(row, ColumnComment), Qt::DisplayRole);
        fitRowHeight(ColumnComment, tableRow(row), text);
    }
}

// Sets a row to the taller of thumbnail and comment, plus the margin. With a 40 pixel thumbnail
// and 15 pixel lines, a two-line comment gives 40 + 10 = 50, and a long one stops at four lines,
// 60 + 10 = 70. An empty comment leaves the thumbnail's height plus the margin. Other columns do
// not affect the height.
void Panel::PanelPrivate::fitRowHeight(Column column, int row, const QVariant &value)
{
    if (column != ColumnComment || row < 0)
        return;
    const QString text = value.toString();
    int textHeight = 0;
    if (!text.isEmpty()) {
        // The section's width less 21 pixels can be zero or negative in a very narrow column; the
        // measuring rectangle below is therefore at least one pixel wide.
        const int width = loggingTableView->horizontalHeader()->sectionSize(ColumnComment) - 21;
        const QFontMetrics metrics(loggingTableView->font());
        // Four lines of X, joined by line breaks, measure the tallest text allowed in the table's
        // own font, line spacing included.
        const QString mostLines = QStringLiteral("X\n").repeated(MaximumCommentLines - 1) + QLatin1Char('X');
        textHeight
            = std::min(metrics.boundingRect(QRect(0, 0, std::max(1, width), 99999), Qt::TextWordWrap, text).height(),
                metrics.boundingRect(QRect(0, 0, 99999, 99999), 0, mostLines).height());
    }
    loggingTableView->setRowHeight(row, std::max(thumbnailRowHeight(), textHeight) + FittedRowMargin);
}

// Parts that are empty, not a number or not above zero are left out: "5,3,,x,0" gives 5 and 3.
// Order and repeats stay as stored.
QList<int> Panel::PanelPrivate::highlightRows() const
{
    const QVariant raw = Settings::instance()->value(highlightRowsKey());
    qCDebug(lcLibrary) << "test:" << raw;
    QList<int> ratings;
    const QStringList parts = raw.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int rating = part.toInt(&ok, 10);
        if (ok && rating > 0)
            ratings << rating;
    }
    return ratings;
}

// Takes ownership of the given delegate. The view does not own its delegate, so it is detached
// from the old one before that is deleted. Null removes the present delegate and installs none;
// the code that uses the delegate checks for that.
void Panel::PanelPrivate::installDelegate(LoggingModelItemDelegate *given)
{
    if (delegate) {
        loggingTableView->setItemDelegate(nullptr);
        delete delegate;
    }
    delegate = given;
    if (!given)
        return;
    given->setParent(this);
    // The ratio comes before updatePictureSize(), which derives the row height and the picture
    // from the delegate's ratio.
    given->setAspectRatio(aspectRatio());
    updatePictureSize();
    given->setHighlightRows(highlightRows());
    // Edits in the table ask the panel's question once, before their commands are pushed.
    given->setTimeChangeConfirmation([this] { return confirmTimeChange(); });
    // Reads modalCalls when a refusal is told, not when the delegate is installed, so a later
    // setModalCalls() takes effect here as well.
    given->setRefusalNotice([this](const QString &title, const QString &text) {
        ModalCalls::warning(modalCalls, loggingTableView, title, text);
    });
    loggingTableView->setItemDelegate(given);
}

void Panel::PanelPrivate::connectHeader(QHeaderView *header)
{
    connect(header, SIGNAL(sectionResized(int, int, int)), this, SLOT(onSectionResized(int, int, int)));
    connect(header, SIGNAL(sectionMoved(int, int, int)), this, SLOT(onSectionMoved(int, int, int)));
    connect(header, SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)), this,
        SLOT(onSortIndicatorChanged(int, Qt::SortOrder)));
    connect(header, SIGNAL(sectionClicked(int)), this, SLOT(onHeaderSectionClicked(int)));
    connect(header, &QHeaderView::sectionCountChanged, this, &PanelPrivate::onSectionCountChanged);
    holdPictureSizeOn(header);
}

void Panel::PanelPrivate::holdPictureSizeOn(QHeaderView *header)
{
    // A drag of the picture column's edge reads the rows' pictures again once, where it stops.
    headerHold = new HeaderHold(header);
    // Row heights still follow each step of the drag; it is the picture size that waits for the
    // release.
    connect(headerHold, &HeaderHold::released, this, &PanelPrivate::updatePictureSize);
}

void Panel::PanelPrivate::onIncreaseFontSize()
{
    qCDebug(lcLibrary) << "onincrease";
    increaseWidgetFontSize(loggingTableView);
    // Comment heights and time column widths are both measured in the table's font, so they are
    // redone after the font has changed.
    fitCommentRows();
    resizeTimeColumns();
}

void Panel::PanelPrivate::onDecreaseFontSize()
{
    qCDebug(lcLibrary) << "ondecrease";
    decreaseWidgetFontSize(loggingTableView);
    fitCommentRows();
    resizeTimeColumns();
}

void Panel::PanelPrivate::onHeaderSectionClicked(int) { }

void Panel::PanelPrivate::onSectionResized(int section, int, int newSize)
{
    // The new size is the section's size by now.
    Q_UNUSED(newSize)
    if (section == ColumnThumb)
        updateRowHeights();
    // Has to follow updateRowHeights(), which resets the rows to the thumbnail's height; the other
    // way round the taller comment rows would be lost. It runs for other sections too, the
    // comment's own width among them, as that decides where the text wraps.
    fitCommentRows();
    resizeTimeColumns();
    saveHeaderState();
}

void Panel::PanelPrivate::onSortIndicatorChanged(int, Qt::SortOrder)
{
    // Each height stays at its position in the table while the entries move, so the rows are
    // fitted again to the comments now in them.
    fitCommentRows();
    saveHeaderState();
}

void Panel::PanelPrivate::onSectionMoved(int, int, int)
{
    saveHeaderState();
}

Media::AspectRatio Panel::PanelPrivate::aspectRatio()
{
    return PlaybackSettings::displayAspectRatio();
}

void Panel::PanelPrivate::onAspectRatioChanged()
{
    if (delegate)
        delegate->setAspectRatio(aspectRatio());
    // Runs the whole chain as if the thumbnail column had been resized: a new ratio changes the
    // row height and picture size although the width is the same.
    onSectionResized(ColumnThumb, 0, loggingTableView->horizontalHeader()->sectionSize(ColumnThumb));
}

void Panel::PanelPrivate::onHighlightsChanged()
{
    if (delegate)
        delegate->setHighlightRows(highlightRows());
}

void Panel::PanelPrivate::onModelReset()
{
    for (Column column : qAsConst(hiddenColumns))
        loggingTableView->setColumnHidden(column, true);
    applyEditTriggers();
}

void Panel::PanelPrivate::onCustomContextMenuRequested(const QPoint &pt)
{
    auto *menu = new QMenu(loggingTableView);
    QAction *import = menu->addAction(QCoreApplication::translate("Logging::Panel", "Import..."));
    connect(import, &QAction::triggered, this, &PanelPrivate::onImport);
    QAction *exportAction = menu->addAction(QCoreApplication::translate("Logging::Panel", "Export..."));
    connect(exportAction, &QAction::triggered, this, &PanelPrivate::onExport);
    // The call has to last until the menu is closed, as the menu is deleted right after it.
    ModalCalls::orReal(modalCalls)->menu(menu, loggingTableView->mapToGlobal(pt));
    delete menu;
}

// ---------------------------------------------------------------------------------------------
// The panel: creation, wiring and configuration.

void Panel::initialize(QWidget *host)
{
    s_host = host;
    LogList::setInstance(instance());
}

// Makes the panel on the first call after a host is known, and returns null before that. The panel
// has no parent; its destructor clears s_instance, after which the next call makes a new one if
// the host is still there.
Panel *Panel::instance()
{
    if (!s_instance && s_host)
        s_instance = new Panel(nullptr, s_host);
    return s_instance;
}

// The private half builds the whole table in its own constructor, so the body can connect to
// finished models. It is a QObject child of the panel and is deleted with it.
Panel::Panel(QObject *parent, QWidget *host)
    : LogList(parent)
    , d(new PanelPrivate(this, host))
{
    setTextZoomTarget(d->loggingTableView);
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(tr("Initializing Logging..."));
    connect(d->model, SIGNAL(loadEntry()), this, SIGNAL(loadItem()));
    connect(d->model, &LoggingModel::unsentChanged, this, &Panel::unsentChanged);
    connect(d->model, SIGNAL(entryAdded(Logging::LogListEntry *)), this, SIGNAL(entryAdded(Logging::LogListEntry *)));
    connect(
        d->model, SIGNAL(selectEntryUI(Logging::LogListEntry *)), d, SLOT(onSelectEntryUI(Logging::LogListEntry *)));
    connect(d->model, SIGNAL(modelReset()), d, SLOT(onModelReset()));
    // The entries a clip has stored come after the clip is shown: the timeline draws them then.
    connect(d->model, &QAbstractItemModel::modelReset, this, &LogList::entriesReset);
    connect(d->model, SIGNAL(remoteLogEntryChangeStart()), d, SLOT(onRemoteLogEntryChangeStart()));
    connect(d->model, SIGNAL(remoteLogEntryChangeEnd()), d, SLOT(onRemoteLogEntryChangeEnd()));
    // The entries are read in the background: the table says so while they come.
    // Entries that could not be read leave the table no empty one: it says so, as the line under it does.
    const auto describeUnread = [this, view = d->loggingTableView] {
        if (!d->entriesLoading)
            view->setAccessibleDescription(UnsentNote::text(d->model->unread()));
    };
    connect(
        d->model, &LoggingModel::loadingChanged, d, [this, view = d->loggingTableView, describeUnread](bool loading) {
            Widgets::showLoading(
                view, loading, QCoreApplication::translate("Logging::Panel", "Loading log entries..."));
            // Set before describeUnread(), which checks it; with the old value the text about
            // unread entries would be skipped at the end of a load.
            d->entriesLoading = loading;
            describeUnread();
            // The pending id is replaced by -1 before the selection runs, so that it is used once
            // and a new pending id set during the call is not wiped out.
            if (!loading && d->selectWhenLoaded != -1)
                selectEntryByDbID(std::exchange(d->selectWhenLoaded, -1));
            if (!loading)
                d->scheduleWaitingImports();
        });
    // A read that needs no worker comes with the reset.
    connect(d->model, &QAbstractItemModel::modelReset, d, &PanelPrivate::scheduleWaitingImports);
    // A load can end with entries still unread, so a selection that is still pending gets another
    // chance once there is nothing worth telling any more.
    connect(d->model, &LoggingModel::unreadChanged, d, [this, describeUnread] {
        describeUnread();
        if (!d->model->unread().worthTelling() && d->selectWhenLoaded != -1)
            selectEntryByDbID(std::exchange(d->selectWhenLoaded, -1));
    });
}

Panel::~Panel()
{
    // A panel constructed directly, not through instance(), leaves the shared pointer alone when
    // it goes.
    if (s_instance == this)
        s_instance = nullptr;
}

void Panel::setLogDataProviderInterface(std::shared_ptr<LogDataProviderInterface> provider)
{
    // A provider that waits on a server may be slow, silent or gone while entries are made, and
    // the program may end before they are stored: each waits on disk from the moment it is made
    // (the folder is made on the journal's thread). Older versions kept them in a file, read once.
    if (provider && provider->waitsOnService() && !d->model->impl()->journal()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!folder.isEmpty())
            d->model->impl()->setJournal(
                folder + QStringLiteral("/log-entry-journal"), folder + QStringLiteral("/unsent-log-entries"));
    }
    // Moved last, because the checks above still read the provider.
    d->model->setLogDataProviderInterface(std::move(provider));
}

LoggingModel::Unsent Panel::unsent() const
{
    return d->model->unsent();
}

void Panel::sendUnsent()
{
    d->model->impl()->onTimeout();
}

void Panel::keepChangesNow()
{
    d->model->impl()->journalChanges();
}

void Panel::leaveUnsent()
{
    d->model->impl()->shutdownWait = 0;
}

void Panel::setLogDefaultValueInterface(LogDefaultValueProviderInterface *provider)
{
    d->model->setLogDefaultValueInterface(provider);
}

// Columns hidden here are remembered and hidden again after a restored state or a model reset.
// Hiding one twice lists it twice, but a single show takes out both.
void Panel::showColumn(Column column, bool show)
{
    d->loggingTableView->setColumnHidden(column, !show);
    if (show)
        d->hiddenColumns.removeAll(column);
    else
        d->hiddenColumns.append(column);
}

// Marks the header as restored, which lets later changes be stored. headerState holds what was
// read at construction or has arrived from the settings since, not what the user has changed in
// the meantime. The column layout comes last, since the restored state may carry other modes and
// sizes.
void Panel::restore()
{
    d->headerRestored = true;
    d->keepHeaderState(d->headerState);
    d->restoreHeader(d->headerState);
    d->applyColumnLayout();
}

bool Panel::isVisible() const
{
    return d->loggingTableView->isVisible();
}

bool Panel::increaseFontSize()
{
    d->onIncreaseFontSize();
    return true;
}

bool Panel::decreaseFontSize()
{
    d->onDecreaseFontSize();
    return true;
}

void Panel::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
}

void Panel::setItemDelegate(LoggingModelItemDelegate *delegate)
{
    d->installDelegate(delegate);
}

// The slots are connected only once the view has taken the header, so what happens during the
// handover does not reach them. The new header has no resize modes from this panel yet;
// applyColumnLayout() gives them and refits the rows.
void Panel::setHorizontalHeader(QHeaderView *header)
{
    header->setParent(d->loggingTableView);
    d->loggingTableView->setHorizontalHeader(header);
    header->setSectionsClickable(d->sortingEnabled || d->dragReorder);
    header->setSectionsMovable(true);
    d->connectHeader(header);
    d->applyColumnLayout();
}

void Panel::setSectionWidth(Column column, int width)
{
    // Remembered as well as applied: resizeTimeColumns() sets the in and out columns from
    // sectionWidth() again and again, and would otherwise return them to the width taken from the
    // font. A column that has no section yet just has its width noted.
    d->sectionWidths.insert(column, width);
    d->resizeToSectionWidth(column);
}

void Panel::setSectionTitle(Column column, const QString &title)
{
    d->sortModel->sectionTitles.insert(column, title);
    // The title lives in the sort model's map, so the header has to be told to read it again.
    emit d->sortModel->headerDataChanged(Qt::Horizontal, column, column);
}

void Panel::moveColumn(Column from, Column to)
{
    d->loggingTableView->horizontalHeader()->moveSection(from, to);
}

// Takes the header's state before the filter is exchanged and puts it back after, so that
// refiltering does not cost the user the layout. The new filter has to be set before invalidate(),
// which makes the sort model evaluate its rows again; applyColumnLayout() then fits the heights to
// the rows now shown.
void Panel::setFilter(const QMap<Column, QVariant> &filter)
{
    const QByteArray state = d->saveHeaderState();
    d->sortModel->filter = filter;
    d->sortModel->selective = false;
    d->sortModel->invalidate();
    d->restoreHeader(state);
    d->applyColumnLayout();
}

void Panel::setSelectiveFilter(const QMap<Column, FilterValue> &filter)
{
    const QByteArray state = d->saveHeaderState();
    d->sortModel->selectiveFilter = filter;
    // The flag chooses which of the two filters counts. Each setter leaves the other filter's
    // values in place and only switches the flag.
    d->sortModel->selective = true;
    d->sortModel->invalidate();
    d->restoreHeader(state);
    d->applyColumnLayout();
}

// The matching rows are used as rows of the entry model, not of the sorted table. The ids come in
// the order matchingRows() gives, and a row without an entry is skipped.
QList<int> Panel::find(const QMap<Column, QVariant> &filter) const
{
    QList<int> ids;
    if (!d->sortModel)
        return ids;
    for (int row : d->sortModel->matchingRows(filter)) {
        if (const LogListEntry *logged = d->model->entry(d->model->index(row, ColumnNumber)))
            ids << logged->id();
    }
    return ids;
}

void Panel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    d->model->setReadOnly(readOnly);
    d->applyEditTriggers();
}

void Panel::setSortingEnabled(bool enabled)
{
    qCDebug(lcLibrary) << "LoggingPanel::setSortingEnabled:" << boolText(enabled);
    d->sortingEnabled = enabled;
    d->loggingTableView->horizontalHeader()->setSortIndicatorShown(enabled);
    if (!d->sortModel)
        return;
    // The shown order has to be recorded before the table is sorted by another column, which would
    // lose it; SortRole then takes over as the sort role. Turning sorting on goes back to
    // comparing the displayed values.
    if (!enabled) {
        // The order last shown becomes the entries' order.
        d->sortModel->resetSortIndices();
        d->loggingTableView->sortByColumn(ColumnDatabaseID, Qt::AscendingOrder);
        d->sortModel->setSortRole(SortRole);
    } else {
        d->sortModel->setSortRole(Qt::DisplayRole);
    }
    d->sortModel->invalidate();
}

void Panel::setDragReorder(bool dragReorder)
{
    d->model->setDragReorder(dragReorder);
    d->dragReorder = dragReorder;
}

// Acts on the view alone and leaves sortingEnabled and dragReorder as they are, so the next
// applyColumnLayout() sets the clickable state from those flags again.
void Panel::setAllowOrdering(bool allow)
{
    d->loggingTableView->horizontalHeader()->setSectionsClickable(allow);
    d->loggingTableView->setDragEnabled(allow);
}

void Panel::setLoggingEntryTimeout(int milliseconds)
{
    d->model->setLoggingEntryTimeout(milliseconds);
}

void Panel::setShortcutsEnabled(bool enabled)
{
    d->deleteShortcut->setEnabled(enabled);
}

} // namespace Logging
