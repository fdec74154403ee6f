/*
 * Builds the media browser: a row with view-mode buttons and a thumbnail slider, a result line,
 * the asset view and a paging strip. A media space, search, tape, directory or device becomes an
 * AssetDataStore, which showStore() prepares and hands to the view; the search's course comes back
 * through ResultsNotifier and ends up in the result line. View mode, thumbnail size and header
 * layout are kept in the settings, but written there only after they have been read. Around a
 * change of store or mode, saveHeaderState() has to run before the change and restoreHeaderState()
 * after it.
 */
#include "ui/assetbrowsers/AssetBrowser.h"

#include "LibraryLogging.h"

#include "model/search/ResultsNotifier.h"
#include "model/stores/AssetDataStore.h"
#include "model/stores/AssetProvider.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/searchdescription/SearchTextParsing.h"
#include "ui/assetbrowsers/AssetResults.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/time/ThumbnailSlider.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/RichText.h"
#include "util/settings/Settings.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const Settings::Key group("mediabrowser");
const Settings::Key viewModeKey = group + Settings::Key("view-mode");
const Settings::Key thumbnailSizeKey = group + Settings::Key("thumbnail-size");
const Settings::Key sortColumnKey = group + Settings::Key("sort-column");
const Settings::Key sortOrderKey = group + Settings::Key("sort-order");
const Settings::Key headerStateKey = group + Settings::Key("header-state");
const Settings::Key autoRefreshKey = group + Settings::Key("auto-refresh-file-list");
const Settings::Key autoRefreshIntervalKey = group + Settings::Key("auto-refresh-interval");
const Settings::Key thumbnailMinKey("mediabrowser/thumbnail-size-min");
const Settings::Key thumbnailMaxKey("mediabrowser/thumbnail-size-max");
const Settings::Key pagedKey("mediabrowser/paged-search-results");
const Settings::Key pageSizeKey("mediabrowser/paged-search-results-size");
const Settings::Key aspectRatioKey("playback/display-aspect-ratio");

// The modes with a column header. The others show the thumbnail slider instead, and have no header
// layout to save or restore. The mode is a plain int because it also comes from button ids and
// from the settings.
bool isHeaderMode(int mode)
{
    return mode == MediaMetaDataModel::DetailsViewMode || mode == MediaMetaDataModel::CaptureViewMode
        || mode == MediaMetaDataModel::DirectoryViewMode;
}

Media::AspectRatio storedAspectRatio()
{
    const QVariant stored = Settings::instance()->value(aspectRatioKey);
    // A stored value that does not convert gives a default-constructed ratio.
    return stored.canConvert<Media::AspectRatio>() ? stored.value<Media::AspectRatio>() : Media::AspectRatio();
}

// Looks texts up in the "AssetBrowser" context, the same one the QT_TRANSLATE_NOOP marks in
// buildForm() use, so that marked texts are found.
QString translated(const char *text)
{
    return QCoreApplication::translate("AssetBrowser", text);
}

} // namespace

// Holds the browser's widgets, state and slots. It is also passed to the store makers as the
// parent of the stores they create, so the view has to let go of its store before this object is
// deleted.
class AssetBrowser::AssetBrowserPrivate : public QObject
{
    Q_OBJECT

public:
    explicit AssetBrowserPrivate(AssetBrowser *browser);
    ~AssetBrowserPrivate() override;

    void buildForm();
    void showStore(AssetDataStore *store);
    void saveHeaderState();
    void restoreHeaderState();
    // The view mode, header layout and thumbnail size the settings keep, shown.
    void showStoredLayout();
    // Whether what the browser shows may be stored: the settings that keep it have been read.
    bool storable() const;
    bool pagingActive() const;
    int checkedMode() const;

    AssetBrowser *browser;
    // Both makers can be replaced through setStoreMakers(). An empty one is allowed and means that
    // no store is made.
    AssetBrowser::SpaceStoreMaker spaceStores;
    AssetBrowser::SearchStoreMaker searchStores;
    // The space last given to setMediaSpace(). A search, directory or device shown later leaves it
    // as it is, so it need not be what the view shows now.
    Qorm::MediaSpaceData space;
    QButtonGroup *modeButtons = nullptr;
    QTimer autoRefreshTimer;
    // The layout to put on the header once it has columns again: read at start, or kept over a
    // store or mode change. Empty means the default widths.
    QByteArray pendingHeaderState;
    bool headerStatePending = true;
    // Whether the layout shown came from settings that had been read; until then (a start while
    // the settings database does not answer) the defaults shown are not stored over it.
    bool layoutRead = false;
    // What the settings held when last read or written: settings that answer later with another
    // layout (a database taken up after a start without it) have theirs shown.
    struct StoredLayout
    {
        int mode = 0;
        QByteArray header;
        int size = 0;
        bool operator==(const StoredLayout &other) const
        {
            return mode == other.mode && header == other.header && size == other.size;
        }
    };
    StoredLayout kept;
    StoredLayout storedLayout() const;

    QLabel *thumbnailSmaller = nullptr;
    ThumbnailSlider *thumbnailSlider = nullptr;
    QLabel *thumbnailLarger = nullptr;
    QLabel *searchResults = nullptr;
    // The count the label shows since the last completion; -1 while it shows another text.
    int shownCount = -1;
    // The shown store's row removals, which the count follows, and its results still waiting
    // for their assets, which the count names.
    QMetaObject::Connection storeRemovals;
    QMetaObject::Connection storeWaiting;
    // Becomes null by itself when the store is deleted; showCount() then reckons with no waiting
    // and no unread results.
    QPointer<AssetDataStore> countedStore;
    AssetView *mediaView = nullptr;
    QFrame *pagedFrame = nullptr;
    AssetResults *pagedResults = nullptr;

public slots:
    void onSearchStarted(const Search::Description &description);
    void onSearchCompleted(const Search::Description &description, int results);
    void onSearchMessage(const QString &message);
    void onSearchFailed(const Search::Description &description, const QString &message, bool again);
    // The label under the search: a count, a status, or (in the error colour) a failure.
    void showResultsText(const QString &text, bool failure = false);
    void onRowRemoved();
    // The count since the last completion, with the results the list does not show yet.
    void showCount();
    void setViewMode(int mode);
    int validateThumbnailSize(int size);
    void thumbnailSizeChanged(int size);
    void onAspectRatioChanged();
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void onAutoRefreshChanged();
    void onAutoRefreshTimeout();
    void onSettingsArrived();
    void onSearchPagedResultsSettingsChanged();
    void onSearchSortingChanged();
    void onSearchPageShown(int page);
    void onRequestdPageChanged(int page);
};

AssetBrowser::AssetBrowserPrivate::AssetBrowserPrivate(AssetBrowser *owner)
    : QObject(owner)
    , browser(owner)
    , spaceStores(&AssetProvider::createMediaSpaceStore)
    , searchStores(&AssetProvider::createSearchStore)
{
    // Has to come first: the code below finds the mode buttons by object name and connects to the
    // widgets made here.
    buildForm();
    modeButtons = new QButtonGroup(this);
    // The button ids are view modes. idClicked goes straight to setViewMode(), which casts the id
    // and stores it, so another number here would also change what an already stored mode selects.
    const struct
    {
        const char *name;
        int mode;
    } buttons[] = {{"showDetailsButton", 0}, {"showFoldersButton", 5}, {"showIconsButton", 1}, {"showListButton", 2},
        {"showCapturesButton", 4}};
    for (const auto &button : buttons)
        modeButtons->addButton(browser->findChild<ImageButton *>(QLatin1String(button.name)), button.mode);

    mediaView->setAspectRatio(storedAspectRatio());
    Settings *settings = Settings::instance();
    settings->connectValueChanged(aspectRatioKey, this, SLOT(onAspectRatioChanged()));
    settings->connectValueChanged(autoRefreshKey, this, SLOT(onAutoRefreshChanged()));
    settings->connectValueChanged(pagedKey, this, SLOT(onSearchPagedResultsSettingsChanged()));
    settings->connectValueChanged(pageSizeKey, this, SLOT(onSearchPagedResultsSettingsChanged()));
    connect(thumbnailSlider, &QSlider::valueChanged, this, &AssetBrowserPrivate::thumbnailSizeChanged);
    // A drag of the slider reads the pictures again once, at the size it stops at.
    connect(thumbnailSlider, &QSlider::sliderPressed, mediaView, [this] { mediaView->holdPictureSize(true); });
    connect(thumbnailSlider, &QSlider::sliderReleased, mediaView, [this] { mediaView->holdPictureSize(false); });
    connect(mediaView, &AssetView::sortIndicatorChanged, this, &AssetBrowserPrivate::onSortIndicatorChanged);
    connect(mediaView, &AssetView::entryChosen, browser, &AssetBrowser::entryChosen);
    connect(mediaView, &AssetView::openEntryInProject, browser, &AssetBrowser::openEntryInProject);
    connect(mediaView, &AssetView::openCaptures, browser, &AssetBrowser::openCaptures);
    connect(modeButtons, &QButtonGroup::idClicked, this, &AssetBrowserPrivate::setViewMode);

    // Set before showStoredLayout(), whose changes to slider and mode reach code that asks
    // storable(). If the settings are not loaded yet, the defaults shown now are therefore not
    // written.
    layoutRead = settings->storeLoaded();
    connect(settings, &Settings::valuesArrived, this, &AssetBrowserPrivate::onSettingsArrived);
    showStoredLayout();
    mediaView->setStore(nullptr);

    connect(&autoRefreshTimer, &QTimer::timeout, this, &AssetBrowserPrivate::onAutoRefreshTimeout);
    // Called once directly to give the timer its interval and state at start; after that the
    // setting's change signal calls it.
    onAutoRefreshChanged();
    connect(mediaView, &AssetView::search, browser, &AssetBrowser::setSearch);
    Search::ResultsNotifier *notifier = Search::ResultsNotifier::instance();
    connect(notifier, &Search::ResultsNotifier::searchStarted, this, &AssetBrowserPrivate::onSearchStarted);
    connect(notifier, &Search::ResultsNotifier::searchCompleted, this, &AssetBrowserPrivate::onSearchCompleted);
    connect(notifier, &Search::ResultsNotifier::searchMessage, this, &AssetBrowserPrivate::onSearchMessage);
    connect(notifier, &Search::ResultsNotifier::searchFailed, this, &AssetBrowserPrivate::onSearchFailed);
    connect(pagedResults, &AssetResults::pageChanged, this, &AssetBrowserPrivate::onRequestdPageChanged);
    // Hidden until showStore() gets a store that supports paging while the paged setting is on.
    pagedFrame->hide();
}

AssetBrowser::AssetBrowserPrivate::~AssetBrowserPrivate()
{
    // The layout was saved by the browser before the view let go of its store. Handed to the
    // stores' own threads: the GUI thread does not wait on the database.
    if (isHeaderMode(mediaView->viewMode()))
        Settings::instance()->flushSoon();
}

// Builds the rows from top to bottom: tools, result line, view, paging strip. The object names of
// the mode buttons must match the names in the constructor's table, which finds the buttons by
// them.
void AssetBrowser::AssetBrowserPrivate::buildForm()
{
    if (browser->objectName().isEmpty())
        browser->setObjectName(QStringLiteral("AssetBrowser"));
    browser->resize(446, 679);
    browser->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(browser);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *frame = new QFrame(browser);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedHeight(46);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setProperty("qorm-frame", translated("sunken-top"));
    auto *top = new QHBoxLayout(frame);
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    top->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    thumbnailSmaller = new QLabel(frame);
    thumbnailSmaller->setObjectName(QStringLiteral("thumbnailSmaller"));
    thumbnailSmaller->setPixmap(QPixmap(QStringLiteral(":/icons/thumbnail-smaller")));
    top->addWidget(thumbnailSmaller);
    top->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    thumbnailSlider = new ThumbnailSlider(frame);
    thumbnailSlider->setObjectName(QStringLiteral("thumbnailSlider"));
    thumbnailSlider->setAccessibleName(translated("Thumbnail size"));
    thumbnailSlider->setOrientation(Qt::Horizontal);
    // This range is fixed, while validateThumbnailSize() takes its bounds from the settings, and a
    // slider value passes through both. With a stored minimum of 100, the slider at 60 still gives
    // pictures of 100.
    thumbnailSlider->setRange(50, 240);
    thumbnailSlider->setSingleStep(10);
    thumbnailSlider->setMinimumSize(40, 20);
    thumbnailSlider->setMaximumWidth(200);
    top->addWidget(thumbnailSlider);
    top->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    thumbnailLarger = new QLabel(frame);
    thumbnailLarger->setObjectName(QStringLiteral("thumbnailLarger"));
    thumbnailLarger->setPixmap(QPixmap(QStringLiteral(":/icons/thumbnail-larger")));
    top->addWidget(thumbnailLarger);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The tips are only marked for translation here; translated() looks them up when the button is
    // made.
    const struct
    {
        const char *name;
        const char *tip;
        const char *pressed;
        const char *image;
    } buttons[] = {
        {"showDetailsButton", QT_TRANSLATE_NOOP("AssetBrowser", "Details"), ":/icons/list-on", ":/icons/list"},
        {"showFoldersButton", QT_TRANSLATE_NOOP("AssetBrowser", "Folders"), ":/icons/folders-on", ":/icons/folders"},
        {"showIconsButton", QT_TRANSLATE_NOOP("AssetBrowser", "Thumbnails"), ":/icons/thumbs-on", ":/icons/thumbs"},
        {"showListButton", QT_TRANSLATE_NOOP("AssetBrowser", "List"), ":/icons/details-on", ":/icons/details"},
        {"showCapturesButton", QT_TRANSLATE_NOOP("AssetBrowser", "Captures"), ":/icons/tapes-on", ":/icons/tapes"},
    };
    bool first = true;
    for (const auto &spec : buttons) {
        if (!first)
            top->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        first = false;
        auto *button = new ImageButton(frame);
        button->setObjectName(QLatin1String(spec.name));
        button->setText(QStringLiteral("..."));
        button->setToolTip(translated(spec.tip));
        button->setAccessibleName(translated(spec.tip));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setProperty("backgroundImage", QPixmap(QStringLiteral(":/style/button-tool-normal")));
        button->setProperty("pressedImage", QPixmap(QLatin1String(spec.pressed)));
        button->setProperty("image", QPixmap(QLatin1String(spec.image)));
        // Just a starting state: showStoredLayout() checks the button of the stored mode, and this
        // one stays checked if no button has that id.
        button->setChecked(QLatin1String(spec.name) == QLatin1String("showIconsButton"));
        top->addWidget(button);
    }
    top->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(frame);

    auto *searchFrame = new QFrame(browser);
    searchFrame->setObjectName(QStringLiteral("search_frame"));
    searchFrame->setFrameShape(QFrame::StyledPanel);
    searchFrame->setFrameShadow(QFrame::Raised);
    searchFrame->setProperty("qorm-frame", translated("sunken-mid"));
    auto *searchLayout = new QHBoxLayout(searchFrame);
    searchLayout->setObjectName(QStringLiteral("horizontalLayout23"));
    searchLayout->setContentsMargins(4, 0, 0, 0);
    searchResults = new QLabel(searchFrame);
    searchResults->setObjectName(QStringLiteral("search_results"));
    // It quotes the search service's words and space names: plain, shown as written.
    searchResults->setTextFormat(Qt::PlainText);
    searchLayout->addWidget(searchResults);
    layout->addWidget(searchFrame);

    mediaView = new AssetView(browser);
    mediaView->setObjectName(QStringLiteral("mediaView"));
    QSizePolicy viewPolicy = mediaView->sizePolicy();
    // The view alone gets a vertical stretch, so it takes the height that the rows above and below
    // leave free.
    viewPolicy.setVerticalStretch(1);
    mediaView->setSizePolicy(viewPolicy);
    mediaView->setProperty("currentIndex", 0);
    mediaView->setProperty("qorm-frame", translated("sunken-bottom"));
    layout->addWidget(mediaView);

    pagedFrame = new QFrame(browser);
    pagedFrame->setObjectName(QStringLiteral("paged_frame"));
    pagedFrame->setFrameShape(QFrame::StyledPanel);
    pagedFrame->setFrameShadow(QFrame::Raised);
    pagedFrame->setProperty("qorm-frame", translated("sunken-mid"));
    auto *pagedLayout = new QHBoxLayout(pagedFrame);
    pagedLayout->setObjectName(QStringLiteral("horizontalLayout231"));
    pagedLayout->setContentsMargins(4, 0, 0, 0);
    pagedResults = new AssetResults(pagedFrame);
    pagedResults->setObjectName(QStringLiteral("paged_results_settings"));
    pagedLayout->addWidget(pagedResults);
    layout->addWidget(pagedFrame);
}

int AssetBrowser::AssetBrowserPrivate::checkedMode() const
{
    return modeButtons->checkedId();
}

// Shows another store, or empties the view for null. The count's connections are moved first, then
// the store is set up and started, and the view gets it last, between saving and restoring the
// header layout.
void AssetBrowser::AssetBrowserPrivate::showStore(AssetDataStore *store)
{
    // The store being replaced may live on for a while. Its signals are cut here so that its row
    // removals do not lower the new store's count.
    disconnect(storeRemovals);
    disconnect(storeWaiting);
    countedStore = store;
    if (store) {
        storeRemovals = connect(store, &AssetDataStore::endRemove, this, &AssetBrowserPrivate::onRowRemoved);
        storeWaiting = connect(store, &AssetDataStore::waitingChanged, this, [this] {
            // At -1 the line shows a status or a failure, which a change in the number of waiting
            // results must not overwrite.
            if (shownCount >= 0)
                showCount();
        });
    }
    if (!store) {
        saveHeaderState();
        mediaView->setStore(nullptr);
        return;
    }
    if (store->supportsPaging()) {
        Settings *settings = Settings::instance();
        if (settings->value(pagedKey, false).toBool()) {
            // Page size and sorting are given before init() below, so the store already has them
            // when it starts. The sorting is the one the view has at this moment.
            store->setMaxPageSize(settings->value(pageSizeKey, 100).toInt());
            store->setSorting(mediaView->sortingBy());
            pagedFrame->show();
            connect(store, &AssetDataStore::pageChanged, this, &AssetBrowserPrivate::onSearchPageShown);
        } else {
            pagedFrame->hide();
        }
    }
    store->init();
    // Saved while the old store's columns are still on the header. setViewMode() then puts the
    // layout back for the new store; its own call to saveHeaderState() returns early, because the
    // layout is pending by then.
    saveHeaderState();
    mediaView->setStore(store);
    setViewMode(checkedMode());
}

// Takes the header's layout into pendingHeaderState and, if allowed, into the settings. Once it is
// pending, further calls return early until restoreHeaderState() has run, so a header that has
// meanwhile lost its columns cannot replace the good layout.
void AssetBrowser::AssetBrowserPrivate::saveHeaderState()
{
    // A header without columns, or whose kept layout is not on it yet, holds nothing of the user's.
    if (!isHeaderMode(mediaView->viewMode()) || headerStatePending || !mediaView->hasHeaderColumns())
        return;
    pendingHeaderState = mediaView->headerState();
    headerStatePending = true;
    qCDebug(lcLibrary) << "save header state:" << pendingHeaderState.size();
    // The layout stays in memory even when it may not be written, so a change of store or mode
    // does not lose it.
    if (!storable())
        return;
    Settings::instance()->setValue(headerStateKey, pendingHeaderState);
    // Kept in step with what was just written; otherwise onSettingsArrived() would take the
    // browser's own change for a new layout.
    kept.header = pendingHeaderState;
}

bool AssetBrowser::AssetBrowserPrivate::storable() const
{
    // layoutRead stays true once set, while storeLoaded() is asked afresh on each call, so both
    // are needed.
    return layoutRead && Settings::instance()->storeLoaded();
}

// Reads the three values as the settings hold them. The size is not brought within its bounds
// here, so a comparison with kept sees stored values. Where nothing is stored, the result is mode
// 0, an empty header layout and size 120.
AssetBrowser::AssetBrowserPrivate::StoredLayout AssetBrowser::AssetBrowserPrivate::storedLayout() const
{
    Settings *settings = Settings::instance();
    StoredLayout stored;
    stored.mode = settings->value(viewModeKey, 0).toInt();
    stored.header = settings->value(headerStateKey, QByteArray()).toByteArray();
    stored.size = settings->value(thumbnailSizeKey, 120).toInt();
    return stored;
}

void AssetBrowser::AssetBrowserPrivate::showStoredLayout()
{
    // Set before the widgets are touched, because moving the slider and calling setViewMode() can
    // themselves write settings and update kept.
    kept = storedLayout();
    const int mode = kept.mode;
    // Taken in place of the header's layout, which is not saved first.
    pendingHeaderState = kept.header;
    // With the layout pending, the saveHeaderState() call inside setViewMode() returns early and
    // cannot overwrite the one just read.
    headerStatePending = true;
    const int size = validateThumbnailSize(kept.size);
    // setChecked() does not emit idClicked, so the mode is applied by the explicit calls below.
    if (QAbstractButton *button = modeButtons->button(mode))
        button->setChecked(true);
    thumbnailSlider->setValue(size);
    // The slider emits valueChanged only if its value changes, so the view is also given the size
    // directly.
    mediaView->setThumbnailSize(QSize(size, size));
    mediaView->setViewMode(MediaMetaDataModel::ViewMode(mode));
    setViewMode(mode);
}

void AssetBrowser::AssetBrowserPrivate::onSettingsArrived()
{
    // When the stored layout equals kept, as after the browser's own write, the shown layout is
    // left alone. The first time it is shown even if it equals the defaults, since this is also
    // where layoutRead becomes true and storing may begin.
    if (!Settings::instance()->storeLoaded() || (layoutRead && storedLayout() == kept))
        return;
    qCDebug(lcLibrary) << "the settings answer: the layout they keep is shown";
    layoutRead = true;
    showStoredLayout();
}

// Puts the pending layout on the header and ends the pending state. Called too early, in a mode
// without a header or before there are columns, it changes nothing and the layout waits for a
// later call. An empty layout is passed on as well.
void AssetBrowser::AssetBrowserPrivate::restoreHeaderState()
{
    if (!isHeaderMode(mediaView->viewMode()) || !headerStatePending || !mediaView->hasHeaderColumns())
        return;
    qCDebug(lcLibrary) << "restore header state:" << pendingHeaderState.size();
    mediaView->setHeaderState(pendingHeaderState);
    pendingHeaderState.clear();
    headerStatePending = false;
}

// Asks the setting and the view's store afresh on each call. A true result also means that the
// store is not null; the sorting and page slots rely on this when they use store() without a check
// of their own.
bool AssetBrowser::AssetBrowserPrivate::pagingActive() const
{
    AssetDataStore *store = mediaView->store();
    return Settings::instance()->value(pagedKey, false).toBool() && store && store->supportsPaging();
}

void AssetBrowser::AssetBrowserPrivate::showResultsText(const QString &text, bool failure)
{
    searchResults->setText(text);
    searchResults->setProperty("failed", failure);
    // The kit's error red: a failed search must not read like one that found nothing.
    searchResults->setStyleSheet(failure ? QStringLiteral("color: #ff6a5a;") : QString());
    // Qt takes tooltip text that looks like markup for rich text, so the plain message is
    // converted first. An empty tooltip and style sheet remove the traces of an earlier failure.
    searchResults->setToolTip(failure ? RichText::fromPlain(text) : QString());
}

void AssetBrowser::AssetBrowserPrivate::onSearchStarted(const Search::Description &description)
{
    qCDebug(lcLibrary) << "onSearchStarted:" << description.name;
    // From here until the search completes, changes in the store's rows and waiting results leave
    // the text alone.
    shownCount = -1;
    showResultsText(tr("Searching..."));
}

void AssetBrowser::AssetBrowserPrivate::onSearchFailed(
    const Search::Description &description, const QString &message, bool again)
{
    qCDebug(lcLibrary) << "onSearchFailed:" << description.name << message << again;
    shownCount = -1;
    // The rows shown stay; the store runs the search again (when it may) until the service answers.
    const bool listing = space.isValid() && description == Search::buildMediaSpaceSearch(space);
    QString text;
    // The search counts as a listing when it equals the one built for the current space; then the
    // text names that space. The two-argument arg() fills both places in one pass, so a "%2"
    // within a space's name is not taken for a place marker.
    if (listing && again)
        text = tr("The assets of %1 could not be read: %2. They are read again once the search service answers.")
                   .arg(space.name(), message);
    else if (listing)
        text = tr("The assets of %1 could not be read: %2").arg(space.name(), message);
    else if (again)
        text = tr("The search failed: %1. It is run again once the search service answers.").arg(message);
    else
        text = tr("The search failed: %1").arg(message);
    showResultsText(text, true);
}

void AssetBrowser::AssetBrowserPrivate::onSearchCompleted(const Search::Description &description, int results)
{
    qCDebug(lcLibrary) << "onSearchCompleted:" << description.name << results;
    // Set before showCount(), which reads the number from here. Later row removals and changes in
    // the waiting results start from it.
    shownCount = results;
    showCount();
}

void AssetBrowser::AssetBrowserPrivate::showCount()
{
    // Results whose assets are not read yet (their records may wait on a server that does not
    // answer) are no rows: the count says so, and whom it waits on, rather than promise rows the
    // list lacks.
    const int waiting = countedStore ? countedStore->waitingCount() : 0;
    const int unread = countedStore ? countedStore->unreadCount() : 0;
    // Unread results come first, then waiting ones, then the plain count. With 12 found, 3 waiting
    // and 2 unread, the line names all three numbers in the error colour; with none unread it
    // names 12 and 3 in the normal colour; with neither it just says 12.
    if (unread > 0) {
        // Those that could not be read are no loads under way: they are read again after a pause.
        const QString reason = countedStore->unreadReason();
        // tr() puts in the count for %n, and arg() then fills the other places in one pass. That
        // form takes strings, hence QString::number(), and it leaves a percent sign in the reason
        // as it stands.
        if (waiting > 0) {
            //: %n is the number of results found; %1 those still loading, %2 those that could not be
            //: read, %3 why (the network's or the service's words)
            showResultsText(tr("%n result(s) found, %1 still loading; %2 could not be read from the metadata "
                               "service: %3. They are read again once it answers.",
                                nullptr, shownCount)
                                .arg(QString::number(waiting), QString::number(unread), reason),
                true);
        } else {
            //: %n is the number of results found; %1 those that could not be read, %2 why (the
            //: network's or the service's words)
            showResultsText(tr("%n result(s) found; %1 could not be read from the metadata service: %2. They are "
                               "read again once it answers.",
                                nullptr, shownCount)
                                .arg(QString::number(unread), reason),
                true);
        }
        return;
    }
    if (waiting > 0) {
        //: %n is the number of results found, an integer (0 or more); %1 those not shown yet
        showResultsText(
            tr("%n result(s) found, %1 still loading from the metadata service", nullptr, shownCount).arg(waiting));
        return;
    }
    //: %n is the number of results found, an integer (0 or more)
    showResultsText(tr("%n result(s) found", nullptr, shownCount));
}

void AssetBrowser::AssetBrowserPrivate::onSearchMessage(const QString &message)
{
    // A status text replaces the count, and row removals do not bring the count back; the next
    // completed search does.
    shownCount = -1;
    showResultsText(message);
}

// A row gone after the count came (a deleted asset) is one result less.
void AssetBrowser::AssetBrowserPrivate::onRowRemoved()
{
    // At -1 another text is shown. At 0 there is nothing left to take away, and going lower would
    // produce the -1 that marks a hidden count.
    if (shownCount <= 0)
        return;
    --shownCount;
    showCount();
}

void AssetBrowser::AssetBrowserPrivate::setViewMode(int mode)
{
    // Must come before the view changes its mode, because the layout can be read only while the
    // old mode's columns are there.
    saveHeaderState();
    if (storable()) {
        Settings::instance()->setValue(viewModeKey, mode);
        // Updated together with the setting, so that onSettingsArrived() finds the two equal.
        kept.mode = mode;
    }
    const bool thumbnails = !isHeaderMode(mode);
    thumbnailSmaller->setVisible(thumbnails);
    thumbnailSlider->setVisible(thumbnails);
    thumbnailLarger->setVisible(thumbnails);
    if (QAbstractButton *button = modeButtons->button(mode))
        button->setChecked(true);
    mediaView->setViewMode(MediaMetaDataModel::ViewMode(mode));
    // In a thumbnail mode this does nothing and the layout stays pending. Going from details to
    // thumbnails to folders, it is saved at the first step, waits through the second mode and is
    // put back in the third.
    restoreHeaderState();
}

int AssetBrowser::AssetBrowserPrivate::validateThumbnailSize(int size)
{
    // With the default bounds 50 and 300, a size of 20 becomes 50 and one of 400 becomes 300. With
    // a lower bound of 100 and an upper one of 80, the result is 100 for any size.
    const int lower = Settings::instance()->value(thumbnailMinKey, 50).toInt();
    const int upper = Settings::instance()->value(thumbnailMaxKey, 300).toInt();
    // A lower bound above the upper one wins.
    return qMax(lower, qMin(upper, size));
}

// Runs for a move by the user and also when showStoredLayout() sets the slider. The checked size,
// not the slider's raw value, goes to the settings and to the view.
void AssetBrowser::AssetBrowserPrivate::thumbnailSizeChanged(int size)
{
    const int validated = validateThumbnailSize(size);
    if (storable()) {
        Settings::instance()->setValue(thumbnailSizeKey, validated);
        kept.size = validated;
    }
    mediaView->setThumbnailSize(QSize(validated, validated));
}

void AssetBrowser::AssetBrowserPrivate::onAspectRatioChanged()
{
    mediaView->setAspectRatio(storedAspectRatio());
}

void AssetBrowser::AssetBrowserPrivate::onSortIndicatorChanged(int column, Qt::SortOrder order)
{
    if (storable()) {
        Settings::instance()->setValue(sortColumnKey, column);
        Settings::instance()->setValue(sortOrderKey, int(order));
    }
    // Called whether or not the sorting could be stored, since a paged store has to learn of the
    // new order either way.
    onSearchSortingChanged();
}

void AssetBrowser::AssetBrowserPrivate::onAutoRefreshChanged()
{
    const bool on = Settings::instance()->value(autoRefreshKey, false).toBool();
    const int interval = Settings::instance()->value(autoRefreshIntervalKey, 30000).toInt();
    // The interval is in milliseconds and not below 5000: a stored 1000 becomes 5000, while 30000
    // stays. An interval of 0 would make the timer fire on each pass of the event loop.
    autoRefreshTimer.setInterval(interval <= 5000 ? 5000 : interval);
    if (on)
        autoRefreshTimer.start();
    else
        autoRefreshTimer.stop();
}

void AssetBrowser::AssetBrowserPrivate::onAutoRefreshTimeout()
{
    mediaView->refresh();
}

void AssetBrowser::AssetBrowserPrivate::onSearchPagedResultsSettingsChanged()
{
    pagedFrame->setVisible(pagingActive());
    mediaView->refresh();
}

void AssetBrowser::AssetBrowserPrivate::onSearchSortingChanged()
{
    qCDebug(lcLibrary) << "onSearchSortingChanged";
    // Without paging the store is not told of the new order here; pagingActive() also makes sure
    // that there is a store to tell.
    if (pagingActive())
        mediaView->store()->setSorting(mediaView->sortingBy());
}

void AssetBrowser::AssetBrowserPrivate::onSearchPageShown(int page)
{
    qCDebug(lcLibrary) << "onSearchPageShown" << page;
    if (!pagingActive())
        return;
    // Both values are read from the store the view has now, not from the signal's argument, so the
    // strip describes the store on show.
    pagedResults->setPageCount(mediaView->store()->pages());
    pagedResults->setCurrentPage(mediaView->store()->currentPage());
}

void AssetBrowser::AssetBrowserPrivate::onRequestdPageChanged(int page)
{
    qCDebug(lcLibrary) << "onRequestPageChanged" << page;
    // The opposite way to onSearchPageShown(): the page chosen in the strip goes to the store. The
    // argument serves only the log line.
    if (pagingActive())
        mediaView->store()->setCurrentPage(pagedResults->currentPage());
}

AssetBrowser::AssetBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new AssetBrowserPrivate(this))
{
    // Without this Qt delivers no drag events to the widget, and dragEnterEvent() and dropEvent()
    // would not run.
    setAcceptDrops(true);
}

AssetBrowser::~AssetBrowser()
{
    // The layout is taken before the view lets go of its store (a child of the private part):
    // without a store its model starts again with default widths.
    d->saveHeaderState();
    d->mediaView->setStore(nullptr);
    // Deleted here while the browser's child widgets still exist, because the private part's
    // destructor asks the view for its mode.
    delete d;
}

// Takes effect with the next call to setSearch() or setMediaSpace(); the store on show stays. With
// an empty maker, that call empties the view.
void AssetBrowser::setStoreMakers(SpaceStoreMaker space, SearchStoreMaker search)
{
    d->spaceStores = std::move(space);
    d->searchStores = std::move(search);
}

Qorm::MediaSpaceData AssetBrowser::mediaSpace() const
{
    return d->space;
}

AssetEntry AssetBrowser::currentEntry() const
{
    return d->mediaView->selectedEntry();
}

AssetView *AssetBrowser::view() const
{
    return d->mediaView;
}

bool AssetBrowser::refresh()
{
    d->mediaView->refresh();
    // Says that the view was asked to refresh, not that new rows have come.
    return true;
}

int AssetBrowser::autoRefreshInterval() const
{
    // In milliseconds while the timer runs; -1 means that automatic refreshing is off.
    return d->autoRefreshTimer.isActive() ? d->autoRefreshTimer.interval() : -1;
}

void AssetBrowser::setDirectory(const QDir &dir)
{
    d->showStore(AssetProvider::createDirectoryStore(dir, d));
}

void AssetBrowser::setSearch(const Search::Description &description)
{
    // Searches asked for by the view come through here too, as its search signal is connected to
    // this method. An empty maker gives a null store, which showStore() takes as an order to empty
    // the view.
    d->showStore(d->searchStores ? d->searchStores(description, d) : nullptr);
}

void AssetBrowser::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    qCDebug(lcLibrary) << "AssetBrowser::setMediaSpace" << space.name();
    // Set before the store is made and started: onSearchFailed() compares a failed search with
    // this space to choose its text, and the failure may come soon after the start. An invalid
    // space is kept too, and the view is emptied.
    d->space = space;
    d->showStore(space.isValid() && d->spaceStores ? d->spaceStores(space, d) : nullptr);
}

void AssetBrowser::setDevice(const QDir &dir)
{
    d->showStore(AssetProvider::createDevicesStore({dir}, d));
}

void AssetBrowser::setDevices(const QList<QDir> &dirs)
{
    d->showStore(AssetProvider::createDevicesStore(dirs, d));
}

void AssetBrowser::setTape(const QString &tape)
{
    Search::Description description;
    // With a single filter the rule makes no difference; a clip is found when its tape equals the
    // given one.
    description.search.rule = Search::MATCH_ANY;
    description.search.filters << Search::Filter(Search::TAPE, Search::EQUAL_TO, tape);
    setSearch(description);
}

void AssetBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    // source() is null for a drag that comes from another program. Drags begun inside this one go
    // to the base class, as do those without text.
    if (!event->source() && event->mimeData()->hasText()) {
        event->acceptProposedAction();
        return;
    }
    QFrame::dragEnterEvent(event);
}

void AssetBrowser::dropEvent(QDropEvent *event)
{
    // The same test as on entering, turned round, so the two methods agree on which drags the
    // browser takes.
    if (event->source() || !event->mimeData()->hasText()) {
        QFrame::dropEvent(event);
        return;
    }
    const QString text = event->mimeData()->text();
    qCDebug(lcLibrary) << "dropped text:" << text;
    QStringList tokens = Search::tokenizeText(text);
    // A piece of white space only would search for an empty name the user never dropped.
    tokens.removeAll(QString());
    // With no token left no search is run, and the view keeps the store it has.
    if (tokens.isEmpty())
        return;
    // Each token is one clip-name filter, its value only ever a bound search value.
    Search::Description description;
    // The tokens are alternatives: dropping A001 and A002 makes two filters, and a clip that meets
    // either one is found.
    description.search.rule = Search::MATCH_ANY;
    const Search::SearchField field(Search::SEARCH_FILES, Search::CLIPNAME, QVariant::String);
    for (const QString &token : tokens) {
        const Search::Wildcard wildcard(token, Search::EQUAL_TO);
        // Match kind and text both come from the Wildcard made of the token, not from the token
        // directly.
        description.search.filters << Search::Filter(field, wildcard.match, wildcard.text);
    }
    event->acceptProposedAction();
    setSearch(description);
}

#include "AssetBrowser.moc"
