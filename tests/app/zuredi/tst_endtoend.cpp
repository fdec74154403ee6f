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
// imported into the clip shown; their entries join the panel and reach the metadata stand-in. The
// export road: the second clip's entries, exported from the logging panel's menu as CSV, read
// back by Python's csv module.
// The asset view's road, last: on the third clip's menu, "find related" lists the clips of its
// name, the proxy download writes the stand-in's proxy into a folder of the test, and the quick
// delete removes the clip's rows from the stand-in's database and reaches the metadata stand-in.
#include "FakeInput.h"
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
#include "interchange/assetio/QormXMLAssets.h"
#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodeUtil.h"
#include "model/aaf/AafFiles.h"
#include "model/logging/LoggingModel.h"
#include "model/preview/PreviewInterface.h"
#include "model/search/ResultsNotifier.h"
#include "services/client/JSONClient.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/style/SplashScreen.h"
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const char ChildArgument[] = "--endtoend-child";

// Whether a splash screen was ever shown in this run; read by the thread that ends it at once.
std::atomic<bool> splashShown {false};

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
// The folder the drag road's drop target copies what it is given into, written by the test.
const char DropsVariable[] = "ZUREDI_ENDTOEND_DROPS";
// The file the export road writes, read by the test.
const char ExportVariable[] = "ZUREDI_ENDTOEND_EXPORT";
// The clip the asset view's road takes (deleting it at its end), and the folder it downloads into.
const char AssetClipVariable[] = "ZUREDI_ENDTOEND_ASSET_CLIP";
const char DownloadFolderVariable[] = "ZUREDI_ENDTOEND_DOWNLOAD_FOLDER";
// How long a step waits for what the sound program shows before it says what it sees instead.
const int SettleMs = 30000;

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

using Road::chooseListedClip;
using Road::pictureText;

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
    // through the window, in several moves. The writes to the clip wait for the timer, whose
    // timeouts are counted: a loaded machine may take the moves more than its second apart.
    bool dragTrimIn()
    {
        QGraphicsView *view = m_zuredi->timelineView;
        TimelineSlider *slider = m_zuredi->timelineSlider;
        Timeline *timeline = m_zuredi->timeline();
        Mark *handle = slider ? slider->impl()->trimInMark : nullptr;
        auto *writeBack = timeline ? timeline->findChild<QTimer *>(QStringLiteral("trimWriteBack")) : nullptr;
        if (!view || !handle || !handle->isVisible() || !writeBack)
            return false;
        connect(writeBack, &QTimer::timeout, this, [this] { ++m_trimWriteTimeouts; });
        const double from = handle->inFrame();
        // Left of its frame, where the handle is drawn.
        const auto at = [&](double frame) {
            return RealWindows::inWindow(
                view->viewport(), view->mapFromScene(QPointF(slider->impl()->sceneX(frame) - 3, 20)));
        };
        QWindow *window = m_window->windowHandle();
        LoginDriver::say(
            QStringLiteral("trim handle: frame %1 at %2,%3").arg(from).arg(at(from).x()).arg(at(from).y()));
        QTest::mousePress(window, Qt::LeftButton, {}, at(from));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(window, at(from + 5 * step));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(from + 25));
        LoginDriver::say(QStringLiteral("trimmed: %1").arg(timecodeText(timeline->trimInPoint())));
        return true;
    }

    // The last undoable change through its action: the entry's in point moves back.
    bool undo()
    {
        ShortCuts::instance()->getAction(QStringLiteral("misc/undo"))->trigger();
        LoginDriver::say(QStringLiteral("trim write timeouts: %1").arg(m_trimWriteTimeouts));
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

    // The entry's thumbnail as the logging table shows it. The picture comes in the background,
    // a smaller one kept for another view (the timeline's mark) standing in meanwhile: waited
    // for a while, then whatever the cell holds is said, and the area the row shows.
    bool thumbnailShown()
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        int id = -1;
        for (int row = 0; row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            if (entry.comments() == QLatin1String(LoggedText))
                id = entry.id();
        }
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
        QAbstractItemModel *model = table->model();
        QAbstractItemModel *source = model;
        while (auto *proxy = qobject_cast<QAbstractProxyModel *>(source))
            source = proxy->sourceModel();
        const auto *logging = qobject_cast<Logging::LoggingModel *>(source);
        const QSize area = logging ? logging->pictureSize() : QSize();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, Logging::ColumnThumb);
            if (id != -1 && cell.data(Logging::LocalIDRole).toInt() == id) {
                const QImage picture = cell.data(Qt::DecorationRole).value<QImage>();
                const bool servesArea = !picture.isNull()
                    && (!area.isValid() || picture.width() >= area.width() || picture.height() >= area.height());
                if (!servesArea && !m_waiting.hasExpired(SettleMs))
                    return false;
                m_waiting.invalidate();
                LoginDriver::say(QStringLiteral("thumbnail: %1").arg(pictureText(picture)));
                // A picture the entry does not hold is drawn to fit the area the row shows.
                LoginDriver::say(QStringLiteral("thumbnail area: %1x%2").arg(area.width()).arg(area.height()));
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
    int m_trimWriteTimeouts = 0;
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

// A window of another application as the drag road's drop target. It answers a drag's enter by
// the formats offered, as a program in another process does (it learns no more then): the file
// list is offered from the drag's start and its files are written a moment later, often after the
// enter on a busy machine, and a window that refuses the enter gets no further move of that drag.
// It takes the drag once its URLs are there and local files, and reads each file it is given, as
// an editing application does, into a copy in the test's folder.
class DropTarget : public QWidget
{
public:
    explicit DropTarget(const QString &copies)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
        , m_copies(copies)
    {
        setObjectName(QStringLiteral("dropTarget"));
        setWindowTitle(QStringLiteral("Drop target"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(colours);
    }

    // Whether the drag over the window carries local files.
    bool taking() const { return m_taking; }
    int drops() const { return m_drops; }
    void forget() { m_taking = false; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData() && event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
        else
            event->ignore();
        take(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!take(event))
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!takes(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        ++m_drops;
        QStringList dropped;
        for (const QUrl &url : event->mimeData()->urls()) {
            const QString path = url.toLocalFile();
            const QString copy
                = QDir(m_copies).filePath(QStringLiteral("drop%1-%2").arg(m_drops).arg(QFileInfo(path).fileName()));
            QFile::remove(copy);
            dropped << QStringLiteral("%1 -> %2").arg(path, QFile::copy(path, copy) ? copy : QStringLiteral("unread"));
        }
        LoginDriver::say(QStringLiteral("dropped %1: %2").arg(m_drops).arg(dropped.join(QStringLiteral(" | "))));
    }

private:
    // The file list is offered from the drag's start, empty until the files are written.
    static bool takes(const QMimeData *data)
    {
        if (!data || !data->hasUrls() || data->urls().isEmpty())
            return false;
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                return false;
        }
        return true;
    }

    // Whether the drag carries its files by now.
    bool take(QDragMoveEvent *event)
    {
        if (!takes(event->mimeData()))
            return false;
        m_taking = true;
        event->acceptProposedAction();
        return true;
    }

    const QString m_copies;
    bool m_taking = false;
    int m_drops = 0;
};

// The drag road in the child's main window, by the X server's own pointer and keys (a drag out
// runs in the platform's loop, which follows them only): the space's clips listed, the first
// dragged onto the test's drop target with no key held, then the first two rows chosen with a
// click and a Control-click and dragged there with Alt held; then the close, whose clean-up takes
// the drag files away. Each step waits for what it needs (over the target: the target's answer
// that takes the files); a road that has not got there well inside the test's own limit says the
// step it gave up at, as the test's report shows first.
class DragRoad : public QObject
{
public:
    DragRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
        , m_target(qEnvironmentVariable(DropsVariable))
    {
        if (!m_input.isValid()) {
            LoginDriver::say(QStringLiteral("no fake input: %1").arg(m_input.error()));
            QTimer::singleShot(0, this, [this] { LoginDriver::keepPictureAndClose(m_window, m_screenshot); });
            return;
        }
        const QString first = QLatin1String(ClipName);
        const QString second = QLatin1String(SecondClipName);
        m_steps = {
            {"space", [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); }},
            {"list",
                [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); }},
            {"target", [this] { return showTarget(); }},
            {"rows",
                [this, first, second] {
                    return rowsHeldStill({first, second});
                }},
            // The clip alone, no key held.
            {"press", [this, first] { return pressOn(first); }},
            {"drag out", [this] { return dragOut(); }},
            {"over target", [this] { return overTarget(); }},
            {"drop", [this] { return dropped(1); }},
            // Two rows, with Alt.
            {"click", [this, first] { return clickOn(first, false); }},
            {"control-click", [this, second] { return clickOn(second, true); }},
            {"two chosen",
                [this, first, second] {
                    return chosen({first, second});
                }},
            {"alt press",
                [this, second] {
                    m_input.key(FakeInput::AltKey, true);
                    return pressOn(second);
                }},
            {"drag out", [this] { return dragOut(); }},
            {"over target", [this] { return overTarget(); }},
            {"drop", [this] { return dropped(2); }},
            {"close", [this] { return close(); }},
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(20);
        m_since.start();
        m_road.start();
    }

private:
    // A bound to give up by, not a wait: the road starts after the login and ends with the close,
    // both within the test function's limit.
    static constexpr int GiveUpMs = Road::Deadline::functionMs / 2;

    void step()
    {
        if (m_step >= m_steps.size())
            return;
        if (m_steps.at(m_step).second()) {
            ++m_step;
            m_since.start();
            m_moves = 0;
            return;
        }
        // A road that stops says where, lets go of what it holds and closes, so that the test
        // reads the reason rather than waiting for its own time-out.
        if (!m_gaveUp && m_road.hasExpired(GiveUpMs)) {
            m_gaveUp = true;
            LoginDriver::say(QStringLiteral("drag road at: %1, target %2")
                                 .arg(QLatin1String(m_steps.at(m_step).first),
                                     m_target.taking() ? QStringLiteral("taking") : QStringLiteral("not taking")));
            Road::sayStuckStep(m_step, int(m_steps.size()), m_since.elapsed());
            m_input.button(1, false);
            m_input.key(FakeInput::AltKey, false);
            m_step = m_steps.size() - 1;
            m_since.start();
        }
    }

    // Beside the main window, over its right bottom corner, on top.
    bool showTarget()
    {
        if (!m_target.isVisible()) {
            const QRect screen = m_window->screen()->geometry();
            m_target.setGeometry(QRect(screen.right() - 260, screen.bottom() - 200, 240, 180));
            m_target.show();
            m_target.raise();
            return false;
        }
        return m_target.windowHandle() && m_target.windowHandle()->isExposed();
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

    // The screen point of a row's middle, once it is in sight.
    QPoint pointOf(const QString &name) const
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        const QModelIndex row = rowOf(name);
        if (!view || !row.isValid())
            return {};
        view->scrollTo(row);
        return view->viewport()->mapToGlobal(view->visualRect(row).center());
    }

    // The rows are all there and the list has not changed since the last poll.
    bool rowsHeldStill(const QStringList &names)
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        QStringList seen;
        for (const QString &name : names) {
            if (!rowOf(name).isValid())
                return false;
            seen << QString::number(rowOf(name).row());
        }
        seen << QString::number(view->model()->rowCount());
        const bool still = seen == m_seenRows;
        m_seenRows = seen;
        return still;
    }

    bool pressOn(const QString &name)
    {
        const QPoint point = pointOf(name);
        if (point.isNull())
            return false;
        m_pressed = point;
        m_input.moveTo(point);
        m_input.button(1, true);
        m_target.forget();
        return true;
    }

    // Past the drag distance in small moves, as a hand goes.
    bool dragOut()
    {
        ++m_moves;
        m_input.moveTo(m_pressed + QPoint(4 * m_moves, 2 * m_moves));
        return m_moves >= 8;
    }

    // Over the target's middle, moving a pixel to and fro until the target takes the drag.
    bool overTarget()
    {
        const QPoint middle = m_target.mapToGlobal(m_target.rect().center());
        ++m_moves;
        m_input.moveTo(middle + QPoint(m_moves % 2, 0));
        if (!m_target.taking())
            return false;
        m_input.button(1, false);
        m_input.key(FakeInput::AltKey, false);
        return true;
    }

    bool dropped(int drops) { return m_target.drops() >= drops; }

    bool clickOn(const QString &name, bool control)
    {
        const QPoint point = pointOf(name);
        if (point.isNull())
            return false;
        if (control)
            m_input.key(FakeInput::ControlKey, true);
        m_input.moveTo(point);
        m_input.button(1, true);
        m_input.button(1, false);
        if (control)
            m_input.key(FakeInput::ControlKey, false);
        return true;
    }

    bool chosen(const QStringList &names) const
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        for (const QString &name : names) {
            if (!view->selectionModel()->isSelected(rowOf(name)))
                return false;
        }
        return true;
    }

    bool close()
    {
        m_poll.stop();
        m_target.close();
        // What a drag of a clip whose AAF data the service keeps writes that data from.
        LoginDriver::say(QStringLiteral("aaf data: %1")
                             .arg(Qorm::Avid::Aaf::AafDataAccess::installed() ? QStringLiteral("installed")
                                                                              : QStringLiteral("none")));
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    const QString m_screenshot;
    FakeInput m_input;
    DropTarget m_target;
    QList<QPair<const char *, std::function<bool()>>> m_steps;
    int m_step = 0;
    int m_moves = 0;
    QPoint m_pressed;
    QStringList m_seenRows;
    // Since the step began, and since the road did.
    QElapsedTimer m_since;
    QElapsedTimer m_road;
    bool m_gaveUp = false;
    QTimer m_poll;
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
            if (m_step < m_steps.size() && m_steps.at(m_step)()) {
                ++m_step;
                m_onStep.start();
            } else if (m_onStep.isValid() && m_onStep.elapsed() > 60000 && !m_stuckTold) {
                m_stuckTold = true;
                tellStuck();
            }
        });
        m_onStep.start();
        m_poll.start(20);
    }

private:
    CaptureView *view() const { return m_window->findChild<CaptureView *>(); }

    // What the story of a run that waits in vain shows: the step, and what the preview has.
    void tellStuck()
    {
        auto *preview = m_window->findChild<Ingest::QormPreview *>();
        MediaPlayerWidget *widget = preview ? preview->widget() : nullptr;
        CaptureView *captures = view();
        const QModelIndex current
            = captures && captures->selectionModel() ? captures->selectionModel()->currentIndex() : QModelIndex();
        Zuredi::ZurediPrivate *zuredi = dynamic_cast<Zuredi *>(m_window)->privateObject();
        LoginDriver::say(QStringLiteral("capture stuck at step %1: preview %2, server %3, input %4, time %5, picture "
                                        "%6, busy \"%7\"; view row %8 of %9 chosen, clicked at %10,%11; logging mode "
                                        "%12, looking up %13, waiting for its server %14")
                             .arg(m_step)
                             .arg(preview ? "made" : "none")
                             .arg(preview && preview->server() ? "handed" : "none")
                             .arg(preview && preview->haveInput() ? "yes" : "no")
                             .arg(preview && preview->currentTime().isValid() ? "valid" : "none")
                             .arg(preview && !preview->getImage().isNull() ? "shown" : "none")
                             .arg(widget ? widget->busyText() : QString())
                             .arg(current.row())
                             .arg(captures && captures->model() ? captures->model()->rowCount() : 0)
                             .arg(m_clicked.x())
                             .arg(m_clicked.y())
                             .arg(zuredi->loggingMode)
                             .arg(zuredi->preview() && zuredi->preview()->isLookingUpLivePreview() ? "yes" : "no")
                             .arg(zuredi->preview() && zuredi->preview()->isWaitingForLivePreview() ? "yes" : "no"));
    }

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
        if (!clipRow().isValid())
            return false;
        LoginDriver::say(QStringLiteral("capture listed: %1 of %2").arg(QLatin1String(ClipName)).arg(rows));
        return true;
    }

    // The clip's row as the view has it now: a refresh makes its items anew.
    QModelIndex clipRow() const
    {
        CaptureView *captures = view();
        if (!captures->model() || captures->model()->rowCount() == 0)
            return QModelIndex();
        const QModelIndexList found = captures->model()->match(
            captures->model()->index(0, 0), Qt::DisplayRole, QLatin1String(ClipName), 1, Qt::MatchContains);
        return found.value(0);
    }

    bool choose()
    {
        CaptureView *captures = view();
        const QModelIndex row = clipRow();
        if (!row.isValid())
            return false;
        captures->scrollTo(row);
        m_clicked = captures->visualRect(row).center();
        RealWindows::click(captures->viewport(), m_clicked);
        m_clickedAt.start();
        return true;
    }

    bool handed()
    {
        auto *preview = m_window->findChild<Ingest::QormPreview *>();
        if (!preview || !preview->server()) {
            // A click the view chose no row from (a refresh made its items anew under the pointer
            // meanwhile) is made again; a row chosen whose preview never comes is told as stuck.
            CaptureView *captures = view();
            const bool chosen = captures->selectionModel() && captures->selectionModel()->currentIndex().isValid();
            if (!chosen && m_clickedAt.hasExpired(1000))
                choose();
            return false;
        }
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
        // The text shown while the stream was on its way is gone with the picture in.
        MediaPlayerWidget *widget = preview->widget();
        if (!widget || !widget->busyText().isEmpty())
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
    QPoint m_clicked;
    QElapsedTimer m_clickedAt;
    QString m_seen;
    QElapsedTimer m_asked;
    QElapsedTimer m_onStep;
    bool m_stuckTold = false;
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

// The export road in the child's main window: the second clip in the preview, every row of the
// logging table chosen with a click and Ctrl+A, the table's menu and its "Export...", "CSV"
// clicked in the export dialog, the path typed and "Export" pressed; the test reads the file.
class ExportRoad : public QObject
{
public:
    ExportRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
        , m_path(qEnvironmentVariable(ExportVariable))
    {
        const QString clip = QLatin1String(SecondClipName);
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showIconsButton"), QListView::IconMode); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this, clip] { return chooseListedClip(m_window, clip, m_listed); },
            [this, clip] { return entriesListed(clip); },
            [this] { return selectAll(); },
            [this] { return allSelected(); },
            [this] { return openMenu(); },
            [this] { return chooseExport(); },
            [this] { return chooseCsv(); },
            [this] { return previewShown(); },
            [this] { return typePath(); },
            [this] { return pressExport(); },
            [this] { return exported(); },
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
    QTableView *table() const { return m_window->findChild<QTableView *>(QStringLiteral("loggingTableView")); }

    bool entriesListed(const QString &clip)
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        if (!panel || !panel->sequence() || !panel->sequence()->isValid() || panel->sequence()->name() != clip
            || !table() || !table()->accessibleDescription().isEmpty() || panel->count() == 0)
            return false;
        LoginDriver::say(QStringLiteral("before export: %1 entries").arg(panel->count()));
        return true;
    }

    // A click on the first row, then Ctrl+A, as a user chooses every row.
    bool selectAll()
    {
        QTableView *view = table();
        // The first row's leftmost cell shown.
        const QRect first = view->visualRect(view->indexAt(QPoint(2, 2)));
        RealWindows::click(view->viewport(), first.center());
        QTest::keyClick(m_window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        return true;
    }

    bool allSelected()
    {
        const int selected = table()->selectionModel()->selectedRows().size();
        if (selected != m_zuredi->loggingPanel()->count())
            return false;
        LoginDriver::say(QStringLiteral("selected: %1 rows").arg(selected));
        return true;
    }

    // The right button pressed on the first (chosen) row: the menu opens on the press.
    bool openMenu()
    {
        QTableView *view = table();
        // The first row's leftmost cell shown.
        const QRect first = view->visualRect(view->indexAt(QPoint(2, 2)));
        m_menuPoint = RealWindows::inWindow(view->viewport(), first.center());
        QTimer::singleShot(
            0, view, [this] { QTest::mousePress(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint); });
        return true;
    }

    bool chooseExport()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return false;
        QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint);
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Export...")) {
                const QPoint point = menu->actionGeometry(action).center();
                LoginDriver::say(QStringLiteral("menu: %1").arg(action->text()));
                QTimer::singleShot(
                    0, menu, [menu, point] { QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, point); });
                return true;
            }
        }
        return false;
    }

    QDialog *exportDialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("LoggingExport") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    }

    // A click on the button's indicator, which with its text takes the clicks.
    bool chooseCsv()
    {
        QDialog *dialog = exportDialog();
        if (!dialog || !dialog->isActiveWindow())
            return false;
        auto *csv = dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_CSV"));
        if (csv->isChecked())
            return true;
        RealWindows::click(csv, QPoint(4, csv->height() / 2));
        return false;
    }

    // The preview rebuilt for CSV on the worker.
    bool previewShown()
    {
        QDialog *dialog = exportDialog();
        const QString preview = dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText();
        if (dialog->findChild<QLabel *>(QStringLiteral("label_2"))->text() != QLatin1String("Preview:")
            || !preview.contains(QLatin1String("In,Out,Name,Comment")))
            return false;
        LoginDriver::say(QStringLiteral("preview: %1 lines").arg(preview.count(QLatin1Char('\n'))));
        return true;
    }

    bool typePath()
    {
        QDialog *dialog = exportDialog();
        auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ExportPath"));
        if (!path->hasFocus()) {
            RealWindows::click(path);
            return false;
        }
        path->selectAll();
        RealWindows::type(dialog, m_path);
        LoginDriver::say(QStringLiteral("typed path: %1").arg(path->text() == m_path ? "as given" : path->text()));
        return true;
    }

    bool pressExport()
    {
        QDialog *dialog = exportDialog();
        QPushButton *button
            = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        LoginDriver::say(QStringLiteral("button: %1").arg(button->text()));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    // The dialog closes once the file has been written.
    bool exported()
    {
        if (exportDialog() || !QFileInfo::exists(m_path))
            return false;
        LoginDriver::say(QStringLiteral("exported: %1 bytes").arg(QFileInfo(m_path).size()));
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    const QString m_path;
    QPoint m_menuPoint;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
};

// The asset view's road in the child's main window, on a clip of its own: the clip's row right
// clicked, "Search..." / "By clipname" lists the clips of its name; "Download Proxy..." into the
// folder the test names, its file written there; "Delete..." / "All" confirmed in the quick
// delete dialog and its report read. As in the import road, every click is sent from an event of
// its own, as a menu or dialog it opens runs its own event loop, in which the next steps go on.
class AssetMenuRoad : public QObject
{
public:
    AssetMenuRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
        , m_clip(qEnvironmentVariable(AssetClipVariable))
        , m_folder(qEnvironmentVariable(DownloadFolderVariable))
    {
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this] { return openMenuOnClip(); },
            [this] { return menuShown(); },
            [this] { return clickMenuRow(QStringLiteral("Search...")); },
            [this] { return clickMenuRow(QStringLiteral("By clipname")); },
            [this] { return relatedListed(); },
            [this] { return openMenuOnClip(); },
            [this] { return clickMenuRow(QStringLiteral("Download Proxy...")); },
            [this] { return typeFolder(); },
            [this] { return clickDialogButton(downloadDialog(), QStringLiteral("pushButton_ok")); },
            [this] { return downloaded(); },
            [this] { return clickDialogButton(downloadDialog(), QStringLiteral("pushButton_close")); },
            [this] { return !downloadDialog() && openMenuOnClip(); },
            [this] { return clickMenuRow(QStringLiteral("Delete...")); },
            [this] { return clickMenuRow(QStringLiteral("All")); },
            [this] { return deleteAsked(); },
            [this] { return clickDialogButton(deleteDialog(), QStringLiteral("ok_button")); },
            [this] { return deleteReported(); },
            [this] { return clickDialogButton(deleteDialog(), QStringLiteral("cancel_button")); },
            [this] {
                if (deleteDialog())
                    return false;
                m_poll.stop();
                LoginDriver::keepPictureAndClose(m_window, m_screenshot);
                return true;
            },
        };
        connect(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted, this,
            [this](const Search::Description &description, int results) {
                if (QJsonDocument::fromVariant(description.search.toJSON(0)).toJson().contains(m_clip.toUtf8()))
                    m_relatedResults = results;
            });
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    // The right button pressed on the clip's row once the list holds still, as a user asks for its
    // menu: the press selects the row, and the menu opens on it and runs while the button is down.
    bool openMenuOnClip()
    {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view)
            return false;
        QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, m_clip + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
        if (found.isEmpty())
            found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, m_clip, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        // The list is whole once the browser counts as many results as it shows: a search of the
        // space still coming would take the rows (and the selection) from under the menu.
        const QLabel *results = resultsLabel();
        if (!results || results->text().section(QLatin1Char(' '), 0, 0).toInt() != view->model()->rowCount())
            return false;
        const QPair<int, int> now(view->model()->rowCount(), found.first().row());
        if (now != m_listed) {
            m_listed = now;
            return false;
        }
        m_listed = {-1, -1};
        view->scrollTo(found.first());
        m_menu.pressAt(view->viewport(), view->visualRect(found.first()).center());
        return true;
    }

    bool menuShown()
    {
        if (!m_menu.shown())
            return false;
        LoginDriver::say(QStringLiteral("menu: %1").arg(m_menu.rows().join(QStringLiteral(", "))));
        return true;
    }

    bool clickMenuRow(const QString &text) { return m_menu.click(text); }

    // Once the search for the clip's name is done and the list shows as many rows as it found.
    bool relatedListed()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (m_relatedResults < 0 || !view || view->model()->rowCount() != m_relatedResults) {
            // What the story of a run that waits here in vain shows.
            if (!m_relatedWait.isValid())
                m_relatedWait.start();
            if (m_relatedWait.elapsed() > 20000 && !m_waitTold) {
                m_waitTold = true;
                const QLabel *results = resultsLabel();
                LoginDriver::say(QStringLiteral("related wait: results %1, rows %2, browser says %3")
                                     .arg(m_relatedResults)
                                     .arg(view ? view->model()->rowCount() : -1)
                                     .arg(results ? results->text() : QStringLiteral("nothing")));
            }
            return false;
        }
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString().section(QLatin1Char('\n'), 0, 0);
        names.sort();
        LoginDriver::say(QStringLiteral("related: %1 results, listed: %2")
                             .arg(m_relatedResults)
                             .arg(names.join(QStringLiteral(", "))));
        return true;
    }

    // The asset browser's count of the results its search found.
    QLabel *resultsLabel() const
    {
        for (QWidget *widget = m_window->findChild<QWidget *>(QStringLiteral("mediaView")); widget;
             widget = widget->parentWidget()) {
            if (auto *label = widget->findChild<QLabel *>(QStringLiteral("search_results")))
                return label;
        }
        return nullptr;
    }

    QDialog *shownDialog(const QString &className) const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits(className.toLatin1().constData()))
                return qobject_cast<QDialog *>(widget);
            if (widget->isVisible() && widget->objectName() == className)
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    }

    QDialog *downloadDialog() const { return shownDialog(QStringLiteral("DownloadProxyDialog")); }
    QDialog *deleteDialog() const { return shownDialog(QStringLiteral("quick_delete_dialog")); }

    // The folder typed over the one the dialog offers.
    bool typeFolder()
    {
        QDialog *dialog = downloadDialog();
        if (!dialog || !dialog->isActiveWindow())
            return false;
        auto *folder = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_folder"));
        if (!folder->hasFocus()) {
            RealWindows::click(folder);
            return false;
        }
        folder->selectAll();
        RealWindows::type(dialog, m_folder);
        LoginDriver::say(
            QStringLiteral("typed folder: %1").arg(folder->text() == m_folder ? "as given" : folder->text()));
        return true;
    }

    bool clickDialogButton(QDialog *dialog, const QString &name)
    {
        if (!dialog)
            return false;
        auto *button = dialog->findChild<QPushButton *>(name);
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        LoginDriver::say(QStringLiteral("button: %1").arg(button->text()));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    // The dialog's table tells the row done, and its file is in the folder.
    bool downloaded()
    {
        QDialog *dialog = downloadDialog();
        if (!dialog)
            return false;
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        QAbstractItemModel *model = table ? table->model() : nullptr;
        if (!model || model->rowCount() != 1)
            return false;
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(0, column).data().toString();
        const QStringList files = QDir(m_folder).entryList(QDir::Files);
        if (cells != m_lastCells) {
            m_lastCells = cells;
            LoginDriver::say(QStringLiteral("download row: %1").arg(cells.join(QStringLiteral(" | "))));
        }
        if (!cells.contains(QStringLiteral("Completed")) && !cells.contains(QStringLiteral("Failed")))
            return false;
        LoginDriver::say(QStringLiteral("downloaded: %1 | %2")
                             .arg(cells.contains(QStringLiteral("Completed")) ? "Completed" : "Failed",
                                 files.join(QStringLiteral(", "))));
        return true;
    }

    bool deleteAsked()
    {
        QDialog *dialog = deleteDialog();
        if (!dialog)
            return false;
        auto *summary = dialog->findChild<QLabel *>(QStringLiteral("label_summaary"));
        LoginDriver::say(QStringLiteral("delete asks: %1").arg(summary->text().simplified()));
        return true;
    }

    bool deleteReported()
    {
        QDialog *dialog = deleteDialog();
        if (!dialog)
            return false;
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel_button"));
        auto *progress = dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        if (cancel->text() != QLatin1String("Done") || progress->isVisible())
            return false;
        auto *summary = dialog->findChild<QLabel *>(QStringLiteral("label_summaary"));
        LoginDriver::say(QStringLiteral("delete report: %1").arg(summary->text().simplified()));
        return true;
    }

    QMainWindow *m_window;
    const QString m_screenshot;
    const QString m_clip;
    const QString m_folder;
    Road::MenuDriver m_menu {m_window};
    int m_relatedResults = -1;
    QElapsedTimer m_relatedWait;
    bool m_waitTold = false;
    QStringList m_lastCells;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
};

// The media browser's metadata import on two clips: both chosen in the asset list (the second
// with Control), the list's menu, "Metadata Import...", the sidecar's path typed, the summary read
// once the run is done, Import; then the rows the list shows.
class MetaDataImportRoad : public QObject
{
public:
    MetaDataImportRoad(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
        , m_path(qEnvironmentVariable(ImportVariable))
        , m_clips(qEnvironmentVariable(ImportClipVariable).split(QLatin1Char('|')))
    {
        m_steps = {
            [this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); },
            [this] { return chooseClips(); },
            [this] { return openMenu(); },
            [this] { return chooseImport(); },
            [this] { return typePath(); },
            [this] { return summaryRead(); },
            [this] { return pressImport(); },
            [this] { return rowsShown(); },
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
    QModelIndex rowOf(const QString &name) const
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view || !view->model() || view->model()->rowCount() == 0)
            return {};
        QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, name + QLatin1Char('\n'), 1, Qt::MatchStartsWith);
        if (found.isEmpty())
            found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    QPoint pointOf(const QModelIndex &index) const
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        view->scrollTo(index);
        return RealWindows::inWindow(view->viewport(), view->visualRect(index).center());
    }

    // A click on the first, a Control-click on the second, as a user picks two rows.
    bool chooseClips()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (m_clips.size() != 2 || !view || !rowOf(m_clips.at(0)).isValid() || !rowOf(m_clips.at(1)).isValid())
            return false;
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        if (selected.size() == 2) {
            LoginDriver::say(QStringLiteral("selected: %1 rows").arg(selected.size()));
            return true;
        }
        if (!m_clicked) {
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, pointOf(rowOf(m_clips.at(0))));
            QTest::mouseClick(
                m_window->windowHandle(), Qt::LeftButton, Qt::ControlModifier, pointOf(rowOf(m_clips.at(1))));
            m_clicked = true;
        }
        return false;
    }

    // The right button pressed on the second row: the menu opens on the press.
    bool openMenu()
    {
        m_menuPoint = pointOf(rowOf(m_clips.at(1)));
        QTimer::singleShot(
            0, m_window, [this] { QTest::mousePress(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint); });
        return true;
    }

    bool chooseImport()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return false;
        QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, m_menuPoint);
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Metadata Import...")) {
                const QPoint point = menu->actionGeometry(action).center();
                LoginDriver::say(QStringLiteral("menu: %1").arg(action->text()));
                QTimer::singleShot(
                    0, menu, [menu, point] { QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, point); });
                return true;
            }
        }
        return false;
    }

    MetaDataImportDialog *dialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("MetaDataImport") && widget->isVisible())
                return qobject_cast<MetaDataImportDialog *>(widget);
        }
        return nullptr;
    }

    bool typePath()
    {
        MetaDataImportDialog *shown = dialog();
        if (!shown || !shown->isActiveWindow())
            return false;
        auto *path = shown->findChild<QLineEdit *>(QStringLiteral("lineEdit_ImportPath"));
        if (!path->hasFocus()) {
            RealWindows::click(path);
            return false;
        }
        path->selectAll();
        RealWindows::type(shown, m_path);
        LoginDriver::say(QStringLiteral("typed path: %1").arg(path->text() == m_path ? "as given" : path->text()));
        return true;
    }

    // The run's result, once typing has paused and the worker is done.
    bool summaryRead()
    {
        MetaDataImportDialog *shown = dialog();
        if (!shown || shown->isRunning())
            return false;
        const QString summary = shown->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->toPlainText();
        if (!summary.contains(QLatin1String("Scene:\t")))
            return false;
        QStringList files;
        QStringList scenes;
        for (const QString &line : summary.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("File name:\t")))
                files << line.mid(11);
            if (line.startsWith(QLatin1String("Scene:\t")))
                scenes << line.mid(7);
        }
        // In the order the rows were chosen; sorted, so the line does not hang on it.
        files.sort();
        scenes.sort();
        LoginDriver::say(QStringLiteral("summary files: %1").arg(files.join(QStringLiteral(" | "))));
        LoginDriver::say(QStringLiteral("summary scenes: %1").arg(scenes.join(QStringLiteral(" | "))));
        return true;
    }

    bool pressImport()
    {
        QPushButton *button
            = dialog()->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        LoginDriver::say(QStringLiteral("button: %1").arg(button->text()));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    // Every row's name, once the dialog has gone and the imported names are shown.
    bool rowsShown()
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (dialog() || !view)
            return false;
        QStringList rows;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            rows << view->model()->index(row, 0).data().toString().section(QLatin1Char('\n'), 0, 0);
        rows.sort();
        if (++m_rowPolls < 250 && rows.filter(QStringLiteral(".mov")).size() < 2)
            return false;
        LoginDriver::say(QStringLiteral("rows: %1").arg(rows.join(QStringLiteral(" | "))));
        return true;
    }

    QMainWindow *m_window;
    const QString m_screenshot;
    const QString m_path;
    const QStringList m_clips;
    QPoint m_menuPoint;
    bool m_clicked = false;
    int m_rowPolls = 0;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QTimer m_poll;
};

// The child: the program's run with the real dialog, driven as the mode says, against the
// stand-in on the ports of argv[4].
int runChild(int argc, char **argv)
{
    Road::Child child;
    if (!child.read(argc, argv))
        return 2;
    const QByteArray mode = child.mode;
    const QString screenshot = child.screenshot;
    int count = child.count();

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
        else if (mode == "drag")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new DragRoad(window, screenshot); });
        else if (mode == "export")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new ExportRoad(window, screenshot); });
        else if (mode == "assetmenu")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new AssetMenuRoad(window, screenshot); });
        else if (mode == "mdimport")
            LoginDriver::driveLogin(
                screenshot, [screenshot](QMainWindow *window) { new MetaDataImportRoad(window, screenshot); });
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
    // Said also when the program ends at once, as a close that outlasts the end clock does.
    return LoginDriver::runSayingAtTheEnd(count, child.arguments.data(), [](int) {
        return QStringList {
            QStringLiteral("splash: %1").arg(splashShown ? QStringLiteral("shown") : QStringLiteral("none"))};
    });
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
    void dragsCarryFilesToAnotherApplication();
    // Last: they add entries to the second clip, which the roads above count.
    void importedEntriesReachTheStandIn();
    void importedTextReachesTheStandIn_data();
    void importedTextReachesTheStandIn();
    // After the imports: it exports the second clip's imported entries.
    void exportedEntriesReadByPython();
    // It deletes the third clip, into which the import roads import.
    void assetMenuSearchesDownloadsAndDeletes();
    // Last of all: it renames the two clips left and sets their scenes and takes.
    void metadataImportReachesTheStandIn();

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
    // One number the stand-in's database answers to the query (through its socket), -1 when none.
    int databaseCount(const QString &query);
    // The metadata service's log-entry writes in order (reads left out), each as "METHOD path"
    // with its body.
    QList<QPair<QString, QVariantMap>> logEntryRequests();

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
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
    const QString why = m_standin.start(
        QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), Road::Deadline::functionMs);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    m_ports = m_standin.ports;
    m_certificate = m_standin.certificate;
    m_inspection = m_standin.inspection;
}

void TestEndToEnd::cleanupTestCase()
{
    m_standin.stop();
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
        {QStringLiteral("capture"), QStringLiteral("capture")}, {QStringLiteral("import"), QStringLiteral("import")},
        {QStringLiteral("drag"), QStringLiteral("drag")}, {QStringLiteral("export"), QStringLiteral("export")},
        {QStringLiteral("assetmenu"), QStringLiteral("assetmenu")},
        {QStringLiteral("mdimport"), QStringLiteral("mdimport")}};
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

int TestEndToEnd::databaseCount(const QString &query)
{
    QFile settings(m_state.filePath(QStringLiteral("stack/mariadb/server.env")));
    if (!settings.open(QIODevice::ReadOnly))
        return -1;
    QString socket;
    for (const QByteArray &line : settings.readAll().split('\n')) {
        if (line.startsWith("socket="))
            socket = QString::fromUtf8(line.mid(7));
    }
    QProcess client;
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
            QStringLiteral("-N"), QStringLiteral("-e"), query});
    if (!client.waitForFinished(60000) || client.exitCode() != 0)
        return -1;
    bool ok = false;
    const int count = client.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? count : -1;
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
    if (!child.waitForFinished(Road::Deadline::functionMs) || child.exitStatus() != QProcess::NormalExit) {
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
    Road::Deadline deadline;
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
    ROAD_WAIT(deadline, child.said(QStringLiteral("clip: ")) || child.ended(), child.report());
    QVERIFY2(child.said(QStringLiteral("clip: ")), child.report().constData());
    ROAD_WAIT(deadline, child.said(QStringLiteral("logged: ")) || child.ended(), child.report());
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
    // The entry is handed over as it is typed: the out point Return gave may come in a later
    // hand-over than the comment's last key.
    const auto stored = [&] { return storedEntries(); };
    ROAD_WAIT(deadline,
        stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("out_time")) == out,
        child.report());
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
    ROAD_WAIT(deadline, child.said(QStringLiteral("moved: ")) || child.ended(), child.report());
    QCOMPARE(line(QStringLiteral("marked: ")), QStringLiteral("%1 | no out").arg(out));
    const QString moved = QStringLiteral("00:00:01:00:25/1");
    QCOMPARE(line(QStringLiteral("moved: ")), moved);
    ROAD_WAIT(deadline,
        stored().size() == 2
            && stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("in_time")) == moved,
        child.report());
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
    ROAD_WAIT(deadline, child.said(QStringLiteral("bus: connected")), child.report());

    // The entry's picture is filed on the stand-in under a name of its own, and the files service
    // serves it: the preview's picture, not the black one of a missing file. It comes with the
    // frame at the in point, which a clip still opening as the entry was typed shows late, or
    // which is read for the entry when the preview has moved on meanwhile.
    const auto thumbnailOf = [&] {
        return stored()
            .value(QStringLiteral("Presenter walks in"))
            .toMap()
            .value(QStringLiteral("thumbnail"))
            .toString();
    };
    ROAD_WAIT(deadline, thumbnailOf().endsWith(QLatin1String(".png")),
        QByteArray("thumbnail: ") + thumbnailOf().toUtf8() + "\n" + child.report());
    entry = stored().value(QStringLiteral("Presenter walks in")).toMap();
    const auto [status, bytes] = fetchFile(entry.value(QStringLiteral("thumbnail_path")).toString());
    QCOMPARE(status, 200);
    QVERIFY(pictureText(QImage::fromData(bytes, "PNG")).startsWith(QLatin1String("picture ")));

    // The clip's trim-in dragged on the timeline a second on: written to the clip's metadata when
    // the timer ends the drag (or, on a machine that takes the moves more than a second apart,
    // also on the way); trims are not undone, the entry's in point is.
    ROAD_WAIT(deadline, child.said(QStringLiteral("trimmed: ")) || child.ended(), child.report());
    // The handle lands on the frame under the pointer: about a second on from the clip's start.
    const QString trimmed = line(QStringLiteral("trimmed: "));
    QVERIFY2(trimmed.startsWith(QLatin1String("00:00:00:2")) || trimmed.startsWith(QLatin1String("00:00:01:0")),
        child.report().constData());
    const auto trimWrites = [&] {
        QStringList writes;
        for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
            const QVariantMap request = item.toMap();
            if (request.value(QStringLiteral("method")) == QLatin1String("PUT")
                && request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/metadata/")))
                writes << QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8())
                              .toVariant()
                              .toMap()
                              .value(QStringLiteral("timecode_in"))
                              .toString();
        }
        return writes;
    };
    // The last write holds where the handle was let go.
    const auto lastTrimWrite = [&] {
        const QStringList writes = trimWrites();
        return writes.isEmpty() ? QString() : writes.last();
    };
    ROAD_WAIT(deadline, lastTrimWrite() == trimmed,
        QByteArray("trim writes: ") + trimWrites().join(QStringLiteral(", ")).toUtf8() + "\n" + child.report());
    child.process.write("next\n");
    ROAD_WAIT(deadline, child.said(QStringLiteral("undone: ")) || child.ended(), child.report());
    QCOMPARE(line(QStringLiteral("undone: ")), in);
    ROAD_WAIT(deadline,
        stored().value(QStringLiteral("Presenter walks in")).toMap().value(QStringLiteral("in_time")) == in,
        child.report());
    // The stored clip keeps the trim, and the drag's moves made no write of their own: the timer
    // made each (one, unless the machine held the drag up for more than its second).
    const QStringList writes = trimWrites();
    QCOMPARE(writes.last(), trimmed);
    bool timed = false;
    const int timeouts = line(QStringLiteral("trim write timeouts: ")).toInt(&timed);
    QVERIFY2(timed && writes.size() <= timeouts,
        qPrintable(QStringLiteral("%1 writes (%2), %3 timeouts")
                       .arg(writes.size())
                       .arg(writes.join(QStringLiteral(", ")))
                       .arg(timeouts)));

    // The thumbnail the table shows, a second clip, live logging and back, and the close.
    child.process.write("next\n");
    ROAD_WAIT(deadline, child.ended(), child.report());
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
    Road::Deadline deadline;
    QVERIFY2(!m_leftLayout.isEmpty(), "the logging road left no layout to start again with");
    const QString screenshot = picture(QStringLiteral("second-start"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("second-start")); });
    startChild(child.process, m_loggingHome, QStringLiteral("again"),
        {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")}, {{QLatin1String(LayoutVariable), m_leftLayout}});

    ROAD_WAIT(deadline, child.ended(), child.report());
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
    // Read from the service this time, the picture is drawn at the row's size, not the frame's.
    const QRegularExpression sizeText(QStringLiteral("^(?:picture )?(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch shownSize = sizeText.match(child.line(QStringLiteral("thumbnail: ")));
    const QRegularExpressionMatch areaSize = sizeText.match(child.line(QStringLiteral("thumbnail area: ")));
    QVERIFY2(shownSize.hasMatch() && child.line(QStringLiteral("thumbnail: ")).startsWith(QLatin1String("picture ")),
        child.report().constData());
    QVERIFY2(areaSize.hasMatch(), child.report().constData());
    const QSize shown(shownSize.captured(1).toInt(), shownSize.captured(2).toInt());
    const QSize area(areaSize.captured(1).toInt(), areaSize.captured(2).toInt());
    QVERIFY2(area.isValid() && shown.width() <= area.width() && shown.height() <= area.height()
            && (shown.width() == area.width() || shown.height() == area.height()),
        child.report().constData());
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The search road: the quick search reaches the search stand-in as the text typed, its hits fill
// the asset list, and the chosen clip plays in the preview.
void TestEndToEnd::quickSearchReachesThePreview()
{
    Road::Deadline deadline;
    const QString screenshot = picture(QStringLiteral("search"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("search")); });
    const int before = inspect(QStringLiteral("/search/requests")).size();
    startChild(child.process, home, QStringLiteral("search"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});

    ROAD_WAIT(deadline, child.ended(), child.report());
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
    Road::Deadline deadline;
    const QString screenshot = picture(QStringLiteral("capture"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("capture")); });
    startChild(child.process, home, QStringLiteral("capture"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});

    // Well inside the test function's own limit, so that a run that hangs still tells its story.
    ROAD_WAIT(deadline, child.ended(), child.report());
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

// The drag road: a clip dragged from the media browser onto a window of another application
// carries, with the stored preferences (no editing application chosen), the local URL of a Final
// Cut Pro X document for that clip; an Alt-drag of two rows carries an HTML page of them. Both
// files lie in the run's private drag folder, which the shut-down removes with them.
void TestEndToEnd::dragsCarryFilesToAnotherApplication()
{
    Road::Deadline deadline;
    const QString screenshot = picture(QStringLiteral("drag"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The run's temporary folder, where the drag folder is made.
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    const QString drops = m_state.filePath(QStringLiteral("drops"));
    QVERIFY(QDir().mkpath(drops));
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("drag")); });
    startChild(child.process, home, QStringLiteral("drag"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(DropsVariable), drops}, {QStringLiteral("TMPDIR"), temporary}});

    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(!child.said(QLatin1String(Road::DrivenChild::FailedStepPrefix))
            && !child.said(QStringLiteral("no fake input: ")),
        child.report().constData());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    // Each drop: the file's path, and the copy the target read.
    const auto dropped = [&](int drop) {
        const QStringList files = child.line(QStringLiteral("dropped %1: ").arg(drop)).split(QStringLiteral(" | "));
        return files.size() == 1 ? files.first().split(QStringLiteral(" -> ")) : QStringList();
    };
    const QStringList clip = dropped(1);
    QVERIFY2(clip.size() == 2, child.report().constData());
    const QString dragFolder = QFileInfo(clip.first()).path();
    QVERIFY2(QFileInfo(dragFolder).path() == temporary, qPrintable(clip.first()));
    QVERIFY2(clip.first().endsWith(QLatin1String(".fcpxml")), qPrintable(clip.first()));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), clip.last()});
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(
        lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0, lint.readAllStandardError().constData());
    QFile document(clip.last());
    QVERIFY(document.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&document);
    QStringList clipNames;
    QString root;
    QList<QXmlStreamAttributes> assets;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root.isEmpty())
            root = reader.name().toString();
        if (reader.name() == QLatin1String("asset-clip") || reader.name() == QLatin1String("clip"))
            clipNames << reader.attributes().value(QStringLiteral("name")).toString();
        if (reader.name() == QLatin1String("asset"))
            assets << reader.attributes();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(root, QStringLiteral("fcpxml"));
    // The clip dragged, and no other.
    clipNames.removeDuplicates();
    QCOMPARE(clipNames, QStringList {QLatin1String(ClipName)});
    // Its media where it lies on this computer (the stand-in's media folder), with its sound.
    QCOMPARE(assets.size(), 1);
    const QUrl source(assets.first().value(QStringLiteral("src")).toString());
    QCOMPARE(source.host(), QStringLiteral("localhost"));
    QCOMPARE(
        source.path(), QFileInfo(m_state.filePath(QStringLiteral("stack/media/bars-and-tone.mov"))).absoluteFilePath());
    QVERIFY(QFileInfo::exists(source.path()));
    QCOMPARE(assets.first().value(QStringLiteral("hasAudio")).toString(), QStringLiteral("1"));
    QCOMPARE(assets.first().value(QStringLiteral("audioRate")).toString(), QStringLiteral("48000"));

    const QStringList rows = dropped(2);
    QVERIFY2(rows.size() == 2, child.report().constData());
    QVERIFY2(rows.first().endsWith(QLatin1String(".html")), qPrintable(rows.first()));
    QCOMPARE(QFileInfo(rows.first()).path(), dragFolder);
    QFile page(rows.last());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY2(html.contains(QLatin1String("<table")), qPrintable(html.left(2000)));
    for (const char *name : {ClipName, SecondClipName})
        QVERIFY2(html.contains(QLatin1String(name)), qPrintable(html.left(2000)));
    // Only the rows chosen.
    QVERIFY2(!html.contains(QLatin1String("Colour Wheel")), qPrintable(html.left(2000)));

    QCOMPARE(child.line(QStringLiteral("aaf data: ")), QStringLiteral("installed"));

    // The shut-down's clean-up: neither file, nor the folder, is left.
    QVERIFY2(!QFileInfo::exists(clip.first()), qPrintable(clip.first()));
    QVERIFY2(!QFileInfo::exists(rows.first()), qPrintable(rows.first()));
    QVERIFY2(!QFileInfo::exists(dragFolder),
        qPrintable(QDir(dragFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ")));
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The import road: a file of the program's own XML, imported from the logging panel into the
// clip shown, lists its entries in the panel at the file's times, and the metadata stand-in
// stores them (after the logging road and its second start, which count the clips' entries).
void TestEndToEnd::importedEntriesReachTheStandIn()
{
    Road::Deadline deadline;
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
        ROAD_WAIT(deadline, child.said(QLatin1String(step)) || child.ended(), child.report());
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    ROAD_WAIT(deadline, child.ended(), child.report());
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
    ROAD_WAIT(deadline, bothStored(), QByteArray(qPrintable(QJsonDocument::fromVariant(storedEntries()).toJson())));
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
                         // End is exclusive: the out point is the frame before it.
                         << QStringList {"ALE pan 00:00:00:10:25/1 00:00:01:09:25/1",
                                "ALE tilt 00:00:02:00:25/1 00:00:02:19:25/1"}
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
    Road::Deadline deadline;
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
        ROAD_WAIT(deadline, child.said(QLatin1String(step)) || child.ended(), child.report());
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    ROAD_WAIT(deadline, child.ended(), child.report());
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
    ROAD_WAIT(deadline, bothStored(), QByteArray(qPrintable(QJsonDocument::fromVariant(storedEntries()).toJson())));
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

// The export road: the second clip's entries (those the first import road gave it) exported from
// the logging panel's menu as CSV; Python's csv module reads the file back.
void TestEndToEnd::exportedEntriesReadByPython()
{
    Road::Deadline deadline;
    const QString screenshot = picture(QStringLiteral("export"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    const QString path = m_state.filePath(QStringLiteral("exported-entries.csv"));
    QFile::remove(path);
    // What it exports: the entries the first import road gave the second clip.
    const QVariantMap entries = storedEntries();
    QVERIFY2(entries.contains(QStringLiteral("Imported kick off")) && entries.contains(QStringLiteral("Imported goal")),
        "the import road left the second clip no entries to export");
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("export")); });
    startChild(child.process, home, QStringLiteral("export"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(ExportVariable), path}});
    for (const char *step : {"before export: ", "selected: ", "menu: ", "preview: ", "typed path: ", "exported: "}) {
        ROAD_WAIT(deadline, child.said(QLatin1String(step)) || child.ended(), child.report());
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("menu: ")), QStringLiteral("Export..."));
    QCOMPARE(child.line(QStringLiteral("typed path: ")), QStringLiteral("as given"));

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess reader;
    reader.start(python,
        {QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                           "    rows = [r for r in csv.reader(f) if r and not r[0].startswith('#')]\n"
                           "print(json.dumps(rows))\n"),
            path});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QVariantList rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).toVariant().toList();
    QVERIFY2(rows.size() >= 3, qPrintable(QString::number(rows.size())));
    const QStringList heading = rows.first().toStringList();
    const int in = heading.indexOf(QStringLiteral("In"));
    const int out = heading.indexOf(QStringLiteral("Out"));
    const int name = heading.indexOf(QStringLiteral("Name"));
    const int comment = heading.indexOf(QStringLiteral("Comment"));
    QVERIFY2(in >= 0 && out >= 0 && name >= 0 && comment >= 0, qPrintable(heading.join(',')));
    QMap<QString, QStringList> byComment;
    for (const QVariant &row : rows.mid(1)) {
        const QStringList cells = row.toStringList();
        byComment.insert(cells.value(comment), {cells.value(name), cells.value(in), cells.value(out)});
    }
    QCOMPARE(byComment.size(), rows.size() - 1);
    QCOMPARE(byComment.value(QStringLiteral("Imported kick off")).value(0), QStringLiteral("Kick off"));
    QVERIFY2(byComment.value(QStringLiteral("Imported kick off")).value(1).startsWith(QLatin1String("00:00:01:00")),
        qPrintable(byComment.value(QStringLiteral("Imported kick off")).join(' ')));
    QVERIFY2(byComment.value(QStringLiteral("Imported kick off")).value(2).startsWith(QLatin1String("00:00:02:00")),
        qPrintable(byComment.value(QStringLiteral("Imported kick off")).join(' ')));
    QCOMPARE(byComment.value(QStringLiteral("Imported goal")).value(0), QStringLiteral("Goal"));
    QVERIFY2(byComment.value(QStringLiteral("Imported goal")).value(1).startsWith(QLatin1String("00:00:03:10")),
        qPrintable(byComment.value(QStringLiteral("Imported goal")).join(' ')));
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The asset view's road on the third clip: its menu finds the clips of its name, downloads its
// proxy into a folder of the test, and deletes it all; its rows leave the stand-in's database, and
// the metadata stand-in is asked to delete its online file and told of the deletion.
void TestEndToEnd::assetMenuSearchesDownloadsAndDeletes()
{
    Road::Deadline deadline;
    const QString clip = QStringLiteral("Colour Wheel");
    const int clipId = 3;
    const QString screenshot = picture(QStringLiteral("assetmenu"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QTemporaryDir home;
    QTemporaryDir downloads;
    QVERIFY(downloads.isValid());
    QCOMPARE(databaseCount(QStringLiteral("SELECT COUNT(*) FROM velmorant.clips WHERE clip_id=%1").arg(clipId)), 1);
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("assetmenu")); });
    const int searchesBefore = inspect(QStringLiteral("/search/requests")).size();
    const int before = inspect(QStringLiteral("/metadata/requests")).size();
    startChild(child.process, home, QStringLiteral("assetmenu"),
        {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(AssetClipVariable), clip}, {QLatin1String(DownloadFolderVariable), downloads.path()}});
    for (const char *step :
        {"menu: ", "related: ", "typed folder: ", "downloaded: ", "delete asks: ", "delete report: "}) {
        ROAD_WAIT(deadline, child.said(QLatin1String(step)) || child.ended(), child.report());
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());

    // The menu of one clip the user may download and delete.
    const QStringList menu = child.line(QStringLiteral("menu: ")).split(QStringLiteral(", "));
    for (const char *row : {"Search...", "Download Proxy...", "Delete...", "Copy..."})
        QVERIFY2(menu.contains(QLatin1String(row)), child.report().constData());
    QCOMPARE(menu.first(), QStringLiteral("Search..."));

    // The search by the clip's name lists the clip and no other; the search service was asked it.
    QCOMPARE(child.line(QStringLiteral("related: ")), QStringLiteral("1 results, listed: %1").arg(clip));
    bool asked = false;
    for (const QVariant &item : inspect(QStringLiteral("/search/requests")).mid(searchesBefore))
        asked = asked || item.toMap().value(QStringLiteral("body")).toString().contains(clip);
    QVERIFY2(asked, child.report().constData());

    // The proxy, as the files stand-in serves it, in the folder typed.
    QCOMPARE(child.line(QStringLiteral("typed folder: ")), QStringLiteral("as given"));
    const QString downloaded = child.line(QStringLiteral("downloaded: "));
    QVERIFY2(downloaded.startsWith(QLatin1String("Completed | ")), child.report().constData());
    const QStringList files = QDir(downloads.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile proxy(m_state.filePath(QStringLiteral("stack/media/proxies/colour-wheel.mp4")));
    QFile written(QDir(downloads.path()).filePath(files.first()));
    QVERIFY(proxy.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
    QVERIFY(proxy.size() > 0);
    QVERIFY2(written.readAll() == proxy.readAll(), qPrintable(files.first()));

    // The quick delete names the clip, and reports it deleted.
    QVERIFY2(child.line(QStringLiteral("delete asks: ")).contains(QLatin1String("1 ")), child.report().constData());
    const QString report = child.line(QStringLiteral("delete report: "));
    QVERIFY2(!report.contains(QLatin1String("failed"), Qt::CaseInsensitive), child.report().constData());

    // Its rows are gone, the other clips' kept.
    QCOMPARE(databaseCount(QStringLiteral("SELECT COUNT(*) FROM velmorant.clips WHERE clip_id=%1").arg(clipId)), 0);
    QCOMPARE(databaseCount(QStringLiteral("SELECT COUNT(*) FROM velmorant.files WHERE file_id=%1").arg(clipId)), 0);
    QCOMPARE(databaseCount(QStringLiteral("SELECT COUNT(*) FROM velmorant.clips WHERE clip_id IN (1, 2)")), 2);

    // The metadata stand-in was asked to delete the clip's online file and told of the deletion
    // after the download's own event.
    QStringList requests;
    QStringList events;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests")).mid(before)) {
        const QVariantMap request = item.toMap();
        const QString method = request.value(QStringLiteral("method")).toString();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (method != QLatin1String("GET"))
            requests << method + QLatin1Char(' ') + path;
        if (method == QLatin1String("POST") && path == QStringLiteral("/assets/%1/events").arg(clipId)) {
            const QVariantMap event = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8())
                                          .toVariant()
                                          .toMap();
            events << event.value(QStringLiteral("event_type")).toString() + QLatin1Char(' ')
                    + event.value(QStringLiteral("comment")).toString();
        }
    }
    QVERIFY2(requests.contains(QStringLiteral("DELETE /files/%1").arg(clipId)), qPrintable(requests.join(", ")));
    QCOMPARE(events.size(), 2);
    QVERIFY2(events.first().startsWith(QLatin1String("proxy_download")), qPrintable(events.join(", ")));
    QVERIFY2(events.last().contains(QLatin1String("action:deleted_metadata")), qPrintable(events.join(", ")));
    QVERIFY2(child.said(QStringLiteral("shown: QORM Zuredi (%1)").arg(screenshot)), child.report().constData());
}

// The media browser's metadata import: two clips chosen in the list, a sidecar of the program's
// own XML typed into the dialog, Import. The rows show the names the file gives the clips, and
// the metadata stand-in's clip records hold them with the file's scenes.
void TestEndToEnd::metadataImportReachesTheStandIn()
{
    Road::Deadline deadline;
    const QString screenshot = picture(QStringLiteral("mdimport"));
    QFile::remove(screenshot);
    const auto keep = qScopeGuard([&] { keepPicture(screenshot); });
    QList<AssetIO::ClipExport> clips;
    // Named as the browser shows each clip with its suffix, which is how the records find their
    // clips; the name without one is what the clips then take.
    for (const auto &[name, scene] : {std::pair<const char *, const char *> {"Bars and Tone.mov", "Tone scene"},
             std::pair<const char *, const char *> {"Test Pattern.mov", "Pattern scene"}}) {
        AssetIO::ClipExport clip;
        clip.clip.metaData().setClipName(QString::fromLatin1(name));
        clip.clip.metaData().setScene(QString::fromLatin1(scene));
        clip.clip.metaData().setTake(QStringLiteral("7"));
        clips << clip;
    }
    QFile file(m_state.filePath(QStringLiteral("two-clips.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AssetIO::assetsToXML(clips, {}, {}, {}, AssetIO::ExportOptions()));
    file.close();

    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("mdimport")); });
    startChild(child.process, home, QStringLiteral("mdimport"), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")},
        {{QLatin1String(ImportVariable), file.fileName()},
            {QLatin1String(ImportClipVariable), QStringLiteral("Bars and Tone|Test Pattern")}});
    for (const char *step : {"selected: ", "menu: ", "typed path: ", "summary files: ", "rows: "}) {
        ROAD_WAIT(deadline, child.said(QLatin1String(step)) || child.ended(), child.report());
        QVERIFY2(child.said(QLatin1String(step)), child.report().constData());
    }
    ROAD_WAIT(deadline, child.ended(), child.report());
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("selected: ")), QStringLiteral("2 rows"));
    QCOMPARE(child.line(QStringLiteral("menu: ")), QStringLiteral("Metadata Import..."));
    QCOMPARE(child.line(QStringLiteral("typed path: ")), QStringLiteral("as given"));
    QCOMPARE(child.line(QStringLiteral("summary files: ")), QStringLiteral("Bars and Tone.mov | Test Pattern.mov"));
    QCOMPARE(child.line(QStringLiteral("summary scenes: ")), QStringLiteral("Pattern scene | Tone scene"));
    // The third clip, whose records the asset view's road deleted, is still listed from its folder.
    QCOMPARE(
        child.line(QStringLiteral("rows: ")), QStringLiteral("Bars and Tone.mov | Colour Wheel | Test Pattern.mov"));
    const auto stored = [&] {
        const QByteArray records
            = QJsonDocument::fromVariant(inspect(QStringLiteral("/metadata/records/clips"))).toJson();
        return records.contains("Tone scene") && records.contains("Pattern scene")
            && records.contains("Bars and Tone.mov") && records.contains("Test Pattern.mov");
    };
    ROAD_WAIT(
        deadline, stored(), QJsonDocument::fromVariant(inspect(QStringLiteral("/metadata/records/clips"))).toJson());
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
