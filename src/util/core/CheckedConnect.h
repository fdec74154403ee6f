#pragma once

#include <qnamespace.h>

class QObject;

// Connects by signature (SIGNAL()/SLOT() texts) and tells whether the connection was made;
// a failure is reported by Qt's own warning only.
bool checked_connect(const QObject *sender, const char *signal, const QObject *receiver, const char *method,
    Qt::ConnectionType type = Qt::AutoConnection);
