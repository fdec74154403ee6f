#pragma once

// Header-only so the core library itself does not need Qt Network.
#include <QHostAddress>
#include <QString>

// Orders host addresses by their text form, code unit by code unit (10.0.0.2 before 9.0.0.1).
inline bool operator<(const QHostAddress &a, const QHostAddress &b)
{
    return a.toString() < b.toString();
}
