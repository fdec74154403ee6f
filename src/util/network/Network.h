#pragma once

#include <QHostAddress>
#include <QString>
#include <QVector>

// Facts about this computer's network connections.
namespace Network {

// One interface as the reports see it; taken from QNetworkInterface, or built by tests.
struct InterfaceSnapshot
{
    struct Entry
    {
        QHostAddress ip;
        QHostAddress netmask;
        QHostAddress broadcast;
    };

    QString name;
    QString humanReadableName;
    QString hardwareAddress;
    bool up = false;
    bool loopback = false;
    QVector<Entry> entries;
};

// The system's interfaces in its own order.
QVector<InterfaceSnapshot> interfaceSnapshots();

// One line per address entry of every interface that is up and not loopback.
QString networkInfo();
QString networkInfo(const QVector<InterfaceSnapshot> &interfaces);

// A warning for every entry whose broadcast address is not of the expected form; empty when all is well.
QString networkWarnings();
QString networkWarnings(const QVector<InterfaceSnapshot> &interfaces);

} // namespace Network
