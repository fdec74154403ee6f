#include "ButtonActionConnector.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>

ButtonActionConnector::ButtonActionConnector(QAction *action, QAbstractButton *button, QObject *parent)
    : QObject(parent)
    , m_action(action)
    , m_button(button)
{
    if (action)
        connect(action, &QAction::changed, this, &ButtonActionConnector::onActionChanged);
    if (button)
        connect(button, &QAbstractButton::clicked, this, &ButtonActionConnector::onButtonClicked);
    onActionChanged();
}

void ButtonActionConnector::onActionChanged()
{
    if (!m_action || !m_button)
        return;
    m_button->setEnabled(m_action->isEnabled());
    if (m_button->isCheckable())
        m_button->setChecked(m_action->isChecked());
}

void ButtonActionConnector::onButtonClicked(bool checked)
{
    if (!m_action || !m_button)
        return;
    const QActionGroup *group = m_action->actionGroup();
    if (!group || !group->isExclusive() || checked) {
        m_action->activate(QAction::Trigger);
        return;
    }
    // The button of the checked action of an exclusive group cannot be unchecked by a click: one
    // of the group stays chosen.
    m_button->setChecked(true);
}
