/*
 * Saves a client's time-out, replaces it, and writes the saved one back on destruction, so nested
 * scopes on one client must end in reverse order.
 */
#include "util/rest/JSONClientTimeout.h"

#include "util/rest/JSONClient.h"

#include <limits>

namespace Util {

JSONClientTimeout::JSONClientTimeout()
    : m_client(nullptr)
    , m_changed(false)
    , m_savedSeconds(0)
{
}

JSONClientTimeout::JSONClientTimeout(JSONClient *client, unsigned int seconds)
    : m_client(client)
    , m_changed(false)
    , m_savedSeconds(0)
{
    if (!m_client || seconds == 0)
        return;
    m_savedSeconds = m_client->timeout();
    // Clamped before the cast: 4294967295 seconds gives 2147483647, not a negative number.
    m_client->setTimeout(int(qMin(seconds, unsigned(std::numeric_limits<int>::max()))));
    m_changed = true;
}

JSONClientTimeout::~JSONClientTimeout()
{
    if (m_client && m_changed)
        m_client->setTimeout(m_savedSeconds);
}

} // namespace Util
