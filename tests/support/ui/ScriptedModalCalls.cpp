#include "ScriptedModalCalls.h"

void ScriptedModalCalls::clear()
{
    m_answers.clear();
    m_targets.clear();
    m_boxes.clear();
    m_drags = 0;
    m_unexpected.clear();
}

QMessageBox::StandardButton ScriptedModalCalls::messageBox(const MessageBox &box)
{
    m_boxes << box;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    m_unexpected << QStringLiteral("message box \"%1\": %2").arg(box.title, box.text);
    // What Escape gives.
    for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (box.buttons & button)
            return button;
    }
    return QMessageBox::NoButton;
}

Qt::DropAction ScriptedModalCalls::drag(QDrag *drag, Qt::DropActions, Qt::DropAction)
{
    ++m_drags;
    if (!m_targets.isEmpty())
        return m_targets.takeFirst()(drag);
    m_unexpected << QStringLiteral("drag");
    return Qt::IgnoreAction;
}
