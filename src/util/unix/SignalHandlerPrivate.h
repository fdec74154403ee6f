#pragma once

#include "util/unix/SignalHandler.h"

class QSocketNotifier;

namespace Util {

class SignalHandler::SignalHandlerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit SignalHandlerPrivate(SignalHandler *owner);

    // The process-wide socket pair: the Unix handler writes to [0], the notifier watches [1].
    static int signalFD[2];

    SignalHandler *q;
    QSocketNotifier *notifier = nullptr;

public slots:
    void handleSignal(int socket);
};

} // namespace Util
