#pragma once

#include <QObject>

class QHeaderView;

// Whether the user holds a mouse button down on a header: a section's edge dragged resizes it a
// step at a time, and what costs to follow each step (pictures read again to fit a wider column)
// waits for released(). A resize by the program, or by the keyboard, is never held. Goes with
// the header.
class HeaderHold : public QObject
{
    Q_OBJECT

public:
    explicit HeaderHold(QHeaderView *header);

    bool isHeld() const { return m_held; }

signals:
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_held = false;
};
