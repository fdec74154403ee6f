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
    // The next file dialog gives the path (empty: the user cancelled).
    void fileNext(const QString &path) { m_files << path; }
    // The next dialog run is handed to the function, which answers for the user and gives the
    // dialog's result.
    using DialogAnswer = std::function<int(QDialog *dialog)>;
    void dialogNext(const DialogAnswer &answer) { m_dialogs << answer; }

    // Every message box asked, in order.
    QList<MessageBox> boxes() const { return m_boxes; }
    int drags() const { return m_drags; }
    // The action texts of every menu shown, in order, with the position it was shown at.
    QList<QStringList> menus() const { return m_menus; }
    QList<QPoint> menuPositions() const { return m_menuPositions; }
    QStringList unexpected() const { return m_unexpected; }
    // Scripted answers and drags nothing asked for yet.
    int pending() const
    {
        return m_answers.size() + m_targets.size() + m_choices.size() + m_files.size() + m_dialogs.size();
    }
    // Every file dialog asked: its caption, folder or path, and filter.
    QList<QStringList> fileDialogs() const { return m_fileDialogs; }
    void clear();

    QMessageBox::StandardButton messageBox(const MessageBox &box) override;
    Qt::DropAction drag(QDrag *drag, Qt::DropActions supported, Qt::DropAction defaultAction) override;
    QAction *menu(QMenu *menu, const QPoint &globalPosition) override;
    QString openFileName(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter) override;
    int exec(QDialog *dialog) override;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<DragTarget> m_targets;
    QList<MessageBox> m_boxes;
    int m_drags = 0;
    QStringList m_choices;
    QList<QStringList> m_menus;
    QList<QPoint> m_menuPositions;
    QStringList m_unexpected;
    QStringList m_files;
    QList<QStringList> m_fileDialogs;
    QList<DialogAnswer> m_dialogs;

    QString fileDialog(const QString &caption, const QString &place, const QString &filter);
};
