// Roads a new user takes, in real windows against qorm-standin on 127.0.0.1: the start-up's own
// run, in a child process of this test with a home of its own, logs in as the demo user and goes
// on from the main window as a user does, saying on stdout what the window shows. Each road
// makes what it looks at itself (its own entries, on its own words), so none depends on another.
//
// The search road: an entry typed on a clip is found by a word of it in the quick search, and
// the hit opens the clip with the entry selected; the clip's menu searches by its capture, which
// the search service answers. The colour road: each entry's colour cell and timeline mark show
// its colour. The timeline road: the entries a clip has stored show on the timeline once they
// come, back from live logging and after a second start. The proxy road: a clip with a proxy
// shows its picture, not a placeholder, on its first open, when opened after another clip and
// back from live logging, without Play. The exports road: formats that share a suffix propose
// files of their own, and an existing file is replaced only once the user agrees to the question.
// The marker settings road: the default marker colour and text chosen in the settings dialog are
// what its dialog shows at the next start, and an entry typed then is sent with that colour.
#include "LoginDriver.h"
#include "MarkupNames.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/logging/Panel.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/preview/LoggingPreview.h"
#include "app/settings/SettingsDialog.h"
#include "app/zuredi/Startup.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "interchange/nle/NLE.h"
#include "media/core/TimecodeUtil.h"
#include "model/logging/LoggingModel.h"
#include "model/preview/PreviewInterface.h"
#include "model/search/ResultsNotifier.h"
#include "playback/players/ImagePlayer.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/DockWidget.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace {

const char ChildArgument[] = "--newuser-child";
const char SpaceName[] = "Demo Media";
// How long a step waits for what the sound program shows before it says what it sees instead.
const int SettleMs = 30000;
// Each road's child ends well inside the test function's watchdog, which then still reads it.
const int RoadMs = 150000;
// A road still going this long after its child started has failed: the step it is at says so,
// and what the window shows, before the test gives the road up with only the child's story.
const int GiveUpMs = RoadMs - 15000;

// Since the child started.
QElapsedTimer &childClock()
{
    static QElapsedTimer clock;
    return clock;
}

QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// What every road does on the way: steps polled one after another as the window gets there, the
// clips of the space chosen as a user does, an entry typed, the close with the window's picture.
class RoadSteps : public QObject
{
public:
    RoadSteps(QMainWindow *window, const QString &screenshot)
        : QObject(window)
        , m_window(window)
        , m_zuredi(dynamic_cast<Zuredi *>(window)->privateObject())
        , m_screenshot(screenshot)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step >= m_steps.size())
                return;
            if (m_steps.at(m_step)()) {
                ++m_step;
                m_stepClock.restart();
                return;
            }
            if (childClock().isValid() && childClock().hasExpired(GiveUpMs)) {
                m_poll.stop();
                Road::sayStuckStep(m_step, m_steps.size(), m_stepClock.elapsed());
                std::_Exit(3);
            }
        });
    }

protected:
    void start(QList<std::function<bool()>> steps)
    {
        m_steps = std::move(steps);
        m_stepClock.start();
        m_poll.start(20);
    }

    // The space opened and its clips listed, once.
    QList<std::function<bool()>> openSpace()
    {
        return {[this] { return Road::chooseSpace(m_window, QLatin1String(SpaceName)); },
            [this] { return Road::showAssetsAs(m_window, QStringLiteral("showListButton"), QListView::ListMode); }};
    }

    bool chooseClip(const QString &name) { return Road::chooseListedClip(m_window, name, m_listed); }

    // The clip in the preview and its stored entries in the panel; after a while, what is shown.
    bool clipShown(const QString &name)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        Logging::Panel *panel = m_zuredi->loggingPanel();
        Logging::Preview *preview = m_zuredi->preview();
        const bool there = panel && preview && preview->previewInterface() && panel->sequence()
            && panel->sequence()->isValid() && panel->sequence()->name() == name && !preview->currentTime().isNull()
            && !entriesLoading();
        if (!there && !m_waiting.hasExpired(SettleMs))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("shown: %1, %2 entries")
                             .arg(panel && panel->sequence() ? panel->sequence()->name() : QStringLiteral("nothing"))
                             .arg(panel ? panel->count() : -1));
        return true;
    }

    bool entriesLoading() const
    {
        QTableView *view = table();
        return !view || !view->accessibleDescription().isEmpty();
    }

    QTableView *table() const { return m_window->findChild<QTableView *>(QStringLiteral("loggingTableView")); }

    // A click into the text entry, the text typed from the preview's time, the preview moved
    // 2 s on and Return: an entry from here to there. One step of a road's list.
    std::function<bool()> typeEntry(const QString &text)
    {
        return [this, text] {
            if (!m_typing) {
                if (!Road::focusEntry(m_window))
                    return false;
                m_typing = true;
                m_countBefore = m_zuredi->loggingPanel()->count();
                Logging::Preview *preview = m_zuredi->preview();
                RealWindows::type(m_window, text);
                m_outTime = TimecodeUtil::addSecs(preview->currentTime(), 2);
                preview->previewInterface()->seek(m_outTime);
                return false;
            }
            Logging::Preview *preview = m_zuredi->preview();
            if (preview->currentTime() != m_outTime) {
                // The new entry's selection takes the preview to its in point, and may come after
                // the move: it is asked again until the preview gets there.
                if (++m_seekPolls % 25 == 0)
                    preview->previewInterface()->seek(m_outTime);
                return false;
            }
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
            m_typing = false;
            return true;
        };
    }

    // The typed entry in the panel with its out point.
    std::function<bool()> entryLogged(const QString &text)
    {
        return [this, text] {
            const Logging::LogListEntry entry = entryWith(text);
            if (!entry.valid() || entry.out().isNull())
                return false;
            LoginDriver::say(QStringLiteral("logged: %1 | %2 | %3")
                                 .arg(entry.comments(), timecodeText(entry.in()), timecodeText(entry.out())));
            return true;
        };
    }

    Logging::LogListEntry entryWith(const QString &comment) const
    {
        Logging::Panel *panel = m_zuredi->loggingPanel();
        for (int row = 0; panel && row < panel->count(); ++row) {
            const Logging::LogListEntry entry = panel->at(static_cast<unsigned int>(row));
            if (entry.comments() == comment)
                return entry;
        }
        return Logging::LogListEntry();
    }

    // The entry stored by the metadata service (it has the service's id), as it is a moment
    // after it was typed; what a search finds.
    bool entryStored(const QString &text)
    {
        const Logging::LogListEntry entry = entryWith(text);
        if (!entry.valid() || !entry.haveDatabaseID())
            return false;
        LoginDriver::say(QStringLiteral("stored: %1").arg(text));
        return true;
    }

    // The marker's key, through the window as the window system delivers it, once the window is
    // active with the text entry focused, as after a click into it.
    bool setMarker()
    {
        if (!Road::focusEntry(m_window))
            return false;
        m_countBefore = m_zuredi->loggingPanel()->count();
        QTest::keyClick(m_window->windowHandle(), Qt::Key_M, Qt::ControlModifier);
        return true;
    }

    bool markerAdded() const { return m_zuredi->loggingPanel()->count() > m_countBefore; }

    bool trigger(const QString &action)
    {
        ShortCuts::instance()->getAction(action)->trigger();
        LoginDriver::say(QStringLiteral("action: %1").arg(action));
        return true;
    }

    // Once what the road logged is stored, as a user who sees it go out: a close while it is on
    // its way gives it a moment, then asks about it, and no road here answers.
    bool close()
    {
        if (m_zuredi->loggingPanel()->unsent().count > 0)
            return false;
        m_poll.stop();
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    Zuredi::ZurediPrivate *m_zuredi;
    const QString m_screenshot;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QPair<int, int> m_listed {-1, -1};
    QTimer m_poll;
    // Since the current step began.
    QElapsedTimer m_stepClock;
    QElapsedTimer m_waiting;
    bool m_typing = false;
    int m_countBefore = 0;
    Media::Timecode m_outTime;
    int m_seekPolls = 0;
};

// The search road: an entry typed on "Test Pattern" with a word of its own, the search tab, the
// word typed in the quick search, its hit listed and opened, then "By capture" on the hit's row.
class SearchRoad : public RoadSteps
{
public:
    SearchRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
    {
        connect(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchCompleted, this,
            [this](const Search::Description &description, int results) {
                const QByteArray tree = QJsonDocument::fromVariant(description.search.toJSON(0)).toJson();
                if (tree.contains(Word))
                    m_wordResults = results;
                if (tree.contains("CAPTURE_ID"))
                    m_captureResults = results;
            });
        connect(Search::ResultsNotifier::instance(), &Search::ResultsNotifier::searchFailed, this,
            [](const Search::Description &, const QString &message) {
                LoginDriver::say(QStringLiteral("search failed: %1").arg(message));
            });
        QList<std::function<bool()>> steps = openSpace();
        steps << [this] { return chooseClip(QLatin1String(Clip)); } << [this] { return clipShown(QLatin1String(Clip)); }
              << typeEntry(QLatin1String(Logged)) << entryLogged(QLatin1String(Logged))
              << [this] { return entryStored(QLatin1String(Logged)); } << [this] { return m_next.take(); }
              << [this] { return openSearchTab(); } << [this] { return focusQuickSearch(); } <<
            [this] {
                RealWindows::type(m_window, QLatin1String(Word));
                QTest::keyClick(m_window->windowHandle(), Qt::Key_Return);
                return true;
            }
              << [this] { return listed(QStringLiteral("found"), m_wordResults); }
              << [this] { return chooseClip(QLatin1String(Clip)); } << [this] { return clipShown(QLatin1String(Clip)); }
              << [this] { return entrySelected(); } << [this] { return openMenuOnHit(); }
              << [this] { return m_menu.click(QStringLiteral("Search...")); }
              << [this] { return m_menu.click(QStringLiteral("By capture")); } <<
            [this] { return listed(QStringLiteral("by capture"), m_captureResults); } << [this] { return close(); };
        start(steps);
    }

    static constexpr const char *Clip = "Test Pattern";
    static constexpr const char *Word = "Zephyr";
    static constexpr const char *Logged = "Zephyr sweeps across";

private:
    bool openSearchTab()
    {
        auto *tabs = m_window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QWidget *page = m_window->findChild<QWidget *>(QStringLiteral("search_page"));
        if (!tabs || !page)
            return false;
        if (tabs->currentWidget() == page && page->isVisible())
            return true;
        QTabBar *bar = tabs->tabBar();
        RealWindows::click(bar, bar->tabRect(tabs->indexOf(page)).center());
        return false;
    }

    bool focusQuickSearch()
    {
        auto *line = m_window->findChild<QLineEdit *>(QStringLiteral("quick_search_text"));
        if (!line->hasFocus()) {
            RealWindows::click(line);
            return false;
        }
        line->selectAll();
        return true;
    }

    QLabel *resultsLabel() const { return m_window->findChild<QLabel *>(QStringLiteral("search_results")); }

    // Once the search is done and the list shows as many rows as it found: the rows' names and
    // what the browser says.
    bool listed(const QString &what, int &results)
    {
        QAbstractItemView *view = Road::assetItemView(m_window);
        const QLabel *label = resultsLabel();
        const bool failed = label && label->property("failed").toBool();
        if (!failed && (results < 0 || !view || view->model()->rowCount() != results))
            return false;
        QStringList names;
        for (int row = 0; view && row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString().section(QLatin1Char('\n'), 0, 0);
        names.sort();
        LoginDriver::say(QStringLiteral("%1: %2 results, listed: %3, browser says: %4")
                             .arg(what)
                             .arg(results)
                             .arg(names.join(QStringLiteral(", ")), label ? label->text() : QString()));
        results = -1;
        m_listed = {-1, -1};
        return true;
    }

    // The hit opened the clip at the entry found, which the panel selects.
    bool entrySelected()
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        const Logging::LogListEntryList selected = m_zuredi->loggingPanel()->currentEntryList();
        const bool there = selected.size() == 1 && selected.first().comments() == QLatin1String(Logged);
        if (!there && !m_waiting.hasExpired(SettleMs))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("selected: %1")
                             .arg(selected.isEmpty() ? QStringLiteral("nothing") : selected.first().comments()));
        return true;
    }

    bool openMenuOnHit()
    {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        QAbstractItemView *view = Road::assetItemView(m_window);
        if (!view || view->model()->rowCount() == 0)
            return false;
        const QModelIndex first = view->model()->index(0, 0);
        view->scrollTo(first);
        m_menu.pressAt(view->viewport(), view->visualRect(first).center());
        return true;
    }

    Road::MenuDriver m_menu {m_window};
    // The test's word that the stand-in holds the entry.
    Road::NextLines m_next;
    int m_wordResults = -1;
    int m_captureResults = -1;
};

// The colours of a clip's entries where the window shows them: the log table's colour cells and
// the timeline's marks, each entry's own colour in their pixels.
QString colourReport(QMainWindow *window, Zuredi::ZurediPrivate *zuredi)
{
    Logging::Panel *panel = zuredi->loggingPanel();
    auto *table = window->findChild<QTableView *>(QStringLiteral("loggingTableView"));
    QAbstractItemModel *model = table->model();
    const auto holds = [](const QImage &picture, const QColor &colour) {
        int near = 0;
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor seen(pixels.pixel(x, y));
                if (qAbs(seen.red() - colour.red()) <= 40 && qAbs(seen.green() - colour.green()) <= 40
                    && qAbs(seen.blue() - colour.blue()) <= 40)
                    ++near;
            }
        }
        return near;
    };
    QStringList parts;
    const QImage timeline = zuredi->timelineView->viewport()->grab().toImage();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, Logging::ColumnColor);
        const int id = cell.data(Logging::LocalIDRole).toInt();
        const QColor colour = panel->byID(static_cast<unsigned int>(id)).color();
        if (!colour.isValid())
            continue;
        table->scrollTo(cell);
        const QImage painted = table->viewport()->grab(table->visualRect(cell)).toImage();
        parts << QStringLiteral("%1 cell %2 px, timeline %3 px")
                     .arg(colour.name())
                     .arg(holds(painted, colour))
                     .arg(holds(timeline, colour));
    }
    parts.sort();
    return parts.join(QStringLiteral("; "));
}

// The settings dialog, opened by the window's settings command (its toolbar button's) once the
// window is active: a step of a road's list. The command waits on the dialog's own loop, so it is
// given from a call of its own, after the step.
class SettingsSteps
{
public:
    explicit SettingsSteps(QMainWindow *window)
        : m_window(window)
    {
    }

    bool open()
    {
        if (!Road::focusEntry(m_window))
            return false;
        QAction *command = ShortCuts::instance()->getAction(QStringLiteral("settings"));
        QTimer::singleShot(0, command, [command] { command->trigger(); });
        return true;
    }

    // The dialog, once it shows on its options tab; null before.
    SettingsDialog *shown()
    {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return nullptr;
        if (dialog->currentTab() != 1) {
            dialog->setCurrentTab(1);
            return nullptr;
        }
        return dialog;
    }

    static QString defaultMarker(SettingsDialog *dialog)
    {
        return dialog->findChild<ColorButton *>(QStringLiteral("pushButton_marker"))->color().name() + QLatin1Char(' ')
            + dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_marker"))->text();
    }

    // A click on the dialog's button; true once the dialog has gone.
    bool answer(QDialogButtonBox::StandardButton which)
    {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return true;
        if (!m_answered) {
            QPushButton *button = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
            QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
            m_answered = true;
        }
        return false;
    }

private:
    QMainWindow *m_window;
    bool m_answered = false;
};

// The marker settings road: in the settings dialog, a marker colour of the editing application's
// other than green and a text are chosen as default, and confirmed.
class MarkerSettingsRoad : public RoadSteps
{
public:
    MarkerSettingsRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
        , m_settings(window)
    {
        start({[this] { return m_settings.open(); }, [this] { return choose(); },
            [this] { return m_settings.answer(QDialogButtonBox::Ok); }, [this] { return close(); }});
    }

    static constexpr const char *Text = "roadmark";

private:
    bool choose()
    {
        SettingsDialog *dialog = m_settings.shown();
        if (!dialog)
            return false;
        auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_marker"));
        if (!text->hasFocus()) {
            RealWindows::click(text);
            return false;
        }
        text->selectAll();
        RealWindows::type(dialog, QLatin1String(Text));
        QColor colour;
        for (const QColor &offered : NLE::markerColours()) {
            if (offered != QColor(Qt::green)) {
                colour = offered;
                break;
            }
        }
        dialog->findChild<ColorButton *>(QStringLiteral("pushButton_marker"))->setColor(colour);
        LoginDriver::say(QStringLiteral("chosen: ") + SettingsSteps::defaultMarker(dialog));
        return true;
    }

    SettingsSteps m_settings;
};

// The road of the next start: what the settings dialog shows as the default marker, then an
// entry typed on "Test Pattern", its colour and its being stored.
class MarkerTypedRoad : public RoadSteps
{
public:
    MarkerTypedRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
        , m_settings(window)
    {
        QList<std::function<bool()>> steps {[this] { return m_settings.open(); },
            [this] {
                SettingsDialog *dialog = m_settings.shown();
                if (dialog)
                    LoginDriver::say(QStringLiteral("dialog shows: ") + SettingsSteps::defaultMarker(dialog));
                return dialog != nullptr;
            },
            [this] { return m_settings.answer(QDialogButtonBox::Cancel); }};
        steps << openSpace() << [this] { return chooseClip(QLatin1String(Clip)); }
              << [this] { return clipShown(QLatin1String(Clip)); } << typeEntry(QLatin1String(Typed))
              << entryLogged(QLatin1String(Typed)) << [this] { return entryStored(QLatin1String(Typed)); } <<
            [this] {
                LoginDriver::say(QStringLiteral("entry colour: ") + entryWith(QLatin1String(Typed)).color().name());
                return true;
            }
              << [this] { return close(); };
        start(steps);
    }

    static constexpr const char *Clip = "Test Pattern";
    static constexpr const char *Typed = "Typed after the settings";

private:
    SettingsSteps m_settings;
};

// The colour road: a marker (the default marker colour) set on "Bars and Tone", then the colours
// its cell and its timeline mark show.
class ColourRoad : public RoadSteps
{
public:
    ColourRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
    {
        QList<std::function<bool()>> steps = openSpace();
        steps << [this] { return chooseClip(QStringLiteral("Bars and Tone")); }
              << [this] { return clipShown(QStringLiteral("Bars and Tone")); } << [this] { return setMarker(); }
              << [this] { return markerAdded(); } <<
            [this] {
                LoginDriver::say(QStringLiteral("colours: %1").arg(colourReport(m_window, m_zuredi)));
                return true;
            }
              << [this] { return close(); };
        start(steps);
    }
};

// The marks the timeline shows for the panel's entries: "n of m shown".
QString marksReport(Zuredi::ZurediPrivate *zuredi)
{
    Logging::Panel *panel = zuredi->loggingPanel();
    QSet<int> shown;
    for (Mark *mark : zuredi->timelineSlider->impl()->marksOfType(Mark::LogEntry)) {
        if (mark->isVisible())
            shown.insert(mark->id());
    }
    int marked = 0;
    for (int row = 0; row < panel->count(); ++row)
        marked += shown.contains(panel->at(static_cast<unsigned int>(row)).id()) ? 1 : 0;
    return QStringLiteral("%1 of %2 entries marked").arg(marked).arg(panel->count());
}

// The timeline road on "Colour Wheel": the first run types an entry, sees its mark, goes to live
// logging and back, and sees the stored entries' marks; the second start on the same home opens
// the clip and sees them again.
class TimelineRoad : public RoadSteps
{
public:
    TimelineRoad(QMainWindow *window, const QString &screenshot, bool first)
        : RoadSteps(window, screenshot)
    {
        const QString clip = QStringLiteral("Colour Wheel");
        QList<std::function<bool()>> steps = openSpace();
        steps << [this, clip] { return chooseClip(clip); } << [this, clip] { return clipShown(clip); };
        if (first) {
            steps << typeEntry(QStringLiteral("Wheel starts turning"))
                  << entryLogged(QStringLiteral("Wheel starts turning"))
                  << [this] { return marks(QStringLiteral("typed")); }
                  << [this] { return trigger(QStringLiteral("zuredi/switch_to_live_logging")); }
                  << [this] { return trigger(QStringLiteral("zuredi/switch_to_file_logging")); }
                  << [this, clip] { return clipShown(clip); } << [this] { return marks(QStringLiteral("back")); };
        } else {
            steps << [this] { return marks(QStringLiteral("second start")); };
        }
        steps << [this] { return close(); };
        start(steps);
    }

private:
    // Every entry of the panel marked on the timeline, or after a while what is.
    bool marks(const QString &when)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        const QString report = marksReport(m_zuredi);
        const int count = m_zuredi->loggingPanel()->count();
        const bool all = count > 0 && report.startsWith(QString::number(count) + QLatin1Char(' '));
        if (!all && !m_waiting.hasExpired(SettleMs))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("marks %1: %2").arg(when, report));
        return true;
    }
};

// Whether one pixel in twenty or more has colour: the sample clips' pictures do, the players'
// placeholders (white words on black) do not, also once the display has scaled them.
bool hasColour(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    qint64 coloured = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (qMax(r, qMax(g, b)) - qMin(r, qMin(g, b)) > 48)
                ++coloured;
        }
    }
    return coloured * 20 >= qint64(pixels.width()) * pixels.height();
}

// The preview's picture for the clip shown: "picture" once a frame of media shows, "placeholder:
// <its words>" while the player's placeholder does, "no colour: ..." while a picture without
// colour does (a placeholder as the display shows it).
QString previewReport(Zuredi::ZurediPrivate *zuredi)
{
    Logging::Preview *preview = zuredi->preview();
    Logging::Panel *panel = zuredi->loggingPanel();
    if (!preview || !preview->previewInterface() || !panel || !panel->sequence())
        return QStringLiteral("nothing");
    const QImage image = preview->previewInterface()->getImage();
    if (image.isNull())
        return QStringLiteral("no picture");
    const QList<Qorm::SequenceEntry> entries = panel->sequence()->entries();
    for (const ImagePlayer::Words words : {ImagePlayer::Words::Opening, ImagePlayer::Words::NoProxy,
             ImagePlayer::Words::ProxyUnreadable, ImagePlayer::Words::MediaUnreadable}) {
        if (!entries.isEmpty() && image == ImagePlayer::placeholder(entries.first().clip(), words))
            return QStringLiteral("placeholder: %1").arg(ImagePlayer::text(words));
    }
    if (!hasColour(image))
        return QStringLiteral("no colour: %1").arg(Road::pictureText(image));
    return Road::pictureText(image).section(QLatin1Char(' '), 0, 0);
}

// The proxy road: "Colour Wheel" opened first in a fresh home, then "Test Pattern", which is
// opened again after live logging and back, then "Bars and Tone"; each shows its proxy's picture
// without Play, the clips opened after the first as well (the player each gets in place of its
// "Opening..." placeholder shows the same frame, which must still be shown).
class ProxyRoad : public RoadSteps
{
public:
    ProxyRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
    {
        QList<std::function<bool()>> steps = openSpace();
        steps << [this] { return chooseClip(QStringLiteral("Colour Wheel")); }
              << [this] { return clipShown(QStringLiteral("Colour Wheel")); }
              << [this] { return picture(QStringLiteral("first open")); }
              << [this] { return chooseClip(QStringLiteral("Test Pattern")); }
              << [this] { return clipShown(QStringLiteral("Test Pattern")); }
              << [this] { return picture(QStringLiteral("second clip")); }
              << [this] { return trigger(QStringLiteral("zuredi/switch_to_live_logging")); }
              << [this] { return trigger(QStringLiteral("zuredi/switch_to_file_logging")); }
              << [this] { return clipShown(QStringLiteral("Test Pattern")); }
              << [this] { return picture(QStringLiteral("back from live logging")); }
              << [this] { return chooseClip(QStringLiteral("Bars and Tone")); }
              << [this] { return clipShown(QStringLiteral("Bars and Tone")); }
              << [this] { return picture(QStringLiteral("third clip")); } << [this] { return close(); };
        start(steps);
    }

private:
    bool picture(const QString &when)
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        const QString shown = previewReport(m_zuredi);
        if (shown != QLatin1String("picture") && !m_waiting.hasExpired(SettleMs))
            return false;
        LoginDriver::say(QStringLiteral("preview %1 after: %2 ms").arg(when).arg(m_waiting.elapsed()));
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("preview %1: %2").arg(when, shown));
        return true;
    }
};

// The exports road on "Bars and Tone": an entry typed, every row chosen, then three exports from
// the panel's menu: a transcript, Avid subtitles (their proposed files differ), and a transcript
// again over the first, whose question is answered "No" (the file keeps the notes a user wrote
// into it), then "Yes" (the file is the export again).
class ExportsRoad : public RoadSteps
{
public:
    ExportsRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
    {
        QList<std::function<bool()>> steps = openSpace();
        steps << [this] { return chooseClip(QStringLiteral("Bars and Tone")); }
              << [this] { return clipShown(QStringLiteral("Bars and Tone")); } << typeEntry(QLatin1String(Logged))
              << entryLogged(QLatin1String(Logged));
        steps << exportSteps(QStringLiteral("radioButton_Transcript"), QStringLiteral("transcript"), {});
        steps << exportSteps(QStringLiteral("radioButton_avidSubtitle"), QStringLiteral("subtitles"), {});
        steps << [this] { return writeNotes(); };
        steps << exportSteps(QStringLiteral("radioButton_Transcript"), QStringLiteral("transcript again"),
            {QMessageBox::No, QMessageBox::Yes});
        steps << [this] { return close(); };
        start(steps);
    }

    static constexpr const char *Logged = "Presenter reads the headlines";
    static constexpr const char *Notes = "notes of the user's own";

private:
    // Every row chosen, the menu's "Export...", the format, Export; each answer given to the
    // question about the file there, the dialog's path and the file's state said each time.
    QList<std::function<bool()>> exportSteps(
        const QString &button, const QString &what, const QList<QMessageBox::StandardButton> &answers)
    {
        QList<std::function<bool()>> steps {[this] { return selectAll(); }, [this] { return openMenu(); },
            [this] { return m_menu.click(QStringLiteral("Export...")); },
            [this, button] { return chooseFormat(button); }, [this] { return previewShown(); },
            [this, what] {
                QDialog *dialog = exportDialog();
                m_path = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ExportPath"))->text();
                LoginDriver::say(QStringLiteral("%1 proposed: %2, %3")
                                     .arg(what, QFileInfo(m_path).fileName(),
                                         QFileInfo::exists(m_path) ? QStringLiteral("there") : QStringLiteral("new")));
                return true;
            }};
        if (answers.isEmpty()) {
            steps << [this] { return pressExport(); } << [this, what] { return exported(what); };
            return steps;
        }
        for (const QMessageBox::StandardButton answer : answers) {
            steps << [this] { return pressExport(); } << [this, answer, what] { return answerQuestion(answer, what); };
            if (answer == QMessageBox::No)
                steps << [this, what] { return keptAfterNo(what); };
        }
        steps << [this, what] { return exported(what); };
        return steps;
    }

    // A click on the first row, then Ctrl+A, as a user chooses every row.
    bool selectAll()
    {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        QTableView *view = table();
        const int count = m_zuredi->loggingPanel()->count();
        if (view->selectionModel()->selectedRows().size() == count && count > 0)
            return true;
        const QRect first = view->visualRect(view->indexAt(QPoint(2, 2)));
        RealWindows::click(view->viewport(), first.center());
        QTest::keyClick(m_window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        return false;
    }

    bool openMenu()
    {
        QTableView *view = table();
        m_menu.pressAt(view->viewport(), view->visualRect(view->indexAt(QPoint(2, 2))).center());
        return true;
    }

    QDialog *exportDialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("LoggingExport") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        }
        return nullptr;
    }

    bool chooseFormat(const QString &name)
    {
        QDialog *dialog = exportDialog();
        if (!dialog || !dialog->isActiveWindow())
            return false;
        auto *radio = dialog->findChild<QRadioButton *>(name);
        if (radio->isChecked())
            return true;
        RealWindows::click(radio, QPoint(4, radio->height() / 2));
        return false;
    }

    // The preview built for the format chosen, on the worker.
    bool previewShown()
    {
        QDialog *dialog = exportDialog();
        return dialog && dialog->findChild<QLabel *>(QStringLiteral("label_2"))->text() == QLatin1String("Preview:")
            && dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))
                   ->toPlainText()
                   .contains(QLatin1String(Logged));
    }

    bool pressExport()
    {
        QDialog *dialog = exportDialog();
        if (!dialog || QApplication::activeModalWidget() != dialog)
            return false;
        QPushButton *button
            = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        if (!button->isEnabled())
            return false;
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    // The question about the file there, answered with the button; what it asked and the file's
    // state after said.
    bool answerQuestion(QMessageBox::StandardButton answer, const QString &what)
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return false;
        QAbstractButton *button = box->button(answer);
        if (!button)
            return false;
        LoginDriver::say(
            QStringLiteral("%1 asked: %2").arg(what, box->text().replace(QLatin1Char('\n'), QLatin1Char(' '))));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    // "No": the question gone, the dialog still open for another path, the file as it was.
    bool keptAfterNo(const QString &what)
    {
        QDialog *dialog = exportDialog();
        if (!dialog || QApplication::activeModalWidget() != dialog)
            return false;
        LoginDriver::say(QStringLiteral("%1 after no: %2").arg(what, fileState(m_path)));
        return true;
    }

    static QString fileState(const QString &path)
    {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return QStringLiteral("%1, %2, %3")
            .arg(QFileInfo(path).fileName(),
                bytes.contains(Logged) ? QStringLiteral("the export") : QStringLiteral("no export"),
                bytes.contains(Notes) ? QStringLiteral("notes kept") : QStringLiteral("no notes"));
    }

    // The file written (the dialog closed), or after "No" kept with its notes (the dialog open).
    bool exported(const QString &what)
    {
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != exportDialog())
            return false;
        if (exportDialog())
            return false;
        if (what == QLatin1String("transcript"))
            m_transcript = m_path;
        LoginDriver::say(QStringLiteral("%1 written: %2").arg(what, fileState(m_path)));
        LoginDriver::say(QStringLiteral("files: %1")
                             .arg(QDir(QFileInfo(m_path).path())
                                      .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)
                                      .join(QStringLiteral(", "))));
        return true;
    }

    // As a user adds a line to the transcript, which the next export over it must not take
    // without asking.
    bool writeNotes()
    {
        QFile file(m_transcript);
        if (!file.open(QIODevice::Append))
            return false;
        file.write(QByteArray("\n") + Notes + '\n');
        file.close();
        LoginDriver::say(QStringLiteral("notes written: %1").arg(fileState(m_transcript)));
        return true;
    }

    Road::MenuDriver m_menu {m_window};
    QString m_path;
    // The first transcript written, which the notes go into.
    QString m_transcript;
};

// The window road: the site's template in the Fields panel, its tiles saying what they are and in
// view without scrolling; Ctrl+R given to the one action that owns it.
class WindowRoad : public RoadSteps
{
public:
    WindowRoad(QMainWindow *window, const QString &screenshot)
        : RoadSteps(window, screenshot)
    {
        start({[this] { return fieldsShown(); }, [this] { return timelineFocused(); }, [this] { return refreshKey(); },
            [this] { return refreshed(); }, [this] { return close(); }});
    }

private:
    bool fieldsShown()
    {
        if (!m_waiting.isValid())
            m_waiting.start();
        QList<QPushButton *> shots;
        for (QPushButton *button : m_zuredi->fieldsDock->findChildren<QPushButton *>()) {
            if (MarkupNames::shownText(button->toolTip()).startsWith(QLatin1String("Shot: "))
                && !button->text().isEmpty())
                shots << button;
        }
        if (shots.isEmpty() && !m_waiting.hasExpired(SettleMs))
            return false;
        m_waiting.invalidate();
        auto *scroll = m_zuredi->fieldsDock->findChild<QScrollArea *>();
        QStringList said;
        int inView = 0;
        for (QPushButton *button : qAsConst(shots)) {
            // The tip as the user reads it.
            said << MarkupNames::shownText(button->toolTip()) + QLatin1Char('/') + button->accessibleName();
            const QRect where(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            if (button->isVisible() && scroll->viewport()->rect().contains(where))
                ++inView;
        }
        LoginDriver::say(QStringLiteral("shot tiles: %1").arg(said.join(QStringLiteral(", "))));
        LoginDriver::say(QStringLiteral("shot tiles in view: %1 of %2").arg(inView).arg(shots.size()));
        auto *icons = m_zuredi->fieldsDock->findChild<QWidget *>(QStringLiteral("icon_panels"));
        LoginDriver::say(QStringLiteral("blank icon tiles shown: %1").arg(icons && icons->isVisible() ? "yes" : "no"));
        return true;
    }

    // The key goes to the window once it is active with the timeline focused, as after a click;
    // "Refresh" is on the toolbar, where a user may put it.
    bool timelineFocused()
    {
        if (!m_refreshPlaced) {
            m_zuredi->toolbar->addShortcutAction(ShortCuts::instance()->getAction(QStringLiteral("misc/refresh")));
            m_refreshPlaced = true;
        }
        m_window->activateWindow();
        m_zuredi->timelineView->setFocusPolicy(Qt::StrongFocus);
        m_zuredi->timelineView->setFocus();
        return QApplication::activeWindow() == m_window && m_zuredi->timelineView->hasFocus();
    }

    bool refreshKey()
    {
        QAction *refresh = ShortCuts::instance()->getAction(QStringLiteral("zuredi/refresh_thumbnails"));
        connect(refresh, &QAction::triggered, this, [this] { ++m_refreshed; });
        QTest::keyClick(m_window->windowHandle(), Qt::Key_R, Qt::ControlModifier);
        m_waiting.start();
        return true;
    }

    bool refreshed()
    {
        if (m_refreshed == 0 && !m_waiting.hasExpired(SettleMs / 10))
            return false;
        m_waiting.invalidate();
        LoginDriver::say(QStringLiteral("ctrl+r refreshes thumbnails: %1").arg(m_refreshed));
        return true;
    }

    int m_refreshed = 0;
    bool m_refreshPlaced = false;
};

int runChild(int argc, char **argv)
{
    childClock().start();
    Road::Child child;
    if (!child.read(argc, argv))
        return 2;
    Startup::setLoginDialog([mode = child.mode, screenshot = child.screenshot] {
        Road::applyStandInIngestPorts();
        LoginDriver::driveLogin(screenshot, [mode, screenshot](QMainWindow *window) {
            if (mode == "search")
                new SearchRoad(window, screenshot);
            else if (mode == "colour")
                new ColourRoad(window, screenshot);
            else if (mode == "timeline")
                new TimelineRoad(window, screenshot, true);
            else if (mode == "timeline-again")
                new TimelineRoad(window, screenshot, false);
            else if (mode == "proxy")
                new ProxyRoad(window, screenshot);
            else if (mode == "exports")
                new ExportsRoad(window, screenshot);
            else if (mode == "window")
                new WindowRoad(window, screenshot);
            else if (mode == "marker-settings")
                new MarkerSettingsRoad(window, screenshot);
            else if (mode == "marker-typed")
                new MarkerTypedRoad(window, screenshot);
            else
                LoginDriver::keepPictureAndClose(window, screenshot);
        });
        return Startup::runZurediLoginDialog();
    });
    int count = child.count();
    return Startup::run(count, child.arguments.data());
}

} // namespace

class TestNewUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loggedWordIsFound();
    void colourColumnShowsTheColour();
    void timelineShowsStoredEntries();
    void previewShowsTheProxy_data();
    void previewShowsTheProxy();
    void exportsAskBeforeReplacing();
    void failureReportNamesTheStepFirst_data();
    void failureReportNamesTheStepFirst();
    void windowSaysWhatItHolds();
    void markerDefaultsComeBackAtTheNextStart();

private:
    // Runs the road to its end in the home, calling meanwhile as it goes; false when it did not
    // end in time (killed then).
    bool runRoad(Road::DrivenChild &child, const QTemporaryDir &home, const QString &mode,
        const std::function<void()> &meanwhile = {});
    // What the stand-in's inspection service answers for the path.
    QByteArray inspect(const QString &path);
    // A failed road keeps the child's whole standard error beside its picture.
    void keepStory(Road::DrivenChild &child, const QString &mode);
    QString picture(const QString &mode) const;

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
    QNetworkAccessManager m_network;
};

void TestNewUser::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString why
        = m_standin.start(QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), 250000);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestNewUser::cleanupTestCase()
{
    m_standin.stop();
}

QString TestNewUser::picture(const QString &mode) const
{
    return m_state.filePath(QStringLiteral("zuredi-newuser-%1.png").arg(mode));
}

bool TestNewUser::runRoad(
    Road::DrivenChild &child, const QTemporaryDir &home, const QString &mode, const std::function<void()> &meanwhile)
{
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standin.certificate);
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), mode, picture(mode), m_standin.ports.toList(), QStringLiteral("-admin"),
            QStringLiteral("127.0.0.1")});
    if (!child.process.waitForStarted())
        return false;
    QElapsedTimer running;
    running.start();
    while (!child.ended() && !running.hasExpired(RoadMs)) {
        QTest::qWait(100);
        if (meanwhile)
            meanwhile();
    }
    if (!child.ended()) {
        child.process.kill();
        child.process.waitForFinished();
        return false;
    }
    child.output += QString::fromUtf8(child.process.readAllStandardOutput());
    return child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0;
}

void TestNewUser::keepStory(Road::DrivenChild &child, const QString &mode)
{
    const QString kept = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QFileInfo(picture(mode)).fileName());
    QFile::remove(kept);
    QFile::copy(picture(mode), kept);
    if (!QTest::currentTestFailed())
        return;
    child.errors += QString::fromUtf8(child.process.readAllStandardError());
    QFile story(
        QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("zuredi-newuser-%1-stderr.log").arg(mode)));
    if (!story.open(QIODevice::WriteOnly))
        return;
    story.write(child.errors.toUtf8());
    for (const char *log : {"/search/requests", "/metadata/requests"})
        story.write(QByteArray("\n") + log + ":\n" + inspect(QLatin1String(log)));
}

QByteArray TestNewUser::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_standin.inspection + path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return reply->readAll();
}

// A word of an entry typed on a clip finds the entry, whose hit opens the clip with the entry
// selected; the hit's "By capture" is answered with the clip, not refused.
void TestNewUser::loggedWordIsFound()
{
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("search")); });
    // The search waits until the metadata stand-in holds the entry's comment, which the program
    // writes a moment after the entry was made.
    bool told = false;
    const auto tellOnceStored = [&] {
        if (told || !child.said(QStringLiteral("stored: "))
            || !inspect(QStringLiteral("/metadata/records/log_entries")).contains(SearchRoad::Logged))
            return;
        told = true;
        child.process.write("next\n");
    };
    QVERIFY2(runRoad(child, home, QStringLiteral("search"), tellOnceStored), child.report().constData());
    QCOMPARE(
        child.line(QStringLiteral("logged: ")).section(QStringLiteral(" | "), 0, 0), QLatin1String(SearchRoad::Logged));
    QVERIFY2(!child.said(QStringLiteral("search failed: ")), child.report().constData());
    const QString found = child.line(QStringLiteral("found: "));
    QVERIFY2(found.startsWith(QLatin1String("1 results, listed: Test Pattern,")), qPrintable(found));
    QCOMPARE(child.lines(QStringLiteral("shown: ")).value(1), QStringLiteral("Test Pattern, 1 entries"));
    QCOMPARE(child.line(QStringLiteral("selected: ")), QLatin1String(SearchRoad::Logged));
    const QString byCapture = child.line(QStringLiteral("by capture: "));
    QVERIFY2(byCapture.startsWith(QLatin1String("1 results, listed: Test Pattern, browser says: 1 result")),
        qPrintable(byCapture));
}

// Each entry's colour cell and timeline mark hold its colour.
void TestNewUser::colourColumnShowsTheColour()
{
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("colour")); });
    QVERIFY2(runRoad(child, home, QStringLiteral("colour")), child.report().constData());
    const QString colours = child.line(QStringLiteral("colours: "));
    QVERIFY2(!colours.isEmpty(), child.report().constData());
    for (const QString &part : colours.split(QStringLiteral("; "))) {
        // "#rrggbb cell n px, timeline m px": a good part of the handle's pixels, in each.
        const int cell = part.section(QStringLiteral(" cell "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        const int timeline = part.section(QStringLiteral("timeline "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(cell >= 10 && timeline >= 10, qPrintable(colours));
    }
}

// The entries a clip has stored show on the timeline once they come: back from live logging,
// and after a second start on the same home.
void TestNewUser::timelineShowsStoredEntries()
{
    QTemporaryDir home;
    {
        Road::DrivenChild child;
        const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("timeline")); });
        QVERIFY2(runRoad(child, home, QStringLiteral("timeline")), child.report().constData());
        const QString typed = child.line(QStringLiteral("marks typed: "));
        QVERIFY2(typed.endsWith(QLatin1String(" entries marked"))
                && typed.section(QLatin1Char(' '), 0, 0)
                    == typed.section(QStringLiteral(" of "), 1).section(QLatin1Char(' '), 0, 0),
            child.report().constData());
        const QString back = child.line(QStringLiteral("marks back: "));
        QVERIFY2(back == typed, child.report().constData());
    }
    Road::DrivenChild again;
    const auto story = qScopeGuard([&] { keepStory(again, QStringLiteral("timeline-again")); });
    QVERIFY2(runRoad(again, home, QStringLiteral("timeline-again")), again.report().constData());
    const QString second = again.line(QStringLiteral("marks second start: "));
    const int entries = second.section(QStringLiteral(" of "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(entries > 0 && second.startsWith(QStringLiteral("%1 of ").arg(entries)), again.report().constData());
}

void TestNewUser::previewShowsTheProxy_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("proxies at once") << 0;
    // Each clip's player is made only after its "Opening..." placeholder has been shown.
    QTest::newRow("stack answering late") << 250;
}

// A clip with a proxy shows a picture of it on its first open, back from live logging and when
// opened after another clip, not a placeholder ("No proxy file", "Opening..."), without Play.
void TestNewUser::previewShowsTheProxy()
{
    QFETCH(int, delayMs);
    QVERIFY(m_standin.setFaults(QStringLiteral("delay=%1").arg(delayMs)));
    const auto onTime = qScopeGuard([this] { m_standin.setFaults(QStringLiteral("delay=0")); });
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("proxy")); });
    QVERIFY2(runRoad(child, home, QStringLiteral("proxy")), child.report().constData());
    const QStringList whens = {QStringLiteral("first open"), QStringLiteral("second clip"),
        QStringLiteral("back from live logging"), QStringLiteral("third clip")};
    for (const QString &when : whens)
        qInfo("preview %s after %s", qPrintable(when),
            qPrintable(child.line(QStringLiteral("preview %1 after: ").arg(when))));
    for (const QString &when : whens)
        QCOMPARE(child.line(QStringLiteral("preview %1: ").arg(when)), QStringLiteral("picture"));
}

// Exports of formats that share a suffix propose files of their own; an export over a file that
// is there asks first, and "No" keeps the file as it was.
void TestNewUser::exportsAskBeforeReplacing()
{
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("exports")); });
    QVERIFY2(runRoad(child, home, QStringLiteral("exports")), child.report().constData());
    const QString transcript = child.line(QStringLiteral("transcript proposed: "));
    const QString subtitles = child.line(QStringLiteral("subtitles proposed: "));
    QVERIFY2(transcript.endsWith(QLatin1String(", new")) && subtitles.endsWith(QLatin1String(", new")),
        child.report().constData());
    QVERIFY2(transcript.section(QLatin1Char(','), 0, 0) != subtitles.section(QLatin1Char(','), 0, 0),
        child.report().constData());
    QVERIFY2(child.line(QStringLiteral("transcript written: ")).endsWith(QLatin1String("the export, no notes")),
        child.report().constData());
    QCOMPARE(child.line(QStringLiteral("transcript again proposed: ")),
        transcript.section(QLatin1Char(','), 0, 0) + QStringLiteral(", there"));
    QVERIFY2(child.line(QStringLiteral("notes written: ")).endsWith(QLatin1String("the export, notes kept")),
        child.report().constData());
    const QStringList asked = child.lines(QStringLiteral("transcript again asked: "));
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.first().contains(QLatin1String("already exists")), qPrintable(asked.first()));
    // "No" left the notes; "Yes" put the export in their place.
    QVERIFY2(
        child.line(QStringLiteral("transcript again after no: ")).endsWith(QLatin1String("the export, notes kept")),
        child.report().constData());
    QVERIFY2(child.line(QStringLiteral("transcript again written: ")).endsWith(QLatin1String("the export, no notes")),
        child.report().constData());
    QCOMPARE(child.lines(QStringLiteral("files: ")).last().split(QStringLiteral(", ")).size(), 2);
}

// A failed road's report begins with the step that failed and what it saw, before the child's
// story however long it is (QtTest cuts a long message); a child that named none is told by how
// it ended and its last line.
void TestNewUser::failureReportNamesTheStepFirst_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("start");
    const QString story = QStringLiteral("for i in $(seq 1 400); do echo \"shown: line $i of a long story\"; done; ");
    QTest::newRow("step named")
        << story
            + "echo 'road failed: step 7 of 20 not done after 60 s (after \"files: 1\"); active window none'; exit 3"
        << "road failed: step 7 of 20 not done after 60 s (after \"files: 1\"); active window none";
    QTest::newRow("killed") << story + "echo 'files: 1'; kill -9 $$"
                            << "the child crashed or was killed, naming no failed step; its last line: files: 1";
    QTest::newRow("exit code") << story + "echo 'files: 2'; exit 2"
                               << "the child ended with code 2, naming no failed step; its last line: files: 2";
}

void TestNewUser::failureReportNamesTheStepFirst()
{
    QFETCH(QString, script);
    QFETCH(QString, start);
    Road::DrivenChild child;
    child.process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(child.process.waitForFinished(30000));
    child.output += QString::fromUtf8(child.process.readAllStandardOutput());
    const QByteArray report = child.report();
    QVERIFY2(report.startsWith(start.toUtf8()), report.left(300).constData());
    QVERIFY(report.contains("\n---- what the child said:\nshown: line 1 of a long story\n"));
}

// The site's template in the Fields panel: tiles that say what they are, all in view; Ctrl+R
// refreshes the thumbnails; the run's end leaves no word of an update thread out of order, and
// its output no line that the bus's clock or a login without credentials repeats.
void TestNewUser::windowSaysWhatItHolds()
{
    QTemporaryDir home;
    Road::DrivenChild child;
    const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("window")); });
    QVERIFY2(runRoad(child, home, QStringLiteral("window")), child.report().constData());
    const QString tiles = child.line(QStringLiteral("shot tiles: "));
    QVERIFY2(tiles.startsWith(QLatin1String("Shot: Wide/Shot: Wide, Shot: Medium/Shot: Medium")), qPrintable(tiles));
    QCOMPARE(child.line(QStringLiteral("shot tiles in view: ")), QStringLiteral("5 of 5"));
    QCOMPARE(child.line(QStringLiteral("blank icon tiles shown: ")), QStringLiteral("no"));
    QCOMPARE(child.line(QStringLiteral("ctrl+r refreshes thumbnails: ")), QStringLiteral("1"));
    child.errors += QString::fromUtf8(child.process.readAllStandardError());
    for (const char *word : {"UpdateThreadImpl::complete: called before shutdown()",
             "UpdateThreadImpl::DTOR - not shutdown", "GET '/clients' failed"})
        QVERIFY2(!child.errors.contains(QLatin1String(word)), word);
    QVERIFY(child.errors.count(QStringLiteral("onConnectionCheckTimeout: no messages received")) <= 1);
}

// The default marker colour and text chosen in the settings dialog come back at the next start:
// its dialog shows them, and an entry typed then has that colour, as the metadata service gets it.
void TestNewUser::markerDefaultsComeBackAtTheNextStart()
{
    QTemporaryDir home;
    QString chosen;
    {
        Road::DrivenChild child;
        const auto story = qScopeGuard([&] { keepStory(child, QStringLiteral("marker-settings")); });
        QVERIFY2(runRoad(child, home, QStringLiteral("marker-settings")), child.report().constData());
        chosen = child.line(QStringLiteral("chosen: "));
    }
    QVERIFY2(chosen.endsWith(QStringLiteral(" ") + QLatin1String(MarkerSettingsRoad::Text))
            && !chosen.startsWith(QColor(Qt::green).name()),
        qPrintable(chosen));
    const QString colour = chosen.section(QLatin1Char(' '), 0, 0);

    Road::DrivenChild again;
    const auto story = qScopeGuard([&] { keepStory(again, QStringLiteral("marker-typed")); });
    QVERIFY2(runRoad(again, home, QStringLiteral("marker-typed")), again.report().constData());
    QCOMPARE(again.line(QStringLiteral("dialog shows: ")), chosen);
    QCOMPARE(again.line(QStringLiteral("entry colour: ")), colour);
    QString sent;
    const QVariantList records
        = QJsonDocument::fromJson(inspect(QStringLiteral("/metadata/records/log_entries"))).toVariant().toList();
    for (const QVariant &record : records) {
        const QVariantMap map = record.toMap();
        if (map.value(QStringLiteral("comment")).toString() == QLatin1String(MarkerTypedRoad::Typed))
            sent = QColor(map.value(QStringLiteral("color")).toString()).name();
    }
    QCOMPARE(sent, colour);
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestNewUser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newuser.moc"
