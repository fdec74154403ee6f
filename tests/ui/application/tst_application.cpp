/*
 * Checks the application object's identity, the notice shown after an administrator's
 * disconnection, and what a shutdown does to database connections. The tests share the one
 * Util::Application that main() makes, so init() puts its state back before each of them. Message
 * boxes go to a scripted recorder, which lets the tests read the title, text and buttons without a
 * user. The shutdown test with a connection needs the MariaDB fixture server; the others do
 * without it.
 */
#include "ui/application/Application.h"

#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "database/core/Connection.h"

#include <QHostAddress>
#include <QTest>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // The flag and message live in the application object and would otherwise carry over from one
    // row to the next, as would the recorded boxes.
    void init()
    {
        m_calls.clear();
        Util::Application::instance()->setModalCalls(&m_calls);
        Util::Application::instance()->setDisconnectedByAdmin(false, QString());
    }

    void instanceAndNames()
    {
        QVERIFY(Util::Application::instance());
        QCOMPARE(static_cast<QCoreApplication *>(Util::Application::instance()), QCoreApplication::instance());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ApplicationTest"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Velmorant"));
        // The name comes from the meta object, which would name the base class if
        // Util::Application had no Q_OBJECT of its own.
        QCOMPARE(Util::Application::instance()->metaObject()->className(), "Util::Application");
    }

    void disconnectNotice_data()
    {
        QTest::addColumn<bool>("disconnected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text"); // empty: no box

        const QString base = QStringLiteral("You were disconnected by an administrator");
        QTest::newRow("not disconnected") << false << QString() << QString();
        // The flag alone decides: a message without it must not open a box.
        QTest::newRow("not disconnected, a message kept") << false << "later" << QString();
        QTest::newRow("empty message") << true << QString() << base;
        // The administrator's words follow the fixed sentence on a line of their own; with an
        // empty message, the line break goes too.
        QTest::newRow("message") << true << "Maintenance at six" << base + "\nMaintenance at six";
        QTest::newRow("markup stays text") << true << "<b>now</b> & then" << base + "\n<b>now</b> & then";
    }

    void disconnectNotice()
    {
        QFETCH(bool, disconnected);
        QFETCH(QString, message);
        QFETCH(QString, text);

        Util::Application::instance()->setDisconnectedByAdmin(disconnected, message);
        QCOMPARE(Util::Application::instance()->disconnectedByAdmin(), disconnected);
        Util::Application::instance()->checkDisconnectedByAdmin();
        if (text.isEmpty()) {
            QVERIFY(m_calls.boxes().isEmpty());
            // Without a box there is nothing further to compare, and constFirst() on an empty list
            // would be invalid.
            return;
        }
        QCOMPARE(m_calls.boxes().size(), 1);
        const ModalCalls::MessageBox box = m_calls.boxes().constFirst();
        QCOMPARE(box.title, QStringLiteral("Disconnected By Administrator"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!box.parent);
    }

    void shutdownClosesConnections_data()
    {
        QTest::addColumn<bool>("disconnected");
        QTest::newRow("without a disconnection") << false;
        QTest::newRow("disconnected by an administrator") << true;
    }

    // Opens a named connection and shuts down. The connection must be closed in both rows, and the
    // notice appears just in the row with the flag set.
    void shutdownClosesConnections()
    {
        QFETCH(bool, disconnected);
        const TestFixtures::ServerInfo server = TestFixtures::mariadb();
        if (!server.valid)
            QFAIL(qPrintable(server.reason));
        QVERIFY(Database::Connection::open(
            QHostAddress(server.host), server.port, server.user, server.password, QStringLiteral("admin")));
        QVERIFY(Database::Connection::instance(QStringLiteral("admin"))->connected());

        Util::Application::instance()->setDisconnectedByAdmin(disconnected, QStringLiteral("bye"));
        Util::Application::instance()->shutdown();
        QVERIFY(!Database::Connection::instance(QStringLiteral("admin"))->connected());
        QCOMPARE(m_calls.boxes().size(), disconnected ? 1 : 0);
    }

    // The instance is removed first, so one found afterwards could only have been made by the
    // shutdown itself.
    void shutdownMakesNoConnection()
    {
        Database::Connection::remove();
        Util::Application::instance()->shutdown();
        QVERIFY(!Database::Connection::haveInstance());
        QVERIFY(m_calls.boxes().isEmpty());
    }

private:
    ScriptedModalCalls m_calls;
};

// Written out because QTEST_MAIN would make a plain QApplication, while the tests need
// Util::Application.
int main(int argc, char **argv)
{
    // Set before the application object is made, since its construction already sets up the
    // screens.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    Util::Application app(QStringLiteral("ApplicationTest"), argc, argv);
    TestApplication test;
    const int result = QTest::qExec(&test, argc, argv);
    // The connection is removed while the application object still exists; after the return it
    // would be gone.
    Database::Connection::remove();
    return result;
}

#include "tst_application.moc"
