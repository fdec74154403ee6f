// The window's view commands: the user button, full screen, locking and resetting the docks, the
// aspect ratio, the icon size, text zoom, the settings dialog, quitting, the undo and redo texts
// and the template combo.
#include "LibraryLogging.h"
#include "app/mainwindow/FullScreen.h"
#include "app/mainwindow/ZurediPrivate.h"

#include "app/capture/CaptureView.h"
#include "app/customfields/CustomFields.h"
#include "app/logging/Panel.h"
#include "app/preview/LoggingPreview.h"
#include "app/preview/PlayerActionHandler.h"
#include "app/settings/SettingsDialog.h"
#include "model/customui/CustomUI.h"
#include "model/logging/QormCmdSetTemplate.h"
#include "model/undo/QormUndoStack.h"
#include "model/users/User.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/modal/ModalCalls.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/UserButton.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/core/CheckedConnect.h"
#include "util/thread/BackgroundCall.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Lets the free functions and the background worker translate in the window class's own context,
// so that their texts are found beside those of its methods.
QString tr(const char *text)
{
    return QCoreApplication::translate("Zuredi::ZurediPrivate", text);
}

// The fallback applies when the database store holds no value, so each caller decides what an
// unset option means.
bool databaseSetting(const Settings::Key &key, bool fallback)
{
    return Settings::instance()->value(key, fallback, Settings::DatabaseStore).toBool();
}

QAction *action(const char *key)
{
    return ShortCuts::instance()->getAction(QLatin1String(key));
}

// The title bar of a locked dock: the dock's title, so that the user still sees which panel is
// which. It takes the presses and double clicks that would drag or float the dock from its
// title bar, so the dock stays where it is.
class LockedTitleBar : public QLabel
{
public:
    explicit LockedTitleBar(QDockWidget *dock)
        : QLabel(dock->windowTitle(), dock)
    {
        setObjectName(QStringLiteral("lockedTitleBar"));
        // A long title never widens the dock.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Keeps the label in step when the dock is renamed while locked. The connection ends with
        // the label, which is deleted on unlocking.
        QObject::connect(dock, &QDockWidget::windowTitleChanged, this, &QLabel::setText);
    }

protected:
    // An accepted mouse event is not passed on to the parent, so the dock does not see it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

// A dock's title bar and features when it is locked or unlocked.
void lockDock(DockWidget *dock, bool locked, Qt::DockWidgetAreas unlockedAreas)
{
    if (!dock)
        return;
    const QDockWidget::DockWidgetFeatures closable = dock->features() & QDockWidget::DockWidgetClosable;
    // Fetched before it is replaced and deleted at the end, because the dock does not delete it
    // itself. It may also be the empty widget that hideDock put in, which goes the same way.
    QWidget *old = dock->titleBarWidget();
    // A floating dock keeps its title bar and can still be moved about, but with no allowed area
    // left it cannot be docked. Unlocking gives it its areas back.
    if (locked && dock->isFloating()) {
        dock->setAllowedAreas(Qt::NoDockWidgetArea);
        return;
    }
    // The features are the same locked or unlocked. What holds a locked dock in place is the title
    // bar that swallows the mouse, not a missing feature.
    dock->setFeatures(closable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    if (locked) {
        dock->setTitleBarWidget(new LockedTitleBar(dock));
    } else {
        dock->setAllowedAreas(unlockedAreas);
        dock->setTitleBarWidget(nullptr);
    }
    delete old;
}

} // namespace

void Zuredi::ZurediPrivate::onLoggedInChanged()
{
    if (!userButton)
        return;
    // The record comes from the metadata service in the background; meanwhile the button shows
    // the name alone and opens nothing.
    Qorm::UserData placeholder;
    placeholder.setUserName(User::current().userName());
    userButton->setUser(placeholder);
    readUserRecord();
}

void Zuredi::ZurediPrivate::readUserRecord()
{
    // Only the latest request's answer is shown.
    const QString name = User::current().userName();
    // A newer request makes older answers stale. If the user changes while request 1 is under way,
    // request 2 raises the counter and the late answer of request 1 is dropped, so the button does
    // not show the previous user.
    const int serial = ++userRequestSerial;
    userButton->setReading();
    // Carries the record and the error text back together. A failed request and an invalid record
    // both fill the text, so the GUI side has a single test: an empty text means success.
    struct Read
    {
        Qorm::UserData user;
        QString failure;
    };
    Thread::runInBackground(
        userButton,
        [name] {
            Read read;
            read.user = QormAPI::client()->getUser(name);
            // Asked on this thread, before any other request here.
            if (QormAPI::lastRequestFailed())
                read.failure = QormAPI::lastFailureText();
            else if (!read.user.isValid())
                read.failure = tr("the metadata service gave no record of %1").arg(name);
            return read;
        },
        [this, serial, name](const Read &read) {
            if (serial != userRequestSerial)
                return;
            if (read.failure.isEmpty()) {
                userButton->setUser(read.user);
                // Enabled only once a record has been read; after a failure the button gets the
                // reason instead.
                userButton->setEnabled(true);
                return;
            }
            qCWarning(lcLibrary).noquote()
                << "Zuredi: the user record of" << name << "could not be read:" << read.failure;
            userButton->setUnread(read.failure);
        });
}

void Zuredi::ZurediPrivate::onToggleFullScreen()
{
    FullScreen::toggle(q);
}

void Zuredi::ZurediPrivate::onLockDockableWindows()
{
    // Without the lock action the docks count as unlocked.
    QAction *lock = action("misc/lock_dockable_windows");
    const bool locked = lock && lock->isChecked();
    // Unlocked, the timeline may dock only at the top or bottom; the other docks may go anywhere.
    for (DockWidget *each :
        {mediaBrowserDock, fieldsDock, loggingDock, predefinedMarksDock, timelineDock, captureViewDock})
        lockDock(each, locked,
            each == timelineDock ? Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea : Qt::AllDockWidgetAreas);
    if (toolbar)
        toolbar->setMovable(!locked);
}

void Zuredi::ZurediPrivate::onResetLayout()
{
    // Restoring the state brings back the default places and visibility, regardless of lock and
    // mode. So the lock is applied again next, and then the docks of the current mode are shown or
    // hidden; showDock and hideDock ask the lock themselves.
    q->restoreState(defaultDockState, 0);
    onLockDockableWindows();
    if (loggingMode == 1) {
        hideDock(mediaBrowserDock);
        showDock(captureViewDock);
    } else {
        showDock(mediaBrowserDock);
        hideDock(captureViewDock);
    }
    predefinedMarksDock->setVisible(
        databaseSetting(SettingsDialog::LOGS_ENABLED, true) && predefinedMarkersLayout->count() > 0);
}

void Zuredi::ZurediPrivate::onToggleAspectRatio()
{
    // When nothing usable is stored, the cycle starts from a default aspect ratio. The next one is
    // stored even without a preview to show it.
    const QVariant stored = Settings::instance()->value(ZurediKeys::AspectRatio);
    const Media::AspectRatio current
        = stored.canConvert<Media::AspectRatio>() ? stored.value<Media::AspectRatio>() : Media::AspectRatio();
    const Media::AspectRatio next = PlayerActionHandler::nextAspectRatio(current);
    if (Logging::Preview *panel = preview())
        panel->setAspectRatio(next);
    Settings::instance()->setValue(ZurediKeys::AspectRatio, QVariant::fromValue(next));
}

void Zuredi::ZurediPrivate::changeIconSize(int step)
{
    // Kept between 50 and 120 pixels: from 115 a step of 10 gives 120, not 125, and from 55 a step
    // of -10 gives 50. At a limit further steps change nothing.
    const int size = std::clamp(iconSize().width() + step, 50, 120);
    if (Logging::CustomFields *fields = customFieldsPanel())
        fields->setIconSize(QSize(size, size));
    Settings::instance()->setValue(ZurediKeys::IconSize, size);
}

void Zuredi::ZurediPrivate::onIncreaseIconSize()
{
    changeIconSize(10);
}

void Zuredi::ZurediPrivate::onDecreaseIconSize()
{
    changeIconSize(-10);
}

void Zuredi::ZurediPrivate::onZoomIn()
{
    // The walk starts at the focused widget. The callback changes the log panel's font and reports
    // true whether or not there is a panel; its argument is not needed, as the direction is fixed
    // here.
    TextZoom::walk(QApplication::focusWidget(), true, [this](bool) {
        if (Logging::Panel *panel = loggingPanel())
            panel->increaseFontSize();
        return true;
    });
}

void Zuredi::ZurediPrivate::onZoomOut()
{
    TextZoom::walk(QApplication::focusWidget(), false, [this](bool) {
        if (Logging::Panel *panel = loggingPanel())
            panel->decreaseFontSize();
        return true;
    });
}

void Zuredi::ZurediPrivate::onShowSettingsDialog()
{
    auto *dialog = new SettingsDialog(q, toolbar);
    dialog->setModalCalls(modalCalls);
    dialog->setCurrentTab(settingsTabIndex);
    const int result = ModalCalls::orReal(modalCalls)->exec(dialog);
    // Remembered on cancel too, so the next dialog opens on the tab last used.
    settingsTabIndex = dialog->currentTab();
    // The new settings are applied while the dialog still exists; it is deleted afterwards in both
    // cases.
    if (result == QDialog::Accepted)
        onSettingsDialogAccepted();
    delete dialog;
}

void Zuredi::ZurediPrivate::onSettingsDialogAccepted()
{
    rebuildPredefinedMarkerButtons();
    loggingText->setVisible(databaseSetting(SettingsDialog::VERBATIM_TEXT_VISIBILITY, true));
    const bool logs = databaseSetting(SettingsDialog::LOGS_ENABLED, true);
    // An index of -1 means that the page is not among the tabs at present. The page is added or
    // removed only when that differs from the setting, so accepting the dialog repeatedly does not
    // add it twice. Removing a tab does not delete its page, so it can be added again later.
    const int page = loggingTabWidget->indexOf(loggingPage);
    if (logs && page < 0)
        loggingTabWidget->addTab(loggingPage, tr("Logging"));
    else if (!logs && page >= 0)
        loggingTabWidget->removeTab(page);
    logButtonsFrame->setVisible(logs);
    // Buttons must exist as well as logs being enabled, so the layout has to be rebuilt before
    // this line counts it.
    predefinedMarksDock->setVisible(logs && predefinedMarkersLayout->count() > 0);
    updateTimelineFromSettings();
    updateCaptureViewFromSettings();
}

void Zuredi::ZurediPrivate::updateTimelineFromSettings()
{
    // Both settings must be on: with logs disabled the entries stay off the timeline whatever the
    // second one says.
    timelineSlider->setShowLogMarkers(databaseSetting(SettingsDialog::LOGS_ENABLED, true)
        && databaseSetting(SettingsDialog::SHOW_LOG_ENTRIES_ON_TIMELINE, true));
}

void Zuredi::ZurediPrivate::updateCaptureViewFromSettings()
{
    const QString preference = Settings::instance()
                                   ->value(SettingsDialog::CAPTURE_VIEW_DISPLAY_PREFERENCE, QStringLiteral("clipname"),
                                       Settings::DatabaseStore)
                                   .toString();
    CaptureView *view = captureViewPanel();
    // Left without a value here, as each known preference sets it and an unknown one returns
    // before it is used. In that case the view keeps its present label.
    CaptureView::CaptureLabel label;
    if (preference == QLatin1String("clipname"))
        label = CaptureView::ClipNameLabel;
    else if (preference == QLatin1String("channel"))
        label = CaptureView::ChannelLabel;
    else if (preference == QLatin1String("source"))
        label = CaptureView::SourceLabel;
    else {
        qCWarning(lcLibrary) << "unexpected preference for capture view:" << preference;
        return;
    }
    if (view)
        view->setCaptureLabel(label);
}

void Zuredi::ZurediPrivate::onQuit()
{
    qCDebug(lcLibrary) << "Zuredi::onQuit";
    // Goes through the window's close event, as its close button does, rather than ending the
    // application directly.
    q->close();
}

void Zuredi::ZurediPrivate::onUndoTextChanged(QString undoText)
{
    if (QAction *undo = action("misc/undo")) {
        undo->setText(tr("Undo") + QLatin1Char(' ') + undoText);
        // An empty text means that there is nothing to undo, so the action is disabled. With a
        // text such as "Add entry" it reads "Undo Add entry".
        undo->setEnabled(!undoText.isEmpty());
    }
}

void Zuredi::ZurediPrivate::onRedoTextChanged(QString redoText)
{
    if (QAction *redo = action("misc/redo")) {
        redo->setText(tr("Redo") + QLatin1Char(' ') + redoText);
        redo->setEnabled(!redoText.isEmpty());
    }
}

void Zuredi::ZurediPrivate::onTemplatesChanged()
{
    if (!templateCombo)
        return;
    // The combo is connected again at the end of this method, so the old connection must go first,
    // or one choice would run the slot once for each rebuild.
    disconnect(templateCombo, SIGNAL(activated(int)), this, SLOT(onTemplateSelected()));
    templateCombo->clear();
    QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates = CustomUI::instance()->templates();
    // Until the provider's first load ends there is nothing to choose from.
    const bool loading = !CustomUI::instance()->isLoaded();
    templateCombo->setEnabled(!loading);
    templateCombo->setToolTip(loading ? tr("Loading the templates from the metadata service") : QString());
    if (loading) {
        templateCombo->addItem(tr("Loading\u2026"), QString());
    } else if (templates.isEmpty()) {
        templateCombo->addItem(tr("None Available"), QString());
    } else {
        templateCombo->addItem(tr("None"), QString());
        // Sorted by name with case counting, so "Zoo" comes before "apple". Templates with equal
        // names keep the order in which the provider gave them.
        std::stable_sort(templates.begin(), templates.end(),
            [](const auto &a, const auto &b) { return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0; });
        for (const auto &each : qAsConst(templates))
            templateCombo->addItem(each.name, each.id);
    }
    // Selects the template in use by its id. If it is not in the list, the first row is chosen,
    // which is one of the placeholder texts added above.
    const int current
        = templateCombo->findData(CustomUI::instance()->configuration().id(), Qt::UserRole, Qt::MatchExactly);
    templateCombo->setCurrentIndex(current < 0 ? 0 : current);
    checked_connect(templateCombo, SIGNAL(activated(int)), this, SLOT(onTemplateSelected()));
}

void Zuredi::ZurediPrivate::onTemplateSelected()
{
    // Read before the worker starts, so the check and the command that follows it are about the
    // same template even if the list is rebuilt meanwhile.
    const int id = templateCombo->currentData().toInt();
    // The template is checked on a worker; the combo waits meanwhile.
    templateCombo->setEnabled(false);
    Thread::runInBackground(
        this, [id] { return QormCmdSetTemplate::isLoadable(id); },
        [this, id](bool loadable) {
            // The combo may be gone by the time the answer comes, and the templates may be loading
            // again, so it is enabled only if they are loaded.
            if (templateCombo)
                templateCombo->setEnabled(CustomUI::instance()->isLoaded());
            // Earlier steps are dropped before the change is pushed, so the template change is the
            // oldest step that can be undone.
            QormUndoStack::instance()->clear();
            QormUndoStack::instance()->push(new QormCmdSetTemplate(id, loadable));
        });
}

void Zuredi::ZurediPrivate::onTemplateChanged(int id)
{
    // After the Fields panel has laid out the new template's tiles.
    QTimer::singleShot(0, this, [this] { fitFields(); });
    if (!templateCombo)
        return;
    // The combo merely follows a change made elsewhere, so it must not announce this as a new
    // choice. An id that is not in the list selects the first row.
    const QSignalBlocker blocker(templateCombo);
    const int index = templateCombo->findData(id, Qt::UserRole, Qt::MatchExactly);
    templateCombo->setCurrentIndex(index < 0 ? 0 : index);
}
