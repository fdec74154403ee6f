#include "records/mappings/XPathCheck.h"

#include <QAbstractMessageHandler>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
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

} // namespace

QString queryText(const QString &match)
{
    static const QRegularExpression prefixExpression(QStringLiteral("([^:/]+):"));
    QString declarations;
    QSet<QString> prefixes;
    QRegularExpressionMatchIterator it = prefixExpression.globalMatch(match);
    while (it.hasNext()) {
        const QString prefix = it.next().captured(1);
        if (prefixes.contains(prefix))
            continue;
        prefixes.insert(prefix);
        declarations += QStringLiteral("declare namespace %1 = \"%2\";\n").arg(prefix, QStringLiteral("dummyURI"));
    }
    return declarations + match;
}

bool isValidXPath(const QString &match)
{
    SilentMessageHandler handler;
    QXmlQuery query;
    query.setMessageHandler(&handler);
    query.setFocus(QStringLiteral("<dummy></dummy>"));
    query.setQuery(queryText(match), QUrl());
    return query.isValid();
}

} // namespace XPathCheck
} // namespace Qorm
