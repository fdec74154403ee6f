// A setting changed while the settings database does not answer, in real windows: the program's
// start-up runs in a child of this test against qorm-standin on free ports, and the stand-in's
// own MariaDB server is stopped (SIGSTOP by its pid) and let go on (SIGCONT) while the child runs.
//
// A first run waits until the window shows the stored settings, the toolbar without "Remove log
// entry"; the server stops; the child ticks "Show on the toolbar" for it (what the settings
// dialog's OK then does) and closes the window. The close says that the change is not stored in
// the settings database yet and is kept on this computer, and the child closes it at that word:
// the program ends while the server is still stopped, and the server still holds no toolbar. The
// server goes on; the next start shows the toolbar with the button, and the server holds the
// user's toolbar. Where the data folder cannot be made (a file in its place), the close says that
// the change cannot be kept there either and is lost if the program closes, as it then is.
//
// Another Zuredi holds the lock of the file for as long as its disk takes (this test holds it):
// the start says it waits for that lock, not for the database, and goes on; the close says the
// change cannot be kept, naming the lock, and the program ends. A disk that does not end a sync
// while the close keeps the change: the program ends all the same, saying that it waited on the
// disk.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/zuredi/Startup.h"
#include "database/settings/UnstoredSettings.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "util/settings/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--away-child";
const char RemoveEntry[] = "logging/clear_in_out_points";
const char ToolbarKey[] = "shortcuts/toolbars/1";

QElapsedTimer &closing()
{
    static QElapsedTimer timer;
    return timer;
}

// Whether the window's toolbar shows the "Remove log entry" button.
QString toolbarShows(QMainWindow *window)
{
    auto *toolbar = window->findChild<QormToolbar *>();
    QAction *action = ShortCuts::instance()->getAction(QLatin1String(RemoveEntry));
    if (!toolbar || !action)
        return QStringLiteral("no toolbar");
    return toolbar->actions().contains(action) ? QStringLiteral("remove button") : QStringLiteral("no remove button");
}

// In the window. "change": once the stored settings are shown, says "ready" and the toolbar,
// waits for "stopped" on standard input, ticks the button's "Show on the toolbar" as the
// settings dialog does, closes the window and says the box the close shows before closing it.
// "lock": the same, the start's box said as it names the lock. "slowdisk": the same, with the
// disk ending no sync from "stopped" on.
// "show": once the stored settings are shown, says the toolbar and the window's notice and
// closes the window. "damaged": as "show", with the file of settings kept on this computer
// damaged before the start.
class AwayRoad : public QObject
{
public:
    AwayRoad(QMainWindow *window, const QString &road)
        : QObject(window)
        , m_window(window)
        , m_road(road)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { tick(); });
        m_poll.start(50);
    }

private:
    void tick()
    {
        if (!m_ready) {
            if (!Settings::instance()->storeLoaded(Settings::DatabaseStore))
                return;
            m_ready = true;
            LoginDriver::say(QStringLiteral("toolbar: ") + toolbarShows(m_window));
            if (m_road == QLatin1String("show") || m_road == QLatin1String("damaged")) {
                auto *notice = m_window->findChild<QLabel *>(QStringLiteral("windowNotice"));
                LoginDriver::say(QStringLiteral("notice: ") + (notice ? notice->text() : QStringLiteral("none")));
                m_poll.stop();
                m_window->close();
                return;
            }
            LoginDriver::say(QStringLiteral("ready"));
            return;
        }
        if (!m_changed) {
            QString line;
            if (!m_lines.takeLine(&line) || line != QLatin1String("stopped"))
                return;
            m_changed = true;
            // The disk ends no sync from here: what the close keeps waits on it.
            if (m_road == QLatin1String("slowdisk"))
                holdTheDisk();
            ShortCutsSandbox sandbox(m_window->findChild<QormToolbar *>());
            ShortCut record = sandbox.getShortCut(QLatin1String(RemoveEntry));
            record.onToolbar = true;
            sandbox.setShortCut(record);
            sandbox.applyChanges();
            LoginDriver::say(QStringLiteral("changed: ") + toolbarShows(m_window));
            // Not from inside this timer's tick: the close may wait in a box.
            QTimer::singleShot(0, m_window, &QWidget::close);
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            QAbstractButton *close = box ? box->button(QMessageBox::Close) : nullptr;
            if (!close || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                continue;
            m_poll.stop();
            LoginDriver::say(QStringLiteral("close box: %1").arg(Road::boxWords(box)));
            closing().start();
            RealWindows::click(close);
            return;
        }
    }

    static void holdTheDisk()
    {
        Qorm::UnstoredSettings::setFault([](const QString &step) {
            if (step == QLatin1String("sync")) {
                static std::mutex never;
                static std::condition_variable ends;
                std::unique_lock<std::mutex> lock(never);
                ends.wait(lock, [] { return false; });
            }
            return 0;
        });
    }

    QMainWindow *m_window;
    const QString m_road;
    Road::NextLines m_lines;
    QTimer m_poll;
    bool m_ready = false;
    bool m_changed = false;
};

// In the start: the box that says what the start waits for, said once it names the lock.
void sayTheLockBox()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->objectName() == QLatin1String("databaseWaitBox") && box->isVisible()
                && box->text().contains(QLatin1String("holds the lock"))) {
                poll->stop();
                LoginDriver::say(QStringLiteral("start box: ") + box->text());
                return;
            }
        }
    });
    poll->start(20);
}

// The child: the program's run with the real login dialog against the stand-in on the ports of
// argv[3]; argv[2] names the road.
int runChild(int argc, char **argv)
{
    const QString road = QString::fromLatin1(argv[2]);
    if (!Road::useStandInPorts(argv[3]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 4);
    int count = int(arguments.size()) - 1;
    Startup::setLoginDialog([road] {
        if (road == QLatin1String("damaged")) {
            // Before the settings store starts on it.
            const QString kept = Qorm::UnstoredSettings::defaultPath();
            QDir().mkpath(QFileInfo(kept).path());
            QFile file(kept);
            if (file.open(QIODevice::WriteOnly))
                file.write("not a file of unstored settings");
        }
        LoginDriver::driveLogin(QString(), [road](QMainWindow *window) { new AwayRoad(window, road); });
        const int accepted = Startup::runZurediLoginDialog();
        if (road == QLatin1String("lock"))
            sayTheLockBox();
        return accepted;
    });
    // Said also when the program ends at once.
    return LoginDriver::runSayingAtTheEnd(count, arguments.data(), [](int) {
        QStringList lines;
        if (closing().isValid())
            lines << QStringLiteral("closed in: %1 ms").arg(closing().elapsed());
        return lines;
    });
}

} // namespace

class TestSettingsAway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void changeOverACloseWithoutTheDatabase_data();
    void changeOverACloseWithoutTheDatabase();
    void unreadableKeptFileToldInTheWindow();
    void lockHeldByAnotherZuredi();
    void slowDiskAtTheClose();

private:
    // A run of a road that changes the toolbar ("change", "lock", "slowdisk") while the database
    // is stopped, to its end, which must be a normal one; the server's toolbar is none before.
    void changeWithTheDatabaseStopped(Road::DrivenChild &child, const QTemporaryDir &home, const char *road);
    QString databaseValue(const QString &key) const;
    pid_t databasePid() const;
    // The first column of the first row, through the server's socket; empty on failure.
    QString query(const QString &statement) const;
    // The demo user's stored toolbar, in hexadecimal; empty when none is stored.
    QString storedToolbar() const;
    void startChild(Road::DrivenChild &child, const QTemporaryDir &home, const char *road);
    static QByteArray ending(Road::DrivenChild &child);

    QTemporaryDir m_state;
    Road::StandInRun m_standIn;
    pid_t m_stopped = 0;
};

void TestSettingsAway::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString failure
        = m_standIn.start(QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), 240000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + QString::fromLocal8Bit(m_standIn.report())));
    QCOMPARE(query(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

void TestSettingsAway::cleanup()
{
    if (m_stopped > 0)
        ::kill(m_stopped, SIGCONT);
    m_stopped = 0;
}

QString TestSettingsAway::databaseValue(const QString &key) const
{
    QFile file(QDir(m_state.filePath(QStringLiteral("stack"))).filePath(QStringLiteral("mariadb/server.env")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

pid_t TestSettingsAway::databasePid() const
{
    QFile file(QDir(m_state.filePath(QStringLiteral("stack"))).filePath(QStringLiteral("mariadb/mariadbd.pid")));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toLong()) : 0;
}

QString TestSettingsAway::query(const QString &statement) const
{
    QProcess client;
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + databaseValue(QStringLiteral("socket")),
            QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-e"), statement});
    if (!client.waitForFinished(30000))
        return {};
    return QString::fromUtf8(client.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString TestSettingsAway::storedToolbar() const
{
    return query(
        QStringLiteral("SELECT HEX(v.setting_value) FROM settings.settings_values v JOIN settings.settings_keys k "
                       "ON k.key_id=v.key_id JOIN settings.users u ON u.user_id=v.user_id WHERE k.keystring='%1' "
                       "AND u.user='demo'")
            .arg(QLatin1String(ToolbarKey)));
}

void TestSettingsAway::startChild(Road::DrivenChild &child, const QTemporaryDir &home, const char *road)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standIn.certificate);
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), QLatin1String(road), m_standIn.ports.toList(), QStringLiteral("-admin"),
            QStringLiteral("127.0.0.1")});
}

QByteArray TestSettingsAway::ending(Road::DrivenChild &child)
{
    // The whole story, kept in the build folder for people to look at.
    return child.ending(
        QDir(QStringLiteral(STORY_DIR))
            .filePath(QStringLiteral("zuredi-settingsaway-%1.log").arg(QLatin1String(QTest::currentTestFunction()))));
}

void TestSettingsAway::changeOverACloseWithoutTheDatabase_data()
{
    QTest::addColumn<bool>("diskTakesIt");
    QTest::newRow("kept on this computer") << true;
    // The data folder is a file: the change cannot be kept there either.
    QTest::newRow("lost, and the close says so") << false;
}

void TestSettingsAway::changeWithTheDatabaseStopped(
    Road::DrivenChild &child, const QTemporaryDir &home, const char *road)
{
    query(QStringLiteral("DELETE FROM settings.settings_values WHERE key_id IN (SELECT key_id FROM "
                         "settings.settings_keys WHERE keystring='%1')")
              .arg(QLatin1String(ToolbarKey)));
    QVERIFY(storedToolbar().isEmpty());
    startChild(child, home, road);
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("ready")) || child.ended(), child.report().constData(), 120000);
    QVERIFY2(child.said(QStringLiteral("ready")), ending(child).constData());
    QCOMPARE(child.line(QStringLiteral("toolbar: ")), QStringLiteral("no remove button"));

    m_stopped = databasePid();
    QVERIFY(m_stopped > 0 && ::kill(m_stopped, SIGSTOP) == 0);
    child.process.write("stopped\n");
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 120000);
    QVERIFY2(
        child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0, ending(child).constData());
    QCOMPARE(child.line(QStringLiteral("changed: ")), QStringLiteral("remove button"));
    // What the child wrote to its standard error, whole.
    child.report();
}

void TestSettingsAway::changeOverACloseWithoutTheDatabase()
{
    QFETCH(bool, diskTakesIt);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QFile data(home.filePath(QStringLiteral("data")));
    if (!diskTakesIt)
        QVERIFY(data.open(QIODevice::WriteOnly));
    const auto keptFiles = [&home] {
        QStringList found;
        QDirIterator files(
            home.path(), {QStringLiteral("unstored-settings")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << files.next();
        return found;
    };
    {
        Road::DrivenChild child;
        changeWithTheDatabaseStopped(child, home, "change");
        if (QTest::currentTestFailed())
            return;
        const QString box = child.line(QStringLiteral("close box: "));
        // One setting or several, as the store still had them when the database stopped.
        QVERIFY2(box.contains(QLatin1String("not stored in it yet"))
                && (diskTakesIt
                        ? box.contains(QRegularExpression(QStringLiteral("(It is|They are) kept on this computer")))
                        : box.contains(
                            QRegularExpression(QStringLiteral("(it is|they are) lost if Zuredi closes now")))),
            ending(child).constData());
        qInfo("the program ended %s after the close box, the database stopped",
            qPrintable(child.line(QStringLiteral("closed in: "))));
        QCOMPARE(keptFiles().size(), diskTakesIt ? 1 : 0);
    }
    cleanup();
    data.remove();
    // The change did not reach the server.
    QVERIFY(storedToolbar().isEmpty());

    {
        Road::DrivenChild child;
        startChild(child, home, "show");
        QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 120000);
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
            ending(child).constData());
        QCOMPARE(child.line(QStringLiteral("toolbar: ")),
            diskTakesIt ? QStringLiteral("remove button") : QStringLiteral("no remove button"));
        QVERIFY2(!child.said(QStringLiteral("close box: ")), child.report().constData());
    }
    const QString after = storedToolbar();
    // The stored list's texts are UTF-16, big-endian.
    QByteArray name;
    for (const char c : QByteArray(RemoveEntry))
        name += QByteArray(1, '\0') + c;
    const QString stored = QString::fromLatin1(name.toHex().toUpper());
    QVERIFY2(after.contains(stored) == diskTakesIt, qPrintable(after));
    QVERIFY(keptFiles().isEmpty());
}

// A file of settings kept on this computer that does not read: each start sets it aside under a
// name of its own (none replaced) and says so in the window's notice line.
void TestSettingsAway::unreadableKeptFileToldInTheWindow()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const QString &aside :
        {QStringLiteral("unstored-settings.unreadable"), QStringLiteral("unstored-settings.unreadable.2")}) {
        Road::DrivenChild child;
        startChild(child, home, "damaged");
        QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 120000);
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
            ending(child).constData());
        const QString notice = child.line(QStringLiteral("notice: "));
        QVERIFY2(notice.contains(QLatin1String("could not be read")) && notice.contains(aside + QLatin1Char('.')),
            qPrintable(notice));
    }
    QStringList found;
    QDirIterator files(
        home.path(), {QStringLiteral("unstored-settings.unreadable*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << QFileInfo(files.next()).fileName();
    found.sort();
    QCOMPARE(found, (QStringList {"unstored-settings.unreadable", "unstored-settings.unreadable.2"}));
}

// Another Zuredi on this computer holds the lock of the settings kept here for as long as its disk
// takes (the test holds it): the start says it waits for that lock, not for the database (which
// answers all along), and goes on; the close says the change cannot be kept, naming the lock; the
// program ends.
void TestSettingsAway::lockHeldByAnotherZuredi()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The program's data folder in that home.
    const QString kept = home.filePath(QStringLiteral("data/Velmorant/Zuredi/unstored-settings"));
    const QString lock = kept + QStringLiteral(".lock");
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
    const auto released = qScopeGuard([fd] { ::close(fd); });
    Road::DrivenChild child;
    changeWithTheDatabaseStopped(child, home, "lock");
    if (QTest::currentTestFailed())
        return;
    const QString start = child.line(QStringLiteral("start box: "));
    QVERIFY2(start.contains(
                 QStringLiteral("Waiting for another Zuredi on this computer, which holds the lock %1.").arg(lock))
            && !start.contains(QLatin1String("database")),
        ending(child).constData());
    const QString box = child.line(QStringLiteral("close box: "));
    QVERIFY2(box.contains(QStringLiteral("(the lock %1 is held by another Zuredi on this computer)").arg(lock))
            && box.contains(QRegularExpression(QStringLiteral("(it is|they are) lost if Zuredi closes now"))),
        ending(child).constData());
}

// A disk that ends no sync once the database has stopped: the close's keep of the change waits on
// it, and the program ends all the same, at its end's time, saying that it waited on the disk, on
// standard error and as the last line of its log, which is archived as at any end.
void TestSettingsAway::slowDiskAtTheClose()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    changeWithTheDatabaseStopped(child, home, "slowdisk");
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(child.line(QStringLiteral("close box: ")).contains(QLatin1String("lost if Zuredi closes now")),
        ending(child).constData());
    QVERIFY2(child.errors.contains(
                 QLatin1String("Zuredi: the end still waits on the disk (keeping the settings not stored yet in ")),
        ending(child).constData());
    QStringList logs;
    QString endLines;
    QDirIterator files(home.path(), {QStringLiteral("qorm-*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile log(files.next());
        logs << log.fileName();
        if (!log.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (line.contains("Zuredi: the end still waits on the disk") && line.endsWith("; the program ends now"))
                endLines += QFileInfo(log.fileName()).fileName() + QLatin1Char(' ');
        }
    }
    QVERIFY2(
        QRegularExpression(QStringLiteral("^qorm-[a-z]+-\\d{8}\\.\\d{9}\\.\\d{3}\\.log $")).match(endLines).hasMatch(),
        qPrintable(
            QStringLiteral("the end's line in: \"%1\"; logs: %2").arg(endLines, logs.join(QStringLiteral(", ")))));
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestSettingsAway test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsaway.moc"
