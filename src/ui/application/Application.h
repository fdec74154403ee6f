#pragma once

#include "util/startup/ApplicationMixin.h"

#include <QApplication>
#include <QString>

class ModalCalls;

namespace Util {

// The program's application object: the Qt GUI application with the shared start-up frame.
// It also remembers whether an administrator disconnected this user, and why, so that after
// the event loop the user is told why the program ended.
class Application : public QApplication, public ApplicationMixin
{
    Q_OBJECT

public:
    Application(const QString &name, int &argc, char **argv);
    ~Application() override;

    // The application object from its construction to its destruction; null outside that time.
    static Application *instance();

    void setDisconnectedByAdmin(bool disconnected, const QString &message);
    bool disconnectedByAdmin() const;
    QString adminMessage() const;

    // Tells a disconnected user why the program ended; nothing otherwise.
    void checkDisconnectedByAdmin();
    // After the event loop: closes this thread's database connections, then
    // checkDisconnectedByAdmin().
    void shutdown();

    // The modal boxes go through these calls; the real ones for null.
    void setModalCalls(ModalCalls *calls);

    // The database names shutdown() closes, in order.
    static const QStringList &databaseNames();

private:
    bool m_disconnectedByAdmin = false;
    QString m_adminMessage;
    ModalCalls *m_modalCalls = nullptr;
};

} // namespace Util
