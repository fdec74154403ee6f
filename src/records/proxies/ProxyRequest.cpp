/*
 * Stores the clip id, file name and proxy variant as given, without checks.
 */
#include "records/proxies/ProxyRequest.h"

namespace Proxy {

Request::Request(int clipId, const QString &proxyName, const Qorm::ProxyData &proxyData)
    : m_clipId(clipId)
    , m_proxyName(proxyName)
    , m_proxyData(proxyData)
{
}

} // namespace Proxy
