#pragma once

#include <QObject>
#include <QTimer>

namespace Logging {

// The repeating timer of the log-entry flush, over a QTimer. Tests put in one of their own that
// fires when told and keeps the intervals it was started with.
class FlushTimer : public QObject
{
    Q_OBJECT

public:
    explicit FlushTimer(QObject *parent = nullptr);
    ~FlushTimer() override;

    // Starts again from now: the next timeout() comes one interval later, then every interval.
    virtual void start(int milliseconds);
    virtual void stop();
    virtual bool isActive() const;
    virtual int interval() const;

signals:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace Logging
