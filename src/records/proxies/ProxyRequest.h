#pragma once

#include "records/proxies/ProxyData.h"

#include <QString>

namespace Proxy {

// A request to make a proxy of one clip: which clip, the file the proxy is to be written to
// and the proxy variant (its use among them).
class Request
{
public:
    Request() = default;
    Request(int clipId, const QString &proxyName, const Qorm::ProxyData &proxyData);

    int clipID() const { return m_clipId; }
    QString proxyName() const { return m_proxyName; }
    Qorm::ProxyData proxyData() const { return m_proxyData; }

private:
    int m_clipId = -1;
    QString m_proxyName;
    Qorm::ProxyData m_proxyData;
};

} // namespace Proxy
