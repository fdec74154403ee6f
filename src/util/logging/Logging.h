#pragma once

#include <QObject>
#include <QString>

namespace Util {

// The switch of the main log: on calls createLog, off calls closeLog. SIGUSR1 switches it on
// and SIGUSR2 off where the signal handler delivers them. Destroying the switch closes and
// archives a log that is on.
class Logging : public QObject
{
    Q_OBJECT
public:
    class LoggingPrivate;

    explicit Logging(QObject *parent = nullptr);
    ~Logging() override;

    void setEnabled(bool on, const QString &name);
    bool isEnabled() const;

private:
    LoggingPrivate *d;
};

} // namespace Util
