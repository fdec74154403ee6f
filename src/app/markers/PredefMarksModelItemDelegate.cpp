/*
 * Draws and edits the cells of the predefined-markers table, with special handling for the colour
 * and key columns and the standard behaviour for the rest. When an edit ends, setModelData reads
 * the value back from the editor by column and passes it to the model's setData. A key first has
 * to pass isShortCutAllowed, which looks at the sandbox for other commands and at the model's rows
 * for other markers. A refused key never reaches the model, so the row keeps the one it had.
 */
#include "app/markers/PredefMarksModelItemDelegate.h"
#include "app/markers/PredefMarksModel.h"

#include "interchange/nle/NLE.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorPainter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace {

const QPixmap &paintedHandle()
{
    // Loaded on the first call, because a QPixmap needs the application object, which does not
    // exist yet during static initialisation.
    static const QPixmap handle(QStringLiteral(":/style/marker-handle"));
    return handle;
}

const QPixmap &editorHandle()
{
    static const QPixmap handle(QStringLiteral(":/style/marker-handle"));
    return handle;
}

void warn(ModalCalls *calls, const QString &title, const QString &text)
{
    ModalCalls::warning(calls, nullptr, title, text, QMessageBox::Ok);
}

// Whether the key may become the key of the row: not reserved elsewhere and no other command's.
bool isShortCutAllowed(ModalCalls *calls, const PredefMarksModel *model, int row, const QKeySequence &key)
{
    // An empty key is refused without a warning, so a marker's key cannot be cleared through the
    // editor.
    if (key.isEmpty())
        return false;
    QString owner;
    if (ShortCutsSandbox *sandbox = model->shortCuts()) {
        const ShortCut holder = sandbox->getShortCutByKey(key);
        if (!holder.isEmpty()) {
            // The first two parts of the id name its section:
            // "logging/predefined_markers/marker_3" gives "logging/predefined_markers".
            const bool predefined = holder.id().section(QLatin1Char('/'), 0, 1)
                == PredefinedMarkersSettings::PREDEFINED_MARKERS_SHORTCUT_SECTION;
            // A holder among the predefined markers is not counted here, since it may be the very
            // row being edited. The scan of the rows below settles that case.
            if (!predefined) {
                owner = holder.name();
                if (!holder.isEditable()) {
                    warn(calls, PredefMarksModel::tr("Reserved"),
                        PredefMarksModel::tr("%1 is a reserved shortcut key. It cannot be used")
                            .arg(key.toString(QKeySequence::NativeText)));
                    return false;
                }
            }
        }
    }
    // Skips the edited row, so entering its present key again is allowed. It also covers a model
    // without a sandbox, where clashes between markers are the ones that can be found.
    if (owner.isEmpty()) {
        const QList<PredefinedMarkerProperties> markers = model->markerList();
        for (int i = 0; i < markers.size(); ++i) {
            if (i != row && markers.at(i).keySequence == key) {
                // Counted from 0, to match the command names the model writes into the sandbox.
                owner = PredefMarksModel::tr("Predefined marker ") + QString::number(i);
                break;
            }
        }
    }
    if (owner.isEmpty())
        return true;
    warn(calls, PredefMarksModel::tr("In use"),
        PredefMarksModel::tr("%1 is currently assigned to \"%2\".").arg(key.toString(QKeySequence::NativeText), owner));
    return false;
}

} // namespace

PredefMarksModelItemDelegate::PredefMarksModelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void PredefMarksModelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != PredefMarksModel::ColourColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The base class would draw the cell's value as well, so just the item panel is drawn here,
    // which keeps the background and selection in the widget's style. The option is const and is
    // copied for initStyleOption to fill.
    QStyleOptionViewItem panel(option);
    initStyleOption(&panel, index);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

    // The view uses the same painter for the following cells, so its state is put back afterwards.
    painter->save();
    const QColor colour = index.data(Qt::UserRole).value<QColor>();
    ColorPainter(paintedHandle(), colour).paint(painter, option.rect, QColor());
    painter->restore();
}

QWidget *PredefMarksModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == PredefMarksModel::ShortcutColumn) {
        auto *editor = new ShortCutLineEdit(parent);
        editor->setAccessibleName(PredefMarksModel::tr("Shortcut"));
        editor->setIgnoreKeycodes({Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Escape});
        return editor;
    }
    if (index.column() == PredefMarksModel::ColourColumn) {
        auto *editor = new ColorEditor(parent);
        editor->setAccessibleName(PredefMarksModel::tr("Colour"));
        editor->setPixmap(editorHandle());
        editor->setColors(NLE::markerColours());
        // The view calls setEditorData only after this method has returned, so the colour has to
        // be set here for the editor to have it when it opens.
        editor->setColor(index.data(Qt::EditRole).value<QColor>());
        editor->open();
        return editor;
    }
    // For a text value the standard factory creates a QLineEdit, which is the type setModelData
    // expects for the comment. The result may be null, hence the check before naming it.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setAccessibleName(PredefMarksModel::tr("Comment"));
    return editor;
}

void PredefMarksModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() == PredefMarksModel::ColourColumn) {
        if (auto *colourEditor = qobject_cast<ColorEditor *>(editor)) {
            colourEditor->setColor(index.data(Qt::EditRole).value<QColor>());
            return;
        }
    }
    if (index.column() == PredefMarksModel::ShortcutColumn) {
        if (auto *keyEditor = qobject_cast<ShortCutLineEdit *>(editor)) {
            keyEditor->setSequence(index.data(Qt::EditRole).value<QKeySequence>());
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PredefMarksModelItemDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The key check needs the marker list and the sandbox, which a plain item model does not
    // offer. With another model, such as a proxy, nothing is written.
    auto *markers = qobject_cast<PredefMarksModel *>(model);
    if (!markers)
        return;
    switch (index.column()) {
    case PredefMarksModel::CommentColumn:
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            markers->setData(index, line->text(), Qt::EditRole);
        break;
    case PredefMarksModel::ColourColumn:
        if (auto *colourEditor = qobject_cast<ColorEditor *>(editor))
            markers->setData(index, colourEditor->color(), Qt::EditRole);
        break;
    case PredefMarksModel::ShortcutColumn:
        if (auto *keyEditor = qobject_cast<ShortCutLineEdit *>(editor)) {
            const QKeySequence key = keyEditor->sequence();
            if (isShortCutAllowed(m_calls, markers, index.row(), key))
                markers->setData(index, key, Qt::EditRole);
        }
        break;
    default:
        break;
    }
}

void PredefMarksModelItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class places the editor over the cell first; the popup is updated afterwards so
    // that it follows the new geometry.
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto *colourEditor = qobject_cast<ColorEditor *>(editor))
        colourEditor->updatePopupPos();
}
