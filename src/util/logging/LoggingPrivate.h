/*
 * Holds the state of the log switch and receives the signals that flip it.
 */
#pragma once

#include "util/logging/Logging.h"

namespace Util {

class Logging::LoggingPrivate : public QObject
{
    Q_OBJECT
public:
    explicit LoggingPrivate(Logging *owner);
    ~LoggingPrivate() override;

    Logging *q;
    bool enabled = false;
    // The log name for a signal that arrives before setEnabled has stored one.
    QString name = QStringLiteral("auto");

public slots:
    void onSignalReceived(int signalNumber);
};

} // namespace Util
