#include "records/mappings/XPathCheck.h"

#include <QAbstractMessageHandler>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QXmlName>
#include <QXmlQuery>

namespace Qorm {
namespace XPathCheck {

namespace {

// A match that does not compile is a finding of the validation, not a message of the log.
class SilentMessageHandler : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType, const QString &, const QUrl &, const QSourceLocation &) override { }
};

// The distinct texts before a ":" (and after the last "/" or ":" before it), in order.
QStringList prefixesOf(const QString &match)
{
    static const QRegularExpression prefixExpression(QStringLiteral("([^:/]+):"));
    QStringList prefixes;
    QRegularExpressionMatchIterator it = prefixExpression.globalMatch(match);
    while (it.hasNext()) {
        const QString prefix = it.next().captured(1);
        if (!prefixes.contains(prefix))
            prefixes << prefix;
    }
    return prefixes;
}

} // namespace

QString queryText(const QString &match)
{
    QString declarations;
    for (const QString &prefix : prefixesOf(match))
        declarations += QStringLiteral("declare namespace %1 = \"%2\";\n").arg(prefix, QStringLiteral("dummyURI"));
    return declarations + match;
}

bool isValidXPath(const QString &match)
{
    // A declaration of a prefix that is no name is a syntax error, and the query compiler
    // crashes on some of them (p' for one) instead of saying so.
    for (const QString &prefix : prefixesOf(match)) {
        if (!QXmlName::isNCName(prefix))
            return false;
    }
    SilentMessageHandler handler;
    QXmlQuery query;
    query.setMessageHandler(&handler);
    query.setFocus(QStringLiteral("<dummy></dummy>"));
    query.setQuery(queryText(match), QUrl());
    return query.isValid();
}

} // namespace XPathCheck
} // namespace Qorm
