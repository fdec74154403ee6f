/*
 * Draws and edits the cells of the asset metadata tables, which may show the model through a
 * filter proxy. Painting, editor creation and toggling first map the view's index back to the
 * metadata model, so rows are compared by the model's numbering and not by the filtered one.
 * Loading and saving an editor work on the view's own index and choose the widget by its type.
 * Cells and editors that need no special handling go to the Qt base class.
 */
#include "AssetMetaDataModelItemDelegate.h"

#include "ui/assetmetadata/AssetMetaDataModel.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QTextEdit>

namespace {

// The metadata model's own index behind a table's index, or an invalid one for other models.
QModelIndex sourceIndex(const QModelIndex &index)
{
    // Looks through one proxy at most: a proxy on top of another proxy gives the invalid index,
    // and so does an index without a model, because qobject_cast passes null on.
    const QAbstractItemModel *model = index.model();
    if (qobject_cast<const AssetMetaData::Model *>(model))
        return index;
    if (const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model)) {
        if (qobject_cast<const AssetMetaData::Model *>(proxy->sourceModel()))
            return proxy->mapToSource(index);
    }
    return QModelIndex();
}

const AssetMetaData::Model *metaDataModel(const QModelIndex &source)
{
    return qobject_cast<const AssetMetaData::Model *>(source.model());
}

bool isToggle(const QModelIndex &source)
{
    // The validity test comes first: for an invalid index metaDataModel returns null, which must
    // not be followed.
    return source.isValid() && metaDataModel(source)->isToggleable(source);
}

} // namespace

CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &widgets)
{
    // A QPointer turns null when its widget is destroyed, so dead entries are skipped and need not
    // be taken off the list.
    for (const QPointer<CustomUIWidget> &widget : widgets) {
        if (widget && widget->widget() == editor)
            return widget.data();
    }
    return nullptr;
}

AssetMetaDataModelItemDelegate::AssetMetaDataModelItemDelegate(QObject *parent, bool searchable)
    : QStyledItemDelegate(parent)
    , m_searchable(searchable)
{
}

void AssetMetaDataModelItemDelegate::emitCommitData()
{
    // Relies on sender(), so it has to be reached through a signal of the editor itself; in a
    // direct call the view would be handed a null editor.
    emit commitData(qobject_cast<QWidget *>(sender()));
}

void AssetMetaDataModelItemDelegate::emitCommitDataAndClose()
{
    QWidget *editor = qobject_cast<QWidget *>(sender());
    // The value is committed first, because closing lets the view dispose of the editor and its
    // text.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void AssetMetaDataModelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    if (!isToggle(source) || option.type != QStyleOption::SO_ViewItem || option.version < 4) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The toggle cells show their text only; a click switches the text's form.
    QStyleOptionViewItem item = option;
    // Filled from the source index, while rectangle and state stay those of the view's option.
    // This call sets the check indicator flag for a cell with a check state, so the flag can be
    // cleared only afterwards.
    initStyleOption(&item, source);
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

QWidget *AssetMetaDataModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    // Compared in the model's rows: a filtered table can show the comment in a row with another
    // number.
    if (!source.isValid() || source.row() != AssetMetaData::Model::FieldComment)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (m_searchable) {
        auto *editor = new SearchableTextEdit(parent);
        editor->setAccessibleName(tr("Comment"));
        // Committed as the editor the view knows, not as its inner text edit, which the view
        // would not find.
        auto *self = const_cast<AssetMetaDataModelItemDelegate *>(this);
        connect(editor->textEdit(), &WrappingTextEdit::editingFinished, self, [self, editor] {
            emit self->commitData(editor);
            emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        });
        return editor;
    }
    auto *editor = new WrappingTextEdit(parent);
    editor->setAccessibleName(tr("Comment"));
    connect(editor, &WrappingTextEdit::editingFinished, this, &AssetMetaDataModelItemDelegate::emitCommitDataAndClose);
    return editor;
}

void AssetMetaDataModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // setModelData tries the widget kinds in the same order, so that a value is read back from the
    // widget it was loaded into. Custom widgets get the display value, text editors the edit
    // value.
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customWidgets)) {
        custom->setValue(index.data(Qt::DisplayRole));
        return;
    }
    if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        text->setPlainText(index.data(Qt::EditRole).toString());
        return;
    }
    if (m_searchable) {
        if (auto *searchable = qobject_cast<SearchableTextEdit *>(editor)) {
            searchable->setText(index.data(Qt::EditRole).toString());
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void AssetMetaDataModelItemDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (CustomUIWidget *custom = customWidgetForEditor(editor, m_customWidgets)) {
        model->setData(index, custom->value(), Qt::EditRole);
        return;
    }
    if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        model->setData(index, text->toPlainText(), Qt::EditRole);
        return;
    }
    if (m_searchable) {
        if (auto *searchable = qobject_cast<SearchableTextEdit *>(editor)) {
            model->setData(index, searchable->toText(), Qt::EditRole);
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// A toggle reacts anywhere in its cell, where the base class would want the click inside a check
// box, which paint leaves out. The new state goes straight to the metadata model, past the proxy.
bool AssetMetaDataModelItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QModelIndex source = sourceIndex(index);
    if (!isToggle(source))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *sourceModel = const_cast<QAbstractItemModel *>(source.model());
    const Qt::ItemFlags flags = sourceModel->flags(source);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant state = source.data(Qt::CheckStateRole);
    if (!state.isValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The release before a double-click has toggled already.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Three-state cells step from 0 to 1 to 2 and back to 0: unchecked, partly checked, checked.
    // Two-state cells take any value but Checked as off, so 0 and 1 both lead to 2.
    int next;
    if (flags & Qt::ItemIsTristate)
        next = (state.toInt() + 1) % 3;
    else
        next = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return sourceModel->setData(source, next, Qt::CheckStateRole);
}
