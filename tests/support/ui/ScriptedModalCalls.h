#pragma once

#include "ui/modal/ModalCalls.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <functional>

// Modal calls a test answers: each message box takes the next scripted button, each drag runs
// the next scripted target (which sends the drag's events where it likes), each menu triggers
// the action of the next scripted text (an empty text closes it). Every call is recorded; a call
// nothing was scripted for is answered as Escape would (or the drag ignored, the menu closed)
// and listed in unexpected().
class ScriptedModalCalls : public ModalCalls
{
public:
    using DragTarget = std::function<Qt::DropAction(QDrag *drag)>;

    void answerNext(QMessageBox::StandardButton button) { m_answers << button; }
    void dragNext(const DragTarget &target) { m_targets << target; }
    void chooseNext(const QString &actionText) { m_choices << actionText; }

    // Every message box asked, in order.
    QList<MessageBox> boxes() const { return m_boxes; }
    int drags() const { return m_drags; }
    // The action texts of every menu shown, in order, with the position it was shown at.
    QList<QStringList> menus() const { return m_menus; }
    QList<QPoint> menuPositions() const { return m_menuPositions; }
    QStringList unexpected() const { return m_unexpected; }
    // Scripted answers and drags nothing asked for yet.
    int pending() const { return m_answers.size() + m_targets.size() + m_choices.size(); }
    void clear();

    QMessageBox::StandardButton messageBox(const MessageBox &box) override;
    Qt::DropAction drag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction) override;
    QAction *menu(QMenu *menu, const QPoint &globalPosition) override;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<DragTarget> m_targets;
    QList<MessageBox> m_boxes;
    int m_drags = 0;
    QStringList m_choices;
    QList<QStringList> m_menus;
    QList<QPoint> m_menuPositions;
    QStringList m_unexpected;
};
