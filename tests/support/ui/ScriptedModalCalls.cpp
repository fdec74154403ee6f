/*
 * Answers modal calls from queues of scripted replies instead of waiting for a user. A call takes
 * the first reply of its kind's queue, so replies must be queued in the order the calls will come.
 * When the queue is empty, the call is noted as unexpected and gets a fallback result, which lets
 * the test run on and report it afterwards.
 */
#include "ScriptedModalCalls.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

void ScriptedModalCalls::clear()
{
    m_answers.clear();
    m_targets.clear();
    m_boxes.clear();
    m_drags = 0;
    m_choices.clear();
    m_menus.clear();
    m_menuPositions.clear();
    m_unexpected.clear();
    m_files.clear();
    m_fileDialogs.clear();
    m_dialogs.clear();
}

QMessageBox::StandardButton ScriptedModalCalls::messageBox(const MessageBox &box)
{
    m_boxes << box;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    m_unexpected << QStringLiteral("message box \"%1\": %2").arg(box.title, box.text);
    // What Escape gives.
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        // The first button the box really has wins: Yes and No give No, a lone Ok gives Ok.
        if (box.buttons & button)
            return button;
    }
    return QMessageBox::NoButton;
}

Qt::DropAction ScriptedModalCalls::drag(QDrag *drag, Qt::DropActions, Qt::DropAction)
{
    ++m_drags;
    // The scripted function plays the drop target: it gets the QDrag, can read its data, and
    // returns the action the drag's source will see.
    if (!m_targets.isEmpty())
        return m_targets.takeFirst()(drag);
    m_unexpected << QStringLiteral("drag");
    return Qt::IgnoreAction;
}

QAction *ScriptedModalCalls::menu(QMenu *menu, const QPoint &globalPosition)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        texts << action->text();
    m_menus << texts;
    m_menuPositions << globalPosition;
    if (m_choices.isEmpty()) {
        m_unexpected << QStringLiteral("menu: %1").arg(texts.join(QStringLiteral(", ")));
        return nullptr;
    }
    const QString choice = m_choices.takeFirst();
    // An empty choice stands for a menu closed without a pick; it is used up but not noted as
    // unexpected.
    if (choice.isEmpty())
        return nullptr;
    for (QAction *action : actions) {
        // The text must match whole, including any & mnemonic mark. A disabled action is passed
        // over, so choosing one ends as unexpected below.
        if (action->text() == choice && action->isEnabled()) {
            action->trigger();
            return action;
        }
    }
    m_unexpected << QStringLiteral("menu without \"%1\": %2").arg(choice, texts.join(QStringLiteral(", ")));
    return nullptr;
}

QString ScriptedModalCalls::fileDialog(const QString &caption, const QString &place, const QString &filter)
{
    m_fileDialogs << QStringList {caption, place, filter};
    if (!m_files.isEmpty())
        return m_files.takeFirst();
    m_unexpected << QStringLiteral("file dialog \"%1\"").arg(caption);
    return QString();
}

QString ScriptedModalCalls::openFileName(
    QWidget *, const QString &caption, const QString &folder, const QString &filter)
{
    return fileDialog(caption, folder, filter);
}

QString ScriptedModalCalls::saveFileName(QWidget *, const QString &caption, const QString &path, const QString &filter)
{
    return fileDialog(caption, path, filter);
}

int ScriptedModalCalls::exec(QDialog *dialog)
{
    // The scripted function works on the dialog itself, and its return value becomes the result
    // code.
    if (!m_dialogs.isEmpty())
        return m_dialogs.takeFirst()(dialog);
    m_unexpected << QStringLiteral("dialog \"%1\"").arg(dialog->windowTitle());
    return QDialog::Rejected;
}
