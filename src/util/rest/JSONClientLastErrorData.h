#pragma once

#include <QString>

namespace Util {

// The outcome of a thread's last REST request. An empty error text means it succeeded.
struct JSONClientLastErrorData
{
    JSONClientLastErrorData() = default;
    JSONClientLastErrorData(const QString &error, const QString &details, int httpStatus, bool timedOut)
        : error(error)
        , details(details)
        , httpStatus(httpStatus)
        , timedOut(timedOut)
    {
    }

    QString error; // one-line summary of the failure
    QString details; // the server's reply text, or a fallback text
    int httpStatus = 0; // 0 when no status is known
    bool timedOut = false;
    // The request went through, but its reply is not what the call asked for (a sign-in page, an
    // error object, a list cut short); details then say what came instead.
    bool otherAnswer = false;
};

} // namespace Util
