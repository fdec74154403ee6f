#include "app/mainwindow/Zuredi.h"
#include "LibraryLogging.h"

#include "app/capture/CaptureView.h"
#include "app/customfields/CustomFields.h"
#include "app/logging/Panel.h"
#include "app/logging/UnsentNote.h"
#include "app/mainwindow/FullScreen.h"
#include "app/mainwindow/FullScreenDecision.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/mediabrowser/MediaBrowser.h"
#include "app/preview/LoggingPreview.h"
#include "app/settings/SettingsDialog.h"
#include "database/settings/SettingsStore.h"
#include "ingest/servers/Servers.h"
#include "model/customui/CustomUI.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "model/undo/QormSignals.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "ui/shared/ButtonActionConnector.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/style/SplashScreen.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/UserButton.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/core/CheckedConnect.h"
#include "util/translations/CountText.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The side border a window manager's frame takes, left free at the first start.
constexpr int FirstStartBorder = 8;
} // namespace

namespace ZurediKeys {
const Settings::Key AspectRatio("playback/display-aspect-ratio");
const Settings::Key Geometry("geometry/zuredi");
const Settings::Key DockState("geometry/zuredi/dock-state");
const Settings::Key IconSize("icon-size");
const Settings::Key GangedMode("ganged-mode");
const Settings::Key LoggingMode("current_logging-mode");
const Settings::Key PreviewRect("geometry/zuredi/preview-rect");

Settings::Key window()
{
    static const Settings::Key key = Geometry + Settings::Key("/window");
    return key;
}

Settings::Key fullScreen()
{
    static const Settings::Key key = Geometry + Settings::Key("/full-screen");
    return key;
}

Settings::Key dockLayout()
{
    static const Settings::Key key = DockState + Settings::Key("/layout");
    return key;
}

Settings::Key dockLocked()
{
    static const Settings::Key key = DockState + Settings::Key("/locked");
    return key;
}
} // namespace ZurediKeys

namespace {

// How long a close waits for log entries on their way before it asks about them.
const int UnsentGraceMs = 1000;
// The pause in typing after which the text typed so far is kept in its entry.
const int TypingPauseMs = 300;

const QString HintText = QStringLiteral("Text entry area, timecode is logged as soon as you start typing. Pressing "
                                        "Enter finishes the current entry and prepares for the next.");

// The splash screen shows start-up's progress while it is up.
void splashRefresh(const QString &message = QString())
{
    SplashScreen *splash = SplashScreen::instance();
    if (!splash || !splash->isVisible())
        return;
    if (!message.isEmpty())
        splash->setMessage(message);
    splash->refresh();
}

bool databaseSetting(const Settings::Key &key, bool fallback)
{
    return Settings::instance()->value(key, fallback, Settings::DatabaseStore).toBool();
}

} // namespace

Zuredi::ZurediPrivate::ZurediPrivate(Zuredi *window)
    : QObject(window)
    , q(window)
{
    qCDebug(lcLibrary) << "Zuredi::CTOR >>>";
    contextMenu = new QMenu(q);
    q->installEventFilter(this);
    createActions();
    buildWindowForm();

    toolbar = new QormToolbar(q, 1);
    toolbar->setObjectName(tr("Shortcuts"));
    toolbar->setOrientation(Qt::Horizontal);
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    q->addToolBar(Qt::TopToolBarArea, toolbar);
    // The playback and logging keys (previous and next entry, comment, ratings) work anywhere in
    // the window.
    playerActions.setWidget(q);
    loggingPanelActions.setWidget(q);

    previewView = new QFrame(q);
    buildPreviewForm();
    // A start while the settings database does not answer shows the defaults; its layout comes
    // when it answers.
    layoutRead = Settings::instance()->storeLoaded(Settings::DatabaseStore);
    settingsRead = layoutRead;
    connect(Settings::instance(), &Settings::valuesArrived, this, &ZurediPrivate::onSettingsArrived);
    SettingsDialog::readMarkerDefaults();
    holdPreviewSize(Settings::DefaultStore);
    q->setCentralWidget(previewView);
    q->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    q->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    q->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

    mediaBrowserDock = dock(tr("Media Browser"), nullptr, Qt::LeftDockWidgetArea);
    mediaBrowser = new Logging::MediaBrowser(mediaBrowserDock);
    mediaBrowserDock->setWidget(mediaBrowser);
    mediaBrowserDock->installEventFilter(this);

    captureViewDock = dock(tr("Capture view"), nullptr, Qt::TopDockWidgetArea);
    captureViewDock->installEventFilter(this);
    captureView = new CaptureView(captureViewDock);
    captureViewDock->setWidget(captureView);

    loggingDock = dock(tr("Logging"), nullptr, Qt::RightDockWidgetArea);
    loggingDock->installEventFilter(this);
    auto *loggingFrame = new QFrame(loggingDock);
    buildLoggingForm(loggingFrame);
    loggingDock->setWidget(loggingFrame);

    timelineScene = new QGraphicsScene();
    timelineScene->setParent(this);
    timelineScene->setBackgroundBrush(Qt::black);
    timelineDock
        = dock(tr("Timeline"), nullptr, Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    timelineView = new QGraphicsView(timelineScene, timelineDock);
    QSizePolicy ignored(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ignored.setHorizontalStretch(1);
    ignored.setVerticalStretch(1);
    timelineView->setSizePolicy(ignored);
    timelineView->setFrameShape(QFrame::NoFrame);
    timelineView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    timelineView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    timelineView->setFixedHeight(55);
    timelineSlider = new TimelineSlider(timelineScene);
    timelineSlider->setGrowingEnabled(true);
    timelineDock->setWidget(timelineView);
    connect(timelineSlider, &AbstractTimelineInterface::logSelected, this, &ZurediPrivate::onTimelineLogSelected);
    capturePreview = new Logging::Preview(timelineSlider, previewView);
    previewView->findChild<QGridLayout *>(QStringLiteral("previewFrameLayout"))->addWidget(capturePreview);
    playerActions.setInterface(capturePreview->previewInterface());

    auto *marks = new QWidget();
    predefinedMarkersLayout = new QHBoxLayout(marks);
    predefinedMarksDock = dock(tr("Predefined Marks"), marks, Qt::BottomDockWidgetArea);
    q->splitDockWidget(timelineDock, predefinedMarksDock, Qt::Horizontal);

    auto *scroll = new QScrollArea();
    auto *fieldsFrame = new QFrame(scroll);
    auto *fieldsLayout = new QVBoxLayout(fieldsFrame);
    scroll->setWidget(fieldsFrame);
    scroll->setWidgetResizable(true);
    fieldsDock = new DockWidget(tr("Fields"), q);
    fieldsDock->setObjectName(tr("Fields"));
    fieldsDock->setWidget(scroll);
    q->addDockWidget(Qt::BottomDockWidgetArea, fieldsDock);
    q->splitDockWidget(timelineDock, fieldsDock, Qt::Vertical);

    // The logging panel is the process's log list, built on this page.
    loggingPage = new QWidget();
    loggingPage->setObjectName(QStringLiteral("loggingPage"));
    Logging::Panel::initialize(loggingPage);
    Logging::Panel *panel = Logging::Panel::instance();
    panel->showColumn(Logging::ColumnDatabaseID, false);
    panel->showColumn(Logging::ColumnMark, false);
    panel->showColumn(Logging::ColumnEvent, false);
    panel->showColumn(Logging::ColumnColor, true);
    logDataProvider = std::make_shared<Logging::QormLogDataProvider>();
    panel->setLogDataProviderInterface(logDataProvider);
    panel->setLogDefaultValueInterface(&messageHandler);
    panel->restore();
    if (databaseSetting(SettingsDialog::LOGS_ENABLED, true))
        loggingTabWidget->addTab(loggingPage, tr("Logging"));
    else
        loggingPage->setParent(loggingTabWidget);

    customFields = new Logging::CustomFields(fieldsFrame);
    customFields->setObjectName(QStringLiteral("CustomFields"));
    customFields->setIconSize(iconSize());
    customFields->setLog(panel);
    fieldsLayout->addWidget(customFields);
    scroll->show();
    if (!Settings::instance()->value(ZurediKeys::GangedMode, false).toBool())
        captureView->enableClassicMode(true);

    loggingText->installEventFilter(this);
    showTextHint();
    loggingText->setVisible(databaseSetting(SettingsDialog::VERBATIM_TEXT_VISIBILITY, true));
    logButtonsFrame->setVisible(databaseSetting(SettingsDialog::LOGS_ENABLED, true));

    updateTimelineFromSettings();
    updateCaptureViewFromSettings();
    hintShown = true;
    captureViewDock->hide();
    rebuildPredefinedMarkerButtons();
    splashRefresh();

    fillToolbar();
    toolbar->setLogo(QPixmap(QStringLiteral(":/zuredi/logo/zuredi")), Qt::Horizontal);
    toolbar->setLogo(
        QPixmap(QStringLiteral(":/zuredi/logo/zuredi")).transformed(QTransform().rotate(90)), Qt::Vertical);
    splashRefresh();

    // The notices lie over the foot of the window rather than taking a line of it: the docks keep
    // their places (and the layout a close stores is the user's) as notices come and go.
    noticeLabel = new QLabel(q);
    noticeLabel->setObjectName(QStringLiteral("windowNotice"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setStyleSheet(QStringLiteral(
        "QLabel#windowNotice {background: #262c33; color: #f0f0f0; border-top: 1px solid #6b7580; padding: 4px 8px}"));
    noticeLabel->hide();
    // Settings the user changes are kept on this computer while the settings database takes none,
    // and in memory while the disk does not take them either: the window says so, and stops
    // saying it once they are stored.
    settingsNoticeDelay.setSingleShot(true);
    settingsNoticeDelay.setInterval(SettingsNoticeDelayMs);
    connect(&settingsNoticeDelay, &QTimer::timeout, this, [this] { tellSettings(true); });

    // A drop that took a drag before its files were made got none: the window says so.
    connect(DragNotices::instance(), &DragNotices::changed, this,
        [this](const QString &text) { q->setNotice(QStringLiteral("drag"), text); });

    Ingest::Servers::instance()->setMonitoringEnabled(true);

    checked_connect(captureView, SIGNAL(previewCaptureChanged(const CaptureDescription &)), this,
        SLOT(onCaptureSelectedForPreview(CaptureDescription)));
    checked_connect(captureView, SIGNAL(selectedCapturesChanged(const CaptureDescriptionList &)), this,
        SLOT(onSelectedCapturesChanged(CaptureDescriptionList)));
    checked_connect(inButton, SIGNAL(clicked(bool)), this, SLOT(onSetInPointClicked()));
    checked_connect(outButton, SIGNAL(clicked(bool)), this, SLOT(onSetOutPoint()));
    checked_connect(logButton, SIGNAL(clicked(bool)), this, SLOT(onLog()));
    checked_connect(mediaBrowser, SIGNAL(entryChosen(AssetEntry)), this, SLOT(onEntryChosen(AssetEntry)));
    checked_connect(
        panel, SIGNAL(entryActivated(Logging::LogListEntry)), this, SLOT(onLogEntryActivated(Logging::LogListEntry)));
    checked_connect(loggingText, SIGNAL(textChanged()), this, SLOT(onLoggingTextEdited()));
    checked_connect(loggingText, SIGNAL(editingFinished()), this, SLOT(onLoggingTextReturnPressed()));
    typingPause.setSingleShot(true);
    typingPause.setInterval(TypingPauseMs);
    connect(&typingPause, &QTimer::timeout, this, &ZurediPrivate::keepTypedText);
    checked_connect(QormSignals::instance(), SIGNAL(signalLogAdded(int)), this, SLOT(onLogOrMarkerAdded(int)));
    checked_connect(QormSignals::instance(), SIGNAL(signalMarkerAdded(int)), this, SLOT(onLogOrMarkerAdded(int)));
    checked_connect(Admin::Server::instance(), SIGNAL(loggedInChanged(bool)), this, SLOT(onLoggedInChanged()));
    checked_connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), this, SLOT(onTemplateChanged(int)));
    onLoggedInChanged();
    splashRefresh(tr("Zuredi window created..."));
}

Zuredi::ZurediPrivate::~ZurediPrivate()
{
    // The log list lives on this window's page: it goes with the window.
    if (Logging::Panel *panel = Logging::Panel::instance()) {
        if (Logging::LogList::instance() == panel)
            Logging::LogList::setInstance(nullptr);
        delete panel;
    }
    // A flush or read its model left waiting on the service holds the provider until it ends.
}

QSize Zuredi::ZurediPrivate::iconSize() const
{
    const int size = qBound(50, Settings::instance()->value(ZurediKeys::IconSize, 65).toInt(), 120);
    return QSize(size, size);
}

void Zuredi::ZurediPrivate::buildWindowForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("Zuredi"));
    q->resize(988, 314);
    q->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    q->setWindowTitle(tr("Form"));
}

void Zuredi::ZurediPrivate::buildPreviewForm()
{
    previewView->setObjectName(QStringLiteral("PreviewView"));
    previewView->resize(535, 353);
    previewView->setProperty("qorm-frame", QStringLiteral("raised"));
    previewView->setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(previewView);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *previewFrame = new QFrame(previewView);
    previewFrame->setObjectName(QStringLiteral("previewFrame"));
    previewFrame->setFrameShape(QFrame::NoFrame);
    previewFrame->setFrameShadow(QFrame::Plain);
    QSizePolicy expanding(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    expanding.setHorizontalStretch(1);
    expanding.setVerticalStretch(1);
    previewFrame->setSizePolicy(expanding);
    previewFrame->setProperty("qorm-frame", QStringLiteral("sunken"));
    auto *frameLayout = new QGridLayout(previewFrame);
    frameLayout->setObjectName(QStringLiteral("previewFrameLayout"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previewFrame);

    logButtonsFrame = new QFrame(previewView);
    logButtonsFrame->setObjectName(QStringLiteral("frame_logButtons"));
    logButtonsFrame->setFrameShape(QFrame::NoFrame);
    logButtonsFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *buttons = new QHBoxLayout(logButtonsFrame);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addItem(new QSpacerItem(99, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [this](const char *name, const char *text, int width) {
        auto *made = new QPushButton(logButtonsFrame);
        made->setObjectName(QLatin1String(name));
        made->setText(tr(text));
        made->setMinimumSize(width, 30);
        made->setProperty("qorm-button", QStringLiteral("silver"));
        return made;
    };
    inButton = button("in", "IN", 75);
    outButton = button("out", "OUT", 75);
    logButton = button("log", "LOG", 100);
    logButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttons->addWidget(inButton);
    buttons->addWidget(outButton);
    buttons->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    buttons->addWidget(logButton);
    buttons->addItem(new QSpacerItem(99, 40, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(logButtonsFrame);
}

void Zuredi::ZurediPrivate::buildLoggingForm(QWidget *host)
{
    host->setObjectName(QStringLiteral("LoggingView"));
    host->resize(500, 348);
    host->setMinimumWidth(500);
    host->setProperty("qorm-frame", QStringLiteral("raised"));
    host->setWindowTitle(tr("Form"));
    loggingLayout = new QGridLayout(host);
    loggingLayout->setObjectName(QStringLiteral("gridLayout"));
    loggingLayout->setSpacing(0);
    loggingLayout->setContentsMargins(0, 0, 0, 0);
    loggingTabWidget = new QTabWidget(host);
    loggingTabWidget->setObjectName(QStringLiteral("loggingTabWidget"));
    QSizePolicy preferred(QSizePolicy::Preferred, QSizePolicy::Preferred);
    preferred.setVerticalStretch(1);
    loggingTabWidget->setSizePolicy(preferred);
    loggingLayout->addWidget(loggingTabWidget, 0, 0);
    loggingText = new WrappingTextEdit(host);
    loggingText->setObjectName(QStringLiteral("loggingText"));
    loggingText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    loggingText->setMaximumHeight(50);
    loggingText->setAccessibleName(tr("Log entry text"));
    loggingLayout->addWidget(loggingText, 1, 0);
}

DockWidget *Zuredi::ZurediPrivate::dock(
    const QString &title, QWidget *contents, Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed)
{
    auto *made = new DockWidget(title, q);
    made->setObjectName(title);
    made->setAllowedAreas(allowed);
    made->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    if (contents)
        made->setWidget(contents);
    q->addDockWidget(area, made);
    return made;
}

void Zuredi::ZurediPrivate::fillToolbar()
{
    for (const ShortCut &shortcut : ShortCuts::instance()->getShortCutsForToolbar(toolbar->getId())) {
        if (QAction *action = ShortCuts::instance()->getAction(shortcut.id()))
            toolbar->addShortcutAction(action);
    }
    toolbar->addSeparator();
    auto *label = new QLabel(tr("Template:"), toolbar);
    label->setMargin(4);
    toolbar->addWidget(label);
    templateCombo = new QComboBox(toolbar);
    templateCombo->setObjectName(QStringLiteral("templateCombo"));
    templateCombo->setAccessibleName(tr("Template"));
    toolbar->addWidget(templateCombo);
    userButton = new UserButton(toolbar);
    toolbar->addWidget(userButton);
    connect(userButton, &UserButton::readAgainRequested, this, &ZurediPrivate::readUserRecord);
    auto *settings = new ImageButton(toolbar);
    settings->setObjectName(QStringLiteral("settings"));
    settings->setMinimumWidth(30);
    settings->setCheckable(false);
    settings->setImage(QPixmap(QStringLiteral(":/icons/cogs")));
    settings->setPressedImage(QPixmap(QStringLiteral(":/icons/cogs_on")));
    settings->setHoverImage(QPixmap(QStringLiteral(":/icons/cogs_hover")));
    toolbar->addWidget(settings);
    if (QAction *action = ShortCuts::instance()->getAction(QStringLiteral("settings")))
        new ButtonActionConnector(action, settings, this);
    checked_connect(templateCombo, SIGNAL(activated(int)), this, SLOT(onTemplateSelected()));
    checked_connect(CustomUI::instance(), SIGNAL(templatesChanged()), this, SLOT(onTemplatesChanged()));
    onTemplatesChanged();
}

void Zuredi::ZurediPrivate::showTextHint()
{
    // The hint is no text of an entry.
    typingPause.stop();
    const QSignalBlocker blocker(loggingText);
    loggingText->setPlainText(tr(qPrintable(HintText)));
    loggingText->setStyleSheet(QStringLiteral("QTextEdit {font-size:14px}"));
    loggingText->setCursorWidth(0);
    hintShown = true;
}

void Zuredi::ZurediPrivate::firstShow()
{
    defaultDockState = q->saveState(0);
    showLayout(Settings::DefaultStore);
}

void Zuredi::ZurediPrivate::showLayout(Settings::StoreType type)
{
    Settings *settings = Settings::instance();
    const auto stored = [settings, type](const Settings::Key &key, const QVariant &fallback = QVariant()) {
        return settings->value(key, fallback, type);
    };
    const QByteArray docks = stored(ZurediKeys::dockLayout()).toByteArray();
    layoutStored = !docks.isEmpty();
    // The window takes its stored size first: a dock state restored into the smaller size the
    // window has before is fitted to it, and the docks do not get their widths back when the
    // window grows.
    const bool placed = q->restoreGeometry(stored(ZurediKeys::window()).toByteArray());
    q->restoreState(docks.isEmpty() ? defaultDockState : docks, 0);
    if (QAction *lock = ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows")))
        lock->setChecked(stored(ZurediKeys::dockLocked(), true).toBool());
    const bool wanted = stored(ZurediKeys::fullScreen(), true).toBool();
    if (FullScreenDecision::toggleAtFirstShow(wanted, q->isFullScreen(), !docks.isEmpty()))
        onToggleFullScreen();
    if (!q->isFullScreen())
        fitToScreen(placed, docks.isEmpty());
    onLockDockableWindows();
    if (stored(ZurediKeys::LoggingMode).toInt() == 1 && loggingMode != 1)
        onSwitchToLiveLogging();
    fitFields();
}

void Zuredi::ZurediPrivate::holdPreviewSize(Settings::StoreType type)
{
    const QStringList size
        = Settings::instance()->value(ZurediKeys::PreviewRect, QVariant(), type).toString().split(QLatin1Char(','));
    if (size.size() != 2)
        return;
    previewView->setMaximumSize(size.at(0).toInt(), size.at(1).toInt());
    previewSizeHeld = true;
}

void Zuredi::ZurediPrivate::watchSettingsStores()
{
    // From the end of the window's making (its parts may run events before).
    if (!storesWatched)
        return;
    Settings *settings = Settings::instance();
    // A store that went took its connections with it: the one in its place is watched anew.
    if (auto *store = dynamic_cast<Qorm::SettingsStore *>(settings->store(Settings::DatabaseStore));
        store && !databaseStoreWatch) {
        settingsStored = store->storing();
        databaseStoreWatch = store->watchStoring(this, [this](bool stored) {
            settingsStored = stored;
            tellSettings();
        });
        store->watchUnstored(this, [this] { tellSettings(); });
        tellSettings();
    }
    if (auto *local = dynamic_cast<::SettingsStore *>(settings->store(Settings::LocalStore));
        local && !localStoreWatch) {
        localStoreWatch = local->watchWriting(this, [this] {
            tellSettings();
            // The close waited for a write under way: it has ended, or counts as not written now.
            if (localWriteWaited && !localUnwrittenNow().writing) {
                localWriteWaited = false;
                QMetaObject::invokeMethod(q, &QWidget::close, Qt::QueuedConnection);
            }
        });
        tellSettings();
    }
}

void Zuredi::ZurediPrivate::tellSettings(bool now)
{
    auto *store = dynamic_cast<Qorm::SettingsStore *>(Settings::instance()->store(Settings::DatabaseStore));
    const bool stored = !store || settingsStored;
    const QString text
        = settingsNoticeText(stored, store ? store->unstored() : Qorm::SettingUpdateThreadManager::Unstored());
    if (stored && !text.isEmpty() && !now) {
        if (!settingsNoticeDelay.isActive())
            settingsNoticeDelay.start();
    } else {
        settingsNoticeDelay.stop();
        q->setNotice(QStringLiteral("settings"), text);
    }
    const ::SettingsStore::Unwritten local = localUnwrittenNow();
    q->setNotice(
        QStringLiteral("settings-local"), local.count > 0 ? localNoticeText(local, localFileName()) : QString());
}

QString Zuredi::ZurediPrivate::settingsNoticeText(
    bool stored, const Qorm::SettingUpdateThreadManager::Unstored &unstored)
{
    if (stored) {
        // The database has not taken them yet (it has not answered for long enough to tell), and
        // the disk does not keep them.
        if (unstored.count > 0 && !unstored.kept && !unstored.failure.isEmpty())
            return tr("Settings cannot be kept on this computer (%1), and the settings database has not taken them "
                      "yet: what you change is lost if Zuredi ends before it does.")
                .arg(unstored.failure);
        return QString();
    }
    if (unstored.failure.isEmpty())
        return tr("Settings cannot be stored: the settings database does not answer. What you change is kept on "
                  "this computer until it does.");
    return tr("Settings cannot be stored: the settings database does not answer. What you change cannot be kept on "
              "this computer either (%1): it is lost if Zuredi ends before the database answers.")
        .arg(unstored.failure);
}

QString Zuredi::ZurediPrivate::localNoticeText(const ::SettingsStore::Unwritten &unwritten, const QString &file)
{
    return tr("Settings kept in %1 cannot be written (%2): what you change there is lost if Zuredi ends before the "
              "file takes it.")
        .arg(file, unwritten.failure);
}

::SettingsStore::Unwritten Zuredi::ZurediPrivate::localUnwrittenNow() const
{
    auto *local = dynamic_cast<::SettingsStore *>(Settings::instance()->store(Settings::LocalStore));
    return local ? local->unwritten() : ::SettingsStore::Unwritten();
}

QString Zuredi::ZurediPrivate::localFileName() const
{
    return Settings::instance()->storeFile(Settings::LocalStore);
}

void Zuredi::ZurediPrivate::onSettingsArrived()
{
    // A settings database store installed after the window was made is watched from now.
    watchSettingsStores();
    // Until the settings that keep them answer, new markers have the defaults read at start.
    if (!closing && Settings::instance()->storeLoaded())
        SettingsDialog::readMarkerDefaults();
    if (!settingsRead && !closing && Settings::instance()->storeLoaded(Settings::DatabaseStore)) {
        settingsRead = true;
        readStoredSettings();
    }
    if (layoutRead || closing || !Settings::instance()->storeLoaded(Settings::DatabaseStore))
        return;
    layoutRead = true;
    // Not shown yet: the first show reads the rest.
    if (!firstShown) {
        holdPreviewSize(Settings::DatabaseStore);
        return;
    }
    // Nothing kept yet (a first start): the layout shown is the one to keep.
    if (Settings::instance()
            ->value(ZurediKeys::dockLayout(), QVariant(), Settings::DatabaseStore)
            .toByteArray()
            .isEmpty())
        return;
    qCInfo(lcLibrary) << "Zuredi: the settings database answers; the layout it keeps is shown";
    holdPreviewSize(Settings::DatabaseStore);
    showLayout(Settings::DatabaseStore);
    // The preview's size holds until the docks have their places.
    q->update();
}

void Zuredi::ZurediPrivate::readStoredSettings()
{
    qCInfo(lcLibrary) << "Zuredi: the settings database answers; the keys, toolbar and options it keeps are taken";
    // The keys first: the predefined markers' commands and the toolbar's buttons are those actions.
    ShortCuts *registry = ShortCuts::instance();
    registry->readStored();
    onSettingsDialogAccepted();
    QList<QAction *> buttons;
    for (const ShortCut &shortcut : registry->getShortCutsForToolbar(toolbar->getId())) {
        if (QAction *action = registry->getAction(shortcut.id()))
            buttons << action;
    }
    toolbar->setShortcutActions(buttons);
    if (customFields)
        customFields->setIconSize(iconSize());
    const bool ganged = Settings::instance()->value(ZurediKeys::GangedMode, false).toBool();
    if (QAction *action = registry->getAction(QStringLiteral("zuredi/switch_to_ganged_mode")))
        action->setChecked(ganged);
    if (CaptureView *view = captureViewPanel())
        view->enableClassicMode(!ganged);
}

void Zuredi::ZurediPrivate::fitToScreen(bool restored, bool firstStart)
{
    const QRect available = FullScreen::availableGeometry(q);
    if (available.isEmpty())
        return;
    // A stored geometry is kept unless it reaches past the area (one stored on a larger screen).
    // The first start takes the area less room for the window manager's frame.
    if (restored) {
        if (!available.contains(q->frameGeometry()))
            q->setGeometry(FullScreen::fitted(available, q->geometry()));
    } else if (firstStart) {
        // Room above for the title bar and below as the full-screen toggle leaves it, but only a
        // frame's border at the sides: the logging panel's columns need the width.
        QRect first = FullScreen::fitted(available, available);
        first.setLeft(available.left() + FirstStartBorder);
        first.setRight(available.right() - FirstStartBorder);
        q->setGeometry(first);
        // The docks' first sizes come from before the window had its size: the logging panel
        // gets the width its table asks for (the comment, rating and user in view); where the
        // preview would go below its minimum, the media browser gives up the difference.
        const int logging = loggingDock->sizeHint().width();
        const int separators = 2 * q->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, q);
        const int preview = q->centralWidget() ? q->centralWidget()->minimumSizeHint().width() : 0;
        const int browser = std::max(mediaBrowserDock->minimumSizeHint().width(),
            std::min(mediaBrowserDock->sizeHint().width(), q->width() - logging - preview - separators));
        q->resizeDocks({mediaBrowserDock, loggingDock}, {browser, logging}, Qt::Horizontal);
    }
}

void Zuredi::ZurediPrivate::fitFields()
{
    // The template's tiles in view without scrolling, as far as a third of the window allows; a
    // dock the user made taller keeps its height, and a layout kept from before stays as it was.
    if (layoutStored || !fieldsDock || fieldsDock->isFloating() || fieldsDock->isHidden())
        return;
    const int wanted = std::min(fieldsDock->sizeHint().height(), q->height() / 3);
    if (fieldsDock->height() < wanted)
        q->resizeDocks({fieldsDock}, {wanted}, Qt::Vertical);
}

bool Zuredi::ZurediPrivate::leaveUnsent()
{
    Logging::Panel *panel = Logging::Panel::instance();
    const Logging::LoggingModel::Unsent unsent = panel ? panel->unsent() : Logging::LoggingModel::Unsent();
    if (unsent.count == 0)
        return true;
    if (unsentGrace.isActive())
        return false;
    // On their way: sent now, and the close waits a moment for them, without blocking.
    if (!unsent.worthTelling() && !unsentGraceGiven) {
        unsentGraceGiven = true;
        unsentGrace.setSingleShot(true);
        unsentGrace.setInterval(UnsentGraceMs);
        connect(&unsentGrace, &QTimer::timeout, q, &QWidget::close, Qt::UniqueConnection);
        connect(
            panel, &Logging::Panel::unsentChanged, this,
            [this] {
                Logging::Panel *shown = Logging::Panel::instance();
                if (unsentGrace.isActive() && shown && shown->unsent().count == 0) {
                    unsentGrace.stop();
                    // Not from inside the close that is being refused.
                    QMetaObject::invokeMethod(q, &QWidget::close, Qt::QueuedConnection);
                }
            },
            Qt::UniqueConnection);
        unsentGrace.start();
        panel->sendUnsent();
        return false;
    }
    return true;
}

bool Zuredi::ZurediPrivate::leaveWhatIsLeft()
{
    // The layout's rows are among the settings the close leaves: stored first, so that a box
    // that asks counts them, and they get the moment too. They are no reason to ask of their own:
    // what the database does not take, the end keeps.
    storeLayout();
    // The moments run side by side; the close comes back once each is over.
    const bool entriesReady = leaveUnsent();
    const bool localReady = leaveLocalWrites();
    Logging::Panel *panel = Logging::Panel::instance();
    const bool more = (panel && panel->unsent().count > 0) || localUnwrittenNow().users() > 0;
    const bool settingsReady = leaveUnstoredSettings(more);
    if (!entriesReady || !settingsReady || !localReady)
        return false;
    // What is left now, in one box, at every close: an earlier Keep Open answered nothing. Only
    // what the user changed is asked about: the program's own rows (the layout, the launch time)
    // are no reason to ask, nor counted where the box asks.
    const Logging::LoggingModel::Unsent unsent = panel ? panel->unsent() : Logging::LoggingModel::Unsent();
    const Qorm::SettingUpdateThreadManager::Unstored unstored = unstoredNow();
    const int unstoredUsers = unstored.count - unstored.byClose;
    const ::SettingsStore::Unwritten local = localUnwrittenNow();
    if (unsent.count == 0 && unstoredUsers <= 0 && local.users() <= 0)
        return true;
    QStringList texts;
    QStringList details;
    if (unsent.count > 0) {
        texts << Logging::UnsentNote::closeText(unsent);
        details << Logging::UnsentNote::closeDetail(unsent);
    }
    if (unstoredUsers > 0) {
        texts << unstoredCloseText(unstored);
        details << unstoredCloseDetail(unstored);
    }
    if (local.users() > 0) {
        texts << localUnwrittenCloseText(local, localFileName());
        details << localUnwrittenCloseDetail(local);
    }
    const bool kept = (unsent.count == 0 || unsent.kept) && (unstoredUsers <= 0 || unstored.kept) && local.users() <= 0;
    const bool closed = askToCloseWith(kept, texts.join(QLatin1Char('\n')), details.join(QStringLiteral("\n\n")));
    if (closed && unsent.count > 0)
        panel->leaveUnsent();
    // Kept open: a later close gives both their moment again, and asks again.
    unsentGraceGiven = closed;
    unstoredGraceGiven = closed;
    if (unsent.count > 0)
        qCInfo(lcLibrary).noquote() << "Closing with unsent log entries:" << unsent.count
                                    << (unsent.kept ? "kept on this computer" : "not kept") << "-"
                                    << (closed ? "closed" : "kept open");
    if (unstored.count > 0)
        qCInfo(lcLibrary).noquote() << "Closing with settings not stored in the settings database:" << unstored.count
                                    << (unstored.kept ? "kept on this computer" : "not kept") << "-"
                                    << (closed ? "closed" : "kept open");
    if (local.users() > 0)
        qCInfo(lcLibrary).noquote() << QStringLiteral("Closing with settings not written to %1: %2 (%3) - %4")
                                           .arg(localFileName())
                                           .arg(local.count)
                                           .arg(local.failure,
                                               closed ? QStringLiteral("closed") : QStringLiteral("kept open"));
    return closed;
}

QString Zuredi::ZurediPrivate::localUnwrittenCloseText(const ::SettingsStore::Unwritten &unwritten, const QString &file)
{
    return Util::countText("Zuredi::ZurediPrivate", "%n setting you changed cannot be written to %1 (%2).",
        QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate", "%n settings you changed cannot be written to %1 (%2)."),
        unwritten.users())
        .arg(file, unwritten.failure);
}

QString Zuredi::ZurediPrivate::localUnwrittenCloseDetail(const ::SettingsStore::Unwritten &unwritten)
{
    return Util::countText("Zuredi::ZurediPrivate", "It is lost if Zuredi closes now.",
        QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate", "They are lost if Zuredi closes now."),
        qMax(1, unwritten.users()));
}

bool Zuredi::ZurediPrivate::leaveLocalWrites()
{
    // Only a watched store tells when to come back.
    localWriteWaited = localStoreWatch && localUnwrittenNow().writing;
    return !localWriteWaited;
}

QString Zuredi::ZurediPrivate::unstoredCloseText(const Qorm::SettingUpdateThreadManager::Unstored &unstored)
{
    return Util::countText("Zuredi::ZurediPrivate",
        "The settings database does not answer: %n setting you changed is not stored in it yet.",
        QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate",
            "The settings database does not answer: %n settings you changed are not stored in it yet."),
        unstored.count - unstored.byClose);
}

QString Zuredi::ZurediPrivate::unstoredCloseDetail(const Qorm::SettingUpdateThreadManager::Unstored &unstored)
{
    const int n = qMax(1, unstored.count - unstored.byClose);
    if (unstored.kept)
        return Util::countText("Zuredi::ZurediPrivate",
            "It is kept on this computer and stored when the settings database answers, at the next start if not "
            "before.",
            QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate",
                "They are kept on this computer and stored when the settings database answers, at the next start if "
                "not before."),
            n);
    const QString why = !unstored.failure.isEmpty()
        ? unstored.failure
        : Util::countText("Zuredi::ZurediPrivate", "the disk has not taken it yet",
            QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate", "the disk has not taken them yet"), n);
    return Util::countText("Zuredi::ZurediPrivate",
        "It cannot be kept on this computer either (%1): it is lost if Zuredi closes now.",
        QT_TRANSLATE_N_NOOP("Zuredi::ZurediPrivate",
            "They cannot be kept on this computer either (%1): they are lost if Zuredi closes now."),
        n)
        .arg(why);
}

bool Zuredi::ZurediPrivate::askToCloseWith(bool kept, const QString &text, const QString &detail)
{
    ModalCalls::MessageBox box;
    box.icon = kept ? QMessageBox::Information : QMessageBox::Warning;
    box.title = tr("Close Zuredi");
    box.text = text;
    box.informativeText = detail;
    box.buttons = QMessageBox::Close | QMessageBox::Cancel;
    box.defaultButton = kept ? QMessageBox::Close : QMessageBox::Cancel;
    box.buttonTexts = {{QMessageBox::Cancel, tr("Keep Open")}};
    box.parent = q;
    return ModalCalls::orReal(modalCalls)->messageBox(box) == QMessageBox::Close;
}

Qorm::SettingUpdateThreadManager::Unstored Zuredi::ZurediPrivate::unstoredNow() const
{
    if (unstoredSettings)
        return unstoredSettings();
    auto *store = dynamic_cast<Qorm::SettingsStore *>(Settings::instance()->store(Settings::DatabaseStore));
    return store ? store->unstored() : Qorm::SettingUpdateThreadManager::Unstored();
}

bool Zuredi::ZurediPrivate::leaveUnstoredSettings(bool more)
{
    const Qorm::SettingUpdateThreadManager::Unstored now = unstoredNow();
    if (now.count == 0 || (now.count == now.byClose && !more))
        return true;
    if (unstoredGrace.isActive())
        return false;
    // Handed to the store's thread now; the close looks again without blocking, and goes on by
    // itself once they are stored.
    if (!unstoredGraceGiven) {
        unstoredGraceGiven = true;
        unstoredGraceTicks = 0;
        unstoredGrace.setInterval(UnsentGraceMs / 10);
        connect(
            &unstoredGrace, &QTimer::timeout, this,
            [this] {
                // The database's moment, then the disk's for what it did not take (the close's
                // layout is kept once the database had its moment).
                const Qorm::SettingUpdateThreadManager::Unstored unstored = unstoredNow();
                const bool told = unstored.kept || !unstored.failure.isEmpty();
                if (unstored.count > 0 && (++unstoredGraceTicks < 10 || (!told && unstoredGraceTicks < 20)))
                    return;
                unstoredGrace.stop();
                q->close();
            },
            Qt::UniqueConnection);
        unstoredGrace.start();
        // What the store's thread waits on holds up no keep: each change is kept as it comes (and
        // the close's layout once the database had its moment).
        if (auto *store = dynamic_cast<Qorm::SettingsStore *>(Settings::instance()->store(Settings::DatabaseStore)))
            store->flushSoon();
        return false;
    }
    return true;
}

void Zuredi::ZurediPrivate::close()
{
    qCDebug(lcLibrary) << "Zuredi::closeEvent";
    if (Logging::Panel *panel = Logging::Panel::instance())
        panel->setSequence(Qorm::SequencePtr());
    capturePreview->shutdown();
    Ingest::Servers::instance()->shutdown();
    // The archive session goes before the admin session whose host it uses.
    if (Keb::Server *archive = Keb::Server::existing())
        archive->shutdown();
    Admin::Server::instance()->shutdown();
    for (DockWidget *each : {mediaBrowserDock, loggingDock, fieldsDock, timelineDock}) {
        if (each->isFloating() && each->isHidden())
            each->show();
    }
    if (toolbar->isFloating() && toolbar->isHidden())
        toolbar->show();
    if (databaseSetting(SettingsDialog::LOGS_ENABLED, true) && !predefinedMarkerButtons.isEmpty()
        && predefinedMarksDock->isFloating() && predefinedMarksDock->isHidden())
        predefinedMarksDock->show();

    // What the settings database keeps was never shown (it has not answered since the start):
    // the defaults shown instead do not replace it.
    if (!layoutRead)
        qCInfo(lcLibrary) << "Zuredi: the layout the settings database keeps was not read; it is left as it is";
    storeLayout();
    // Handed to the stores' threads: the window closes without waiting on the database. What
    // is still pending then is written by the settings' shut-down after the event loop.
    Settings::instance()->flushSoon();
    closing = true;
}

void Zuredi::ZurediPrivate::storeLayout()
{
    if (!layoutRead || closing)
        return;
    // The close's own rows go to the database first: only what it does not take at once asks the
    // disk for a keep.
    auto *store = dynamic_cast<Qorm::SettingsStore *>(Settings::instance()->store(Settings::DatabaseStore));
    if (store)
        store->setSendFirst(true);
    const auto sent = qScopeGuard([store] {
        if (store)
            store->setSendFirst(false);
    });
    Settings *settings = Settings::instance();
    settings->setValue(ZurediKeys::window(), q->saveGeometry(), Settings::DatabaseStore);
    settings->setValue(ZurediKeys::fullScreen(), q->isFullScreen(), Settings::DatabaseStore);
    settings->setValue(ZurediKeys::dockLayout(), q->saveState(0), Settings::DatabaseStore);
    QAction *lock = ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"));
    settings->setValue(ZurediKeys::dockLocked(), lock && lock->isChecked(), Settings::DatabaseStore);
    settings->setValue(ZurediKeys::LoggingMode, loggingMode, Settings::DatabaseStore);
    if (QWidget *central = q->centralWidget(); central && central->isVisible())
        settings->setValue(ZurediKeys::PreviewRect,
            QStringLiteral("%1,%2").arg(central->width()).arg(central->height()), Settings::DatabaseStore);
}

void Zuredi::ZurediPrivate::placeNotice()
{
    if (!noticeLabel || noticeLabel->isHidden())
        return;
    const int height = noticeLabel->heightForWidth(q->width());
    noticeLabel->setGeometry(0, q->height() - height, q->width(), height);
    noticeLabel->raise();
}

bool Zuredi::ZurediPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == q && event->type() == QEvent::Resize)
        placeNotice();
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::MetaModifier) {
            wheel->accept();
            if (wheel->angleDelta().y() <= 0)
                onZoomOut();
            else
                onZoomIn();
            return true;
        }
    }
    if (watched == loggingText && event->type() == QEvent::FocusOut) {
        keepTypedText();
        if (!loggingText->toPlainText().isEmpty())
            hintShown = false;
        else
            showTextHint();
        return true;
    }
    if (watched == loggingText && event->type() == QEvent::FocusIn) {
        if (hintShown) {
            const QSignalBlocker blocker(loggingText);
            loggingText->clear();
            hintShown = false;
        }
        loggingText->setStyleSheet(QStringLiteral("QTextEdit {background:black; font-size:12px}"));
        loggingText->setCursorWidth(1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

Zuredi::Zuredi(QWidget *parent)
    : QMainWindow(parent)
    , d(new ZurediPrivate(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Changes an earlier run kept that could not be read are told here once, not only in the log.
    if (auto *store = dynamic_cast<Qorm::SettingsStore *>(Settings::instance()->store(Settings::DatabaseStore))) {
        const QStringList aside = store->unstoredSetAside();
        if (!aside.isEmpty())
            setNotice(QStringLiteral("settings-aside"),
                tr("Settings an earlier run kept on this computer could not be read and are not taken; they are "
                   "set aside as %1.")
                    .arg(aside.join(QStringLiteral(", "))));
    }
    d->storesWatched = true;
    d->watchSettingsStores();
    qCDebug(lcLibrary) << "Zuredi::CTOR <<<";
}

Zuredi::~Zuredi() = default;

void Zuredi::setNotice(const QString &name, const QString &text)
{
    if (text.isEmpty())
        d->notices.remove(name);
    else
        d->notices.insert(name, text);
    const QStringList lines = d->notices.values();
    d->noticeLabel->setText(lines.join(QLatin1Char('\n')));
    d->noticeLabel->setAccessibleName(lines.join(QLatin1Char(' ')));
    d->noticeLabel->setVisible(!lines.isEmpty());
    d->placeNotice();
}

QString Zuredi::notice() const
{
    return d->noticeLabel->text();
}

void Zuredi::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#0e1216")));
    if (d->previewSizeHeld) {
        d->previewSizeHeld = false;
        // The stored preview size shapes only the layout it was given for.
        if (QWidget *central = centralWidget()) {
            central->setMinimumSize(0, 0);
            central->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    QMainWindow::paintEvent(event);
}

void Zuredi::setCloseGoesAhead(std::function<void()> call)
{
    d->closeGoesAhead = std::move(call);
}

void Zuredi::closeEvent(QCloseEvent *event)
{
    if (!d->closing)
        d->finishTypedEntry();
    if (!d->closing && !d->leaveWhatIsLeft()) {
        event->ignore();
        return;
    }
    if (!d->closing && d->closeGoesAhead)
        d->closeGoesAhead();
    d->close();
    QMainWindow::closeEvent(event);
}

void Zuredi::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    d->contextMenu->exec(event->globalPos());
}

void Zuredi::showEvent(QShowEvent *event)
{
    if (!d->firstShown) {
        d->firstShown = true;
        d->firstShow();
    }
    QMainWindow::showEvent(event);
}
