/*
 * Keeps one record of the last REST error per thread and turns the outcome of a request into it. A
 * JSONClientLastError built with a client clears the calling thread's record, and its setters then
 * replace that record whole through storeError. The JSONClient getters read the same thread-local
 * record, so they must run on the thread that made the request, and they see its latest error
 * whichever client it came from.
 */
#include "util/rest/JSONClientLastError.h"
#include "LibraryLogging.h"

#include "util/http/LogMasking.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClient.h"

#include <QDebug>

namespace Util {

QThreadStorage<JSONClientLastErrorData *> JSONClient::gErrorData_;

namespace {

// The body up to its first zero byte.
QByteArray bodyBytes(const QByteArray &body)
{
    const int end = body.indexOf('\0');
    return end < 0 ? body : body.left(end);
}

// Empty parts are left out: failure "GET failed", error text "timeout", status 504 and no body
// give "GET failed, http { error: timeout status code: 504 }".
QString summaryOf(
    const QString &failure, const QString &errorText, int httpStatus, const QByteArray &body, const QString &path)
{
    QString summary = failure + QLatin1String(", http {");
    if (!errorText.isEmpty())
        summary += QLatin1String(" error: ") + errorText;
    if (httpStatus > 0)
        summary += QStringLiteral(" status code: %1").arg(httpStatus);
    // The summary is the text that gets logged and shown: secrets in the body stay out of it.
    if (!body.isEmpty())
        summary += QLatin1String(" data :") + QString::fromUtf8(Http::bodyForLog(path, bodyBytes(body)));
    summary += QLatin1String(" }");
    return summary;
}

// The body is kept unmasked here, since responseValue parses it as JSON; only the summary goes to
// the log.
QString detailsOf(const QString &failure, const QString &errorText, const QByteArray &body)
{
    if (body.isEmpty())
        return failure + QLatin1Char(' ') + errorText;
    QString details = QString::fromUtf8(bodyBytes(body));
    // A reply that is a bare JSON string loses its outer quotes: "Not found" in quotes becomes
    // plain Not found. Each end is tested on its own.
    if (details.startsWith(QLatin1Char('"')))
        details.remove(0, 1);
    if (details.endsWith(QLatin1Char('"')))
        details.chop(1);
    return details;
}

void debugLine(const QString &text)
{
    qCDebug(lcLibrary).noquote() << "JSONClientLastError:" << text;
}

// The calling thread's record, created empty when it has none.
const JSONClientLastErrorData &record(QThreadStorage<JSONClientLastErrorData *> &store)
{
    if (!store.hasLocalData())
        store.setLocalData(new JSONClientLastErrorData);
    // The reference lasts only until this thread's record is next replaced, as QThreadStorage
    // deletes the old one.
    return *store.localData();
}

} // namespace

// A null client makes the scope inert: nothing is cleared here and every setter returns at once.
JSONClientLastError::JSONClientLastError(JSONClient *client)
    : m_client(client)
{
    if (m_client)
        JSONClient::clearError();
}

// The record outlives the scope, so the getters still work after it ends.
JSONClientLastError::~JSONClientLastError() = default;

void JSONClientLastError::set(const QString &message)
{
    if (!m_client)
        return;
    debugLine(message);
    JSONClient::storeError(JSONClientLastErrorData(message, message, 0, false));
}

// Leaves the error text empty, so didError is false afterwards while getHttpStatusCode gives this
// status.
void JSONClientLastError::set(int httpStatus)
{
    if (!m_client)
        return;
    JSONClient::storeError(JSONClientLastErrorData(QString(), QString(), httpStatus, false));
}

void JSONClientLastError::setOtherAnswer(const QString &error, const QString &words)
{
    if (!m_client)
        return;
    debugLine(error == words ? error : error + QLatin1String(": ") + words);
    // The status must be read before storeError replaces the record that holds it.
    JSONClientLastErrorData data(error, words, m_client->getHttpStatusCode(), false);
    data.otherAnswer = true;
    JSONClient::storeError(data);
}

void JSONClientLastError::set(const QString &failure, const QString &errorText, int httpStatus, bool timedOut,
    const QByteArray &body, const QString &path)
{
    if (!m_client)
        return;
    const QString summary = summaryOf(failure, errorText, httpStatus, body, path);
    debugLine(summary);
    JSONClient::storeError(JSONClientLastErrorData(summary, detailsOf(failure, errorText, body), httpStatus, timedOut));
}

void JSONClient::clearError()
{
    // A thread without a record already counts as having no error, so none is allocated.
    if (gErrorData_.hasLocalData())
        gErrorData_.setLocalData(new JSONClientLastErrorData);
}

void JSONClient::storeError(const JSONClientLastErrorData &data)
{
    // The copy is made before the old record is deleted, so data may refer to the current record.
    gErrorData_.setLocalData(new JSONClientLastErrorData(data));
}

bool JSONClient::didError() const
{
    return gErrorData_.hasLocalData() && !gErrorData_.localData()->error.isEmpty();
}

QString JSONClient::getError() const
{
    return record(gErrorData_).error;
}

QString JSONClient::responseValue(const QString &key) const
{
    const QString details = record(gErrorData_).details;
    if (!details.startsWith(QLatin1Char('{')))
        return details;
    const QVariantMap map = JSON::JSONToVariant(details.toUtf8()).toMap();
    const auto found = map.constFind(key);
    // Without the key, or when the text does not parse to an object, the caller gets the whole
    // details.
    return found == map.constEnd() ? details : found.value().toString();
}

QString JSONClient::getErrorResponseDetails() const
{
    return responseValue(QStringLiteral("details"));
}

QString JSONClient::getErrorResponseError() const
{
    return responseValue(QStringLiteral("error"));
}

QString JSONClient::getUserErrorMsg(bool wholeReply) const
{
    return wholeReply ? record(gErrorData_).details : getErrorResponseDetails();
}

bool JSONClient::didTimeout() const
{
    return record(gErrorData_).timedOut;
}

int JSONClient::getHttpStatusCode() const
{
    return record(gErrorData_).httpStatus;
}

bool JSONClient::didAnswerOtherwise() const
{
    return didError() && record(gErrorData_).otherAnswer;
}

} // namespace Util
