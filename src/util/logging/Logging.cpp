/*
 * Switches the main log on and off, by direct call or by Unix signal. The private object gets
 * signals from the signal handler's instance and answers them through setEnabled with the stored
 * name, so both routes share one check and one state.
 */
#include "util/logging/Logging.h"
#include "LibraryLogging.h"

#include "util/logging/Log.h"
#include "util/logging/LoggingPrivate.h"
#include "util/unix/SignalHandler.h"

#include <QDebug>

#include <signal.h>

namespace Util {

Logging::LoggingPrivate::LoggingPrivate(Logging *owner)
    : QObject(owner)
    , q(owner)
{
    installSignalHandler(userSignals(), SignalHandler::handler);
    connect(SignalHandler::instance(), &SignalHandler::unixSignalReceived, this, &LoggingPrivate::onSignalReceived);
}

Logging::LoggingPrivate::~LoggingPrivate()
{
    // Runs from the owner's QObject destructor, when the Logging part is already gone, so it
    // closes the log directly and not through q.
    if (enabled)
        closeLog();
}

void Logging::LoggingPrivate::onSignalReceived(int signalNumber)
{
    if (signalNumber == SIGUSR1)
        q->setEnabled(true, name);
    else if (signalNumber == SIGUSR2)
        q->setEnabled(false, name);
}

Logging::Logging(QObject *parent)
    : QObject(parent)
    , d(new LoggingPrivate(this))
{
}

// The private part is a child and goes with the QObject tree.
Logging::~Logging() = default;

void Logging::setEnabled(bool on, const QString &name)
{
    // While the log is on, a call with another name neither reopens it nor stores that name.
    if (on == d->enabled)
        return;
    if (on) {
        qCInfo(lcLibrary) << "Enable logging (" << name << ")";
        createLog(name, LogMode::FileAndConsole, 0);
    } else {
        qCInfo(lcLibrary) << "Disable logging (" << name << ")";
        closeLog();
    }
    d->enabled = on;
    d->name = name;
}

bool Logging::isEnabled() const
{
    return d->enabled;
}

} // namespace Util
