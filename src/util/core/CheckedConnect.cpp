#include "util/core/CheckedConnect.h"

#include <QObject>

bool checked_connect(
    const QObject *sender, const char *signal, const QObject *receiver, const char *method, Qt::ConnectionType type)
{
    return static_cast<bool>(QObject::connect(sender, signal, receiver, method, type));
}
