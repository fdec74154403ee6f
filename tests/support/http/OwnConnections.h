#pragma once

#include <QString>

namespace TestHttp {

// The password of a client with connections of its own. Clients of one server and one set of
// credentials are shared by the thread, with their open connections; a test that has a stand-in
// cut connections (a reply closed halfway, or none at all) uses it, since the network layer may
// send a later test's request on a connection that is going away and report it closed. The
// stand-ins' fixed replies ask for no password.
inline QString ownConnectionsPassword()
{
    return QStringLiteral("secret, on connections of its own");
}

} // namespace TestHttp
