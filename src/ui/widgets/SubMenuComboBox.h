#pragma once

#include <QComboBox>
#include <QMap>
#include <QPersistentModelIndex>

class ModalCalls;
class QAction;
class QMenu;

// A combo box over a tree-shaped model whose popup is a menu of the whole tree: an item with
// children is a sub-menu, every other item an entry. Choosing an entry makes that item the
// current one, with its siblings as the box's items. The copy key copies the highlighted entry's
// text. The choice is reported through QComboBox's own signals.
class SubMenuComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit SubMenuComboBox(QWidget *parent = nullptr);
    ~SubMenuComboBox() override;

    // The menu runs through these calls; the real ones when none are given.
    void setModalCalls(ModalCalls *calls);

    void showPopup() override;
    void hidePopup() override;
    // The menu of one level of the model.
    QMenu *buildMenu(QWidget *parent, const QModelIndex &parentIndex, const QString &title);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The menu while the popup runs; null otherwise.
    QMenu *menu() const { return m_menu; }

private:
    void endMenu();

    ModalCalls *m_calls = nullptr;
    QMenu *m_menu = nullptr;
    QMap<QAction *, QPersistentModelIndex> m_entries;
};
