#include "util/rest/ReplyShape.h"

#include "util/json/JSON.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace Util {

namespace {

// How much of a body is looked at for a page's marks and title, and how long outside words in
// the description may be.
constexpr int scannedBytes = 64 * 1024;
constexpr int titleLength = 60;
constexpr int errorLength = 80;
constexpr int wordsLength = 200;

QString translated(const char *text)
{
    return QCoreApplication::translate("Util::ReplyShape", text);
}

// Outside words on one line, cut at length characters.
QString oneLine(const QString &text, int length)
{
    const QString line = text.simplified();
    return line.size() > length ? line.left(length) + QStringLiteral("...") : line;
}

QByteArray leading(const QByteArray &body)
{
    int start = 0;
    // A byte-order mark and blanks before the first character.
    if (body.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < body.size()
        && (body.at(start) == ' ' || body.at(start) == '\t' || body.at(start) == '\r' || body.at(start) == '\n'))
        ++start;
    return body.mid(start, scannedBytes);
}

// The text of a page's <title> element; empty when it has none.
QString pageTitle(const QByteArray &head)
{
    const QByteArray lower = head.toLower();
    const int open = lower.indexOf("<title");
    if (open < 0)
        return QString();
    const int start = lower.indexOf('>', open);
    if (start < 0)
        return QString();
    const int end = lower.indexOf("</title", start);
    if (end < 0)
        return QString();
    return oneLine(QString::fromUtf8(head.mid(start + 1, end - start - 1)), titleLength);
}

// Whether JSON text ends inside a string, an object or an array: it was cut short. Text that
// closes more than it opens, or goes on after its value, is broken rather than short.
bool endsEarly(const QByteArray &text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth < 0)
                return false;
        }
    }
    return inString || depth > 0;
}

// The words an error object carries: its "error" text, or the "message", "details" or
// "description" of an "error" object.
QString errorWords(const QVariantMap &map)
{
    const QVariant error = map.value(QStringLiteral("error"));
    if (error.type() == QVariant::String)
        return error.toString();
    const QVariantMap inner = error.toMap();
    for (const char *key : {"message", "details", "description"}) {
        const QVariant words = inner.value(QLatin1String(key));
        if (words.type() == QVariant::String)
            return words.toString();
    }
    return QString();
}

// An error object as its words say it.
QString errorObjectShape(const QVariantMap &map)
{
    const QString words = oneLine(errorWords(map), errorLength);
    return words.isEmpty() ? translated("an error object") : translated("an error object (\"%1\")").arg(words);
}

QString undecoded(const QByteArray &body)
{
    const QByteArray head = leading(body);
    if (head.isEmpty())
        return translated("an empty reply");
    if (head.startsWith('<')) {
        const QByteArray lower = head.toLower();
        if (!lower.contains("<html") && !lower.startsWith("<!doctype html"))
            return translated("markup");
        const QString title = pageTitle(head);
        return title.isEmpty() ? translated("a web page") : translated("a web page titled \"%1\"").arg(title);
    }
    if (head.startsWith('{') || head.startsWith('[')) {
        // JSON where another form was asked for (a data stream): an error object is told by its
        // words, as a JSON read tells it.
        const QJsonDocument document = JSON::readDocument(body);
        if (!document.isNull()) {
            const QVariant json = document.toVariant();
            return isErrorObject(json) ? errorObjectShape(json.toMap()) : translated("JSON");
        }
    }
    if (head.startsWith('{') || head.startsWith('[') || head.startsWith('"'))
        return endsEarly(body) ? translated("JSON cut short") : translated("broken JSON");
    return translated("a reply that does not read");
}

} // namespace

bool isErrorObject(const QVariant &value)
{
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    const auto error = map.constFind(QStringLiteral("error"));
    if (error == map.constEnd())
        return false;
    return error->userType() == QMetaType::QVariantMap || (map.size() == 1 && !error->isNull());
}

QString replyShape(const QByteArray &body, const QVariant &value)
{
    if (!value.isValid())
        return undecoded(body);
    if (isErrorObject(value))
        return errorObjectShape(value.toMap());
    switch (value.userType()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return translated("a single record");
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return translated("a list");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return translated("a text");
    case QMetaType::Bool:
        return translated("true or false");
    case QMetaType::Nullptr:
        return translated("null");
    default:
        break;
    }
    if (value.isNull())
        return translated("null");
    return value.canConvert<double>() ? translated("a number") : translated("a value of another kind");
}

QString otherAnswer(const QString &who, const QByteArray &body, const QVariant &value, const QString &what)
{
    return translated("%1 answered with %2, not %3").arg(who, replyShape(body, value), what);
}

QString statusReason(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 413:
        return QStringLiteral("Content Too Large");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QString();
    }
}

bool isMarkup(const QString &text)
{
    return leading(text.left(scannedBytes).toUtf8()).startsWith('<');
}

QString failureWords(int status, const QString &details)
{
    if (isMarkup(details)) {
        const QString reason = statusReason(status);
        return reason.isEmpty() ? translated("an error page") : reason;
    }
    return oneLine(details, wordsLength);
}

} // namespace Util
