// A clip dragged out of the media browser onto a window of another application, by the X
// server's own pointer and buttons (XTest), in real windows against qorm-standin on free ports.
// The other application is zuredi-drop-target, a program of its own that says what a drag offers
// it when it enters and what the drop carries, as any program learns them from the X server: the
// formats when the drag starts, the bytes only at the drop. A child of this test logs in as the
// demo user, lists the sample space and, once the test has put the target beside the main window,
// presses on the clip, drags it over the target and lets go when the test tells it (once the
// target has seen the drag enter).
//
// With the services answering, the target is offered the file list at the enter and the drop
// carries the clip's Final Cut Pro X document. With the metadata service silent (it takes each
// request and never answers), the window turns on throughout (the child's GUI thread sleeps in
// no long gap and makes no blocking call while the drag's files wait on the service), the
// target is offered the file list all the same, the drop carries none, the window's notice says
// that the drop came before the files were made, and that the metadata service had not answered,
// and a click on another row chooses it. With the files service silent from the start, the listed
// clips' pictures and the user's wait on it, and the drag's file, which needs nothing from it, is
// made at once all the same.
//
// Drags that end while the service is silent let go of what they wait for: after four drags given
// up with Escape, the service answering again, a fifth gets its file and the window tells of no
// early drop. A close by the window manager while a drag is held ends the program, and so does a
// close while the metadata service refuses connections and the clips' loads wait to try again, or
// takes them and never answers.
#include "GuiGapProbe.h"
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "Road.h"
#include "StandInPorts.h"

#include "FakeInput.h"
#include "app/mainwindow/Zuredi.h"
#include "app/zuredi/Startup.h"
#include "interchange/nle/InterchangeFormat.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"

#include <QAbstractItemView>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char ChildArgument[] = "--dragroad-child";
const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
// The row a user clicks while the drag's files wait on the silent service.
const char OtherClipName[] = "Test Pattern";
// How late a silent stand-in answers: never; the client gives up after its time-out.
const int SilentServiceMs = 60000;
// The variable that tells the child how late the stand-ins answer on its road.
const char DelayVariable[] = "ZUREDI_DRAGROAD_DELAY";

// The road in the child's main window, a step per poll as the window gets there; the test's
// lines on standard input say where the target is ("drag <x> <y>"), when to let go ("drop"), to
// give the drag up ("escape"), to drag once more ("again") and when to close ("close"; "wm-close"
// as the window manager does, also while the drag is held). Before the drag, "reload" has the
// listed clips read again from the metadata service.
class DragOutRoad : public QObject
{
public:
    DragOutRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
    {
        if (!m_input.isValid()) {
            LoginDriver::say(QStringLiteral("no fake input: %1").arg(m_input.error()));
            QTimer::singleShot(0, this, [this] { LoginDriver::keepPictureAndClose(m_window, m_screenshot); });
            return;
        }
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this] { return rowHeldStill(); },
            [] {
                LoginDriver::say(QStringLiteral("ready to drag"));
                return true;
            },
            [this] { return targetTold(); },
            // PressStep
            [this] { return press(); },
            [this] { return dragOut(); },
            [this] { return overTarget(); },
            [this] { return tellNotice(); },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(20);
    }

private:
    void step()
    {
        if (m_step < m_steps.size() && m_steps.at(m_step)())
            ++m_step;
    }

    QModelIndex rowOf(const QString &name) const
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view)
            return {};
        return view->model()
            ->match(view->model()->index(0, 0), Qt::DisplayRole, name + QLatin1Char('\n'), 1, Qt::MatchStartsWith)
            .value(0);
    }
    QModelIndex clipRow() const { return rowOf(QLatin1String(ClipName)); }

    // The clip's row is there and the list has not changed since the last poll.
    bool rowHeldStill()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        const QModelIndex row = clipRow();
        if (!row.isValid())
            return false;
        const QPair<int, int> now(row.row(), view->model()->rowCount());
        const bool still = now == m_seen;
        m_seen = now;
        return still;
    }

    // The window manager's close of the main window; a held drag's button let go with it.
    void askToClose()
    {
        m_input.askToClose(m_window->winId());
        if (m_held) {
            m_input.button(1, false);
            m_held = false;
        }
        LoginDriver::say(QStringLiteral("asked to close"));
    }

    bool targetTold()
    {
        QString line;
        if (!m_commands.takeLine(&line))
            return false;
        if (line == QLatin1String("wm-close")) {
            askToClose();
            return false;
        }
        if (line == QLatin1String("reload")) {
            // As a refresh does: each listed clip is read again on the asset update thread.
            int reloaded = 0;
            for (int id = 1; id < 100; ++id) {
                if (const Qorm::ClipPtr clip = Qorm::AssetRegister::instance()->findClip(id)) {
                    clip->refresh(true);
                    ++reloaded;
                }
            }
            LoginDriver::say(QStringLiteral("reloading: %1").arg(reloaded));
            return false;
        }
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() != 3 || words.first() != QLatin1String("drag")) {
            LoginDriver::say(QStringLiteral("unknown line: %1").arg(line));
            return false;
        }
        m_target = QPoint(words.at(1).toInt(), words.at(2).toInt());
        return true;
    }

    bool press()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        const QModelIndex row = clipRow();
        if (!row.isValid())
            return false;
        view->scrollTo(row);
        m_pressed = view->viewport()->mapToGlobal(view->visualRect(row).center());
        // From the press to the close: the drag, the drop and whatever follows them.
        m_probe = std::make_unique<GuiGapProbe>(qEnvironmentVariableIntValue(DelayVariable));
        m_input.moveTo(m_pressed);
        m_input.button(1, true);
        m_held = true;
        LoginDriver::say(QStringLiteral("pressed"));
        return true;
    }

    // Past the drag distance in small moves, as a hand goes.
    bool dragOut()
    {
        ++m_moves;
        m_input.moveTo(m_pressed + QPoint(4 * m_moves, 2 * m_moves));
        return m_moves >= 8;
    }

    // Over the target, a pixel to and fro, until the test says to let go; the drag's file, once
    // written, told.
    bool overTarget()
    {
        ++m_moves;
        m_input.moveTo(m_target + QPoint(m_moves % 2, 0));
        if (!m_over) {
            m_over = true;
            LoginDriver::say(QStringLiteral("over target"));
        }
        if (!m_written && !NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty()) {
            m_written = true;
            LoginDriver::say(QStringLiteral("file written"));
        }
        QString line;
        if (!m_commands.takeLine(&line))
            return false;
        if (line == QLatin1String("wm-close")) {
            askToClose();
            return false;
        }
        if (line == QLatin1String("escape")) {
            m_input.key(FakeInput::EscapeKey, true);
            m_input.key(FakeInput::EscapeKey, false);
            m_input.button(1, false);
            m_held = false;
            LoginDriver::say(QStringLiteral("escaped"));
            return true;
        }
        if (line != QLatin1String("drop")) {
            LoginDriver::say(QStringLiteral("unknown line: %1").arg(line));
            return false;
        }
        m_input.button(1, false);
        m_held = false;
        LoginDriver::say(QStringLiteral("released"));
        return true;
    }

    // What the window's notice says once it says something; "choose" clicks another row, whose
    // choice is told once the list shows it; at the close what the probe saw.
    bool tellNotice()
    {
        const QString notice = static_cast<Zuredi *>(m_window)->notice();
        if (!notice.isEmpty() && notice != m_told) {
            m_told = notice;
            LoginDriver::say(QStringLiteral("notice: ") + QString(notice).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        QAbstractItemView *view = Road::assetItemView(m_window);
        const QModelIndex other = rowOf(QLatin1String(OtherClipName));
        if (m_choosing && other.isValid() && view->selectionModel()->isSelected(other)) {
            m_choosing = false;
            LoginDriver::say(QStringLiteral("chosen: ") + QLatin1String(OtherClipName));
        }
        QString line;
        if (!m_commands.takeLine(&line))
            return false;
        if (line == QLatin1String("again")) {
            // Back to the press on the clip's row.
            m_step = PressStep - 1;
            m_moves = 0;
            m_over = false;
            return true;
        }
        if (line == QLatin1String("wm-close")) {
            m_probe.reset();
            askToClose();
            return false;
        }
        if (line == QLatin1String("choose") && other.isValid()) {
            view->scrollTo(other);
            m_input.moveTo(view->viewport()->mapToGlobal(view->visualRect(other).center()));
            m_input.button(1, true);
            m_input.button(1, false);
            m_choosing = true;
            return false;
        }
        if (line != QLatin1String("close")) {
            LoginDriver::say(QStringLiteral("unknown line: %1").arg(line));
            return false;
        }
        m_poll.stop();
        const bool free = m_probe->ranFreely();
        LoginDriver::say(QStringLiteral("ran freely: %1").arg(free ? QStringLiteral("yes") : QStringLiteral("no")));
        LoginDriver::say(
            QStringLiteral("probe: ") + m_probe->report().replace(QLatin1Char('\n'), QLatin1String(" | ")));
        LoginDriver::say(QStringLiteral("notice at close: ") + notice);
        m_probe.reset();
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    // The index of press() in the steps.
    static constexpr int PressStep = 5;

    QMainWindow *m_window;
    const QString m_screenshot;
    FakeInput m_input;
    bool m_held = false;
    Road::NextLines m_commands;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QTimer m_poll;
    QPair<int, int> m_seen {-1, -1};
    QPoint m_target;
    QPoint m_pressed;
    int m_moves = 0;
    bool m_over = false;
    bool m_written = false;
    bool m_choosing = false;
    QString m_told;
    std::unique_ptr<GuiGapProbe> m_probe;
};

int runChild(int argc, char **argv)
{
    Road::Child child;
    if (!child.read(argc, argv))
        return 2;
    const QString screenshot = child.screenshot;
    int count = child.count();
    Startup::setLoginDialog([screenshot] {
        Road::applyStandInIngestPorts();
        LoginDriver::driveLogin(screenshot, [screenshot](QMainWindow *window) { new DragOutRoad(window, screenshot); });
        return Startup::runZurediLoginDialog();
    });
    return Startup::run(count, child.arguments.data());
}

// The other application's window and what it says.
struct Target
{
    QProcess process;
    QString output;

    Target()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
            [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
    }
    ~Target()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(30000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
    QStringList lines(const QString &start) const
    {
        QStringList found;
        for (const QString &text : output.split(QLatin1Char('\n'))) {
            if (text.startsWith(start))
                found << text.mid(start.size());
        }
        return found;
    }
    bool said(const QString &start) const { return !lines(start).isEmpty(); }
};

} // namespace

class TestDragRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dragOntoAnotherApplication_data();
    void dragOntoAnotherApplication();
    void laterDragAfterAnOutage();
    void closeWhileTheMetadataServiceRefuses();
    void closeWhileTheMetadataServiceIsSilent();
    // Last: a button the X server still held would reach the roads after it.
    void closeDuringAHeldDrag();

private:
    // The child on its road, logged in with the sample space listed, ready to drag; its story is
    // kept beside the screenshots when the function fails.
    bool startChild(Road::DrivenChild &child, const QTemporaryDir &home, const QString &name, Road::Deadline &deadline,
        const QProcessEnvironment &extra = QProcessEnvironment());
    // The other application's window, and the middle of it.
    bool startTarget(Target &target, QPoint *middle, Road::Deadline &deadline);
    void keepStory(Road::DrivenChild &child, const QString &name);
    // The window manager's close while the listed clips' loads wait on the metadata service with
    // that fault ("refused" or "silent").
    void closeWhileTheClipsWait(const QString &fault);

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
};

void TestDragRoad::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString why = m_standin.start(
        QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), Road::Deadline::functionMs);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestDragRoad::cleanupTestCase()
{
    m_standin.stop();
}

void TestDragRoad::dragOntoAnotherApplication_data()
{
    QTest::addColumn<QString>("silentService"); // none, or the stand-in's name of the one that never answers
    QTest::newRow("services answering: the clip's document") << QString();
    QTest::newRow("metadata service silent: the window says the drop got nothing, and why") << "metadata";
    QTest::newRow("files service silent: the pictures wait, the clip's document does not") << "files";
}

void TestDragRoad::dragOntoAnotherApplication()
{
    QFETCH(QString, silentService);
    const bool silent = silentService == QLatin1String("metadata");
    Road::Deadline deadline;
    // The files service is silent from the start: the listed clips' pictures and the user's wait on
    // it from the moment they are asked for.
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&refused=&silent=")
        + (silentService == QLatin1String("files") ? silentService : QString())));
    const auto answering = qScopeGuard([this] { m_standin.setFaults(QStringLiteral("silent=")); });
    const QString name = QStringLiteral("zuredi-dragroad")
        + (silentService.isEmpty() ? QString() : QStringLiteral("-silent-") + silentService);
    const QString screenshot = m_state.filePath(name + QStringLiteral(".png"));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standin.certificate);
    environment.insert(QLatin1String(DelayVariable), QString::number(silentService.isEmpty() ? 0 : SilentServiceMs));
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), QStringLiteral("drag"), screenshot, m_standin.ports.toList(),
            QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const auto story = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        QFile kept(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name + QStringLiteral("-stderr.log")));
        if (kept.open(QIODevice::WriteOnly))
            kept.write(child.errors.toUtf8() + child.process.readAllStandardError());
    });
    ROAD_WAIT(deadline, child.said(QStringLiteral("ready to drag")) || child.ended(), child.report());
    QVERIFY2(!child.ended(), child.report().constData());

    // Beside the main window, over the screen's right bottom corner, put up after it so that it
    // is on top.
    Target target;
    target.process.start(QStringLiteral(DROP_TARGET),
        {QStringLiteral("1010"), QStringLiteral("820"), QStringLiteral("240"), QStringLiteral("180")});
    ROAD_WAIT(deadline, target.said(QStringLiteral("ready ")) || target.process.state() == QProcess::NotRunning,
        target.output.toUtf8() + target.process.readAllStandardError());
    const QStringList place = target.lines(QStringLiteral("ready ")).first().split(QLatin1Char(' '));
    QCOMPARE(place.size(), 4);
    const QPoint middle(place.at(0).toInt() + place.at(2).toInt() / 2, place.at(1).toInt() + place.at(3).toInt() / 2);

    if (silent)
        QVERIFY(m_standin.setFaults(QStringLiteral("silent=metadata")));
    if (silentService == QLatin1String("files")) {
        // The pictures wait on the silent service.
        ROAD_WAIT(
            deadline, !m_standin.inspect(QStringLiteral("/files/requests")).isEmpty() || child.ended(), child.report());
    }
    child.process.write(QStringLiteral("drag %1 %2\n").arg(middle.x()).arg(middle.y()).toUtf8());
    ROAD_WAIT(deadline, target.said(QStringLiteral("enter: ")) || child.ended(),
        target.output.toUtf8() + "\n" + child.report());
    // With the service answering, the drop comes once the file is there, as a hand's would. A
    // drag waits on no picture: its file comes within a second or two, while the pictures wait
    // on the silent files service for the client's minute.
    if (!silent)
        ROAD_WAIT_AT_MOST(deadline, child.said(QStringLiteral("file written")) || child.ended(), child.report(), 30000);
    child.process.write("drop\n");
    ROAD_WAIT(deadline, target.said(QStringLiteral("dropped")) || child.ended(),
        target.output.toUtf8() + "\n" + child.report());
    if (silent) {
        // The drag ends once the target has taken what there was; the window tells then.
        ROAD_WAIT(deadline, child.said(QStringLiteral("notice: ")) || child.ended(), child.report());
        // The window takes a click meanwhile, as any other time.
        child.process.write("choose\n");
        ROAD_WAIT(deadline, child.said(QStringLiteral("chosen: ")) || child.ended(), child.report());
        QVERIFY(m_standin.setFaults(QStringLiteral("silent=")));
    }
    child.process.write("close\n");
    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(!child.said(QStringLiteral("unknown line: ")) && !child.said(QStringLiteral("no fake input: ")),
        child.report().constData());

    // Offered from the drag's start, whether or not its files were there yet.
    const QStringList entered = target.lines(QStringLiteral("enter: "));
    QVERIFY2(
        entered.first().split(QLatin1Char(',')).contains(QStringLiteral("text/uri-list")), qPrintable(target.output));
    QVERIFY2(target.lines(QStringLiteral("drop: "))
                 .first()
                 .split(QLatin1Char(','))
                 .contains(QStringLiteral("text/uri-list")),
        qPrintable(target.output));
    const QStringList files = target.lines(QStringLiteral("file: "));
    if (silent) {
        QCOMPARE(target.lines(QStringLiteral("uri-list: ")), QStringList {QStringLiteral("0 bytes")});
        QVERIFY2(files.isEmpty(), qPrintable(target.output));
        QVERIFY2(!child.said(QStringLiteral("file written")), child.report().constData());
        // What the file waited on: the service that did not answer, not one that did.
        QVERIFY2(child.line(QStringLiteral("notice: "))
                     .contains(QLatin1String("before the dragged files were made and got none: the metadata "
                                             "service had not answered yet.")),
            child.report().constData());
    } else {
        QVERIFY2(files.size() == 1, qPrintable(target.output));
        const QString size = files.first().section(QLatin1Char(' '), 0, 0);
        const QString path = files.first().section(QLatin1Char(' '), 1);
        QVERIFY2(size.toInt() > 0, qPrintable(target.output));
        QVERIFY2(path.endsWith(QLatin1String(".fcpxml")), qPrintable(target.output));
        QCOMPARE(child.line(QStringLiteral("notice at close: ")), QString());
    }
    qInfo("the target saw: %s", qPrintable(QString(target.output).replace(QLatin1Char('\n'), QLatin1String(" | "))));
    // The window turned on while the drag waited on the service.
    QVERIFY2(child.line(QStringLiteral("ran freely: ")) == QLatin1String("yes"), child.report().constData());
    qInfo("%s", qPrintable(child.line(QStringLiteral("probe: "))));
}

bool TestDragRoad::startChild(Road::DrivenChild &child, const QTemporaryDir &home, const QString &name,
    Road::Deadline &deadline, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standin.certificate);
    environment.insert(QLatin1String(DelayVariable), QStringLiteral("0"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), QStringLiteral("drag"), m_state.filePath(name + QStringLiteral(".png")),
            m_standin.ports.toList(), QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    if (!deadline.waitFor([&] { return child.said(QStringLiteral("ready to drag")) || child.ended(); })
        || child.ended()) {
        qWarning("%s", deadline.failure("the child to be ready", child.report()).constData());
        return false;
    }
    return true;
}

bool TestDragRoad::startTarget(Target &target, QPoint *middle, Road::Deadline &deadline)
{
    target.process.start(QStringLiteral(DROP_TARGET),
        {QStringLiteral("1010"), QStringLiteral("820"), QStringLiteral("240"), QStringLiteral("180")});
    if (!deadline.waitFor(
            [&] { return target.said(QStringLiteral("ready ")) || target.process.state() == QProcess::NotRunning; })
        || !target.said(QStringLiteral("ready "))) {
        qWarning("the target did not start: %s", qPrintable(target.output + target.process.readAllStandardError()));
        return false;
    }
    const QStringList place = target.lines(QStringLiteral("ready ")).first().split(QLatin1Char(' '));
    if (place.size() != 4)
        return false;
    *middle = QPoint(place.at(0).toInt() + place.at(2).toInt() / 2, place.at(1).toInt() + place.at(3).toInt() / 2);
    return true;
}

void TestDragRoad::keepStory(Road::DrivenChild &child, const QString &name)
{
    if (!QTest::currentTestFailed())
        return;
    QFile kept(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name + QStringLiteral("-stderr.log")));
    if (kept.open(QIODevice::WriteOnly))
        kept.write(child.output.toUtf8() + "\n" + child.errors.toUtf8() + child.process.readAllStandardError());
}

// Four drags given up with Escape while the metadata service is silent, then the service answers
// again: a fifth drag gets its file, as soon as a drag does with the service answering, though the
// four waited on the service each for its client's whole time-out and retries.
void TestDragRoad::laterDragAfterAnOutage()
{
    Road::Deadline deadline;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&silent=&refused=")));
    const auto answering = qScopeGuard([this] { m_standin.setFaults(QStringLiteral("silent=")); });
    const QString name = QStringLiteral("zuredi-dragroad-outage");
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, name); });
    QVERIFY(startChild(child, home, name, deadline));
    Target target;
    QPoint middle;
    QVERIFY(startTarget(target, &middle, deadline));

    QVERIFY(m_standin.setFaults(QStringLiteral("silent=metadata")));
    const int givenUp = 4;
    for (int drag = 1; drag <= givenUp; ++drag) {
        const int asked = m_standin.inspect(QStringLiteral("/metadata/requests")).size();
        child.process.write(drag == 1 ? QStringLiteral("drag %1 %2\n").arg(middle.x()).arg(middle.y()).toUtf8()
                                      : QByteArray("again\n"));
        ROAD_WAIT(deadline, child.lines(QStringLiteral("over target")).size() == drag || child.ended(), child.report());
        // Given up once its files wait on the service.
        ROAD_WAIT(deadline, m_standin.inspect(QStringLiteral("/metadata/requests")).size() > asked || child.ended(),
            child.report());
        child.process.write("escape\n");
        ROAD_WAIT(deadline, child.lines(QStringLiteral("escaped")).size() == drag || child.ended(), child.report());
    }
    QVERIFY(m_standin.setFaults(QStringLiteral("silent=")));

    // Over the target until the file is there: a drag with the service answering writes it within a
    // second or two; the given-up drags' waits ran for a minute and more.
    child.process.write("again\n");
    ROAD_WAIT(
        deadline, child.lines(QStringLiteral("over target")).size() == givenUp + 1 || child.ended(), child.report());
    ROAD_WAIT_AT_MOST(deadline, child.said(QStringLiteral("file written")) || child.ended(), child.report(), 30000);
    child.process.write("drop\n");
    ROAD_WAIT(deadline, target.said(QStringLiteral("dropped")) || child.ended(),
        target.output.toUtf8() + "\n" + child.report());
    child.process.write("close\n");
    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(!child.said(QStringLiteral("unknown line: ")), child.report().constData());
    const QStringList files = target.lines(QStringLiteral("file: "));
    QVERIFY2(files.size() == 1 && files.first().endsWith(QLatin1String(".fcpxml")), qPrintable(target.output));
    QVERIFY2(child.line(QStringLiteral("notice: ")).isEmpty(), child.report().constData());
    QCOMPARE(child.line(QStringLiteral("notice at close: ")), QString());
}

// The window manager's close while the metadata service refuses connections and the clips' loads
// wait to try again (5, 10, 20, 40 and 80 s): the program ends within seconds, not when their
// retries have run out.
void TestDragRoad::closeWhileTheMetadataServiceRefuses()
{
    closeWhileTheClipsWait(QStringLiteral("refused"));
}

// The same while the metadata service takes the clips' loads and never answers: the one under way
// is ended at the close rather than waited for until the client's minute's time-out, and the
// others are not sent.
void TestDragRoad::closeWhileTheMetadataServiceIsSilent()
{
    closeWhileTheClipsWait(QStringLiteral("silent"));
}

void TestDragRoad::closeWhileTheClipsWait(const QString &fault)
{
    const bool refused = fault == QLatin1String("refused");
    Road::Deadline deadline;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&silent=&refused=")));
    const auto answering = qScopeGuard([this, fault] { m_standin.setFaults(fault + QLatin1Char('=')); });
    const QString name = QStringLiteral("zuredi-dragroad-") + fault;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, name); });
    QProcessEnvironment extra;
    // The REST client's lines tell when a retry is waited for.
    if (refused)
        extra.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zuredi.util.rest.debug=true"));
    QVERIFY(startChild(child, home, name, deadline, extra));

    // The clips' loads the service has taken.
    const auto clipsAsked = [this] {
        int asked = 0;
        for (const QVariant &item : m_standin.inspect(QStringLiteral("/metadata/requests"))) {
            const QVariantMap request = item.toMap();
            asked += request.value(QStringLiteral("method")).toString() == QLatin1String("GET")
                    && request.value(QStringLiteral("path")).toString().contains(QLatin1String("/clips/"))
                ? 1
                : 0;
        }
        return asked;
    };
    const int askedBefore = clipsAsked();
    QVERIFY(m_standin.setFaults(fault + QStringLiteral("=metadata")));
    child.process.write("reload\n");
    ROAD_WAIT(deadline, child.said(QStringLiteral("reloading: ")) || child.ended(), child.report());
    QVERIFY2(child.line(QStringLiteral("reloading: ")).toInt() > 0, child.report().constData());
    const auto waiting = [&] {
        if (!refused)
            return clipsAsked() > askedBefore;
        child.errors += QString::fromUtf8(child.process.readAllStandardError());
        return (child.output + child.errors).contains(QLatin1String("JSONClient::doGet() retrying"));
    };
    ROAD_WAIT(deadline, waiting() || child.ended(), child.report());
    QVERIFY2(!child.ended(), child.report().constData());

    qRegisterMetaType<QProcess::ExitStatus>();
    QSignalSpy finished(&child.process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    child.process.write("wm-close\n");
    ROAD_WAIT(deadline, child.said(QStringLiteral("asked to close")) || child.ended(), child.report());
    QElapsedTimer ending;
    ending.start();
    // Well within the retries' 155 s, and within the minute a silent service holds a load.
    ROAD_WAIT_AT_MOST(deadline, child.ended(), child.report(), 30000);
    qInfo("the program ended %lld ms after the close", ending.elapsed());
    QCOMPARE(finished.count(), 1);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    // The loads a silent service holds are ended at the close, not waited out.
    if (!refused) {
        child.errors += QString::fromUtf8(child.process.readAllStandardError());
        const QRegularExpression ended(QStringLiteral("HTTP requests under way ended: [1-9]"));
        QVERIFY2((child.output + child.errors).contains(ended), child.report().constData());
    }
}

// The window manager's close while a drag is held over another application: the drag is given up
// and the program ends, rather than staying in the drag's loop with its window gone.
void TestDragRoad::closeDuringAHeldDrag()
{
    Road::Deadline deadline;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=0&silent=&refused=")));
    const QString name = QStringLiteral("zuredi-dragroad-held-close");
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, name); });
    QVERIFY(startChild(child, home, name, deadline));
    Target target;
    QPoint middle;
    QVERIFY(startTarget(target, &middle, deadline));

    child.process.write(QStringLiteral("drag %1 %2\n").arg(middle.x()).arg(middle.y()).toUtf8());
    ROAD_WAIT(deadline, target.said(QStringLiteral("enter: ")) || child.ended(),
        target.output.toUtf8() + "\n" + child.report());
    child.process.write("wm-close\n");
    ROAD_WAIT(deadline, child.said(QStringLiteral("asked to close")) || child.ended(), child.report());
    ROAD_WAIT_AT_MOST(deadline, child.ended(), child.report(), 30000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(!target.said(QStringLiteral("dropped")), qPrintable(target.output));
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestDragRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dragroad.moc"
