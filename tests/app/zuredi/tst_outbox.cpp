// What becomes of the log entries a user types when the metadata service is slow, silent, gone
// or restarted, when the program is killed or closed meanwhile or its display ends under it (the
// child on an X server of the test's own), and when the data folder is full:
// in real windows, the program's start-up runs in a child of this test (as in the end-to-end
// test) against qorm-standin on free ports, and the test follows what the stand-in stores. Each
// road has a home of its own, starts with a service that answers, and says what it gave up on.
//
// The child logs in as the demo user, opens the first clip and then does what the test's lines
// on its standard input say: "type <prefix> <n> [<first>]" types n entries "<prefix>-01"... (or
// from the first number given) into the text entry, each with Return, as a user does; "close" closes the window and
// answers a question about unsent entries with Close ("close keep": with Keep Open); "type-and-close <text>" types
// the text without Return and closes in the same turn of the event loop, before the typing's pause; "list" says the
// comments the panel shows. It says the line under the log table whenever it changes ("note: "), and the folder
// its journal writes into ("journal: "). A data folder that is full is the kernel's full device
// in place of the journal's temporary file: every write fails with ENOSPC until the link goes.
//
// A child of the login road logs in against an admin REST service that does not answer (or that
// refuses connections) and says what the login dialog says ("login message: ") and which field
// has the focus.
#include "LogTableRoad.h"
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/logging/Panel.h"
#include "app/logging/PanelPrivate.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "model/logging/LogJournal.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/preview/PreviewInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const char ChildArgument[] = "--outbox-child";
const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
// How long a child's step waits for what it is after before it says what it gave up on.
const int StepMs = 60000;

// The road in the child's main window, a step at a time as the window gets there.
class OutboxRoad : public QObject
{
public:
    explicit OutboxRoad(QMainWindow *window)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
    {
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)) || gaveUp("no media space"); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this] { return chooseClip(); },
            [this] { return clipShown(); },
            [] {
                LoginDriver::say(QStringLiteral("ready"));
                return true;
            },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { tick(); });
        m_poll.start(20);
    }

private:
    void tick()
    {
        tellNote();
        tellJournal();
        answerCloseQuestion();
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

    bool chooseClip()
    {
        QListView *view = Road::assetList(m_window);
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
            QLatin1String(ClipName) + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
        if (found.isEmpty())
            return gaveUp(QStringLiteral("no clip %1 in the browser").arg(QLatin1String(ClipName)));
        view->scrollTo(found.first());
        RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
        return true;
    }

    bool clipShown()
    {
        Logging::Preview *preview = m_zuredi->preview();
        // The frame too, which the display takes in a moment after the time: an entry typed
        // before it gets its picture later, in an update of its own that the road would count as
        // one more entry waiting.
        const bool shown = preview && panel() && preview->previewInterface() && panel()->sequence()
            && panel()->sequence()->name() == QLatin1String(ClipName) && !preview->currentTime().isNull()
            && !preview->previewInterface()->showsCard() && !preview->previewInterface()->getImage().isNull();
        return shown || gaveUp(QStringLiteral("%1 not shown").arg(QLatin1String(ClipName)));
    }

    void follow(const QString &command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("type") && (words.size() == 3 || words.size() == 4)) {
            const int count = words.at(2).toInt();
            const int first = words.size() == 4 ? words.at(3).toInt() : 1;
            for (int i = first; i < first + count; ++i)
                typeEntry(QStringLiteral("%1-%2").arg(words.at(1)).arg(i, 2, 10, QLatin1Char('0')));
            m_steps << [count] {
                LoginDriver::say(QStringLiteral("typed: %1").arg(count));
                return true;
            };
        } else if (words.value(0) == QLatin1String("close")) {
            m_closeAnswer = words.value(1) == QLatin1String("keep") ? QMessageBox::Cancel : QMessageBox::Close;
            m_steps << [this] {
                closeSoon();
                return true;
            };
        } else if (words.value(0) == QLatin1String("type-and-close") && words.size() == 2) {
            const QString text = words.at(1);
            m_steps << [this] { return Road::focusEntry(m_window) || gaveUp(QStringLiteral("the text entry")); };
            m_steps << [this, text] {
                for (const QChar key : text)
                    QTest::keyClick(m_window->windowHandle(), key.toLatin1());
                closeSoon();
                return true;
            };
        } else if (words.value(0) == QLatin1String("list")) {
            LoginDriver::say(QStringLiteral("listed: %1").arg(Road::panelComments(panel()).join(QLatin1Char(','))));
        } else {
            LoginDriver::say(QStringLiteral("gave up: unknown command %1").arg(command));
        }
    }

    void closeSoon()
    {
        LoginDriver::say(QStringLiteral("closing"));
        // From a timer of its own: the question's event loop runs the road's ticks, which a tick
        // that is running itself would not get.
        QTimer::singleShot(0, m_window, [this] {
            m_window->close();
            if (m_window->isVisible())
                LoginDriver::say(QStringLiteral("kept open"));
        });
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

    void tellJournal()
    {
        if (m_journalTold || !panel())
            return;
        Logging::LogJournal *journal = panel()->impl()->model->impl()->journal();
        const QString folder = journal ? journal->runFolder() : QString();
        if (folder.isEmpty())
            return;
        m_journalTold = true;
        LoginDriver::say(QStringLiteral("journal: %1").arg(folder));
    }

    // The close's question, answered as the test said; the ticks run in its event loop.
    void answerCloseQuestion()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_answered == box)
            return;
        QAbstractButton *button = box->button(m_closeAnswer);
        if (!button)
            return;
        m_answered = box;
        LoginDriver::say(QStringLiteral("close question: %1 | default %2")
                             .arg(Road::boxWords(box),
                                 box->defaultButton() ? box->defaultButton()->text() : QStringLiteral("none")));
        RealWindows::click(button);
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    Road::NextLines m_commands;
    QList<std::function<bool()>> m_steps;
    QTimer m_poll;
    Road::Patience m_patience {StepMs};
    QString m_note;
    bool m_journalTold = false;
    QMessageBox::StandardButton m_closeAnswer = QMessageBox::Close;
    QPointer<QMessageBox> m_answered;
};

// Types the demo login, presses OK, and once the dialog says something other than that it logs
// in, says what and which field has the focus, and ends the run.
void driveFailingLogin()
{
    auto *poll = new QTimer(qApp);
    auto clicked = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, [poll, clicked, clock] {
        ZurediLoginDialog *dialog = LoginDriver::shownLoginDialog();
        if (!dialog)
            return;
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("message"));
        if (!*clicked) {
            QPushButton *ok = dialog->button(QDialogButtonBox::Ok);
            if (!ok || !ok->isEnabled())
                return;
            LoginDriver::typeDemoLogin(dialog);
            *clicked = true;
            clock->start();
            LoginDriver::say(QStringLiteral("login: ok"));
            RealWindows::click(ok);
            return;
        }
        const QString text = message ? message->text() : QString();
        if (text.isEmpty() || text == QLatin1String("Logging in...")
            || !dialog->button(QDialogButtonBox::Ok)->isEnabled())
            return;
        poll->stop();
        QWidget *focus = QApplication::focusWidget();
        LoginDriver::say(QStringLiteral("login message: %1").arg(text.simplified()));
        LoginDriver::say(QStringLiteral("login focus: %1").arg(focus ? focus->objectName() : QStringLiteral("none")));
        LoginDriver::say(QStringLiteral("login answered in: %1 ms").arg(clock->elapsed()));
        dialog->reject();
    });
    poll->start(20);
}

int runChild(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    if (!Road::useStandInPorts(argv[3]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 4);
    int count = int(arguments.size()) - 1;
    Startup::setLoginDialog([mode] {
        Road::applyStandInIngestPorts();
        if (mode == "login")
            driveFailingLogin();
        else
            LoginDriver::driveLogin(QString(), [](QMainWindow *window) { new OutboxRoad(window); });
        return Startup::runZurediLoginDialog();
    });
    Startup::setEndsAtOnce(LoginDriver::sayEnded);
    const int result = Startup::run(count, arguments.data());
    LoginDriver::sayEnded(result);
    return result;
}

} // namespace

// Waits for the condition as QTRY does, within the road's time; when it does not come, says what
// the child said and what the stand-in holds and was asked, line by line, and fails.
#define SETTLE(condition, child, milliseconds)                                                                         \
    do {                                                                                                               \
        if (!settle([&] { return bool(condition); }, child, milliseconds))                                             \
            QFAIL("not settled: " #condition);                                                                         \
    } while (false)

class TestOutbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void slowCloseAndRestart();
    void killRightAfterTyping();
    void typedAndClosedAtOnce();
    void killWhileTheServiceIsSilent();
    void displayEndsUnderTheProgram();
    void fullDataFolder();
    void waitingIndicator();
    void standInRestartedUnderARunningProgram();
    void silentAdminServiceAtLogin_data();
    void silentAdminServiceAtLogin();

private:
    // What is left of the road's time: every wait gives up well inside QTest's watchdog, with what
    // the child said.
    int budget(int milliseconds) const { return int(qBound<qint64>(1000, 270000 - m_road.elapsed(), milliseconds)); }
    bool settle(const std::function<bool()> &condition, Road::DrivenChild &child, int milliseconds);
    void dump(Road::DrivenChild &child);
    bool startStandIn(const QStringList &ports);
    // The next start in the home: it stores every one of the entries "<prefix>-01"... exactly once
    // (the panel lists each once too), and the table's row of the scenario.
    void nextStartStoresEach(const QTemporaryDir &home, const QString &prefix, int count, const QString &scenario,
        int requestMark, const Road::PrivateDisplay *display = nullptr);
    // On the test's display, or on one of its own.
    void startChild(Road::DrivenChild &child, const QTemporaryDir &home, const QString &mode = QStringLiteral("road"),
        const Road::PrivateDisplay *display = nullptr);
    // Waits for the child to say the line (or a line that begins so); false, with what it said, when it ends or
    // gives up first.
    bool waitFor(Road::DrivenChild &child, const QString &start, int milliseconds = 120000);
    // Waits for a note that says the words: the line under the table may speak of the clip's
    // entries being read before it speaks of those not stored.
    bool noteSays(Road::DrivenChild &child, const QString &words, int milliseconds = 120000)
    {
        return settle(
            [&] { return !child.lines(QStringLiteral("note: ")).filter(words).isEmpty(); }, child, milliseconds);
    }
    QStringList listedOnceFilled(Road::DrivenChild &child, const QString &prefix, int count);
    QVariantList inspect(const QString &path) { return m_standin.inspect(path); }
    bool setFaults(const QString &query) { return m_standin.setFaults(query); }
    // How many records the stand-in holds of each comment that begins so.
    QMap<QString, int> stored(const QString &prefix);
    // The metadata requests made for log entries since the mark: creates, reads of one entry,
    // updates, deletions and pictures (the panel's list reads left out).
    int entryRequestsSince(int mark);
    int requestMark() { return inspect(QStringLiteral("/metadata/requests")).size(); }
    // Every one of the entries "<prefix>-01"... stored exactly once.
    bool storedOnce(const QString &prefix, int count);
    // The comments of the entries on disk in a run's journal folder.
    static QStringList journalled(const QString &folder);
    void table(const QString &scenario, int typed, const QString &prefix, int requests);

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
    StandInPorts m_ports = StandInPorts::freePorts();
    QString m_certificate;
    QElapsedTimer m_road;
};

bool TestOutbox::startStandIn(const QStringList &ports)
{
    const QString failed
        = m_standin.start(QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), 240000, ports);
    if (!failed.isEmpty()) {
        qWarning("qorm-standin did not start: %s", qPrintable(failed));
        return false;
    }
    m_ports = m_standin.ports;
    m_certificate = m_standin.certificate;
    return true;
}

void TestOutbox::initTestCase()
{
    QVERIFY(m_state.isValid());
    QVERIFY(startStandIn({QStringLiteral("-free-ports")}));
}

void TestOutbox::init()
{
    m_road.start();
    // Every road starts with a stack that answers.
    if (!m_standin.running())
        QVERIFY(startStandIn({QStringLiteral("-ports"), m_ports.toList()}));
    QVERIFY(setFaults(QStringLiteral("delay=0&silent=&refused=")));
}

void TestOutbox::cleanupTestCase()
{
    m_standin.stop();
}

void TestOutbox::startChild(
    Road::DrivenChild &child, const QTemporaryDir &home, const QString &mode, const Road::PrivateDisplay *display)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    child.process.setProcessEnvironment(display ? display->environment(environment) : environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), mode, m_ports.toList(), QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
}

bool TestOutbox::waitFor(Road::DrivenChild &child, const QString &start, int milliseconds)
{
    (void)QTest::qWaitFor([&] { return child.said(start) || child.ended() || child.said(QStringLiteral("gave up: ")); },
        budget(milliseconds));
    if (child.said(start))
        return true;
    qWarning("waited for \"%s\":\n%s", qPrintable(start), child.report().constData());
    return false;
}

// The comments of that prefix the panel lists, asked again until it lists count of them (or
// more): the panel fills as the clip's stored entries come.
QStringList TestOutbox::listedOnceFilled(Road::DrivenChild &child, const QString &prefix, int count)
{
    const QString listing = QStringLiteral("listed: ");
    const QRegularExpression ofPrefix(QStringLiteral("^%1-").arg(prefix));
    QStringList listed;
    const auto filled = [&] {
        const int before = child.lines(listing).size();
        child.process.write("list\n");
        if (!waitFor(child, listing) || !QTest::qWaitFor([&] { return child.lines(listing).size() > before; }, 60000))
            return true;
        listed = child.lines(listing).constLast().split(QLatin1Char(',')).filter(ofPrefix);
        return listed.size() >= count;
    };
    (void)QTest::qWaitFor(filled, budget(60000));
    return listed;
}

bool TestOutbox::settle(const std::function<bool()> &condition, Road::DrivenChild &child, int milliseconds)
{
    if (QTest::qWaitFor(condition, budget(milliseconds)))
        return true;
    dump(child);
    return false;
}

void TestOutbox::dump(Road::DrivenChild &child)
{
    child.errors += QString::fromUtf8(child.process.readAllStandardError());
    for (const QString &line : child.output.split(QLatin1Char('\n')))
        qWarning("child: %s", qPrintable(line));
    for (const QString &line : child.errors.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("(W)")) || line.startsWith(QLatin1String("(C)")))
            qWarning("child: %s", qPrintable(line.left(300)));
    }
    for (const QVariant &record : inspect(QStringLiteral("/metadata/records/log_entries"))) {
        const QVariantMap map = record.toMap();
        qWarning("stored: %d %s", map.value(QStringLiteral("log_entry_id")).toInt(),
            qPrintable(map.value(QStringLiteral("comment")).toString()));
    }
    const QVariantList requests = inspect(QStringLiteral("/metadata/requests"));
    for (int i = qMax(0, requests.size() - 80); i < requests.size(); ++i) {
        const QVariantMap request = requests.at(i).toMap();
        qWarning("asked: %s %s", qPrintable(request.value(QStringLiteral("method")).toString()),
            qPrintable(request.value(QStringLiteral("path")).toString()));
    }
}

QMap<QString, int> TestOutbox::stored(const QString &prefix)
{
    return Road::commentCounts(inspect(QStringLiteral("/metadata/records/log_entries")), prefix);
}

bool TestOutbox::storedOnce(const QString &prefix, int count)
{
    const QMap<QString, int> counts = stored(prefix);
    if (counts.size() != count)
        return false;
    for (int times : counts) {
        if (times != 1)
            return false;
    }
    return true;
}

QStringList TestOutbox::journalled(const QString &folder)
{
    QStringList comments;
    const QDir run(folder);
    for (const QString &name : run.entryList({QStringLiteral("*.entry")}, QDir::Files, QDir::Name)) {
        QFile file(run.filePath(name));
        Logging::LogListEntry entry;
        if (file.open(QIODevice::ReadOnly) && Logging::LogJournal::readEntryFile(file.readAll(), &entry))
            comments << entry.comments();
    }
    return comments;
}

int TestOutbox::entryRequestsSince(int mark)
{
    int count = 0;
    const QVariantList requests = inspect(QStringLiteral("/metadata/requests"));
    for (int i = mark; i < requests.size(); ++i) {
        const QVariantMap request = requests.at(i).toMap();
        const QString path = request.value(QStringLiteral("path")).toString();
        const bool read = request.value(QStringLiteral("method")).toString() == QLatin1String("GET");
        if (path.startsWith(QLatin1String("/thumbnail/log_entry/"))
            || (path.startsWith(QLatin1String("/log_entries")) && !(read && path == QLatin1String("/log_entries"))))
            ++count;
    }
    return count;
}

void TestOutbox::table(const QString &scenario, int typed, const QString &prefix, int requests)
{
    const QMap<QString, int> counts = stored(prefix);
    int twice = 0;
    for (int times : counts)
        twice += times > 1 ? 1 : 0;
    qInfo("| %s | typed %d | stored %d | stored twice %d | requests per entry %.2f |", qPrintable(scenario), typed,
        int(counts.size()), twice, typed > 0 ? double(requests) / typed : 0.0);
}

void TestOutbox::nextStartStoresEach(const QTemporaryDir &home, const QString &prefix, int count,
    const QString &scenario, int requestMark, const Road::PrivateDisplay *display)
{
    Road::DrivenChild again;
    startChild(again, home, QStringLiteral("road"), display);
    QVERIFY(waitFor(again, QStringLiteral("ready")));
    SETTLE(storedOnce(prefix, count), again, 60000);
    const QStringList listed = listedOnceFilled(again, prefix, count);
    QCOMPARE(listed.size(), count);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), count);
    table(scenario, count, prefix, entryRequestsSince(requestMark));
    again.process.write("close\n");
    QVERIFY(waitFor(again, QStringLiteral("ended: ")));
    QVERIFY(storedOnce(prefix, count));
}

// Every service 3 s late, 20 entries typed and the window closed at once: the close does not wait
// for the service, the requests out then are answered after the program has ended, and the next
// start sends the rest: the stand-in holds each entry exactly once, and so does the panel.
void TestOutbox::slowCloseAndRestart()
{
    QTemporaryDir home;
    const int mark = requestMark();
    {
        Road::DrivenChild child;
        startChild(child, home);
        QVERIFY(waitFor(child, QStringLiteral("ready")));
        QVERIFY(setFaults(QStringLiteral("delay=3000")));
        child.process.write("type S2 20\n");
        QVERIFY(waitFor(child, QStringLiteral("typed: 20")));
        child.process.write("close\n");
        QVERIFY(waitFor(child, QStringLiteral("ended: ")));
        QTRY_VERIFY_WITH_TIMEOUT(child.ended(), budget(30000));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        // More than the close's moment can store: it says what becomes of them.
        const QString asked = child.line(QStringLiteral("close question: "));
        QVERIFY2(asked.contains(QStringLiteral("log entries are not stored on the metadata service yet.")),
            qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("They are kept on this computer and will be sent at the next start.")),
            qPrintable(asked));
    }
    QVERIFY(setFaults(QStringLiteral("delay=0")));
    nextStartStoresEach(
        home, QStringLiteral("S2"), 20, QStringLiteral("every service 3 s late, close, next start"), mark);
}

// Killed right after the last of five entries shows in the panel: the next start stores all five.
void TestOutbox::killRightAfterTyping()
{
    QTemporaryDir home;
    const int mark = requestMark();
    {
        Road::DrivenChild child;
        startChild(child, home);
        QVERIFY(waitFor(child, QStringLiteral("ready")));
        child.process.write("type K 5\n");
        QVERIFY(waitFor(child, QStringLiteral("typed: 5")));
        child.process.kill();
        QVERIFY(child.process.waitForFinished(30000));
        qInfo("stored before the kill: %d", int(stored(QStringLiteral("K")).size()));
    }
    nextStartStoresEach(home, QStringLiteral("K"), 5, QStringLiteral("SIGKILL right after typing"), mark);
}

// An entry typed and the window closed at once, before the typing's pause: the close takes the
// whole text, as Return would, and the stand-in stores it (the clip is not playing, so that, as
// after Return on the frame the typing began, the entry keeps its in point alone).
void TestOutbox::typedAndClosedAtOnce()
{
    QTemporaryDir home;
    Road::DrivenChild child;
    startChild(child, home);
    QVERIFY(waitFor(child, QStringLiteral("ready")));
    child.process.write("type-and-close TC-partial\n");
    QVERIFY(waitFor(child, QStringLiteral("ended: ")));
    QTRY_VERIFY_WITH_TIMEOUT(child.ended(), budget(30000));
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    SETTLE((stored(QStringLiteral("TC")) == QMap<QString, int> {{QStringLiteral("TC-partial"), 1}}), child, 60000);
}

// The metadata service silent: five entries typed, the window says they wait, and the program is
// killed; the next start, with the service answering again, stores all five, once.
void TestOutbox::killWhileTheServiceIsSilent()
{
    QTemporaryDir home;
    const int mark = requestMark();
    {
        Road::DrivenChild child;
        startChild(child, home);
        QVERIFY(waitFor(child, QStringLiteral("ready")));
        QVERIFY(setFaults(QStringLiteral("silent=metadata")));
        child.process.write("type Q 5\n");
        QVERIFY(waitFor(child, QStringLiteral("typed: 5")));
        QVERIFY(noteSays(child, QStringLiteral("5 log entries are not stored yet: the metadata service is slow")));
        child.process.kill();
        QVERIFY(child.process.waitForFinished(30000));
    }
    QVERIFY(setFaults(QStringLiteral("silent=")));
    QCOMPARE(stored(QStringLiteral("Q")).size(), 0);
    nextStartStoresEach(home, QStringLiteral("Q"), 5, QStringLiteral("SIGKILL while the service is silent"), mark);
}

// The display connection ended under the program (its X server ended by its pid) with an entry
// typed while the metadata service is silent, kept in the journal: the program ends at once with
// exit code 1, without a crash signal or a sanitizer report, and its log's last line says why; the
// next start, on a new X server with the service answering, stores the entry once.
void TestOutbox::displayEndsUnderTheProgram()
{
    QTemporaryDir home;
    const int mark = requestMark();
    {
        Road::PrivateDisplay display;
        const QString failed = display.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        Road::DrivenChild child;
        startChild(child, home, QStringLiteral("road"), &display);
        QVERIFY(waitFor(child, QStringLiteral("ready")));
        QVERIFY(waitFor(child, QStringLiteral("journal: ")));
        QVERIFY(setFaults(QStringLiteral("silent=metadata")));
        child.process.write("type X 1\n");
        QVERIFY(waitFor(child, QStringLiteral("typed: 1")));
        const QString journal = child.line(QStringLiteral("journal: "));
        SETTLE(journalled(journal) == QStringList {QStringLiteral("X-01")}, child, 30000);

        display.end();
        SETTLE(child.ended(), child, 60000);
        child.errors += QString::fromUtf8(child.process.readAllStandardError());
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 1);
        for (const char *report : {"Sanitizer", "runtime error:"}) {
            const int at = child.errors.indexOf(QLatin1String(report));
            if (at < 0)
                continue;
            // The report whole, line by line: a failure's message is cut short.
            for (const QString &line : child.errors.mid(qMax(0, at - 300), 12000).split(QLatin1Char('\n')))
                qWarning("child: %s", qPrintable(line));
            QFAIL(qPrintable(QStringLiteral("the child's standard error has a report (\"%1\")").arg(report)));
        }
        QVERIFY2(child.said(QStringLiteral("ended: 1")), qPrintable(child.output));
        // The log is archived as at any end, its last line the break.
        const QDir logs(home.filePath(QStringLiteral("state/velmorant/logs/Zuredi")));
        const QStringList archives = logs.entryList({QStringLiteral("qorm-zuredi-*.log")}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QFile log(logs.filePath(archives.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        const QByteArray last = text.left(text.lastIndexOf("\n\n\n*************exit")).split('\n').last();
        QVERIFY2(last.contains(": Zuredi: the display connection broke (The X11 connection broke"), last.constData());
        QVERIFY2(last.endsWith("; the program ends now"), last.constData());
    }
    QVERIFY(setFaults(QStringLiteral("silent=")));
    QCOMPARE(stored(QStringLiteral("X")).size(), 0);
    Road::PrivateDisplay display;
    const QString failed = display.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    nextStartStoresEach(home, QStringLiteral("X"), 1, QStringLiteral("display ended, service silent"), mark, &display);
}

// The data folder full and the service silent: the window says at once that the entries cannot
// be kept, and a close says that it would lose them (and is not taken); once there is room they
// are kept again, and after a kill the next start stores every one.
void TestOutbox::fullDataFolder()
{
    QTemporaryDir home;
    const int mark = requestMark();
    {
        Road::DrivenChild child;
        startChild(child, home);
        QVERIFY(waitFor(child, QStringLiteral("ready")));
        QVERIFY(waitFor(child, QStringLiteral("journal: ")));
        const QString link = QDir(child.line(QStringLiteral("journal: "))).filePath(QStringLiteral("write.tmp"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), link));
        QVERIFY(setFaults(QStringLiteral("silent=metadata")));
        child.process.write("type F 3\n");
        QVERIFY(waitFor(child, QStringLiteral("typed: 3")));
        QVERIFY(waitFor(child, QStringLiteral("note: ")));
        const QString full = qt_error_string(ENOSPC);
        // The line follows the entries as they come: the first of the three may be told of alone.
        SETTLE(!child.lines(QStringLiteral("note: "))
                    .filter(full)
                    .filter(QStringLiteral("they are lost if Zuredi ends before they are stored"))
                    .isEmpty(),
            child, 30000);
        child.process.write("close keep\n");
        QVERIFY(waitFor(child, QStringLiteral("kept open")));
        // The layout the close stores gets the settings database's moment first: the question
        // may come after the first close has returned.
        QVERIFY(waitFor(child, QStringLiteral("close question: ")));
        const QString asked = child.line(QStringLiteral("close question: "));
        QVERIFY2(asked.contains(QStringLiteral("3 log entries are not stored on the metadata service yet.")),
            qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("closing now loses them")), qPrintable(asked));
        QVERIFY2(asked.endsWith(QStringLiteral("default Keep Open")), qPrintable(asked));

        // Room again: kept, and said so.
        QVERIFY(QFile::remove(link));
        SETTLE(child.lines(QStringLiteral("note: ")).last().contains(QStringLiteral("They are kept on this computer")),
            child, 30000);
        child.process.kill();
        QVERIFY(child.process.waitForFinished(30000));
    }
    QVERIFY(setFaults(QStringLiteral("silent=")));
    nextStartStoresEach(home, QStringLiteral("F"), 3, QStringLiteral("full data folder, service silent, kill"), mark);
}

// The line under the table while entries wait: slow, then out of reach (refused connections),
// each cleared once the entry is stored; a close with nothing unsent asks nothing.
void TestOutbox::waitingIndicator()
{
    QTemporaryDir home;
    const int mark = requestMark();
    Road::DrivenChild child;
    startChild(child, home);
    QVERIFY(waitFor(child, QStringLiteral("ready")));

    QVERIFY(setFaults(QStringLiteral("delay=8000")));
    child.process.write("type W 1\n");
    QVERIFY(noteSays(child, QStringLiteral("1 log entry is not stored yet: the metadata service is slow to answer.")));
    QVERIFY(setFaults(QStringLiteral("delay=0")));
    SETTLE(child.lines(QStringLiteral("note: ")).last() == QLatin1String("none"), child, 60000);
    SETTLE(storedOnce(QStringLiteral("W"), 1), child, 10000);

    QVERIFY(setFaults(QStringLiteral("refused=metadata")));
    const int notes = child.lines(QStringLiteral("note: ")).size();
    child.process.write("type W 1 2\n");
    SETTLE(child.lines(QStringLiteral("note: "))
               .mid(notes)
               .join('\n')
               .contains(QStringLiteral("1 log entry is not stored yet: the metadata service cannot be reached")),
        child, 60000);
    QVERIFY(setFaults(QStringLiteral("refused=")));
    SETTLE(child.lines(QStringLiteral("note: ")).last() == QLatin1String("none"), child, 150000);
    SETTLE(storedOnce(QStringLiteral("W"), 2), child, 10000);
    table(QStringLiteral("slow, then refused connections"), 2, QStringLiteral("W"), entryRequestsSince(mark));

    child.process.write("close\n");
    QVERIFY(waitFor(child, QStringLiteral("ended: ")));
    QVERIFY(!child.said(QStringLiteral("close question: ")));
}

// The stand-in stopped and started again on the same ports under a running program: it presents
// the same certificate, and the entries typed while it was gone are stored without a restart of
// the program.
void TestOutbox::standInRestartedUnderARunningProgram()
{
    QTemporaryDir home;
    const int mark = requestMark();
    Road::DrivenChild child;
    startChild(child, home);
    QVERIFY(waitFor(child, QStringLiteral("ready")));
    child.process.write("type R 2\n");
    QVERIFY(waitFor(child, QStringLiteral("typed: 2")));
    SETTLE(storedOnce(QStringLiteral("R"), 2), child, 60000);
    // The plain road: each entry typed while the service answers.
    table(QStringLiteral("service answering"), 2, QStringLiteral("R"), entryRequestsSince(mark));

    QFile before(m_certificate);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray certificate = before.readAll();
    const QFile::Permissions keyMode
        = QFileInfo(QDir(m_state.filePath(QStringLiteral("stack"))).filePath(QStringLiteral("key.pem"))).permissions();
    QCOMPARE(
        keyMode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    const StandInPorts ports = m_ports;
    m_standin.stop();
    const int notes = child.lines(QStringLiteral("note: ")).size();
    child.process.write("type R 3 3\n");
    QVERIFY(waitFor(child, QStringLiteral("typed: 3")));
    SETTLE(child.lines(QStringLiteral("note: "))
               .mid(notes)
               .join('\n')
               .contains(QStringLiteral("the metadata service cannot be reached")),
        child, 60000);

    QVERIFY(startStandIn({QStringLiteral("-ports"), ports.toList()}));
    QCOMPARE(m_ports.toList(), ports.toList());
    QFile after(m_certificate);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), certificate);
    SETTLE(storedOnce(QStringLiteral("R"), 5), child, 150000);
    SETTLE(child.lines(QStringLiteral("note: ")).last() == QLatin1String("none"), child, 30000);
    qInfo("| stand-in restarted under a running program | typed 3 | stored %d | stored twice 0 |",
        int(stored(QStringLiteral("R")).size()) - 2);
    // The restarted stand-in's request log starts afresh.
    qInfo("requests per entry for the 3 typed while it was gone: %.2f", entryRequestsSince(0) / 3.0);
    child.process.write("close\n");
    QVERIFY(waitFor(child, QStringLiteral("ended: ")));
}

// An admin REST service that takes connections and never answers, or that refuses them: the
// login dialog says so, naming the service, within the login's bound or at once, and never as a
// wrong user name (the user name field does not get the focus).
void TestOutbox::silentAdminServiceAtLogin_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("silent") << "silent=admin"
                            << "did not answer within 20 s";
    QTest::newRow("refusing") << "refused=admin"
                              << "cannot be reached";
}

void TestOutbox::silentAdminServiceAtLogin()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    QVERIFY(setFaults(fault));
    QTemporaryDir home;
    Road::DrivenChild child;
    startChild(child, home, QStringLiteral("login"));
    QVERIFY(waitFor(child, QStringLiteral("login message: "), 120000));
    const QString message = child.line(QStringLiteral("login message: "));
    qInfo(
        "login answered in %s: %s", qPrintable(child.line(QStringLiteral("login answered in: "))), qPrintable(message));
    QVERIFY2(message.contains(said), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("127.0.0.1:%1").arg(m_ports.adminRest)), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("user details")), qPrintable(message));
    QVERIFY(child.line(QStringLiteral("login focus: ")) != QLatin1String("username"));
    // The run ends with the dialog's Cancel; a silent service holds the update offer's worker past
    // it, so the child is ended by the test.
    QVERIFY(setFaults(QStringLiteral("silent=&refused=")));
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestOutbox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outbox.moc"
