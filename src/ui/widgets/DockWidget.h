#pragma once

#include <QDockWidget>

class QTimer;

// A dock whose closing waits 200 ms, so that releasing Escape in that time calls it off.
class DockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit DockWidget(const QString &title, QWidget *parent = nullptr);
    ~DockWidget() override;

    // The timer of a pending close.
    QTimer *closeTimer() const { return m_timer; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QTimer *m_timer;
};
