// A clip opened while the metadata service refuses connections, in real windows: the line under
// the log table says that its stored entries could not be read and why, the table shows none of
// them as the clip's, and once the service answers the entries come in on their own, each once,
// with nothing written or deleted because of the failed read. The program's start-up runs in a
// child of this test against qorm-standin on free ports (as in the outbox test).
//
// The child logs in as the demo user, opens "Bars and Tone" and then does what the test's lines
// on its standard input say: "type <prefix> <n>" types n entries "<prefix>-01"... into the text
// entry, each with Return; "open <clip name>" double-clicks that clip in the media browser;
// "list" says the comments the panel shows; "close" closes the window. It says the line under the
// log table whenever it changes ("note: ") and how many rows the table has ("rows: ").
#include "LogTableRoad.h"
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/zuredi/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const char ChildArgument[] = "--unread-child";
const char SpaceName[] = "Demo Media";
const char FirstClip[] = "Bars and Tone";
// How long a child's step waits for what it is after before it says what it gave up on.
const int StepMs = 60000;

// The road in the child's main window, a step at a time as the window gets there.
class UnreadRoad : public QObject
{
public:
    explicit UnreadRoad(QMainWindow *window)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
    {
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)) || gaveUp("no media space"); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
        };
        open(QLatin1String(FirstClip));
        m_steps << [] {
            LoginDriver::say(QStringLiteral("ready"));
            return true;
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { tick(); });
        m_poll.start(20);
    }

private:
    void tick()
    {
        tellNote();
        tellRows();
        if (m_steps.isEmpty()) {
            QString command;
            if (m_commands.takeLine(&command) && !command.isEmpty())
                follow(command);
            return;
        }
        if (m_steps.first()()) {
            m_steps.removeFirst();
            m_patience.reset();
        }
    }

    bool gaveUp(const QString &what) { return m_patience.gaveUp(what); }

    Logging::Panel *panel() const { return m_zuredi->loggingPanel(); }

    void open(const QString &name)
    {
        m_steps << [this, name] {
            return Road::chooseListedClip(m_window, name, m_listed)
                || gaveUp(QStringLiteral("no clip %1 in the browser").arg(name));
        };
        m_steps << [this, name] {
            Logging::Preview *preview = m_zuredi->preview();
            const bool shown = preview && panel() && preview->previewInterface() && panel()->sequence()
                && panel()->sequence()->name() == name && !preview->currentTime().isNull();
            return shown || gaveUp(QStringLiteral("%1 not shown").arg(name));
        };
        m_steps << [name] {
            LoginDriver::say(QStringLiteral("opened: %1").arg(name));
            return true;
        };
    }

    void follow(const QString &command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("type") && words.size() == 3) {
            const int count = words.at(2).toInt();
            for (int i = 1; i <= count; ++i)
                typeEntry(QStringLiteral("%1-%2").arg(words.at(1)).arg(i, 2, 10, QLatin1Char('0')));
            m_steps << [count] {
                LoginDriver::say(QStringLiteral("typed: %1").arg(count));
                return true;
            };
        } else if (words.value(0) == QLatin1String("open") && words.size() > 1) {
            open(words.mid(1).join(QLatin1Char(' ')));
        } else if (words.value(0) == QLatin1String("list")) {
            LoginDriver::say(QStringLiteral("listed: %1").arg(Road::panelComments(panel()).join(QLatin1Char(','))));
        } else if (words.value(0) == QLatin1String("close")) {
            QTimer::singleShot(0, m_window, [this] { m_window->close(); });
        } else {
            LoginDriver::say(QStringLiteral("gave up: unknown command %1").arg(command));
        }
    }

    void typeEntry(const QString &text)
    {
        m_steps << Road::typeEntrySteps(
            m_window, [this] { return panel(); }, [this](const QString &what) { return gaveUp(what); }, text);
    }

    void tellNote()
    {
        const QString said = Road::unsentNote(m_window);
        if (said == m_note)
            return;
        m_note = said;
        LoginDriver::say(QStringLiteral("note: %1").arg(said));
    }

    void tellRows()
    {
        const int rows = panel() ? panel()->count() : -1;
        if (rows == m_rows)
            return;
        m_rows = rows;
        LoginDriver::say(QStringLiteral("rows: %1").arg(rows));
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    Road::NextLines m_commands;
    QList<std::function<bool()>> m_steps;
    QTimer m_poll;
    Road::Patience m_patience {StepMs};
    QPair<int, int> m_listed {-1, -1};
    QString m_note;
    int m_rows = -2;
};

int runChild(int argc, char **argv)
{
    if (!Road::useStandInPorts(argv[2]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 3);
    int count = int(arguments.size()) - 1;
    Startup::setLoginDialog([] {
        Road::applyStandInIngestPorts();
        LoginDriver::driveLogin(QString(), [](QMainWindow *window) { new UnreadRoad(window); });
        return Startup::runZurediLoginDialog();
    });
    Startup::setEndsAtOnce(LoginDriver::sayEnded);
    const int result = Startup::run(count, arguments.data());
    LoginDriver::sayEnded(result);
    return result;
}

} // namespace

class TestUnreadRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clipOpenedWhileTheServiceRefuses();
    void clipOpenedWhileTheServiceIsSilent();

private:
    void startChild(Road::DrivenChild &child, const QTemporaryDir &home);
    // Waits for the child to say the line (or a line that begins so); false, with what it said,
    // when it ends or gives up first.
    bool waitFor(Road::DrivenChild &child, const QString &start, int milliseconds = 120000);
    // How many records the stand-in holds of each comment that begins so.
    QMap<QString, int> stored(const QString &prefix);

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
    QString m_certificate;
};

void TestUnreadRoad::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString failed
        = m_standin.start(QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), 240000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_certificate = m_standin.certificate;
}

void TestUnreadRoad::cleanupTestCase()
{
    m_standin.stop();
}

void TestUnreadRoad::startChild(Road::DrivenChild &child, const QTemporaryDir &home)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), m_standin.ports.toList(), QStringLiteral("-admin"),
            QStringLiteral("127.0.0.1")});
}

bool TestUnreadRoad::waitFor(Road::DrivenChild &child, const QString &start, int milliseconds)
{
    (void)QTest::qWaitFor(
        [&] { return child.said(start) || child.ended() || child.said(QStringLiteral("gave up: ")); }, milliseconds);
    if (child.said(start))
        return true;
    qWarning("waited for \"%s\":\n%s", qPrintable(start), child.report().constData());
    return false;
}

QMap<QString, int> TestUnreadRoad::stored(const QString &prefix)
{
    return Road::commentCounts(m_standin.inspect(QStringLiteral("/metadata/records/log_entries")), prefix);
}

// Three entries logged on the first clip, another clip opened, the service refusing, the first
// clip opened again: the word, no rows; the service answers: the three rows, the word gone.
void TestUnreadRoad::clipOpenedWhileTheServiceRefuses()
{
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&silent=&refused=")));
    QTemporaryDir home;
    Road::DrivenChild child;
    startChild(child, home);
    QVERIFY(waitFor(child, QStringLiteral("ready")));
    child.process.write("type U 3\n");
    QVERIFY(waitFor(child, QStringLiteral("typed: 3")));
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("U")).size(), 3, 60000);
    child.process.write("open Test Pattern\n");
    QVERIFY(waitFor(child, QStringLiteral("opened: Test Pattern")));

    QVERIFY(m_standin.setFaults(QStringLiteral("refused=metadata")));
    const auto answerAgain = qScopeGuard([this] { m_standin.setFaults(QStringLiteral("refused=")); });
    child.process.write("open Bars and Tone\n");
    const QString word = QStringLiteral("note: The log entries of Bars and Tone could not be read: the metadata "
                                        "service cannot be reached (");
    QVERIFY(waitFor(child, word));
    QVERIFY2(child.line(word).endsWith(QStringLiteral("). They are read again once it answers.")),
        qPrintable(child.line(word)));
    QVERIFY(waitFor(child, QStringLiteral("opened: Bars and Tone")));
    QCOMPARE(child.lines(QStringLiteral("rows: ")).constLast(), QStringLiteral("0"));

    const int mark = m_standin.inspect(QStringLiteral("/metadata/requests")).size();
    QVERIFY(m_standin.setFaults(QStringLiteral("refused=")));
    QTRY_COMPARE_WITH_TIMEOUT(child.lines(QStringLiteral("rows: ")).constLast(), QStringLiteral("3"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(child.lines(QStringLiteral("note: ")).constLast(), QStringLiteral("none"), 10000);
    child.process.write("list\n");
    QVERIFY(waitFor(child, QStringLiteral("listed: ")));
    QStringList listed = child.line(QStringLiteral("listed: ")).split(QLatin1Char(','));
    listed.sort();
    QCOMPARE(listed, QStringList({"U-01", "U-02", "U-03"}));

    // Nothing written or deleted because of the failed read: the three, once each.
    const QVariantList requests = m_standin.inspect(QStringLiteral("/metadata/requests"));
    for (int i = mark; i < requests.size(); ++i) {
        const QVariantMap request = requests.at(i).toMap();
        const QString method = request.value(QStringLiteral("method")).toString();
        const QString path = request.value(QStringLiteral("path")).toString();
        QVERIFY2(method == QLatin1String("GET") || !path.startsWith(QLatin1String("/log_entries")),
            qPrintable(method + QLatin1Char(' ') + path));
    }
    const QMap<QString, int> counts = stored(QStringLiteral("U"));
    QCOMPARE(counts.keys(), QStringList({"U-01", "U-02", "U-03"}));
    for (int times : counts)
        QCOMPARE(times, 1);

    child.process.write("close\n");
    QVERIFY(waitFor(child, QStringLiteral("ended: ")));
}

// A clip opened while the metadata service is silent: a moment later the line under the table
// says its entries are being read and that the service has not answered yet, instead of an empty
// table with no word; once the service answers, they come and the line goes.
void TestUnreadRoad::clipOpenedWhileTheServiceIsSilent()
{
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&silent=&refused=")));
    QTemporaryDir home;
    Road::DrivenChild child;
    startChild(child, home);
    QVERIFY(waitFor(child, QStringLiteral("ready")));
    child.process.write("type S 2\n");
    QVERIFY(waitFor(child, QStringLiteral("typed: 2")));
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("S")).size(), 2, 60000);
    child.process.write("open Test Pattern\n");
    QVERIFY(waitFor(child, QStringLiteral("opened: Test Pattern")));

    QVERIFY(m_standin.setFaults(QStringLiteral("silent=metadata")));
    const auto answerAgain = qScopeGuard([this] { m_standin.setFaults(QStringLiteral("silent=")); });
    child.process.write("open Bars and Tone\n");
    QVERIFY(waitFor(child,
        QStringLiteral("note: The log entries of Bars and Tone are being read: the metadata service has not answered "
                       "yet.")));
    QVERIFY(m_standin.setFaults(QStringLiteral("silent=")));
    QTRY_COMPARE_WITH_TIMEOUT(child.lines(QStringLiteral("note: ")).constLast(), QStringLiteral("none"), 150000);
    child.process.write("list\n");
    QVERIFY(waitFor(child, QStringLiteral("listed: ")));
    const QStringList listed = child.line(QStringLiteral("listed: ")).split(QLatin1Char(','));
    QVERIFY2(listed.contains(QStringLiteral("S-01")) && listed.contains(QStringLiteral("S-02")),
        qPrintable(listed.join(QLatin1Char(','))));
    child.process.write("close\n");
    QVERIFY(waitFor(child, QStringLiteral("ended: ")));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestUnreadRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unreadroad.moc"
