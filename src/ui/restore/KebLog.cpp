/*
 * Turns server notifications and connection changes into paragraphs appended to a read-only text
 * view. Notification text is escaped on its way through paragraphOf, and a colour class it carries
 * is matched by rules in the document's style sheet.
 */
#include "ui/restore/KebLog.h"

#include "ui/sessions/KebServer.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

namespace Keb {

KebLog::KebLog(QWidget *parent)
    : KebLog(parent, Server::instance())
{
}

KebLog::KebLog(QWidget *parent, Server *server)
    : QTextBrowser(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With a null server nothing is connected, and lines arrive just through direct calls of the
    // slots.
    if (server) {
        connect(server, &Server::notification, this, &KebLog::onNotification);
        connect(server, &Server::connectionChanged, this, &KebLog::onConnectionChanged);
    }
    auto *document = new QTextDocument(this);
    // The default style sheet affects HTML inserted after it is set, so it is in place before the
    // first append.
    document->setDefaultStyleSheet(QStringLiteral("p.goodNews { color: green; } p.badNews { color: red; } "));
    setDocument(document);
}

QString KebLog::paragraphOf(const QString &notification)
{
    // The one form of markup the server's notifications carry that is kept: its colour class.
    static const QRegularExpression classed(
        QStringLiteral("^\\s*<p\\s+class\\s*=\\s*[\"'](goodNews|badNews)[\"']\\s*>(.*)</p>\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = classed.match(notification);
    // The body is escaped even when the class is kept: a bold tag inside a goodNews paragraph
    // shows as typed, in green.
    if (match.hasMatch())
        return QStringLiteral("<p class=\"%1\">%2</p>").arg(match.captured(1), match.captured(2).toHtmlEscaped());
    return QStringLiteral("<p>%1</p>").arg(notification.toHtmlEscaped());
}

void KebLog::onNotification(const QString &text)
{
    append(paragraphOf(text));
}

void KebLog::onConnectionChanged(bool connected)
{
    append(QStringLiteral("<b>Connection changed: %1</b>")
               .arg(connected ? QStringLiteral("connected") : QStringLiteral("disconnected")));
}

} // namespace Keb
