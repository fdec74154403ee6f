#pragma once

#include <QByteArray>
#include <QString>

namespace Util {

class JSONClient;

// The scope a caller opens around REST calls: binding it to a client clears the calling
// thread's last-error record, which the verbs then fill through it. Destroying it leaves
// the record as it is, for the caller to read.
class JSONClientLastError
{
public:
    // Unbound (null client): records nothing.
    explicit JSONClientLastError(JSONClient *client = nullptr);
    virtual ~JSONClientLastError();
    JSONClientLastError(const JSONClientLastError &) = delete;
    JSONClientLastError &operator=(const JSONClientLastError &) = delete;

    // The caller's own failure message; the details repeat it.
    void set(const QString &message);
    // A successful request answered with the given status.
    void set(int httpStatus);
    // A failed request: the failure text, the HTTP client's error text, the status, whether
    // it timed out, and the reply body.
    void set(const QString &failure, const QString &errorText, int httpStatus, bool timedOut, const QByteArray &body);

    JSONClient *client() const { return m_client; }

private:
    JSONClient *m_client;
};

} // namespace Util
