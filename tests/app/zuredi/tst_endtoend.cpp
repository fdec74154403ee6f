// The program end to end in real windows, against qorm-standin on 127.0.0.1: the start-up's own
// run, in a child process of this test with a home of its own, where QTest drives the real login
// dialog and main window. The stand-in listens on free ports (it runs beside a user's stand-in on
// the program's own ports, or another copy of this test), which the child hands to the program's
// clients in place of their built-in ones. Logging in as the demo user opens the main window,
// whose picture is kept in the build folder; Cancel ends the run with 0 before any splash screen;
// "-reset" ends it with 0 before any login dialog. The logging road goes on from the main window:
// a clip of the sample media space opens in the preview, a typed text and Return make a log
// entry, a marker is set and the entry's in point moved, and the metadata stand-in's request log
// and store show each while the window is still open; the message bus is connected to the
// stand-in's broker; the entry's thumbnail is the preview's picture, filed on the stand-in; a second
// clip lists none of the first one's entries; live logging and back bring the clip back; the close
// leaves the window's layout. A second start on the same home and stand-in logs in, lists each
// clip's own entries (the thumbnail fetched from the files service) and shows the layout left.
// The search road: a quick search typed in the search tab lists the search stand-in's hits in the
// asset browser, and the clip chosen from them reaches the preview. The import roads: from the
// logging panel's menu, a file of log entries in the program's own XML, and a CSV file, are
// imported into the clip shown; their entries join the panel and reach the metadata stand-in.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/capture/CaptureView.h"
#include "app/logging/Panel.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/servers/Server.h"
#include "interchange/assetio/QormXML.h"
#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodeUtil.h"
#include "model/logging/LoggingModel.h"
#include "playback/players/PreviewInterface.h"
#include "services/client/JSONClient.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/search/ResultsNotifier.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/style/SplashScreen.h"
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--endtoend-child";

// Whether a splash screen was ever shown in this run.
bool splashShown = false;

class SplashWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<SplashScreen *>(watched))
            splashShown = true;
        return false;
    }
};

const char SpaceName[] = "Demo Media";
const char ClipName[] = "Bars and Tone";
const char SecondClipName[] = "Test Pattern";
// Held by no field of any sample clip.
const char UnknownWord[] = "Zanzibar";
const char LoggedText[] = "Presenter walks in";
// The layout the second start is to show: the one the first run left.
const char LayoutVariable[] = "ZUREDI_ENDTOEND_LAYOUT";
// The file the import road imports, written by the test.
const char ImportVariable[] = "ZUREDI_ENDTOEND_IMPORT";
// The clip it goes into; the second clip when not set.
const char ImportClipVariable[] = "ZUREDI_ENDTOEND_IMPORT_CLIP";
// How long a step waits for what the sound program shows before it says what it sees instead.
const int SettleMs = 30000;

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// "none", "black WxH" (the picture of a thumbnail the files service did not have) or "picture WxH".
QString pictureText(const QImage &picture)
{
    if (picture.isNull())
        return QStringLiteral("none");
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    bool black = true;
    for (int y = 0; black && y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; black && x < pixels.width(); ++x)
            black = qGray(line[x]) == 0;
    }
    return QStringLiteral("%1 %2x%3")
        .arg(black ? QStringLiteral("black") : QStringLiteral("picture"))
        .arg(picture.width())
        .arg(picture.height());
}

// Double-clicks the clip's row of the asset list once the list has held still for a poll (the
// rows come in as their assets load, each in its place), so the row clicked is still the clip's.
// listed keeps the row count and the clip's row of the last poll.
bool chooseListedClip(QMainWindow *window, const QString &name, QPair<int, int> &listed)
{
    // The list shows the name above the clip's location, size and format; the table the name alone.
    QAbstractItemView *view = Road::assetItemView(window);
    if (!view)
        return false;
    QModelIndexList found = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, name + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
    if (found.isEmpty())
        found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    const QPair<int, int> now(view->model()->rowCount(), found.first().row());
    if (now != listed) {
        listed = now;
        return false;
    }
    listed = {-1, -1};
    view->scrollTo(found.first());
    const QString shown = found.first().data().toString().section(QLatin1Char('\n'), 0, 0);
    RealWindows::doubleClick(view->viewport(), view->visualRect(found.first()).center());
    LoginDriver::say(QStringLiteral("clip: %1").arg(shown));
    return true;
}

// The logging road in the child's main window, one step after another as the window gets there:
// each step says what it did on stdout; the steps after the log entry wait for the test's "next"
// on stdin, so that the test sees the stand-in between them. The first run logs; the second
// start looks at what the first left.
class LoggingRoad : public QObject
{
public:
    enum Run { FirstRun, SecondStart };

    LoggingRoad(QMainWindow *window, const QString &screenshot, Run run)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
    {
        const QString first = QLatin1String(ClipName);
        const QString second = QLatin1String(SecondClipName);
        if (run == FirstRun) {
            m_steps = {
                [this] { return chooseSpace(); },
                // The space's assets as thumbnails, then as the list the road goes on in.
                [this] { return showAssetsAs(QStringLiteral("showIconsButton"), QListView::IconMode); },
                [this] { return showAssetsAs(QStringLiteral("showListButton"), QListView::ListMode); },
                [this, first] { return chooseClip(first); },
                [this] { return clipShown(); },
                [this] { return focusEntry(); },
                [this] { return typeEntry(); },
                [this] { return entryLogged(); },
                [this] { return m_next.take() && setMarker(); },
                [this] { return markerAdded(); },
                [this] { return moveInPoint(); },
                [this] { return busConnected(); },
                [this] { return dragTrimIn(); },
                [this] { return m_next.take() && undo(); },
                [this] { return m_next.take() && thumbnailShown(); },
                [this, second] { return chooseClip(second); },
                [this, second] { return listed(QStringLiteral("listed"), second, false); },
                [this] { return switchToLiveLogging(); },
                [this] { return switchToFileLogging(); },
                // The clip of file logging comes back with its entries.
                [this, second] { return listed(QStringLiteral("back"), second, true); },
                [this] { return widenLogging(); },
                [this] { return close(); },
            };
        } else {
            m_steps = {
                [this] { return layoutShown(); },
                [this] { return chooseSpace(); },
                [this, first] { return chooseClip(first); },
                [this, first] { return listed(QStringLiteral("listed"), first, false); },
                [this] { return thumbnailShown(); },
                [this, second] { return chooseClip(second); },
                [this, second] { return listed(QStringLiteral("listed"), second, false); },
                [this] { return close(); },
            };
        }
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    bool chooseSpace()
    {
        const bool chosen = Road::chooseSpace(m_window, QLatin1String(SpaceName));
        if (chosen)
            LoginDriver::say(QStringLiteral("space: %1").arg(QLatin1String(SpaceName)));
        return chosen;
    }

    bool showAssetsAs(const QString &button, QListView::ViewMode mode)
    {
        if (!Road::showAssetsAs(m_window, button, mode))
            return false;
        QListView *list = Road::assetList(m_window);
        LoginDriver::say(QStringLiteral("assets as %1: %2 rows, page bar %3")
                             .arg(mode == QListView::IconMode ? QStringLiteral("thumbnails") : QStringLiteral("list"))
                             .arg(list->model()->rowCount())
                             .arg(m_window->findChild<QWidget *>(QStringLiteral("paged_frame"))->isVisible()
                                     ? QStringLiteral("shown")
                                     : QStringLiteral("hidden")));
        return true;
    }

    bool chooseClip(const QString &name) { return chooseListedClip(m_window, name, m_listed); }

    bool clipShown()
    {
        Logging::Preview *preview = m_zuredi->preview();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        Timeline *timeline = m_zuredi->timeline();
        if (!preview || !panel || !timeline || !preview->previewInterface() || !panel->sequence()
            || preview->currentTime().isNull()
            || timeline->shownPeriod().isNull()
            // The picture the entry's thumbnail is taken from: a display that paints takes it
            // in on the GUI thread, a moment after the time.
            || preview->previewInterface()->getImage().isNull())
            return false;
        const Media::TimecodePeriod shown = timeline->shownPeriod();
        LoginDriver::say(
            QStringLiteral("preview: %1 at %2").arg(panel->sequence()->name(), timecodeText(preview->currentTime())));
        LoginDriver::say(
            QStringLiteral("timeline: %1 - %2").arg(timecodeText(shown.start()), timecodeText(shown.end())));
        return true;
    }

    // A click into the text entry of the active window, as a user starts: the hint goes.
    bool focusEntry() { return Road::focusEntry(m_window); }

    // The first key sets the in point at the preview's time; the preview then moves on 2 s,
    // where Return sets the out point. Keys go through the window to the focused entry.
    bool typeEntry()
    {
        Logging::Preview *preview = m_zuredi->preview();
        if (m_outTime.isNull()) {
            RealWindows::type(m_window, QLatin1String(LoggedText));
            m_outTime = TimecodeUtil::addSecs(preview->currentTime(), 2);
            preview->previewInterface()->seek(m_outTime);
            return false;
        }
        if (preview->currentTime() != m_outTime) {
            // The new entry's selection takes the preview to its in point, and may come after
            // the move: it is asked again until the preview gets there.
            if (++m_seekPolls % 25 == 0)
                preview->previewInterface()->seek(m_outTime);
            return false;
        }
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        return true;
    }

    bool entryLogged()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        if (panel->count() != 1 || panel->at(0).out().isNull())
            return false;
        const Logging::LogListEntry entry = panel->at(0);
        m_entryId = entry.id();
        LoginDriver::say(QStringLiteral("logged: %1 | %2 | %3")
                             .arg(entry.comments(), timecodeText(entry.in()), timecodeText(entry.out())));
        return true;
    }

    // The marker's key, through the window as the window system delivers it.
    bool setMarker()
    {
        QTest::keyClick(m_window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
        return true;
    }

    bool markerAdded()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        for (int row = 0; row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            if (entry.id() != m_entryId) {
                LoginDriver::say(QStringLiteral("marked: %1 | %2")
                                     .arg(timecodeText(entry.in()),
                                         entry.out().isNull() ? QStringLiteral("no out") : timecodeText(entry.out())));
                return true;
            }
        }
        return false;
    }

    // The move has no key of its own until the user gives it one: its action, on the entry
    // selected in the logging panel.
    bool moveInPoint()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        panel->selectEntryByID(m_entryId);
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/move_in_point_forward"))->trigger();
        LoginDriver::say(
            QStringLiteral("moved: %1").arg(timecodeText(panel->byID(static_cast<unsigned int>(m_entryId)).in())));
        return true;
    }

    // The clip's trim-in handle dragged a second to the right on the timeline, by the mouse
    // through the window, in several moves. The write to the clip waits for the timer.
    bool dragTrimIn()
    {
        QGraphicsView *view = m_zuredi->timelineView;
        TimelineSlider *slider = m_zuredi->timelineSlider;
        Timeline *timeline = m_zuredi->timeline();
        Mark *handle = slider ? slider->impl()->trimInMark : nullptr;
        if (!view || !handle || !handle->isVisible() || !timeline)
            return false;
        const double from = handle->inFrame();
        // Left of its frame, where the handle is drawn.
        const auto at = [&](double frame) {
            return RealWindows::inWindow(
                view->viewport(), view->mapFromScene(QPointF(slider->impl()->sceneX(frame) - 3, 20)));
        };
        QWindow *window = m_window->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, at(from));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(window, at(from + 5 * step));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(from + 25));
        auto *writeBack = timeline->findChild<QTimer *>(QStringLiteral("trimWriteBack"));
        LoginDriver::say(
            QStringLiteral("trimmed: %1, write %2")
                .arg(timecodeText(timeline->trimInPoint()),
                    writeBack && writeBack->isActive() ? QStringLiteral("pending") : QStringLiteral("not pending")));
        return true;
    }

    // The last undoable change through its action: the entry's in point moves back.
    bool undo()
    {
        ShortCuts::instance()->getAction(QStringLiteral("misc/undo"))->trigger();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        LoginDriver::say(
            QStringLiteral("undone: %1").arg(timecodeText(panel->byID(static_cast<unsigned int>(m_entryId)).in())));
        return true;
    }

    // The message bus on the broker the admin server names: the stand-in's own, on its port.
    bool busConnected()
    {
        if (!SystemMessageHandler::instance()->isConnected())
            return false;
        LoginDriver::say(QStringLiteral("bus: connected"));
        return true;
    }

    // The entry's thumbnail as the logging table shows it.
    bool thumbnailShown()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        int id = -1;
        for (int row = 0; row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            if (entry.comments() == QLatin1String(LoggedText))
                id = entry.id();
        }
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
        QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, Logging::ColumnThumb);
            if (id != -1 && cell.data(Logging::LocalIDRole).toInt() == id) {
                LoginDriver::say(
                    QStringLiteral("thumbnail: %1").arg(pictureText(cell.data(Qt::DecorationRole).value<QImage>())));
                return true;
            }
        }
        return false;
    }

    // What the preview and the logging panel show: the clip at the preview's time, the number
    // of entries listed and their comments in order.
    QString shown() const
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        Logging::Preview *preview = m_zuredi->preview();
        if (!panel || !preview || !panel->sequence())
            return QStringLiteral("nothing");
        QStringList comments;
        for (int row = 0; row < panel->count(); ++row)
            comments << panel->at(static_cast<unsigned int>(row)).comments();
        comments.sort();
        const Media::Timecode time = preview->currentTime();
        return QStringLiteral("%1 at %2 | %3 | %4")
            .arg(panel->sequence()->name(), time.isNull() ? QStringLiteral("no time") : timecodeText(time))
            .arg(comments.size())
            .arg(comments.join(QStringLiteral(", ")));
    }

    // The clip in the preview at its start and its entries in the panel; with orElse, after a
    // while, whatever is shown instead.
    bool listed(const QString &what, const QString &clip, bool orElse)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        Logging::Preview *preview = m_zuredi->preview();
        const bool there = panel && preview && preview->previewInterface() && panel->sequence()
            && panel->sequence()->isValid() && panel->sequence()->name() == clip
            && preview->currentTime() == panel->sequence()->timecodeStart() && !entriesLoading();
        if (!there && !(orElse && m_waiting.hasExpired(SettleMs)))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("%1: %2").arg(what, shown()));
        return true;
    }

    // The clip's entries come from the metadata service in the background; the table says so
    // meanwhile.
    bool entriesLoading() const
    {
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
        return !table || !table->accessibleDescription().isEmpty();
    }

    bool switchToLiveLogging()
    {
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_live_logging"))->trigger();
        LoginDriver::say(QStringLiteral("live: %1").arg(shown()));
        return true;
    }

    // As a user drags the separator: a logging panel wide enough that the layout no longer fits
    // the size the window has before it takes the stored one.
    bool widenLogging()
    {
        QDockWidget *browser = m_window->findChild<QDockWidget *>(QStringLiteral("Media Browser"));
        QDockWidget *logging = m_window->findChild<QDockWidget *>(QStringLiteral("Logging"));
        m_window->resizeDocks({browser, logging}, {300, 700}, Qt::Horizontal);
        return true;
    }

    bool switchToFileLogging()
    {
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_file_logging"))->trigger();
        return true;
    }

    // The window as the settings keep it: geometry, full screen, and where each dock and toolbar
    // is and whether it shows.
    QString layout() const
    {
        QStringList parts;
        for (QDockWidget *dock : m_window->findChildren<QDockWidget *>()) {
            // A shown dock's size too: the dock state alone comes back as stored even where the
            // window lays the docks out anew.
            const QString size
                = dock->isVisible() ? QStringLiteral(" %1x%2").arg(dock->width()).arg(dock->height()) : QString();
            parts << QStringLiteral("%1 %2%3%4 in %5")
                         .arg(dock->objectName(),
                             dock->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                             dock->isFloating() ? QStringLiteral(" floating") : QString(), size)
                         .arg(int(m_window->dockWidgetArea(dock)));
        }
        for (QToolBar *bar : m_window->findChildren<QToolBar *>()) {
            parts << QStringLiteral("%1 %2 in %3")
                         .arg(bar->objectName(), bar->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                         .arg(int(m_window->toolBarArea(bar)));
        }
        parts.sort();
        const QRect geometry = m_window->geometry();
        return QStringLiteral("%1,%2 %3x%4 | full screen %5 | %6")
            .arg(geometry.x())
            .arg(geometry.y())
            .arg(geometry.width())
            .arg(geometry.height())
            .arg(m_window->isFullScreen() ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(parts.join(QStringLiteral(", ")));
    }

    // The digest of the dock state the settings keep, the docks' sizes with it.
    QString dockState() const
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(m_window->saveState(0), QCryptographicHash::Md5).toHex().left(12));
    }

    // The layout the first run left, once the window shows it (or, after a while, what it shows).
    bool layoutShown()
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        const QString wanted = qEnvironmentVariable(LayoutVariable);
        if (layout() != wanted && !m_waiting.hasExpired(SettleMs))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("layout: %1").arg(layout()));
        LoginDriver::say(QStringLiteral("dock state: %1").arg(dockState()));
        return true;
    }

    bool close()
    {
        m_poll.stop();
        LoginDriver::say(QStringLiteral("left layout: %1").arg(layout()));
        LoginDriver::say(QStringLiteral("left dock state: %1").arg(dockState()));
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    Road::NextLines m_next;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    // The asset list's row count and the chosen clip's row at the last poll.
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
    Media::Timecode m_outTime;
    int m_seekPolls = 0;
    int m_entryId = -1;
    QElapsedTimer m_waiting;
};

// The search road in the child's main window: the search tab, a quick search typed and run with
// Return, its hits in the asset list, a hit chosen into the preview, and a quick search for a
// word no clip has, which lists nothing.
class SearchRoad : public QObject
{
public:
    SearchRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
    {
        m_steps = {
            [this] { return openSearchTab(); },
            [this] { return focusQuickSearch(); },
            [this] { return typeQuickSearch(); },
            [this] { return resultsListed(); },
            [this] { return chooseListedClip(m_window, QLatin1String(ClipName), m_listed); },
            [this] { return clipShown(); },
            [this] { return focusQuickSearch(); },
            [this] { return typeUnknownWord(); },
            [this] { return nothingListed(); },
            [this] {
                m_poll.stop();
                LoginDriver::keepPictureAndClose(m_window, m_screenshot);
                return true;
            },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    // A click on the tab, as a user switches.
    bool openSearchTab()
    {
        auto *tabs = m_window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QWidget *page = m_window->findChild<QWidget *>(QStringLiteral("search_page"));
        if (!tabs || !page)
            return false;
        if (tabs->currentWidget() == page && page->isVisible()) {
            LoginDriver::say(QStringLiteral("tab: %1").arg(tabs->tabText(tabs->currentIndex())));
            return true;
        }
        QTabBar *bar = tabs->tabBar();
        RealWindows::click(bar, bar->tabRect(tabs->indexOf(page)).center());
        return false;
    }

    bool focusQuickSearch()
    {
        if (!m_window->isActiveWindow()) {
            m_window->raise();
            m_window->activateWindow();
            return false;
        }
        auto *line = m_window->findChild<QLineEdit *>(QStringLiteral("quick_search_text"));
        if (!line->hasFocus()) {
            RealWindows::click(line);
            return false;
        }
        line->selectAll();
        return true;
    }

    bool typeQuickSearch()
    {
        RealWindows::type(m_window, QStringLiteral("Bars"));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        LoginDriver::say(QStringLiteral("typed: %1")
                             .arg(m_window->findChild<QLineEdit *>(QStringLiteral("quick_search_text"))->text()));
        return true;
    }

    bool resultsListed()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view)
            return false;
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString().section(QLatin1Char('\n'), 0, 0);
        if (!names.contains(QLatin1String(ClipName)))
            return false;
        names.sort();
        LoginDriver::say(QStringLiteral("results: %1").arg(names.join(QStringLiteral(", "))));
        return true;
    }

    bool typeUnknownWord()
    {
        connect(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted, this,
            [this](const Search::Description &description, int results) {
                if (QJsonDocument::fromVariant(description.search.toJSON(0)).toJson().contains(UnknownWord))
                    m_unknownResults = results;
            });
        RealWindows::type(m_window, QLatin1String(UnknownWord));
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
        return true;
    }

    // Once the search for the word is done and the list shows as many rows as it found.
    bool nothingListed()
    {
        if (m_unknownResults < 0)
            return false;
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view)
            return false;
        if (view->model()->rowCount() != m_unknownResults)
            return false;
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString().section(QLatin1Char('\n'), 0, 0);
        LoginDriver::say(QStringLiteral("unknown word: %1 results, listed: %2")
                             .arg(m_unknownResults)
                             .arg(names.join(QStringLiteral(", "))));
        return true;
    }

    bool clipShown()
    {
        Logging::Preview *preview = m_zuredi->preview();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        if (!preview || !panel || !preview->previewInterface() || !panel->sequence() || preview->currentTime().isNull())
            return false;
        LoginDriver::say(QStringLiteral("preview: %1").arg(panel->sequence()->name()));
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
    // The count the search for the unknown word completed with (-1 until it did).
    int m_unknownResults = -1;
};

// The capture road: the capture view, shown in live logging, lists the stand-in ingest server's
// capture; clicking it hands the preview that server's proxy and the source its job records.
class CaptureRoad : public QObject
{
public:
    CaptureRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
    {
        m_steps = {
            [this] { return switchToLiveLogging(); },
            [this] { return listed(); },
            [this] { return choose(); },
            [this] { return handed(); },
            [this] { return pictured(); },
            [this] { return close(); },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    CaptureView *view() const { return m_window->findChild<CaptureView *>(); }

    bool switchToLiveLogging()
    {
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_live_logging"))->trigger();
        LoginDriver::say(QStringLiteral("road: live, capture view %1, %2")
                             .arg(view() ? QStringLiteral("found") : QStringLiteral("missing"),
                                 view() && view()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
        return view() != nullptr;
    }

    // The captures come from the server in the background; the view is asked again each second,
    // as its own timer would, and what it shows meanwhile is told once.
    bool listed()
    {
        CaptureView *captures = view();
        const int rows = captures->model() ? captures->model()->rowCount() : 0;
        const QString seen = QStringLiteral("%1 rows, %2").arg(rows).arg(captures->isVisible() ? "shown" : "hidden");
        if (seen != m_seen) {
            m_seen = seen;
            LoginDriver::say(QStringLiteral("capture view: %1").arg(seen));
        }
        if (!captures->model() || rows == 0) {
            if (!m_asked.isValid() || m_asked.hasExpired(1000)) {
                m_asked.start();
                captures->refresh();
            }
            return false;
        }
        const QModelIndexList found = captures->model()->match(
            captures->model()->index(0, 0), Qt::DisplayRole, QLatin1String(ClipName), 1, Qt::MatchContains);
        if (found.isEmpty())
            return false;
        m_row = found.first();
        LoginDriver::say(QStringLiteral("capture listed: %1 of %2").arg(QLatin1String(ClipName)).arg(rows));
        return true;
    }

    bool choose()
    {
        CaptureView *captures = view();
        captures->scrollTo(m_row);
        RealWindows::click(captures->viewport(), captures->visualRect(m_row).center());
        return true;
    }

    bool handed()
    {
        auto *preview = m_window->findChild<Ingest::QormPreview *>();
        if (!preview || !preview->server())
            return false;
        LoginDriver::say(
            QStringLiteral("preview: %1 %2").arg(preview->server()->host().toString(), preview->source().toString()));
        return true;
    }

    // The server's stream reaches the display: a timed picture, whose pixels are not all one
    // colour (the stand-in's pattern has two halves).
    bool pictured()
    {
        auto *preview = m_window->findChild<Ingest::QormPreview *>();
        if (!preview || !preview->haveInput() || !preview->currentTime().isValid())
            return false;
        const QImage shown = preview->getImage();
        if (shown.isNull())
            return false;
        const QRgb first = shown.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < shown.height() && !varied; y += 4)
            for (int x = 0; x < shown.width() && !varied; x += 4)
                varied = shown.pixel(x, y) != first;
        if (!varied)
            return false;
        LoginDriver::say(QStringLiteral("live picture: %1x%2, not one colour").arg(shown.width()).arg(shown.height()));
        return true;
    }

    // Back in file logging before the close, as the logging mode is kept for the next start
    // (which the roads after this one make with the same user).
    bool close()
    {
        ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_file_logging"))->trigger();
        m_poll.stop();
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    const QString m_screenshot;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPersistentModelIndex m_row;
    QString m_seen;
    QElapsedTimer m_asked;
    QTimer m_poll;
};

// The import road in the child's main window: the second clip in the preview, the logging
// table's menu and its "Import...", the file's path typed into the import dialog, the dialog's
// summary and its "Import" button, then the entries in the panel. Every click is sent from an
// event of its own: a menu or dialog opened by it runs its own event loop, in which the next
// steps go on.
class ImportRoad : public QObject
{
public:
    ImportRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
        , m_path(qEnvironmentVariable(ImportVariable))
    {
        const QString clip = qEnvironmentVariable(ImportClipVariable, QLatin1String(SecondClipName));
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            // The space's assets as thumbnails, then as the list, where a double-click opens a clip.
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showIconsButton"), QListView::IconMode); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this, clip] { return chooseListedClip(m_window, clip, m_listed); },
            [this, clip] { return clipListed(clip); },
            [this] { return openMenu(); },
            [this] { return chooseImport(); },
            [this] { return typePath(); },
            [this] { return summaryRead(); },
            [this] { return pressImport(); },
            [this] { return imported(); },
            [this] {
                m_poll.stop();
                LoginDriver::keepPictureAndClose(m_window, m_screenshot);
                return true;
            },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    bool clipListed(const QString &clip)
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
        if (!panel || !panel->sequence() || !panel->sequence()->isValid() || panel->sequence()->name() != clip || !table
            || !table->accessibleDescription().isEmpty())
            return false;
        m_before = panel->count();
        LoginDriver::say(QStringLiteral("before import: %1 entries").arg(m_before));
        return true;
    }

    // The right button pressed in the logging table, as a user asks for its menu: the menu opens
    // on the press, and runs while the button is down.
    bool openMenu()
    {
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
        QWidget *viewport = table->viewport();
        m_menuPoint = RealWindows::inWindow(viewport, viewport->rect().center());
        QTimer::singleShot(
            0, viewport, [this] { QTest::mousePress(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint); });
        return true;
    }

    // The right button let go where it was pressed (the menu takes no item from that), then a
    // click on "Import...".
    bool chooseImport()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return false;
        QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint);
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Import...")) {
                const QPoint point = menu->actionGeometry(action).center();
                LoginDriver::say(QStringLiteral("menu: %1").arg(action->text()));
                QTimer::singleShot(
                    0, menu, [menu, point] { QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, point); });
                return true;
            }
        }
        return false;
    }

    QDialog *importDialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("LoggingImport") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    }

    // The path typed where the dialog asks for it; the dialog reads it once typing pauses.
    bool typePath()
    {
        QDialog *dialog = importDialog();
        if (!dialog || !dialog->isActiveWindow())
            return false;
        auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ImportPath"));
        if (!path->hasFocus()) {
            RealWindows::click(path);
            return false;
        }
        path->selectAll();
        RealWindows::type(dialog, m_path);
        LoginDriver::say(QStringLiteral("typed path: %1").arg(path->text() == m_path ? "as given" : path->text()));
        return true;
    }

    bool summaryRead()
    {
        QDialog *dialog = importDialog();
        const QString summary = dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText();
        if (!summary.contains(QLatin1String("Read ")))
            return false;
        LoginDriver::say(QStringLiteral("summary: %1").arg(summary.section(QLatin1Char('\n'), 2, 2)));
        return true;
    }

    bool pressImport()
    {
        QDialog *dialog = importDialog();
        QPushButton *button
            = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        LoginDriver::say(QStringLiteral("button: %1").arg(button->text()));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    bool imported()
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        // Every file of the road holds two entries; the clip may have some from earlier runs.
        if (importDialog() || panel->count() < m_before + 2) {
            // What holds the road up, now and then.
            if (++m_waitPolls % 250 == 0) {
                QWidget *modal = QApplication::activeModalWidget();
                LoginDriver::say(QStringLiteral("waiting: dialog %1, modal %2, %3 entries")
                                     .arg(importDialog() ? QStringLiteral("open") : QStringLiteral("closed"),
                                         modal ? modal->objectName() + QLatin1Char(' ') + modal->windowTitle()
                                               : QStringLiteral("none"))
                                     .arg(panel->count()));
            }
            return false;
        }
        QStringList entries;
        for (int row = 0; row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            entries << QStringLiteral("%1 %2 %3")
                           .arg(entry.comments(), timecodeText(entry.in()),
                               entry.out().isNull() ? QStringLiteral("no out") : timecodeText(entry.out()));
        }
        entries.sort();
        LoginDriver::say(QStringLiteral("imported: %1").arg(entries.join(QStringLiteral(" | "))));
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    const QString m_path;
    QPoint m_menuPoint;
    int m_waitPolls = 0;
    int m_before = 0;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
};

// The child: the program's run with the real dialog, driven as the mode says, against the
// stand-in on the ports of argv[4].
int runChild(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    const QString screenshot = QString::fromLocal8Bit(argv[3]);
    if (!Road::useStandInPorts(argv[4]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 5);
    int count = int(arguments.size()) - 1;

    Startup::setLoginDialog([mode, screenshot] {
        LoginDriver::say(QStringLiteral("login dialog"));
        Road::applyStandInIngestPorts();
        qApp->installEventFilter(new SplashWatch(qApp));
        if (mode == "login")
            LoginDriver::driveLogin(screenshot);
        else if (mode == "logging")
            LoginDriver::driveLogin(screenshot,
                [screenshot](QMainWindow *window) { new LoggingRoad(window, screenshot, LoggingRoad::FirstRun); });
        else if (mode == "search")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new SearchRoad(window, screenshot); });
        else if (mode == "import")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new ImportRoad(window, screenshot); });
        else if (mode == "capture")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new CaptureRoad(window, screenshot); });
        else if (mode == "again")
            LoginDriver::driveLogin(screenshot,
                [screenshot](QMainWindow *window) { new LoggingRoad(window, screenshot, LoggingRoad::SecondStart); });
        else
            LoginDriver::driveCancel();
        return Startup::runZurediLoginDialog();
    });
    const int result = Startup::run(count, arguments.data());
    LoginDriver::say(QStringLiteral("splash: %1").arg(splashShown ? QStringLiteral("shown") : QStringLiteral("none")));
    return result;
}

struct Run
{
    int exitCode = -1;
    QString output;
    QString errors;
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginOpensMainWindow();
    void cancelEndsWithZero();
    void resetEndsBeforeLogin();
    void loggingReachesTheStandIn();
    void secondStartShowsWhatWasLeft();
    void quickSearchReachesThePreview();
    void captureHandsThePreviewItsServer();
    // Last: they add entries to the second clip, which the roads above count.
    void importedEntriesReachTheStandIn();
    void importedTextReachesTheStandIn_data();
    void importedTextReachesTheStandIn();

private:
    void startChild(QProcess &child, const QTemporaryDir &home, const QString &mode, const QStringList &arguments,
        const QMap<QString, QString> &variables = {});
    // A failed run keeps the whole of the child's standard error, with the stand-ins' request
    // logs, beside its picture.
    void keepStory(Road::DrivenChild &child, const QString &name);
    // The stand-in's log entries by comment.
    QVariantMap storedEntries();
    // What the files stand-in answers for the path: its status and body.
    QPair<int, QByteArray> fetchFile(const QString &path);
    // The child's picture of the window, in this run's own folder (copies of the test running at
    // once each check their own).
    QString picture(const QString &name) const;
    // The picture kept in the build folder for people to look at; a run without one leaves none.
    static void keepPicture(const QString &picture);
    Run runChild(const QString &mode, const QStringList &arguments);
    // A JSON list the stand-in's inspection service answers, empty when it does not answer.
    QVariantList inspect(const QString &path);
    // The metadata service's log-entry writes in order (reads left out), each as "METHOD path"
    // with its body.
    QList<QPair<QString, QVariantMap>> logEntryRequests();

    QTemporaryDir m_state;
    QProcess m_standin;
    QByteArray m_standinOutput;
    StandInPorts m_ports = StandInPorts::freePorts();
    QString m_certificate;
    QString m_inspection;
    QNetworkAccessManager m_network;
    // The home of the logging road's runs, kept for the second start; the layout the first left.
    QTemporaryDir m_loggingHome;
    QString m_leftLayout;
    QString m_leftDockState;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_state.isValid());
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_standin, &QProcess::readyReadStandardOutput, this,
        [this] { m_standinOutput += m_standin.readAllStandardOutput(); });
    m_standin.start(QStringLiteral(QORM_STANDIN),
        {QStringLiteral("-state"), m_state.filePath(QStringLiteral("stack")), QStringLiteral("-free-ports")});
    QVERIFY(m_standin.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        m_standinOutput.contains("qorm-standin: ready") || m_standin.state() == QProcess::NotRunning, 300000);
    QVERIFY2(m_standinOutput.contains("qorm-standin: ready"), m_standin.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(StandInPorts::fromOutput(m_standinOutput).allChosen(), 10000);
    m_ports = StandInPorts::fromOutput(m_standinOutput);
    QTRY_VERIFY_WITH_TIMEOUT(m_standinOutput.contains("certificate: "), 10000);
    const QString output = QString::fromUtf8(m_standinOutput);
    m_certificate = output.mid(output.indexOf(QStringLiteral("certificate: ")) + 13).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(QFileInfo::exists(m_certificate), qPrintable(m_certificate));
    QTRY_VERIFY_WITH_TIMEOUT(m_standinOutput.contains("inspection: "), 10000);
    m_inspection = QString::fromUtf8(m_standinOutput)
                       .section(QStringLiteral("inspection: "), 1)
                       .section(QLatin1Char('\n'), 0, 0)
                       .trimmed();
}

void TestEndToEnd::cleanupTestCase()
{
    if (m_standin.state() != QProcess::NotRunning) {
        m_standin.terminate();
        m_standin.waitForFinished(120000);
    }
}

void TestEndToEnd::startChild(QProcess &child, const QTemporaryDir &home, const QString &mode,
    const QStringList &arguments, const QMap<QString, QString> &variables)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_certificate);
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    child.setProcessEnvironment(environment);
    const QMap<QString, QString> pictures {{QStringLiteral("logging"), QStringLiteral("logging")},
        {QStringLiteral("again"), QStringLiteral("second-start")}, {QStringLiteral("search"), QStringLiteral("search")},
        {QStringLiteral("capture"), QStringLiteral("capture")}, {QStringLiteral("import"), QStringLiteral("import")}};
    const QString screenshot = picture(pictures.value(mode, QStringLiteral("main-window")));
    child.start(QCoreApplication::applicationFilePath(),
        QStringList {QLatin1String(ChildArgument), mode, screenshot, m_ports.toList()} + arguments);
}

QString TestEndToEnd::picture(const QString &name) const
{
    return m_state.filePath(QStringLiteral("zuredi-%1.png").arg(name));
}

void TestEndToEnd::keepPicture(const QString &picture)
{
    const QString kept = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QFileInfo(picture).fileName());
    QFile::remove(kept);
    QFile::copy(picture, kept);
}

QVariantList TestEndToEnd::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_inspection + path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
}

QList<QPair<QString, QVariantMap>> TestEndToEnd::logEntryRequests()
{
    QList<QPair<QString, QVariantMap>> requests;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
        const QVariantMap request = item.toMap();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (path.startsWith(QLatin1String("/log_entries"))
            && request.value(QStringLiteral("method")).toString() != QLatin1String("GET"))
            requests.append({request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + path,
                QJsonDocument::fromJson(request.value(QStringLiteral("body")).toByteArray()).toVariant().toMap()});
    }
    return requests;
}

Run TestEndToEnd::runChild(const QString &mode, const QStringList &arguments)
{
    Run run;
    QTemporaryDir home;
    QProcess child;
    startChild(child, home, mode, arguments);
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        run.errors = QString::fromUtf8(child.readAllStandardError());
        run.output = QString::fromUtf8(child.readAllStandardOutput());
        return run;
    }
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

void TestEndToEnd::loginOpensMainWindow()
{
    const QString screenshot = picture(QStringLiteral("main-window"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    const Run run = runChild(QStringLiteral("login"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: ok")), report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: shown")));
    QImage image(screenshot);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 300 && image.height() > 200);
}

void TestEndToEnd::cancelEndsWithZero()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.output.contains(QStringLiteral("login: cancel")), report.constData());
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(run.output.contains(QStringLiteral("splash: none")), report.constData());
    QVERIFY(!run.output.contains(QStringLiteral("shown:")));
}

void TestEndToEnd::resetEndsBeforeLogin()
{
    const Run run = runChild(QStringLiteral("cancel"), {QStringLiteral("-reset")});
    const QByteArray report = (run.output + run.errors.right(6000)).toLocal8Bit();
    QVERIFY2(run.exitCode == 0, report.constData());
    QVERIFY2(!run.output.contains(QStringLiteral("login dialog")), report.constData());
    QVERIFY(run.output.contains(QStringLiteral("splash: none")));
}

void TestEndToEnd::keepStory(Road::DrivenChild &child, const QString &name)
{
    if (!QTest::currentTestFailed())
        return;
    child.errors += QString::fromUtf8(child.process.readAllStandardError());
    QFile kept(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("zuredi-%1-stderr.log").arg(name)));
    if (kept.open(QIODevice::WriteOnly)) {
        kept.write(child.errors.toUtf8());
        kept.write(QJsonDocument::fromVariant(inspect(QStringLiteral("/search/requests"))).toJson());
        kept.write(QJsonDocument::fromVariant(inspect(QStringLiteral("/metadata/requests"))).toJson());
    }
}

QVariantMap TestEndToEnd::storedEntries()
{
    QVariantMap byComment;
    for (const QVariant &record : inspect(QStringLiteral("/metadata/records/log_entries")))
        byComment.insert(record.toMap().value(QStringLiteral("comment")).toString(), record);
    return byComment;
}

QPair<int, QByteArray> TestEndToEnd::fetchFile(const QString &path)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_ports.files).arg(path));
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {0, {}};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// The logging road, checked on the stand-in while the window is still open: the entry reaches
// it through the logging model's own hand-over, not through the flush of the close.
void TestEndToEnd::loggingReachesTheStandIn()
{
    const QString screenshot = picture(QStringLiteral("logging"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QVERIFY(m_loggingHome.isValid());
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("logging")); });
    startChild(child.process, m_loggingHome, QStringLiteral("logging"),
        {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    const auto line = [&](const QString &start) { return child.line(start); };

    // Login, the space, the clip in the preview over its range, the typed entry.
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("clip: ")) || child.ended(), child.report().constData(), 60000);
    QVERIFY2(child.said(QStringLiteral("clip: ")), child.report().constData());
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("logged: ")) || child.ended(), child.report().constData(), 60000);
    QVERIFY2(child.said(QStringLiteral("logged: ")), child.report().constData());
    QCOMPARE(line(QStringLiteral("space: ")), QStringLiteral("Demo Media"));
    // The space's assets filled the view as thumbnails and as a list, a search store without
    // paging leaving the page bar hidden.
    QVERIFY2(line(QStringLiteral("assets as thumbnails: ")).endsWith(QLatin1String("page bar hidden")),
        child.report().constData());
    QVERIFY2(
        !line(QStringLiteral("assets as thumbnails: ")).startsWith(QLatin1String("0 ")), child.report().constData());
    QVERIFY2(!line(QStringLiteral("assets as list: ")).isEmpty(), child.report().constData());
    QCOMPARE(line(QStringLiteral("clip: ")), QStringLiteral("Bars and Tone"));
    QCOMPARE(line(QStringLiteral("preview: ")), QStringLiteral("Bars and Tone at 00:00:00:00:25/1"));
    QCOMPARE(line(QStringLiteral("timeline: ")), QStringLiteral("00:00:00:00:25/1 - 00:00:04:24:25/1"));
    const QString in = QStringLiteral("00:00:00:00:25/1");
    const QString out = QStringLiteral("00:00:02:00:25/1");
    QCOMPARE(line(QStringLiteral("logged: ")), QStringLiteral("Presenter walks in | %1 | %2").arg(in, out));

    // The stand-in's store holds it, and its request log shows how it came.
    const auto stored = [&] { return storedEntries(); };
    QTRY_VERIFY2_WITH_TIMEOUT(
        stored().contains(QStringLiteral("Presenter walks in")), child.report().constData(), 20000);
    QVariantMap entry = stored().value(QStringLiteral("Presenter walks in")).toMap();
    QCOMPARE(entry.value(QStringLiteral("in_time")).toString(), in);
    QCOMPARE(entry.value(QStringLiteral("out_time")).toString(), out);
    const int entryId = entry.value(QStringLiteral("log_entry_id")).toInt();
    QVERIFY(entryId > 0);
    QVariantMap sent;
    for (const auto &[request, body] : logEntryRequests()) {
        QVERIFY2(request == QLatin1String("POST /log_entries")
                || request == QStringLiteral("PUT /log_entries/%1").arg(entryId),
            qPrintable(request));
        for (auto key = body.cbegin(); key != body.cend(); ++key)
            sent.insert(key.key(), key.value());
    }
    QCOMPARE(logEntryRequests().value(0).first, QStringLiteral("POST /log_entries"));
    QCOMPARE(sent.value(QStringLiteral("comment")).toString(), QStringLiteral("Presenter walks in"));
    QCOMPARE(sent.value(QStringLiteral("in_time")).toString(), in);
    QCOMPARE(sent.value(QStringLiteral("out_time")).toString(), out);

    // A marker at the preview's time (stopped: no reaction offset), then the entry's in point
    // 1 s on.
    const int before = logEntryRequests().size();
    child.process.write("next\n");
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("moved: ")) || child.ended(), child.report().constData(), 60000);
    QCOMPARE(line(QStringLiteral("marked: ")), QStringLiteral("%1 | no out").arg(out));
    const QString moved = QStringLiteral("00:00:01:00:25/1");
    QCOMPARE(line(QStringLiteral("moved: ")), moved);
    QTRY_VERIFY_WITH_TIMEOUT(stored().size() == 2
            && stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("in_time")) == moved,
        20000);
    entry = stored().value(QStringLiteral("Presenter walks in")).toMap();
    QCOMPARE(entry.value(QStringLiteral("out_time")).toString(), out);
    QVariantMap marker;
    for (const QVariant &record : stored()) {
        if (record.toMap().value(QStringLiteral("log_entry_id")).toInt() != entryId)
            marker = record.toMap();
    }
    QCOMPARE(marker.value(QStringLiteral("in_time")).toString(), out);
    QVERIFY(marker.value(QStringLiteral("out_time")).toString().isEmpty());
    const QList<QPair<QString, QVariantMap>> later = logEntryRequests().mid(before);
    QStringList requests;
    for (const auto &[request, body] : later)
        requests << request;
    QVERIFY2(requests.contains(QStringLiteral("POST /log_entries")), qPrintable(requests.join(", ")));
    bool moveSent = false;
    for (const auto &[request, body] : later)
        moveSent = moveSent
            || (request == QStringLiteral("PUT /log_entries/%1").arg(entryId)
                && body.value(QStringLiteral("in_time")).toString() == moved);
    QVERIFY2(moveSent, qPrintable(requests.join(", ")));
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("bus: connected")), child.report().constData(), 30000);

    // The entry's picture is filed on the stand-in under a name of its own, and the files service
    // serves it: the preview's picture, not the black one of a missing file.
    const QString thumbnail = entry.value(QStringLiteral("thumbnail")).toString();
    QVERIFY2(thumbnail.endsWith(QLatin1String(".png")), qPrintable(thumbnail));
    const auto [status, bytes] = fetchFile(entry.value(QStringLiteral("thumbnail_path")).toString());
    QCOMPARE(status, 200);
    QVERIFY(pictureText(QImage::fromData(bytes, "PNG")).startsWith(QLatin1String("picture ")));

    // The clip's trim-in dragged on the timeline a second on: written to the clip's metadata
    // once, when the timer ends the drag; trims are not undone, the entry's in point is.
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("trimmed: ")) || child.ended(), child.report().constData(), 60000);
    // The handle lands on the frame under the pointer: about a second on from the clip's start.
    const QString trimLine = line(QStringLiteral("trimmed: "));
    QVERIFY2(trimLine.endsWith(QLatin1String(", write pending")), child.report().constData());
    const QString trimmed = trimLine.section(QStringLiteral(", "), 0, 0);
    QVERIFY2(trimmed.startsWith(QLatin1String("00:00:00:2")) || trimmed.startsWith(QLatin1String("00:00:01:0")),
        qPrintable(trimmed));
    const auto trimWrites = [&] {
        QList<QVariantMap> writes;
        for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
            const QVariantMap request = item.toMap();
            if (request.value(QStringLiteral("method")) == QLatin1String("PUT")
                && request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/metadata/")))
                writes << request;
        }
        return writes;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!trimWrites().isEmpty(), child.report().constData(), 20000);
    const QVariantMap trimBody
        = QJsonDocument::fromJson(trimWrites().first().value(QStringLiteral("body")).toString().toUtf8())
              .toVariant()
              .toMap();
    QCOMPARE(trimBody.value(QStringLiteral("timecode_in")).toString(), trimmed);
    child.process.write("next\n");
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("undone: ")) || child.ended(), child.report().constData(), 60000);
    QCOMPARE(line(QStringLiteral("undone: ")), in);
    QTRY_VERIFY_WITH_TIMEOUT(
        stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("in_time")) == in, 20000);
    // The stored clip keeps the trim, and the drag's moves made one write.
    QCOMPARE(trimWrites().size(), 1);

    // The thumbnail the table shows, a second clip, live logging and back, and the close.
    child.process.write("next\n");
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 180000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(line(QStringLiteral("thumbnail: ")).startsWith(QLatin1String("picture 300x")), child.report().constData());
    // The second clip lists none of the first one's entries: the service had none for its capture.
    QCOMPARE(line(QStringLiteral("clip: ")), QStringLiteral("Bars and Tone"));
    QCOMPARE(child.lines(QStringLiteral("clip: ")).value(1), QStringLiteral("Test Pattern"));
    const QString second = QStringLiteral("Test Pattern at 00:00:00:00:25/1 | 0 | ");
    QCOMPARE(line(QStringLiteral("listed: ")), second);
    bool asked = false;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
        const QVariantMap request = item.toMap();
        asked = asked
            || (request.value(QStringLiteral("method")) == QLatin1String("GET")
                && request.value(QStringLiteral("path")) == QLatin1String("/log_entries")
                && request.value(QStringLiteral("query")).toString().contains(QLatin1String("capture_id=2")));
    }
    QVERIFY(asked);
    qInfo("live logging shows: %s", qPrintable(line(QStringLiteral("live: "))));
    qInfo("back in file logging: %s", qPrintable(line(QStringLiteral("back: "))));
    QVERIFY2(child.said(QStringLiteral("live: ")), child.report().constData());
    // Live logging and back: the clip of file logging comes back with its entries.
    QCOMPARE(line(QStringLiteral("back: ")), second);
    m_leftLayout = line(QStringLiteral("left layout: "));
    m_leftDockState = line(QStringLiteral("left dock state: "));
    QVERIFY2(!m_leftLayout.isEmpty() && !m_leftDockState.isEmpty(), child.report().constData());
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
    QImage image(screenshot);
    QVERIFY(!image.isNull());
}

// A second start on the first run's home against the same stand-in: the login works, the window
// shows the layout the first run left, each clip lists its own entries, and the entry's
// thumbnail comes from the files service.
void TestEndToEnd::secondStartShowsWhatWasLeft()
{
    QVERIFY2(!m_leftLayout.isEmpty(), "the logging road left no layout to start again with");
    const QString screenshot = picture(QStringLiteral("second-start"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("second-start")); });
    startChild(child.process, m_loggingHome, QStringLiteral("again"),
        {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")}, {{QLatin1String(LayoutVariable), m_leftLayout}});

    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 240000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(child.said(QStringLiteral("login: ok")), child.report().constData());
    QCOMPARE(child.line(QStringLiteral("layout: ")), m_leftLayout);
    // The docks' sizes too.
    QCOMPARE(child.line(QStringLiteral("dock state: ")), m_leftDockState);

    // The first clip lists what the service keeps for its capture, the second none.
    QStringList comments;
    for (const QVariant &record : storedEntries()) {
        if (record.toMap().value(QStringLiteral("capture_id")).toInt() == 1)
            comments << record.toMap().value(QStringLiteral("comment")).toString();
    }
    QCOMPARE(comments.size(), 2);
    comments.sort();
    const QStringList listed = child.lines(QStringLiteral("listed: "));
    QCOMPARE(listed.value(0),
        QStringLiteral("Bars and Tone at 00:00:00:00:25/1 | 2 | %1").arg(comments.join(QStringLiteral(", "))));
    QCOMPARE(listed.value(1), QStringLiteral("Test Pattern at 00:00:00:00:25/1 | 0 | "));
    QVERIFY2(child.line(QStringLiteral("thumbnail: ")).startsWith(QLatin1String("picture 300x")),
        child.report().constData());
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The search road: the quick search reaches the search stand-in as the text typed, its hits fill
// the asset list, and the chosen clip plays in the preview.
void TestEndToEnd::quickSearchReachesThePreview()
{
    const QString screenshot = picture(QStringLiteral("search"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("search")); });
    const int before = inspect(QStringLiteral("/search/requests")).size();
    startChild(child.process, home, QStringLiteral("search"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});

    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 240000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("tab: ")), QStringLiteral("Search"));
    QCOMPARE(child.line(QStringLiteral("typed: ")), QStringLiteral("Bars"));
    QVERIFY2(child.line(QStringLiteral("results: ")).contains(QLatin1String(ClipName)), child.report().constData());
    // A clip none of whose fields holds the word is not among the hits.
    QVERIFY2(
        !child.line(QStringLiteral("results: ")).contains(QLatin1String(SecondClipName)), child.report().constData());
    QCOMPARE(child.line(QStringLiteral("clip: ")), QLatin1String(ClipName));
    QCOMPARE(child.line(QStringLiteral("preview: ")), QLatin1String(ClipName));
    QCOMPARE(child.line(QStringLiteral("unknown word: ")), QStringLiteral("0 results, listed: "));

    // The search service was asked for the typed word.
    QStringList asked;
    bool found = false;
    for (const QVariant &item : inspect(QStringLiteral("/search/requests")).mid(before)) {
        const QVariantMap request = item.toMap();
        const QString body = request.value(QStringLiteral("body")).toString();
        asked << request.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
                + request.value(QStringLiteral("path")).toString();
        found = found || body.contains(QLatin1String("Bars"));
    }
    QVERIFY2(found, qPrintable(asked.join(QStringLiteral(", "))));

    // The window's picture: of a window's size, and not of one colour.
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
    const QImage image = QImage(screenshot).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 300 && image.height() > 200);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 16; y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() >= 16, "the picture is all but blank");
}

void TestEndToEnd::captureHandsThePreviewItsServer()
{
    const QString screenshot = picture(QStringLiteral("capture"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("capture")); });
    startChild(child.process, home, QStringLiteral("capture"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});

    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 240000);
    QVERIFY2(
        child.said(QStringLiteral("capture listed: %1 of 1").arg(QLatin1String(ClipName))), child.report().constData());
    // The stand-in server's one source, which its capture job records.
    QVERIFY2(child.said(QStringLiteral("preview: 127.0.0.1 {6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c11}")),
        child.report().constData());
    // Its live pictures, from the stand-in's preview stream.
    QVERIFY2(child.line(QStringLiteral("live picture: ")).endsWith(QLatin1String(", not one colour")),
        child.report().constData());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
    const QImage image(screenshot);
    QVERIFY(!image.isNull() && image.width() > 300 && image.height() > 200);
    QVERIFY(image.pixel(0, 0) != image.pixel(image.width() / 2, image.height() / 2)
        || image.pixel(0, 0) != image.pixel(image.width() - 1, image.height() - 1));
}

// The import road: a file of the program's own XML, imported from the logging panel into the
// clip shown, lists its entries in the panel at the file's times, and the metadata stand-in
// stores them (after the logging road and its second start, which count the clips' entries).
void TestEndToEnd::importedEntriesReachTheStandIn()
{
    const QString screenshot = picture(QStringLiteral("import"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    const Media::FrameRate fps25(25, 1, false);
    const QList<Qorm::LogEntryData> written {
        Qorm::LogEntryData(QImage(), QStringLiteral("Kick off"), Media::Timecode(0, 0, 1, 0, fps25),
            Media::Timecode(0, 0, 2, 0, fps25), QStringLiteral("Imported kick off"), 4),
        Qorm::LogEntryData(QImage(), QStringLiteral("Goal"), Media::Timecode(0, 0, 3, 10, fps25), Media::Timecode(),
            QStringLiteral("Imported goal"), 5)};
    QFile file(m_state.filePath(QStringLiteral("imported-entries.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AssetIO::logEntriesToXML(written, AssetIO::ExportOptions()));
    file.close();

    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("import")); });
    const int before = logEntryRequests().size();
    startChild(child.process, home, QStringLiteral("import"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(ImportVariable), file.fileName()}});
    for (const char *step : {"before import: ", "menu: ", "typed path: ", "summary: ", "imported: "}) {
        QTRY_VERIFY2_WITH_TIMEOUT(child.said(QLatin1String(step)) || child.ended(), child.report().constData(), 60000);
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 60000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("before import: ")), QStringLiteral("0 entries"));
    QCOMPARE(child.line(QStringLiteral("menu: ")), QStringLiteral("Import..."));
    QCOMPARE(child.line(QStringLiteral("typed path: ")), QStringLiteral("as given"));
    QCOMPARE(child.line(QStringLiteral("summary: ")), QStringLiteral("Read 2 log entries"));
    QCOMPARE(child.line(QStringLiteral("imported: ")),
        QStringLiteral("Imported goal 00:00:03:10:25/1 no out | Imported kick off 00:00:01:00:25/1 00:00:02:00:25/1"));

    // The stand-in keeps them for the second clip's capture, sent as new entries.
    const auto bothStored = [&] {
        const QVariantMap now = storedEntries();
        return now.contains(QStringLiteral("Imported goal")) && now.contains(QStringLiteral("Imported kick off"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bothStored(), qPrintable(QJsonDocument::fromVariant(storedEntries()).toJson()), 20000);
    const QVariantMap stored = storedEntries();
    const QVariantMap kickOff = stored.value(QStringLiteral("Imported kick off")).toMap();
    const QVariantMap goal = stored.value(QStringLiteral("Imported goal")).toMap();
    QCOMPARE(kickOff.value(QStringLiteral("in_time")).toString(), QStringLiteral("00:00:01:00:25/1"));
    QCOMPARE(kickOff.value(QStringLiteral("out_time")).toString(), QStringLiteral("00:00:02:00:25/1"));
    QCOMPARE(kickOff.value(QStringLiteral("name")).toString(), QStringLiteral("Kick off"));
    QCOMPARE(goal.value(QStringLiteral("in_time")).toString(), QStringLiteral("00:00:03:10:25/1"));
    QCOMPARE(goal.value(QStringLiteral("capture_id")).toInt(), 2);
    QStringList sentComments;
    for (const auto &[request, body] : logEntryRequests().mid(before)) {
        if (request == QLatin1String("POST /log_entries"))
            sentComments << body.value(QStringLiteral("comment")).toString();
    }
    sentComments.sort();
    QCOMPARE(sentComments, (QStringList {QStringLiteral("Imported goal"), QStringLiteral("Imported kick off")}));
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The import road with a CSV file another logging tool wrote (semicolons, a quoted comment, CR LF
// line ends), into the third clip.
void TestEndToEnd::importedTextReachesTheStandIn_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QString>("storedIn");
    QTest::addColumn<QString>("storedName");
    // Times without a rate take the clip's, frames as written.
    QTest::newRow("CSV") << "imported entries.csv"
                         << QByteArray("In;Out;Name;Comment;Rating\r\n00:00:00:05;00:00:01:00;Wide;\"CSV wide; "
                                       "\"\"shot\"\"\";2\r\n00:00:02:00;;Close;CSV close;9\r\n")
                         << QStringList {"CSV close 00:00:02:00:25/1 no out",
                                "CSV wide; \"shot\" 00:00:00:05:25/1 00:00:01:00:25/1"}
                         << QStringList {"CSV close", "CSV wide; \"shot\""} << "00:00:02:00:25/1"
                         << "Close";
    QTest::newRow("ALE") << "imported clips.ale"
                         << QByteArray("Heading\nFIELD_DELIM\tTABS\nFPS\t25\n\nColumn\nName\tTracks\tStart\tEnd\t"
                                       "Comments\n\nData\nPan\tV1\t00:00:00:10\t00:00:01:10\tALE pan\n"
                                       "Tilt\tV1\t00:00:02:00\t00:00:02:20\tALE tilt\n")
                         << QStringList {"ALE pan 00:00:00:10:25/1 00:00:01:10:25/1",
                                "ALE tilt 00:00:02:00:25/1 00:00:02:20:25/1"}
                         << QStringList {"ALE tilt", "ALE pan"} << "00:00:02:00:25/1"
                         << "Tilt";
    // Milliseconds land on the frame showing that instant.
    QTest::newRow("SubRip transcript") << "imported cues.txt"
                                       << QByteArray("1\r\n00:00:00,200 --> 00:00:01,500\r\nSRT first\r\n\r\n"
                                                     "2\r\n00:00:02,000 --> 00:00:02,900\r\nSRT second\r\n\r\n")
                                       << QStringList {"SRT first 00:00:00:05:25/1 00:00:01:12:25/1",
                                              "SRT second 00:00:02:00:25/1 00:00:02:22:25/1"}
                                       << QStringList {"SRT second", "SRT first"} << "00:00:02:00:25/1"
                                       << "";
}

// Rows run in order into the same clip; each adds its own two entries.
void TestEndToEnd::importedTextReachesTheStandIn()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, comments);
    QFETCH(QString, storedIn);
    QFETCH(QString, storedName);
    const QString screenshot = picture(QStringLiteral("import"));
    QFile file(m_state.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("import-") + QTest::currentDataTag()); });
    const int before = logEntryRequests().size();
    startChild(child.process, home, QStringLiteral("import"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(ImportVariable), file.fileName()},
            {QLatin1String(ImportClipVariable), QStringLiteral("Colour Wheel")}});
    for (const char *step : {"before import: ", "summary: ", "imported: "}) {
        QTRY_VERIFY2_WITH_TIMEOUT(child.said(QLatin1String(step)) || child.ended(), child.report().constData(), 60000);
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 60000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("summary: ")), QStringLiteral("Read 2 log entries"));
    const QStringList listed = child.line(QStringLiteral("imported: ")).split(QStringLiteral(" | "));
    for (const QString &entry : shown)
        QVERIFY2(listed.contains(entry), qPrintable(listed.join('\n')));
    const auto bothStored = [&] {
        const QVariantMap now = storedEntries();
        return now.contains(comments.first()) && now.contains(comments.last());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bothStored(), qPrintable(QJsonDocument::fromVariant(storedEntries()).toJson()), 20000);
    // The first comment's entry, as the stand-in stored it.
    const QVariantMap entry = storedEntries().value(comments.first()).toMap();
    QCOMPARE(entry.value(QStringLiteral("in_time")).toString(), storedIn);
    QCOMPARE(entry.value(QStringLiteral("name")).toString(), storedName);
    if (comments.first() == QLatin1String("CSV close"))
        QCOMPARE(entry.value(QStringLiteral("rating")).toInt(), 5);
    int posts = 0;
    for (const auto &[request, body] : logEntryRequests().mid(before))
        posts += request == QLatin1String("POST /log_entries");
    QCOMPARE(posts, 2);
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
