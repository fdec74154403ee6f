#pragma once

namespace Util {

class JSONClient;

// Gives a client another time-out for the scope's lifetime. The client itself changes, so
// every thread using it sees the new time-out meanwhile.
class JSONClientTimeout
{
public:
    JSONClientTimeout();
    // A null client or 0 seconds change nothing.
    JSONClientTimeout(JSONClient *client, unsigned int seconds);
    ~JSONClientTimeout();
    JSONClientTimeout(const JSONClientTimeout &) = delete;
    JSONClientTimeout &operator=(const JSONClientTimeout &) = delete;

private:
    JSONClient *m_client;
    bool m_changed;
    int m_savedSeconds;
};

} // namespace Util
