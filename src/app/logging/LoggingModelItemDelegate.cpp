/*
 * Draws the cells of the logging table and turns what the user does in them into undoable commands
 * on log entries. Painting leaves ordinary columns to the base class and draws the picture, colour
 * and rating cells by hand, with the highlight lines added to both kinds. An edit runs from the
 * editor's signal through emitCommitData or emitCommitDataAndClose to the view, which calls
 * setModelData; rating clicks and keys take the shorter way through editorEvent. Both ways ask
 * targets which entries are meant, build one command for each and hand them to pushAll. The
 * wrappers of custom field editors are remembered in createEditor, because the later calls get
 * only the bare widget.
 */
#include "LoggingModelItemDelegate.h"

#include "LibraryLogging.h"

#include "interchange/nle/NLE.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Thumbnail.h"
#include "model/custom/CustomField.h"
#include "model/logging/LogList.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/undo/QormUndoStack.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/shared/UtilPainting.h"
#include "ui/time/TimecodeEdit.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/MarkerHandlePainter.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace Logging {

namespace {

// Around the picture in its cell.
const int PictureMargin = 4;

// The log-entry model behind the model a view hands over, and the index in it; null when the
// model is neither that model nor a proxy over it.
LoggingModel *loggingModel(QAbstractItemModel *model, const QModelIndex &index, QModelIndex *sourceIndex)
{
    // Only one proxy layer is unwrapped: with a proxy over another proxy the cast of the source
    // model fails and the result is null. The output index is written only on success, so callers
    // must test the returned model before using it.
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        auto *source = qobject_cast<LoggingModel *>(proxy->sourceModel());
        if (source && sourceIndex)
            *sourceIndex = proxy->mapToSource(index);
        return source;
    }
    auto *source = qobject_cast<LoggingModel *>(model);
    if (source && sourceIndex)
        *sourceIndex = index;
    return source;
}

// An editor opened on an unset text field and left empty changes nothing.
bool sameCustomValue(const QVariant &old, const QVariant &value)
{
    // Without this case an unset field and an empty string could count as different, and merely
    // opening and leaving the editor would add an undo step.
    if (!old.isValid() && value.type() == QVariant::String)
        return value.toString().isEmpty();
    return old == value;
}

// For even sizes this lies one pixel right of and below QRect::center(): with left 10 and width
// 100 it gives 60, where QRect::center() gives 59. The rating picture and hitRect both start from
// this point, so they must go on using the same one.
QPoint centre(const QRect &rect)
{
    return QPoint(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
}

// Pushes the commands, several as one undo step.
void pushAll(std::vector<std::unique_ptr<QormCmd>> commands)
{
    // Ownership of the commands passes to the undo stack; the caller's vector must not be used
    // afterwards.
    QormUndoStack::instance()->pushAll(std::move(commands), QObject::tr("Update Logs"));
}

} // namespace

LoggingModelItemDelegate::LoggingModelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

LoggingModelItemDelegate::~LoggingModelItemDelegate() = default;

// Used by both paint and pictureSize. Nothing here asks for a repaint, so the new ratio shows when
// the view next draws its cells.
void LoggingModelItemDelegate::setAspectRatio(Media::AspectRatio aspectRatio)
{
    m_aspectRatio = aspectRatio;
}

// The list holds ratings, not row numbers: each row whose RatingRole value is in it gets the lines
// of paintHiglight.
void LoggingModelItemDelegate::setHighlightRows(QList<int> ratings)
{
    m_highlightRatings = ratings;
}

// The id is compared with LocalIDRole. A cell without that role reads as 0, so an id of 0 would
// match such cells.
void LoggingModelItemDelegate::highlightEntry(int id)
{
    m_highlightedEntry = id;
}

// When off, an edit on a row that belongs to a selection of several rows changes nothing at all,
// not even that row; targets then returns an empty list.
void LoggingModelItemDelegate::setBatchUpdateEnabled(bool enabled)
{
    m_batchUpdates = enabled;
}

// Without a function, time changes go ahead unasked. When one is set, returning false drops the
// whole change.
void LoggingModelItemDelegate::setTimeChangeConfirmation(std::function<bool()> confirm)
{
    m_confirmTimeChange = std::move(confirm);
}

// The function gets a title and a text. Without one, a time that does not fit is dropped silently.
void LoggingModelItemDelegate::setRefusalNotice(std::function<void(const QString &, const QString &)> notice)
{
    m_refusalNotice = std::move(notice);
}

// Checks the new in or out point against each entry and returns the first reason found, or an
// empty string when nothing objects. The caller drops the whole edit on a reason, so one entry
// that does not fit keeps the others from changing too.
QString LoggingModelItemDelegate::refusal(
    LoggingModel *model, int column, const Media::Timecode &point, const QList<LogListEntry> &entries) const
{
    const auto shown = [](const Media::Timecode &time) { return time.toString(Media::Timecode::FormatDisplay); };
    const bool in = column == ColumnIn;
    for (const LogListEntry &entry : entries) {
        Media::TimecodePeriod period;
        // An entry with no cell in this model cannot be tested and raises no objection.
        const QModelIndex cell = model->indexForEntry(entry.id(), column);
        if (!cell.isValid())
            continue;
        switch (model->pointFit(cell, point, &period)) {
        case LoggingModel::PointFit::Fits:
            break;
        case LoggingModel::PointFit::OutsideCapture:
            return (in ? tr("The in point %1 lies outside the clip, which runs from %2 to %3.")
                       : tr("The out point %1 lies outside the clip, which runs from %2 to %3."))
                .arg(shown(point), shown(period.start()), shown(period.end()));
        // The other end comes from the entry being tested, not from the edited row. With a new in
        // point of 15 for entries running 10 to 20 and 5 to 12, the message names 12.
        case LoggingModel::PointFit::NotBeforeOut:
            return tr("The in point %1 is not before the out point %2.").arg(shown(point), shown(entry.out()));
        case LoggingModel::PointFit::NotAfterIn:
            return tr("The out point %1 is not after the in point %2.").arg(shown(point), shown(entry.in()));
        }
    }
    return QString();
}

// Takes the same margin off each side as paint does, so the two must change together. A cell of
// 100 by 60 leaves 92 by 52 for the picture; a cell 6 wide leaves -2, which is why the result has
// a lower bound.
QSize LoggingModelItemDelegate::pictureSize(const QSize &cell) const
{
    // The status column is drawn for every row (a row's status is 0 or more). A cell too narrow
    // for any picture asks for the smallest, not for the document's size.
    return MediaMetaData::Thumbnail::pictureArea(cell - QSize(2 * PictureMargin, 2 * PictureMargin), m_aspectRatio, 0)
        .expandedTo(QSize(1, 1));
}

void LoggingModelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int id = index.data(LocalIDRole).toInt();
    const int column = index.column();
    if (column != ColumnThumb && column != ColumnColor && column != ColumnRating) {
        QStyleOptionViewItem copy = option;
        initStyleOption(&copy, index);
        // The only way the style learns which entry is highlighted.
        if (id == m_highlightedEntry)
            copy.state |= QStyle::State_ReadOnly;
        // The highlight lines come after the base painting here, as the cell background would
        // otherwise cover them. In the hand-drawn columns they come after the background but
        // before the content.
        QStyledItemDelegate::paint(painter, copy, index);
        paintHiglight(painter, option, index);
        return;
    }

    paintItemBackground(painter, option, index);
    paintHiglight(painter, option, index);
    painter->save();
    const QRect rect = option.rect;
    const QPoint middle = centre(rect);
    if (column == ColumnThumb) {
        // The model may supply an image or a pixmap. Anything else becomes a null pixmap, which is
        // still passed on to be painted.
        const QVariant decoration = index.data(Qt::DecorationRole);
        const QPixmap picture = decoration.type() == QVariant::Image ? QPixmap::fromImage(decoration.value<QImage>())
                                                                     : decoration.value<QPixmap>();
        bool converted = false;
        int status = index.data(RowStatusRole).toInt(&converted);
        if (!converted)
            status = 0;
        MediaMetaData::Thumbnail::paint(painter,
            rect.adjusted(PictureMargin, PictureMargin, -PictureMargin, -PictureMargin), m_aspectRatio, picture,
            QString(), status, QColor(), false, false, 0);
    } else if (column == ColumnColor) {
        const QVariant value = index.data(Qt::UserRole);
        const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
        m_handlePainter.paint(painter, rect, colour);
    } else {
        // The rating is part of the resource name, so 3 loads :/rating/3. A missing value reads as
        // 0, and when no such picture exists only the text is drawn.
        const QImage picture(QStringLiteral(":/rating/%1").arg(index.data(Qt::UserRole).toInt()));
        if (!picture.isNull())
            painter->drawImage(QPoint(middle.x(), middle.y() - 6), picture);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The text ends one pixel left of the middle, where the picture begins. In a cell of 100
        // by 20 at the origin the middle is 50, 10; text measuring 14 by 16 then fills x 36 to 49
        // and y 2 to 17. The -1 terms are there because QRect includes both corner points.
        const QRect size = textRectangle(nullptr, rect, option.font, text);
        const int tw = size.width();
        const int th = size.height();
        const QRect textRect(
            QPoint(middle.x() - tw, middle.y() - th / 2), QPoint(middle.x() - 1, middle.y() - th / 2 + th - 1));
        // The text is drawn without the style's help, so the colour for disabled, inactive and
        // selected cells has to be chosen here to match the rest of the row.
        QPalette::ColorGroup group = QPalette::Disabled;
        if (option.state & QStyle::State_Enabled)
            group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        const QPalette::ColorRole role
            = (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(option.palette.color(group, role));
        painter->setFont(option.font);
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
}

void LoggingModelItemDelegate::paintHiglight(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A cell without a rating reads as 0 and gets lines only when 0 is among the highlighted
    // ratings.
    if (!m_highlightRatings.contains(index.data(RatingRole).toInt()))
        return;
    const QVariant value = index.data(RatingColorRole);
    const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    if (!colour.isValid())
        return;
    const QRect rect = option.rect;
    painter->save();
    // Only the top and bottom edges are drawn, so the lines of neighbouring cells read as one band
    // along the row.
    painter->setPen(QPen(colour));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

// Draws just the item panel, which carries the selection and background, and leaves out the text
// and icon the style would otherwise add under the hand-drawn content.
void LoggingModelItemDelegate::paintItemBackground(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (option.version < 4 || option.type != QStyleOption::SO_ViewItem)
        return;
    QStyleOptionViewItem copy = option;
    initStyleOption(&copy, index);
    if (index.data(LocalIDRole).toInt() == m_highlightedEntry)
        copy.state |= QStyle::State_ReadOnly;
    // The option may come without a widget; the application's style then stands in.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, option.widget);
}

// The area that takes rating clicks, 24 by 12 pixels. In a cell of 100 by 20 at the origin it
// covers x 44 to 67 and y 4 to 15, so it begins six pixels left of the picture drawn at 50, 4.
QRect LoggingModelItemDelegate::hitRect(const QRect &rect) const
{
    const QPoint middle = centre(rect);
    return QRect(QPoint(middle.x() - 6, middle.y() - 6), QPoint(middle.x() + 17, middle.y() + 5));
}

// Decides which entries an edit applies to. With rows 1, 2 and 3 selected, editing row 2 gives all
// three when batch updates are on and none when they are off, while editing row 5 gives row 5
// alone. Callers take an empty result to mean that nothing may change.
QList<LogListEntry> LoggingModelItemDelegate::targets(const LogListEntry &edited) const
{
    LogList *list = LogList::instance();
    if (!list)
        return {};
    const LogListEntryList selected = list->currentEntryList();
    if (selected.contains(edited)) {
        if (selected.size() > 1 && !m_batchUpdates)
            return {};
        return selected;
    }
    // A row edited outside the selection (a key or click on an unselected cell) is the one meant.
    const LogListEntry listed = list->byID(edited.id());
    // The list's own copy is preferred; the entry handed in is used only when the list does not
    // know its id.
    return {listed.valid() ? listed : edited};
}

// Handles ratings without an editor. True tells the view that the event is used up; false leaves
// it to the view, so mouse presses still select rows and other keys keep their usual effect.
bool LoggingModelItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() != ColumnRating)
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    const QVariant ratingValue = index.data(Qt::UserRole);
    if (!(option.state & QStyle::State_Enabled) || !ratingValue.isValid())
        return false;
    QModelIndex sourceIndex;
    LoggingModel *logging = loggingModel(model, index, &sourceIndex);
    if (!logging)
        return false;
    const LogListEntry *clicked = logging->entry(sourceIndex);
    if (!clicked)
        return false;
    const QList<LogListEntry> entries = targets(*clicked);
    LogList *list = LogList::instance();
    if (list && entries.isEmpty())
        return false;

    const int rating = ratingValue.toInt();
    int newRating = 0;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!hitRect(option.rect).contains(mouse->localPos().toPoint()))
            return false;
        // Taken, so that a double-click opens no editor; the release before it did the change.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        // Clicks step upwards and wrap: 0 gives 1, 3 gives 4 and 5 gives 1, so a click never
        // returns a rating to 0. The step starts from the clicked row, and all targets get the
        // result: with rows rated 1 and 4 selected, a click on the first sets both to 2.
        newRating = rating < 5 ? rating + 1 : 1;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key < Qt::Key_1 || key > Qt::Key_5)
            return false;
        // The digit keys have consecutive codes, so Key_3 minus Key_0 is 3. The range check above
        // keeps the result within 1 to 5.
        newRating = key - Qt::Key_0;
        break;
    }
    default:
        return false;
    }

    std::vector<std::unique_ptr<QormCmd>> commands;
    // The command sets rating and colour together, so each entry's own colour is passed back to
    // keep it.
    for (const LogListEntry &entry : entries)
        commands.emplace_back(new QormCmdUpdateLog(entry.id(), newRating, entry.color()));
    pushAll(std::move(commands));
    return true;
}

// Custom fields are tried first, whatever their column number; the switch on the column serves the
// built-in columns and custom fields for which no wrapper could be made. A null result means the
// cell opens no editor.
QWidget *LoggingModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QModelIndex sourceIndex;
    // The const_cast only satisfies the helper's signature; the model is looked up and the index
    // mapped, nothing is changed.
    LoggingModel *logging = loggingModel(const_cast<QAbstractItemModel *>(index.model()), index, &sourceIndex);
    if (logging) {
        const CustomModelField field = logging->customData(sourceIndex);
        if (!field.name.isEmpty()) {
            // Check boxes toggle through the model.
            if (field.type == QVariant::Bool)
                return nullptr;
            CustomUIWidget *custom = CustomUIWidget::createFor(Qorm::CustomField(field.field), false);
            if (custom) {
                QWidget *widget = custom->widget();
                if (!widget) {
                    qCWarning(lcLibrary) << "LoggingModelItemDelegate::createEditor - no widget for custom field";
                    delete custom;
                    return QStyledItemDelegate::createEditor(parent, option, index);
                }
                widget->setParent(parent);
                // The signal comes from the wrapper, not from the widget, which is why
                // senderEditor has to tell the two apart. A value change commits and leaves the
                // editor open; a text editor also commits and closes when its editing is finished.
                connect(custom, &CustomUIWidget::valueChanged, this, &LoggingModelItemDelegate::emitCommitData);
                if (auto *text = qobject_cast<WrappingTextEdit *>(widget)) {
                    connect(text, &WrappingTextEdit::editingFinished, this,
                        &LoggingModelItemDelegate::emitCommitDataAndClose);
                }
                // The view knows only the widget, so setEditorData and setModelData find the
                // wrapper again through this list. Without the entry the value would be loaded and
                // read as if the editor were an ordinary one.
                m_customEditors.append(custom);
                return widget;
            }
        }
    }

    const QString header
        = index.model() ? index.model()->headerData(index.column(), Qt::Horizontal).toString() : QString();
    QWidget *editor = nullptr;
    switch (index.column()) {
    case ColumnColor: {
        auto *colour = new ColorEditor(parent);
        colour->setPixmap(MarkerHandlePainter::handle());
        colour->setColors(NLE::markerColours());
        const QVariant value = index.data(Qt::EditRole);
        colour->setColor(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
        // Connected after the pixmap, colours and current colour are set, so that filling the
        // editor cannot trigger a commit.
        connect(colour, &ColorEditor::editingFinished, this, &LoggingModelItemDelegate::emitCommitDataAndClose);
        colour->setAccessibleName(header);
        colour->open();
        return colour;
    }
    case ColumnIn:
    case ColumnOut: {
        auto *time = new TimecodeEdit(parent);
        // Every change is committed while the editor is open.
        connect(time, &TimecodeEdit::timecodeChanged, this, &LoggingModelItemDelegate::emitCommitData);
        time->setButtonSymbols(QAbstractSpinBox::NoButtons);
        time->adjustSize();
        editor = time;
        break;
    }
    case ColumnComment: {
        auto *text = new WrappingTextEdit(parent);
        connect(text, &WrappingTextEdit::editingFinished, this, &LoggingModelItemDelegate::emitCommitDataAndClose);
        editor = text;
        break;
    }
    case ColumnRating:
        // Ratings change through clicks and keys.
        return nullptr;
    default:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
        break;
    }
    if (editor && !header.isEmpty())
        editor->setAccessibleName(header);
    return editor;
}

// The order of the tests matters. A custom field's widget may itself be a WrappingTextEdit, so the
// wrapper is looked for first, and WrappingTextEdit is tested before the more general QTextEdit.
void LoggingModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customEditors)) {
        custom->setValue(value);
    } else if (auto *time = qobject_cast<TimecodeEdit *>(editor)) {
        time->setTimecode(value.canConvert<Media::Timecode>() ? value.value<Media::Timecode>() : Media::Timecode());
    } else if (auto *wrapping = qobject_cast<WrappingTextEdit *>(editor)) {
        // Also the text its owner compares with when the focus leaves.
        wrapping->setText(value.toString());
    } else if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        text->setPlainText(value.toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

// Builds one command for each target and pushes them as a single undo step; the model is not
// written directly. Whether anything changed is judged by the edited row alone: with names x and y
// selected, leaving the editor on x at its old text also leaves y as it is. Columns without a
// branch here are ignored.
void LoggingModelItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor reloaded while a command runs commits nothing: no push could be taken then, and
    // no question may be asked.
    if (QormCmd::pushBlocked())
        return;
    QModelIndex sourceIndex;
    LoggingModel *logging = loggingModel(model, index, &sourceIndex);
    if (!logging)
        return;
    const LogListEntry *edited = logging->entry(sourceIndex);
    if (!edited)
        return;
    const QList<LogListEntry> entries = targets(*edited);
    if (entries.isEmpty())
        return;

    std::vector<std::unique_ptr<QormCmd>> commands;
    const int column = index.column();
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customEditors)) {
        // The key is looked up with the source index, since customData belongs to the log-entry
        // model and not to a proxy over it.
        const QString key = logging->customData(sourceIndex).key;
        const QVariant value = custom->value();
        if (key.isEmpty() || sameCustomValue(edited->customData().value(key), value))
            return;
        for (const LogListEntry &entry : entries)
            commands.emplace_back(new QormCmdUpdateLog(entry.id(), key, value));
    } else if (column == ColumnColor) {
        auto *colour = qobject_cast<ColorEditor *>(editor);
        // A popup closed without a choice leaves no valid colour: the entry keeps its own.
        if (!colour || !colour->color().isValid() || colour->color() == edited->color())
            return;
        for (const LogListEntry &entry : entries)
            commands.emplace_back(new QormCmdUpdateLog(entry.id(), entry.rating(), colour->color()));
    } else if (column == ColumnName) {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line || line->text() == edited->name())
            return;
        // The command takes name, event and comments together. Each entry's own event and comments
        // are passed back, so only the name spreads over the selection; the comment branch below
        // does the same with name and event.
        for (const LogListEntry &entry : entries)
            commands.emplace_back(new QormCmdUpdateLog(entry.id(), line->text(), entry.event(), entry.comments()));
    } else if (column == ColumnIn || column == ColumnOut) {
        auto *time = qobject_cast<TimecodeEdit *>(editor);
        if (!time)
            return;
        const Media::Timecode point = time->timecode();
        if (point == (column == ColumnIn ? edited->in() : edited->out()))
            return;
        // A time that does not fit changes nothing; once the user has finished typing it, they
        // are told why, once for that time.
        const QString refused = refusal(logging, column, point, entries);
        if (!refused.isEmpty()) {
            if (m_typing || !m_refusalNotice || (m_toldEditor == editor && m_toldPoint == point))
                return;
            // Remembered before the notice is shown: if showing it moves the focus and makes the
            // same editor commit again, that second call finds the time already told and stays
            // silent.
            m_toldEditor = editor;
            m_toldPoint = point;
            m_refusalNotice(tr("Timecode out of range"), refused + QLatin1Char(' ') + tr("Nothing was changed."));
            return;
        }
        // Asked here, once for all the rows and before anything changes; never inside a command.
        if (m_confirmTimeChange && !m_confirmTimeChange())
            return;
        // Each entry keeps its other end and its thumbnail. A new in point of 15 turns 10 to 20
        // into 15 to 20, and 12 to 30 into 15 to 30.
        for (const LogListEntry &entry : entries) {
            if (column == ColumnIn)
                commands.emplace_back(new QormCmdUpdateLog(entry.id(), point, entry.out(), entry.thumbnail()));
            else
                commands.emplace_back(new QormCmdUpdateLog(entry.id(), entry.in(), point, entry.thumbnail()));
        }
    } else if (column == ColumnComment) {
        auto *text = qobject_cast<QTextEdit *>(editor);
        if (!text || text->toPlainText() == edited->comments())
            return;
        for (const LogListEntry &entry : entries)
            commands.emplace_back(new QormCmdUpdateLog(entry.id(), entry.name(), entry.event(), text->toPlainText()));
    } else {
        return;
    }
    pushAll(std::move(commands));
}

void LoggingModelItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The popup follows the cell.
    if (auto *colour = qobject_cast<ColorEditor *>(editor))
        colour->updatePopupPos();
}

// Gives the widget the view knows as the editor, whether the signal came from a custom field's
// wrapper or from the editor itself. It relies on sender(), so it works only inside a slot called
// by a signal; otherwise the result is null and the callers do nothing.
QWidget *LoggingModelItemDelegate::senderEditor() const
{
    QObject *from = sender();
    if (auto *custom = qobject_cast<CustomUIWidget *>(from))
        return custom->widget();
    return qobject_cast<QWidget *>(from);
}

void LoggingModelItemDelegate::emitCommitData()
{
    QWidget *editor = senderEditor();
    if (!editor)
        return;
    // A time editor commits every keystroke; only its finished entry counts as the user's.
    m_typing = qobject_cast<TimecodeEdit *>(editor) != nullptr;
    // The view calls setModelData before this emit returns, so the flag covers exactly this
    // commit. It must be cleared right after, or the refusal of a finished time would stay silent
    // as well.
    emit commitData(editor);
    m_typing = false;
}

void LoggingModelItemDelegate::emitCommitDataAndClose()
{
    QWidget *editor = senderEditor();
    if (!editor)
        return;
    // The commit has to come first, because closing makes the view give up the editor and its
    // content. NoHint keeps the view from opening an editor on a neighbouring cell.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Lays the text out inside the layout passed in and returns the size it takes up, so the caller's
// layout is changed by the call.
QSizeF doTextLayout(QTextLayout &layout, int lineWidth)
{
    return UtilPainting::layOutText(layout, lineWidth);
}

// Measures the text only: the result starts at 0, 0 and the caller must place it. Of the rectangle
// passed in, just the width counts, as the line width; the painter is not used. With a style
// margin of 2, text 20.4 wide and 15 high gives 20 + 2 * 3 = 26 by 15, since the margin is added
// at the sides but not to the height.
QRect textRectangle(QPainter *, const QRect &rect, const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    const QSizeF size = doTextLayout(layout, rect.width());
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nullptr) + 1;
    return QRect(0, 0, qRound(size.width()) + 2 * margin, qRound(size.height()));
}

// Callers use the result as a test as well: a null sends them on to the built-in editors. The list
// holds guarded pointers, which turn null by themselves when a wrapper is destroyed.
CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &editors)
{
    return CustomUIWidget::forWidget(editor, editors);
}

} // namespace Logging
