/*
 * Joins a tab widget, holding the space list and the search page, to an asset list below it. The
 * constructor builds the form and connects the signals, then init() runs from the event loop,
 * reads the stored space name and ends in openOn(), at once or after a background lookup. A space
 * chosen in the list goes through setMediaSpace(), which also saves its name. When settings arrive
 * later, onSettingsArrived() uses the flags of the private object to decide between ignoring them,
 * writing the user's choice back and running init() again.
 */
#include "app/mediabrowser/MediaBrowser.h"

#include "LibraryLogging.h"

#include "app/logging/Panel.h"
#include "database/mediaspaces/MediaSpace.h"
#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/searchpage/SearchPage.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Logging {

namespace {

const Settings::Key spaceKey("mediabrowser/mediaspace");
const Settings::Key modeKey("mediabrowser/mode");

// There is no text for SOURCE: it leaves the switch and gets "unknown", as a value outside the
// enum would.
QString modeText(MediaBrowser::State state)
{
    switch (state) {
    case MediaBrowser::MEDIA_SPACE_BROWSE:
        return QStringLiteral("mediaspace");
    case MediaBrowser::SEARCH:
        return QStringLiteral("search");
    case MediaBrowser::SOURCE:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

class MediaBrowser::MediaBrowserPrivate : public QObject
{
public:
    explicit MediaBrowserPrivate(MediaBrowser *panel)
        : QObject(panel)
    {
    }

    void buildForm(MediaBrowser *panel);

    QTabWidget *tabs = nullptr;
    MediaSpaceBrowser *spaces = nullptr;
    SearchPage *search = nullptr;
    AssetBrowser *assets = nullptr;
    MediaBrowser::State state = MediaBrowser::MEDIA_SPACE_BROWSE;
    // The space the settings named when last read or written, and whether they had been read
    // then: settings that answer later name the space to open, unless the user chose one.
    QString keptSpace;
    // Set by the first init(); until then onSettingsArrived() does nothing.
    bool initialised = false;
    bool spaceRead = false;
    bool spaceChosen = false;
};

void MediaBrowser::MediaBrowserPrivate::buildForm(MediaBrowser *panel)
{
    panel->setObjectName(QStringLiteral("MediaBrowser"));
    panel->setMinimumWidth(320);
    panel->setWindowTitle(QCoreApplication::translate("MediaBrowser", "Form"));
    auto *layout = new QVBoxLayout(panel);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("browserFrame"));
    frame->setProperty("qorm-frame", QCoreApplication::translate("MediaBrowser", "raised"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("vboxLayout1"));
    frameLayout->setSpacing(2);
    frameLayout->setContentsMargins(4, 4, 0, 0);
    auto *inner = new QVBoxLayout();
    inner->setObjectName(QStringLiteral("vboxLayout2"));
    auto *splitter = new QSplitter(Qt::Vertical, frame);
    splitter->setObjectName(QStringLiteral("splitter"));
    tabs = new QTabWidget(splitter);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    spaces = new MediaSpaceBrowser();
    spaces->setObjectName(QStringLiteral("media_space_page"));
    search = new SearchPage();
    search->setObjectName(QStringLiteral("search_page"));
    // The order of the tabs must match the State values, 0 for the spaces and 1 for the search,
    // because states are used directly as tab indexes below and in setStateEnabled().
    tabs->addTab(spaces, QCoreApplication::translate("MediaBrowser", "Media Spaces"));
    tabs->addTab(search, QCoreApplication::translate("MediaBrowser", "Search"));
    tabs->setCurrentIndex(SEARCH);
    assets = new AssetBrowser(splitter);
    assets->setObjectName(QStringLiteral("frame_fileView"));
    // An import's log entries and markers go into the entry the logging panel shows: the view
    // chooses the imported entry first. The panel imports them once it has read the entries the
    // clip holds; the markers after the log entries, matched against them too.
    assets->view()->setLogImport(
        [](const AssetIO::AssetMetaData &md, const AssetIO::ImportOptions &options, const std::function<void()> &done) {
            const QPointer<Logging::Panel> panel = Logging::Panel::instance();
            if (!panel) {
                done();
                return;
            }
            // Copied because the lambda below may run after this call has returned, when md can be
            // gone.
            const QList<Qorm::OldCaptureMarker> markers = md.markers;
            // Every path has to lead to done, called here or handed to the panel. The panel is
            // held by a QPointer, so if it is deleted while the log entries are imported, done
            // still runs.
            const auto importMarkers = [panel, markers, options, done] {
                if (panel && !markers.isEmpty())
                    panel->importMarkers(markers, options, done);
                else
                    done();
            };
            if (!md.logEntries.isEmpty())
                panel->importLogEntries(md.logEntries, options, importMarkers);
            else
                importMarkers();
        });
    // Both are already children of the splitter; adding them again moves each to the end, which
    // puts the tabs above the assets.
    splitter->addWidget(tabs);
    splitter->addWidget(assets);
    inner->addWidget(splitter);
    frameLayout->addLayout(inner);
    layout->addWidget(frame);
}

MediaBrowser::MediaBrowser(QWidget *parent)
    : QWidget(parent)
    , d(new MediaBrowserPrivate(this))
{
    d->buildForm(this);
    connect(d->spaces, &MediaSpaceBrowser::mediaSpaceChosen, this, &MediaBrowser::setMediaSpace);
    connect(d->search, &SearchPage::search, d->assets, &AssetBrowser::setSearch);
    connect(d->assets, &AssetBrowser::entryChosen, this, &MediaBrowser::entryChosen);
    connect(Settings::instance(), &Settings::valuesArrived, this, &MediaBrowser::onSettingsArrived);
    QTimer::singleShot(0, this, &MediaBrowser::init);
}

MediaBrowser::~MediaBrowser() = default;

AssetEntry MediaBrowser::currentEntry() const
{
    return d->assets->currentEntry();
}

void MediaBrowser::init()
{
    qCDebug(lcLibrary) << "MediaBrowser::init()";
    const QString name = Settings::instance()->value(spaceKey).toString();
    d->keptSpace = name;
    d->initialised = true;
    // Notes whether the name came from a loaded store. If not, even an equal name arriving later
    // is opened anew.
    d->spaceRead = Settings::instance()->storeLoaded();
    // Nothing to look up before a space was ever chosen.
    if (name.isEmpty()) {
        // An empty record still goes through openOn(), which also sets the state and initialises
        // the search page.
        openOn(Qorm::MediaSpaceData());
        return;
    }
    // The space's record comes from the database in the background; the list of spaces waits,
    // disabled, until it has.
    d->spaces->setEnabled(false);
    Thread::runInBackground(
        this, [name] { return SQL::MediaSpace::namedSpace(name); },
        [this](const Qorm::MediaSpaceData &space) {
            d->spaces->setEnabled(true);
            openOn(space);
        });
}

// Does not go through setMediaSpace(), which would save the name and count the space as the user's
// choice. A disabled panel gets its list of spaces, but its asset list is not given the space.
void MediaBrowser::openOn(const Qorm::MediaSpaceData &space)
{
    d->spaces->setMediaSpace(space);
    d->spaces->refresh();
    setState(MEDIA_SPACE_BROWSE);
    if (isEnabled())
        d->assets->setMediaSpace(space);
    d->search->initialise();
}

void MediaBrowser::setMediaSpace(Qorm::MediaSpaceData space)
{
    Settings::instance()->setValue(spaceKey, space.name());
    // Kept equal to the saved name, so that a later arrival of the same name is recognised as
    // nothing new.
    d->keptSpace = space.name();
    d->spaceChosen = true;
    d->assets->setMediaSpace(space);
}

void MediaBrowser::onSettingsArrived()
{
    // Say "News" was read from a loaded store. An arrival that still names "News" is ignored; one
    // that names "Sport" runs init() again. Had the user picked "News" in this run, "News" would
    // be written over "Sport" instead.
    Settings *settings = Settings::instance();
    // Before the first initialisation, which reads them.
    if (!d->initialised || !settings->storeLoaded()
        || (d->spaceRead && settings->value(spaceKey).toString() == d->keptSpace))
        return;
    // The user's choice of this run is kept where the settings keep it now.
    if (d->spaceChosen) {
        settings->setValue(spaceKey, d->keptSpace);
        d->spaceRead = true;
        return;
    }
    qCInfo(lcLibrary) << "MediaBrowser: the settings answer; the media space they name is opened";
    init();
}

// SOURCE has no tab, so the visible tab stays as it is while the state and the stored mode still
// change.
void MediaBrowser::setState(MediaBrowser::State state)
{
    if (state == MEDIA_SPACE_BROWSE) {
        d->tabs->setCurrentWidget(d->spaces);
    } else if (state == SEARCH) {
        d->tabs->setCurrentWidget(d->search);
        d->search->setActive(true);
    }
    Settings::instance()->setValue(modeKey, modeText(state));
    d->state = state;
}

MediaBrowser::State MediaBrowser::state() const
{
    return d->state;
}

void MediaBrowser::setStateEnabled(MediaBrowser::State state, bool enabled)
{
    // SOURCE is 2, past the last tab index.
    if (state != SOURCE)
        d->tabs->setTabEnabled(state, enabled);
    // The remainder wraps the three states round: disabling SEARCH while current gives (1 + 1) % 3
    // = 2, SOURCE, and disabling SOURCE gives (2 + 1) % 3 = 0, the media spaces.
    if (!enabled && state == d->state)
        setState(MediaBrowser::State((state + 1) % 3));
}

} // namespace Logging
