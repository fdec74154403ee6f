#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;

// Keeps a push button in step with an action: the button's enabled (and, when checkable, checked)
// state follows the action, and a click triggers it. Text, icon and tool tip stay the button's.
// Neither the action nor the button is owned.
class ButtonActionConnector : public QObject
{
    Q_OBJECT

public:
    ButtonActionConnector(QAction *action, QAbstractButton *button, QObject *parent = nullptr);

public slots:
    void onActionChanged();
    void onButtonClicked(bool checked);

private:
    QPointer<QAction> m_action;
    QPointer<QAbstractButton> m_button;
};
