#pragma once

#include <QHostAddress>

// The proxy file server the players stream proxies from. The admin server session fills it once
// it knows the file server's details; tests set it. Null until then.
namespace ProxyFileServer {

struct Address
{
    QHostAddress host;
    quint16 port = 0;
};

void set(const Address &address);
Address get();
// The stored address, else the host the service monitor knows for the file-serving HTTP
// service with the stored port; the host stays null when neither knows one.
Address resolve();

} // namespace ProxyFileServer
