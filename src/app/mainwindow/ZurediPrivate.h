#pragma once

#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediMessageHandler.h"
#include "app/preview/PlayerActionHandler.h"
#include "database/settings/SettingUpdateThread.h"
#include "media/core/Timecode.h"
#include "model/entries/AssetEntry.h"
#include "model/logging/LogListEntry.h"
#include "model/sequences/Sequence.h"
#include "records/ingestserver/CaptureDescription.h"
#include "ui/loggingactions/LoggingPanelActionHandler.h"
#include "util/settings/Settings.h"
#include "util/settings/SettingsStore.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;

class CaptureView;
class DockWidget;
class ModalCalls;
class PreviewInterface;
class Timeline;
class QComboBox;
class QFrame;
class QGraphicsScene;
class QGraphicsView;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QSignalMapper;
class QTabWidget;
class QormToolbar;
class TimelineSlider;
class UserButton;
class WrappingTextEdit;

namespace Logging {
class CustomFields;
class MediaBrowser;
class Panel;
class Preview;
class QormLogDataProvider;
} // namespace Logging

// The window's keys; the compound ones are joined from a prefix and a sub-key that begins with
// "/", so their text holds two slashes.
namespace ZurediKeys {
extern const Settings::Key AspectRatio;
extern const Settings::Key Geometry;
extern const Settings::Key DockState;
extern const Settings::Key IconSize;
extern const Settings::Key GangedMode;
extern const Settings::Key LoggingMode;
extern const Settings::Key PreviewRect;
Settings::Key window();
Settings::Key fullScreen();
Settings::Key dockLayout();
Settings::Key dockLocked();
} // namespace ZurediKeys

class Zuredi::ZurediPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ZurediPrivate(Zuredi *window);
    ~ZurediPrivate() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // "icon-size" (default 65) as a square, clamped to 50..120.
    QSize iconSize() const;

    // The first show: dock layout, geometry, lock and full-screen state from the settings.
    void firstShow();
    // The stored layout of the store (the first show's, or the settings database's when it
    // answers late) put on the window.
    void showLayout(Settings::StoreType type);
    // Fits the window (not full screen) to its screen's available area: a restored geometry is
    // brought back onto it, and on the first start (no stored dock layout) the window takes it.
    void fitToScreen(bool restored, bool firstStart);
    // Gives the Fields dock the height its tiles need, up to a third of the window, while the
    // window has no dock layout kept from before.
    void fitFields();
    bool layoutStored = false;
    // Whether the layout the close stores (geometry, docks, lock, logging mode, preview size) was
    // read from the settings database: not while it had not answered, and then the close leaves
    // what it holds alone until its values arrive and are shown.
    bool layoutRead = false;
    // The settings database answered after the window was made: the layout it holds is shown.
    void onSettingsArrived();
    // Whether what the window reads from the settings at start besides the layout (the keys, the
    // toolbar's buttons, the options of the settings dialog, the icon size, ganged mode) was read
    // from the settings database; once it answers, it is read again.
    bool settingsRead = false;
    void readStoredSettings();
    // The preview's stored size as its maximum, which the next paint lifts again.
    void holdPreviewSize(Settings::StoreType type);
    bool previewSizeHeld = false;
    // Whether the close may ask about log entries not stored yet: entries on their way get a
    // moment first (the close waits for it without blocking, and comes back by itself once they
    // are stored); false while it runs.
    bool leaveUnsent();
    // The same for settings the user changed that the settings database has not taken: a moment
    // to store them (and keep them on this computer meanwhile). The close's own layout gets it
    // only where there is more to ask about (more).
    bool leaveUnstoredSettings(bool more);
    // Whether the close goes ahead: once both moments are over, what is left then (entries held
    // up by the service or the disk, settings not stored) is told of in one box, with what
    // becomes of it, and the user may keep the window open; every close asks anew.
    bool leaveWhatIsLeft();
    // The settings not stored yet as the close sees them: the settings database store's, or what
    // unstoredSettings gives when set (tests, without a database).
    Qorm::SettingUpdateThreadManager::Unstored unstoredNow() const;
    std::function<Qorm::SettingUpdateThreadManager::Unstored()> unstoredSettings;
    // What the close box says of settings not stored yet: the line, and the one under it, each
    // in the number of the settings.
    static QString unstoredCloseText(const Qorm::SettingUpdateThreadManager::Unstored &unstored);
    static QString unstoredCloseDetail(const Qorm::SettingUpdateThreadManager::Unstored &unstored);
    // A write of the local settings file under way gets its moment too: the close waits, without
    // blocking, until it ends or has lasted long enough to count as not written
    // (::SettingsStore::SlowWriteMs), and comes back by itself when the store tells either.
    bool leaveLocalWrites();
    bool localWriteWaited = false;
    // The local settings file's changes the disk has not taken, and what the close box says of
    // those the user changed: the line, and the one under it.
    ::SettingsStore::Unwritten localUnwrittenNow() const;
    QString localFileName() const;
    static QString localUnwrittenCloseText(const ::SettingsStore::Unwritten &unwritten, const QString &file);
    static QString localUnwrittenCloseDetail(const ::SettingsStore::Unwritten &unwritten);
    // Asks whether the window closes with what is not stored yet: Close is the default while it
    // is kept on this computer, Keep Open while it would be lost.
    bool askToCloseWith(bool kept, const QString &text, const QString &detail);
    // The layout the close stores (geometry, docks, lock, logging mode, preview size), once the
    // settings database's was read: before the close asks, so that what it says it leaves is
    // what the close leaves, and again as it closes (a value the store holds already is no change).
    void storeLayout();
    // Saves the layout and ends the sessions.
    void close();
    std::function<void()> closeGoesAhead;

    // The settings stores are watched, the settings database's whenever one is installed (at the
    // start or when the database answers later), and the window's foot says what they cannot do:
    // store or keep the settings database's, write the local file's.
    void watchSettingsStores();
    bool storesWatched = false;
    QMetaObject::Connection databaseStoreWatch;
    QMetaObject::Connection localStoreWatch;
    bool settingsStored = true;
    // A change the database takes at once needs no word of a disk that cannot keep it: that is
    // told once it has lasted settingsNoticeDelay.
    void tellSettings(bool now = false);
    QTimer settingsNoticeDelay;
    static constexpr int SettingsNoticeDelayMs = 500;
    // The foot's line of the settings database's settings, and of the local file's.
    static QString settingsNoticeText(bool stored, const Qorm::SettingUpdateThreadManager::Unstored &unstored);
    static QString localNoticeText(const ::SettingsStore::Unwritten &unwritten, const QString &file);

    Zuredi *q;
    // The window's foot: the notices by their names, in one label that lies over the bottom of
    // the window, out of its layout.
    QLabel *noticeLabel = nullptr;
    QMap<QString, QString> notices;
    // The label along the window's bottom edge, as high as its lines need, above the docks.
    void placeNotice();
    QByteArray defaultDockState;
    QormToolbar *toolbar = nullptr;
    UserButton *userButton = nullptr;
    // Counts the user-record requests of onLoggedInChanged.
    int userRequestSerial = 0;
    QComboBox *templateCombo = nullptr;
    bool closing = false;
    // The close's moment for entries on their way, and whether it was given.
    QTimer unsentGrace;
    bool unsentGraceGiven = false;
    // The same for settings not stored yet, with the moment's ticks.
    QTimer unstoredGrace;
    int unstoredGraceTicks = 0;
    bool unstoredGraceGiven = false;
    int loggingMode = 0;
    QGridLayout *loggingLayout = nullptr;
    QTabWidget *loggingTabWidget = nullptr;
    WrappingTextEdit *loggingText = nullptr;
    Logging::CustomFields *customFields = nullptr;
    Logging::MediaBrowser *mediaBrowser = nullptr;
    QWidget *loggingPage = nullptr;
    QString lastLoggingText;
    // What is typed into an entry is kept in it (and so in the journal) at a pause in the typing,
    // and when the text entry loses the focus, not only at Return.
    QTimer typingPause;
    void keepTypedText();
    // At a close: an entry being typed is finished as Return finishes it (its text as the entry
    // field holds it, and its out point), before the close counts what is left unsent.
    void finishTypedEntry();
    QHBoxLayout *predefinedMarkersLayout = nullptr;
    QGraphicsScene *timelineScene = nullptr;
    QGraphicsView *timelineView = nullptr;
    TimelineSlider *timelineSlider = nullptr;
    CaptureView *captureView = nullptr;
    DockWidget *mediaBrowserDock = nullptr;
    DockWidget *captureViewDock = nullptr;
    DockWidget *loggingDock = nullptr;
    DockWidget *timelineDock = nullptr;
    DockWidget *predefinedMarksDock = nullptr;
    DockWidget *fieldsDock = nullptr;
    Logging::Preview *capturePreview = nullptr;
    QFrame *previewView = nullptr;
    QFrame *logButtonsFrame = nullptr;
    QPushButton *inButton = nullptr;
    QPushButton *outButton = nullptr;
    QPushButton *logButton = nullptr;
    PlayerActionHandler playerActions;
    LoggingPanelActionHandler loggingPanelActions;
    ZurediMessageHandler messageHandler;
    std::shared_ptr<Logging::QormLogDataProvider> logDataProvider;
    QMenu *contextMenu = nullptr;
    QSignalMapper *captureMapper = nullptr;
    int currentLogEntryId = -1;
    int addedLogEntryId = -1;
    bool hintShown = false;
    QList<QPushButton *> predefinedMarkerButtons;
    int settingsTabIndex = 0;
    bool firstShown = false;
    // The logging targets: the sequence of file logging, the captures of live logging.
    Qorm::SequencePtr currentSequence;
    CaptureDescriptionList selectedCaptures;
    // Counts capture choices (and cleared targets): a start read for an earlier one is dropped.
    int captureChoice = 0;
    // What file logging showed when live logging took over, so that switching back brings it
    // back: the entry last chosen, the player's time and the selected table row (-1: none).
    AssetEntry fileLoggingEntry;
    Media::Timecode fileLoggingTime;
    int fileLoggingRow = -1;
    // The questions the window asks (the settings dialog); null: real ones.
    ModalCalls *modalCalls = nullptr;

    // The hosted panels; null while a placeholder stands in a panel's place.
    Logging::Panel *loggingPanel() const;
    Logging::Preview *preview() const;
    Timeline *timeline() const;
    PreviewInterface *previewInterface() const;
    CaptureView *captureViewPanel() const;
    Logging::MediaBrowser *mediaBrowserPanel() const;
    Logging::CustomFields *customFieldsPanel() const;
    // The logging target is cleared from every panel.
    void clearLoggingTarget();
    // The dock rules of the mode switches.
    void showDock(DockWidget *dock);
    void hideDock(DockWidget *dock);
    // The log buttons and the slider's growing follow the target.
    void updateLogButtons();
    // The rest of a capture choice, once the first capture's start is known (null: none read).
    void showLiveTarget(int choice, const Qorm::SequencePtr &sequence, const QString &name,
        const Media::Timecode &serverStart, const Media::Timecode &stored);
    void changeIconSize(int step);
    void rebuildPredefinedMarkerButtons();

    // A marker's time: while the player runs forward the reaction time is taken off, in whole
    // frames at the time's rate (rounded); otherwise the time itself.
    static Media::Timecode markerTime(const Media::Timecode &now, bool playingForward, double reactionSeconds);
    // The colour of capture markers from its stored name: green when the name is no colour or
    // not one of the editing application's marker colours.
    static QColor captureMarkerColour(const QString &name, const QList<QColor> &allowed);

public slots:
    void onLoggedInChanged();
    // Reads the logged-in user's record for the user button, which says so when it cannot.
    void readUserRecord();
    void onToggleFullScreen();
    void onLockDockableWindows();
    void onResetLayout();
    void onToggleAspectRatio();
    void onSwitchToLiveLogging();
    void onSwitchToFileLogging();
    void onSwitchToGangedMode();
    void onIncreaseIconSize();
    void onDecreaseIconSize();
    void onZoomIn();
    void onZoomOut();
    void onInsertTimecode();
    void onRefreshThumbnails();
    void onAddMarker();
    void onSetInPointClicked();
    void onSetInPoint();
    void onCreateInPoint();
    void onClearInPoint();
    void onSetOutPoint();
    void onLog();
    void onClearOutPoint();
    void onClearInOutPoints();
    void setTrimInPoint();
    void clearMarkInPoint();
    void setTrimOutPoint();
    void clearMarkOutPoint();
    void clearMarker();
    void goToNextMarker();
    void goToPreviousMarker();
    void onShowSettingsDialog();
    void onSettingsDialogAccepted();
    void updateTimelineFromSettings();
    void updateCaptureViewFromSettings();
    void addMarker();
    void onPredefinedMarkerAction();
    void addMarker(QColor color, QString name, QString comment);
    void onQuit();
    void onEntryChosen(AssetEntry entry);
    void onLogEntryActivated(Logging::LogListEntry entry);
    void onLoggingTextEdited();
    void onLogOrMarkerAdded(int id);
    void onLoggingTextReturnPressed();
    void onSelectedCapturesChanged(CaptureDescriptionList captures);
    void onCaptureSelectedForPreview(CaptureDescription capture);
    void onUndoTextChanged(QString undoText);
    void onCaptureTriggered(int s);
    void adjustLogEntries(bool in, bool out, int delta);
    void onMoveInPointBack();
    void onMoveInPointForward();
    void onMoveOutPointBack();
    void onMoveOutPointForward();
    void onSlipBack();
    void onSlipForward();
    void onRedoTextChanged(QString redoText);
    void onTemplateSelected();
    void onTemplatesChanged();
    void onTemplateChanged(int id);
    void onTimelineLogSelected(int id);

private:
    void buildWindowForm();
    void buildPreviewForm();
    void buildLoggingForm(QWidget *host);
    DockWidget *dock(const QString &title, QWidget *contents, Qt::DockWidgetArea area,
        Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas);
    void createActions();
    // Adds the registry's action to the window and connects it; false for a key it does not know.
    QAction *addAction(const QString &key, const char *slot, QObject *receiver = nullptr);
    void fillToolbar();
    void showTextHint();
};
