#pragma once

#include <QComboBox>
#include <QStringList>

// A combo box for choosing several entries at once: every entry of its list carries a check box,
// a click on an entry toggles it and leaves the list open, and the closed box shows the labels of
// the checked entries joined by ", ". Entries live in the box's own QStandardItemModel: the label
// as display text, the value as user data.
class CheckListComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CheckListComboBox(QWidget *parent = nullptr);

    // Checks exactly the entries whose label, or else whose value, the list names.
    void setChecked(const QStringList &values);
    // In row order.
    QStringList userLabelsOfCheckedItems() const;
    // The values of the checked entries in row order; an entry without a value gives its label.
    QStringList checkedItems() const;

    void showPopup() override;
    void hidePopup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The list closed; the checks may have changed.
    void popupClosed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressedInList = false;
};
