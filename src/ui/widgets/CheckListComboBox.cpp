/*
 * Turns a combo box into a list of check boxes that stays open while entries are ticked, and shows
 * the labels of the ticked entries in the closed box. The check states live in the items of the
 * model, and every query and repaint reads them from there. This works with a QStandardItemModel;
 * with another model nothing counts as checked. An event filter on the popup list does the
 * toggling in place of the combo box.
 */
#include "CheckListComboBox.h"

#include "LibraryLogging.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace {

const QString gSeparator = QStringLiteral(", ");

} // namespace

CheckListComboBox::CheckListComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // After the box's own popup handling, so that this filter sees the releases first.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

// A value may name an entry by its label or by its user data. Entries not named are unchecked, so
// the call replaces the whole selection.
void CheckListComboBox::setChecked(const QStringList &values)
{
    if (auto *items = qobject_cast<QStandardItemModel *>(model())) {
        for (int row = 0; row < items->rowCount(); ++row) {
            QStandardItem *item = items->item(row);
            if (!item)
                continue;
            const bool checked = values.contains(item->text()) || values.contains(item->data(Qt::UserRole).toString());
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            item->setCheckable(true);
        }
    }
    // Has to follow the loop, as the text is made from the new states. It matters for an editable
    // box only; paintEvent() makes the text of others.
    setEditText(userLabelsOfCheckedItems().join(gSeparator));
}

QStringList CheckListComboBox::userLabelsOfCheckedItems() const
{
    QStringList labels;
    if (auto *items = qobject_cast<QStandardItemModel *>(model())) {
        for (int row = 0; row < items->rowCount(); ++row) {
            const QStandardItem *item = items->item(row);
            if (item && item->checkState() == Qt::Checked)
                labels << item->text();
        }
    }
    return labels;
}

// An entry stands for its user data, or for its label if it has none: "Camera A" with the data
// "cam_a" gives "cam_a".
QStringList CheckListComboBox::checkedItems() const
{
    QStringList values;
    if (auto *items = qobject_cast<QStandardItemModel *>(model())) {
        for (int row = 0; row < items->rowCount(); ++row) {
            const QStandardItem *item = items->item(row);
            if (!item || item->checkState() != Qt::Checked)
                continue;
            const QString value = item->data(Qt::UserRole).toString();
            qCDebug(lcLibrary) << "item:" << item->data(Qt::UserRole) << item->text();
            values << (value.isEmpty() ? item->text() : value);
        }
    }
    return values;
}

void CheckListComboBox::showPopup()
{
    // Reset before the list opens, so that a press left over from an earlier opening does not make
    // the first release count as a click.
    m_pressedInList = false;
    // Entries may have been added since setChecked(), so all are made checkable at each opening.
    if (auto *items = qobject_cast<QStandardItemModel *>(model())) {
        for (int row = 0; row < items->rowCount(); ++row) {
            if (QStandardItem *item = items->item(row))
                item->setCheckable(true);
        }
    }
    QComboBox::showPopup();
}

void CheckListComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // eventFilter() sends the same signal when the list loses its focus, so a receiver has to bear
    // it more than once.
    emit popupClosed();
}

bool CheckListComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view() && watched != view()->viewport())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        emit popupClosed();
        return false;
    case QEvent::MouseButtonPress:
        m_pressedInList = true;
        // Passed on, so that the list handles the press itself.
        return false;
    case QEvent::MouseButtonRelease: {
        // The release of the click that opened the list lands on the entry under the pointer:
        // only a click in the list toggles.
        const bool clicked = m_pressedInList;
        m_pressedInList = false;
        const QModelIndex index = view()->currentIndex();
        if (clicked && index.isValid()) {
            auto *items = qobject_cast<QStandardItemModel *>(model());
            // A partly checked entry becomes unchecked, like a checked one.
            if (QStandardItem *item = items ? items->item(index.row(), index.column()) : nullptr)
                item->setCheckState(item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
            // Sent here because the combo box does not see the release. The state has changed by
            // then, so a receiver reads the new selection from checkedItems().
            emit activated(index.row());
        }
        // Taken in every case: the list stays open and the current entry stays.
        return true;
    }
    default:
        return false;
    }
}

// Replaces the combo box's own painting, which would show the current entry alone: with "A" and
// "C" checked the box reads "A, C".
void CheckListComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = userLabelsOfCheckedItems().join(gSeparator);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
