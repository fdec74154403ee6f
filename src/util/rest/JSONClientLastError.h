#pragma once

#include <QByteArray>
#include <QString>

namespace Util {

class JSONClient;

// What a call expects its replies to hold; each kind has its own cap on the body's size
// (JSONClient::maxReplyBytes).
enum class ReplyKind { Records, Image, File };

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
    // A request that went through but whose reply is not what the call asked for (a sign-in
    // page, an error object, a list cut short): the error callers compare, and for people the
    // words that say what came instead (the details). The request's status stays.
    void setOtherAnswer(const QString &error, const QString &words);
    // A failed request: the failure text, the HTTP client's error text, the status, whether
    // it timed out, and the reply body. The summary (getError() and its log line) shows the body
    // masked and cut, or only its size when the request's path names a secret; the details keep
    // the server's message whole.
    void set(const QString &failure, const QString &errorText, int httpStatus, bool timedOut, const QByteArray &body,
        const QString &path = QString());

    JSONClient *client() const { return m_client; }

    // The kind of reply the scope's requests expect; Records unless told.
    void setReplyKind(ReplyKind kind) { m_replyKind = kind; }
    ReplyKind replyKind() const { return m_replyKind; }

private:
    JSONClient *m_client;
    ReplyKind m_replyKind = ReplyKind::Records;
};

} // namespace Util
