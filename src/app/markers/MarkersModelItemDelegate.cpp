#include "MarkersModelItemDelegate.h"
#include "MarkersModelItemDelegatePrivate.h"
#include "Panel.h"
#include "PanelPrivate.h"

#include "LibraryLogging.h"

#include "interchange/nle/NLE.h"
#include "media/core/Timecode.h"
#include "model/custom/CustomField.h"
#include "model/customui/CustomUI.h"
#include "model/markers/MarkerListEntry.h"
#include "model/markers/MarkersModel.h"
#include "model/markers/QormCmdUpdateSequenceMarker.h"
#include "model/undo/QormUndoStack.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/time/TimecodeEdit.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyle>

#include <memory>
#include <vector>

namespace Markers {

namespace {

// The markers model behind the model a view hands over, and the index in it; null when the
// model is neither that model nor a proxy over it.
MarkersModel *markersModel(const QAbstractItemModel *model, const QModelIndex &index, QModelIndex *sourceIndex)
{
    if (auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model)) {
        auto *source = qobject_cast<MarkersModel *>(proxy->sourceModel());
        if (source && sourceIndex)
            *sourceIndex = index.model() == proxy ? proxy->mapToSource(index) : QModelIndex();
        return source;
    }
    auto *source = qobject_cast<MarkersModel *>(const_cast<QAbstractItemModel *>(model));
    if (source && sourceIndex)
        *sourceIndex = index.model() == source ? index : QModelIndex();
    return source;
}

} // namespace

MarkersModelItemDelegate::MarkersModelItemDelegatePrivate::MarkersModelItemDelegatePrivate(
    MarkersModelItemDelegate *delegate)
    : QObject(delegate)
    , m_delegate(delegate)
{
}

void MarkersModelItemDelegate::MarkersModelItemDelegatePrivate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    emit m_delegate->commitData(editor);
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void MarkersModelItemDelegate::MarkersModelItemDelegatePrivate::emitCommitData()
{
    QObject *from = sender();
    QWidget *editor = nullptr;
    if (auto *custom = qobject_cast<CustomUIWidget *>(from))
        editor = custom->widget();
    else
        editor = qobject_cast<QWidget *>(from);
    if (editor)
        emit m_delegate->commitData(editor);
}

MarkersModelItemDelegate::MarkersModelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , d(new MarkersModelItemDelegatePrivate(this))
{
}

// The private object is a child and goes with the delegate.
MarkersModelItemDelegate::~MarkersModelItemDelegate() = default;

void MarkersModelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != MarkersModel::ColumnColour) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (option.version >= 4 && option.type == QStyleOption::SO_ViewItem) {
        QStyleOptionViewItem copy = option;
        initStyleOption(&copy, index);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, option.widget);
    }
    painter->save();
    const QVariant value = index.data(Qt::UserRole);
    m_handlePainter.paint(painter, option.rect, value.canConvert<QColor>() ? value.value<QColor>() : QColor());
    painter->restore();
}

QWidget *MarkersModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QModelIndex sourceIndex;
    if (MarkersModel *markers = markersModel(index.model(), index, &sourceIndex)) {
        const CustomModelField field = markers->customData(sourceIndex);
        if (!field.name.isEmpty()) {
            // Check boxes toggle through the model.
            if (field.type == QVariant::Bool)
                return nullptr;
            if (CustomUIWidget *custom = CustomUIWidget::createFor(Qorm::CustomField(field.field), false)) {
                QWidget *widget = custom->widget();
                if (!widget) {
                    qCWarning(lcLibrary) << "MarkersModelItemDelegate::createEditor - no widget for custom field";
                    delete custom;
                    return QStyledItemDelegate::createEditor(parent, option, index);
                }
                widget->setParent(parent);
                connect(custom, &CustomUIWidget::valueChanged, d, &MarkersModelItemDelegatePrivate::emitCommitData);
                // A text field ends its editing itself: the cell closes then, as after Return in a line edit.
                if (auto *text = qobject_cast<WrappingTextEdit *>(widget)) {
                    connect(text, &WrappingTextEdit::editingFinished, d,
                        &MarkersModelItemDelegatePrivate::commitAndCloseEditor);
                }
                if (widget->accessibleName().isEmpty())
                    widget->setAccessibleName(field.name);
                m_customEditors.append(custom);
                return widget;
            }
        }
    }

    const QString header
        = index.model() ? index.model()->headerData(index.column(), Qt::Horizontal).toString() : QString();
    QWidget *editor = nullptr;
    switch (index.column()) {
    case MarkersModel::ColumnTime: {
        auto *time = new TimecodeEdit(parent);
        // Every change is committed while the editor is open.
        connect(time, &TimecodeEdit::timecodeChanged, d, &MarkersModelItemDelegatePrivate::emitCommitData);
        editor = time;
        break;
    }
    case MarkersModel::ColumnColour: {
        auto *colour = new ColorEditor(parent);
        colour->setPixmap(MarkerHandlePainter::handle());
        colour->setColors(NLE::markerColours());
        const QVariant value = index.data(Qt::EditRole);
        colour->setColor(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
        connect(colour, &ColorEditor::editingFinished, d, &MarkersModelItemDelegatePrivate::commitAndCloseEditor);
        colour->setAccessibleName(header);
        colour->open();
        return colour;
    }
    default:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
        break;
    }
    if (editor && !header.isEmpty())
        editor->setAccessibleName(header);
    return editor;
}

void MarkersModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customEditors)) {
        // Through the editor, so that other users' text stays text.
        custom->setValue(value);
    } else if (auto *colour = qobject_cast<ColorEditor *>(editor)) {
        colour->setColor(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
    } else if (auto *time = qobject_cast<TimecodeEdit *>(editor)) {
        time->setTimecode(value.canConvert<Media::Timecode>() ? value.value<Media::Timecode>() : Media::Timecode());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void MarkersModelItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor reloaded while a command runs commits nothing: no push could be taken then.
    if (QormCmd::pushBlocked())
        return;
    QModelIndex sourceIndex;
    MarkersModel *markers = markersModel(model, index, &sourceIndex);
    if (!markers)
        return;

    // Custom values are no commands: they go to the model, for the edited cell only.
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customEditors)) {
        model->setData(index, custom->value(), Qt::EditRole);
        return;
    }

    const MarkerListEntry edited = markers->entry(sourceIndex);
    if (edited.id() < 0)
        return;
    MarkerListEntry changed = edited;
    switch (index.column()) {
    case MarkersModel::ColumnTime: {
        auto *time = qobject_cast<TimecodeEdit *>(editor);
        if (!time)
            return;
        changed.time = time->timecode();
        if (changed.time == edited.time)
            return;
        break;
    }
    case MarkersModel::ColumnColour: {
        auto *colour = qobject_cast<ColorEditor *>(editor);
        if (!colour)
            return;
        changed.color = colour->color();
        if (changed.color == edited.color)
            return;
        break;
    }
    case MarkersModel::ColumnComment: {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        changed.comment = line->text();
        if (changed.comment == edited.comment)
            return;
        break;
    }
    default:
        return;
    }

    // The selected markers, in the order of the selection, as the model holds them now.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(model);
    QList<MarkerListEntry> targets;
    for (const QModelIndex &row : selectedRows()) {
        QModelIndex source;
        if (proxy && row.model() == proxy)
            source = proxy->mapToSource(row);
        else if (row.model() == markers)
            source = row;
        const MarkerListEntry entry = markers->entry(source);
        if (source.isValid() && entry.id() >= 0 && !targets.contains(entry))
            targets << entry;
    }
    // A row edited outside the selection (a click or key on an unselected cell) is the one meant.
    if (!targets.contains(edited))
        targets = {edited};

    std::vector<std::unique_ptr<QormCmd>> commands;
    for (const MarkerListEntry &entry : qAsConst(targets)) {
        const int column = index.column();
        commands.emplace_back(
            new QormCmdUpdateSequenceMarker(entry.id(), column == MarkersModel::ColumnTime ? changed.time : entry.time,
                column == MarkersModel::ColumnColour ? changed.color : entry.color,
                column == MarkersModel::ColumnComment ? changed.comment : entry.comment));
    }
    QormUndoStack::instance()->pushAll(std::move(commands), tr("Update Markers"));
}

void MarkersModelItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The popup follows the cell.
    if (auto *colour = qobject_cast<ColorEditor *>(editor))
        colour->updatePopupPos();
}

QModelIndexList MarkersModelItemDelegate::selectedRows() const
{
    // The panel whose table this is (its private half owns the delegate), else the process's.
    if (auto *owner = qobject_cast<Panel::PanelPrivate *>(parent()))
        return owner->panel->selectedRows();
    if (Panel *panel = Panel::instance())
        return panel->selectedRows();
    return {};
}

CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &editors)
{
    return CustomUIWidget::forWidget(editor, editors);
}

} // namespace Markers
