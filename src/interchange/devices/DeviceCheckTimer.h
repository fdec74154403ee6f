#pragma once

#include <QObject>

class QTimer;

// The single-shot timer of the monitor's validity checks; tests give one they fire themselves.
class DeviceCheckTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DeviceCheckTimer() override;
    virtual void start(int milliseconds) = 0;

signals:
    void timeout();
};

class QtDeviceCheckTimer : public DeviceCheckTimer
{
    Q_OBJECT

public:
    explicit QtDeviceCheckTimer(QObject *parent = nullptr);
    void start(int milliseconds) override;

private:
    QTimer *m_timer;
};
