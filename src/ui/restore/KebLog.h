#pragma once

#include <QTextBrowser>

namespace Keb {

class Server;

// The archive server's notifications and the archive session's connection changes, as a log.
// Notifications are the server's text: shown as text, a paragraph of class goodNews (green) or
// badNews (red) keeping its colour.
class KebLog : public QTextBrowser
{
    Q_OBJECT

public:
    // Follows the process-wide archive session.
    explicit KebLog(QWidget *parent = nullptr);
    // Follows the given session; none for null.
    KebLog(QWidget *parent, Server *server);

    // The paragraph a notification is shown as.
    static QString paragraphOf(const QString &notification);

public slots:
    void onNotification(const QString &text);
    void onConnectionChanged(bool connected);
};

} // namespace Keb
