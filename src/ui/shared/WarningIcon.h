#pragma once

#include <QObject>
#include <QString>
#include <Qt>

class ModalCalls;
class QWidget;

// A small warning sign painted into a widget, placed by an alignment and a padding. Hovering it
// shows the message as a tool tip; clicking it shows the message in a warning box. An empty
// message hides the sign. The icon is a child of the widget it decorates.
class WarningIcon : public QObject
{
    Q_OBJECT

public:
    class WarningIconImpl;

    explicit WarningIcon(QWidget *widget);
    ~WarningIcon() override;

    QString message() const;
    void setMessage(const QString &message);
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    int padding() const;
    // Takes effect at the next repaint.
    void setPadding(int padding);

    // Where the warning box is shown; null (the default) shows a real one.
    void setModalCalls(ModalCalls *calls);

private:
    WarningIconImpl *d;
};
