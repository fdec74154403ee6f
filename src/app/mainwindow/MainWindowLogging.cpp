// The window's logging commands: the logging modes and their targets (a sequence from the media
// browser, or the captures selected in the capture view), the text entry that makes log entries,
// the in, out and log buttons, the timeline's point and marker commands, moving entries by whole
// seconds, and inserting the current timecode.
#include "LibraryLogging.h"
#include "app/mainwindow/ZurediMessageHandler.h"
#include "app/mainwindow/ZurediPrivate.h"

#include "app/capture/CaptureView.h"
#include "app/customfields/CustomFields.h"
#include "app/logging/Panel.h"
#include "app/mediabrowser/MediaBrowser.h"
#include "app/preview/LoggingPreview.h"
#include "app/preview/PlayerActionHandler.h"
#include "app/settings/SettingsDialog.h"
#include "database/capture/Capture.h"
#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodeUtil.h"
#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/preview/PreviewInterface.h"
#include "model/undo/QormUndoStack.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtConcurrent>

namespace {

// Read from the database settings at each call, so a changed setting counts from the next command
// on. A setting that was not stored counts as on.
bool logsEnabled()
{
    return Settings::instance()->value(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore).toBool();
}

// Whether the docks take their features and title bars from the mode switches: not while they
// are locked, nor while floating.
bool dockFollowsSwitch(DockWidget *dock)
{
    // A missing lock action counts as unlocked, so only a checked action or a floating dock keeps
    // the mode switches away from the title bar.
    QAction *lock = ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"));
    return !(lock && lock->isChecked()) && !dock->isFloating();
}

// Keeps the closable bit as the dock has it and turns moving and floating on; other feature bits
// the dock had are dropped, since the new set is built from these three alone.
void applyUnlockedFeatures(DockWidget *dock)
{
    const QDockWidget::DockWidgetFeatures closable = dock->features() & QDockWidget::DockWidgetClosable;
    dock->setFeatures(closable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

} // namespace

Logging::Panel *Zuredi::ZurediPrivate::loggingPanel() const
{
    return Logging::Panel::instance();
}

Logging::Preview *Zuredi::ZurediPrivate::preview() const
{
    return capturePreview;
}

// Null while there is no preview panel, and otherwise whatever the panel hands out. Callers either
// test the pointer or ask previewInterface() first, which needs the same panel.
Timeline *Zuredi::ZurediPrivate::timeline() const
{
    Logging::Preview *panel = preview();
    return panel ? panel->timeline() : nullptr;
}

PreviewInterface *Zuredi::ZurediPrivate::previewInterface() const
{
    Logging::Preview *panel = preview();
    return panel ? panel->previewInterface() : nullptr;
}

CaptureView *Zuredi::ZurediPrivate::captureViewPanel() const
{
    return captureView;
}

Logging::MediaBrowser *Zuredi::ZurediPrivate::mediaBrowserPanel() const
{
    return mediaBrowser;
}

Logging::CustomFields *Zuredi::ZurediPrivate::customFieldsPanel() const
{
    return customFields;
}

// Takes the log away from the player actions, the panel, the timeline and the fields, and forgets
// the selected captures. currentSequence and the preview's content are left alone: the callers
// deal with those, and live logging relies on currentSequence surviving for the way back to file
// logging.
void Zuredi::ZurediPrivate::clearLoggingTarget()
{
    playerActions.setInterface(nullptr);
    if (Logging::Panel *panel = loggingPanel())
        panel->setSequence(Qorm::SequencePtr());
    if (Timeline *line = timeline()) {
        line->setSequence(Qorm::SequencePtr(), Qorm::SequenceEntry());
        line->setLog(nullptr);
    }
    if (Logging::CustomFields *fields = customFieldsPanel())
        fields->setLog(nullptr);
    selectedCaptures.clear();
    // Makes a start time lookup that is still running stale: showLiveTarget compares its number
    // with this one and drops the answer, so a late result cannot set a target again after the
    // clearing.
    ++captureChoice;
    if (CaptureView *view = captureViewPanel())
        view->clearSelection();
}

// Undoes what hideDock did: the empty title bar goes and the dock's own one comes back. A locked
// or floating dock is merely made visible, so a locked one keeps its locked title bar.
void Zuredi::ZurediPrivate::showDock(DockWidget *dock)
{
    if (dockFollowsSwitch(dock)) {
        // The dock does not delete a title bar widget that is replaced, so the old one is fetched
        // first and deleted after the dock has let go of it. Deleting null, when none was set,
        // does nothing.
        QWidget *old = dock->titleBarWidget();
        dock->setTitleBarWidget(nullptr);
        delete old;
        applyUnlockedFeatures(dock);
    }
    dock->setVisible(true);
}

void Zuredi::ZurediPrivate::hideDock(DockWidget *dock)
{
    if (dockFollowsSwitch(dock)) {
        // An empty widget stands in for the title bar. It is made only when none is set, so hiding
        // a dock twice does not leave a second one behind; showDock deletes it.
        if (!dock->titleBarWidget())
            dock->setTitleBarWidget(new QWidget(dock));
        applyUnlockedFeatures(dock);
    }
    dock->setVisible(false);
}

void Zuredi::ZurediPrivate::updateLogButtons()
{
    // Live logging needs at least one selected capture, file logging a current sequence.
    // currentSequence may still hold the file target during live logging, so it must not be asked
    // in that mode.
    const bool target = loggingMode == 1 ? !selectedCaptures.isEmpty() : bool(currentSequence);
    for (QPushButton *button : {inButton, outButton, logButton})
        button->setEnabled(target);
    timelineSlider->setGrowingEnabled(loggingMode == 1);
}

// Modes

void Zuredi::ZurediPrivate::onSwitchToLiveLogging()
{
    // The docks are set before the mode is compared, so choosing the mode that is already on still
    // brings its dock back if the user had closed it.
    hideDock(mediaBrowserDock);
    showDock(captureViewDock);
    if (loggingMode == 1)
        return;
    Logging::Panel *panel = loggingPanel();
    Logging::Preview *panelPreview = preview();
    // The player's time and the selected row are noted before the target is cleared below, because
    // the clearing empties the panel and the preview. Without a file target, a null time and row
    // -1 mean that there is nothing to restore.
    fileLoggingTime = panelPreview && currentSequence ? panelPreview->currentTime() : Media::Timecode();
    fileLoggingRow = panel && currentSequence ? panel->currentRow() : -1;
    loggingMode = 1;
    mediaBrowser->setEnabled(false);
    captureView->setEnabled(true);
    // The mode must be 1 by now, or this call would return at once. An empty list is not taken for
    // an unchanged selection there, so it does clear the file target and the preview.
    onSelectedCapturesChanged({});
    if (CaptureView *view = captureViewPanel())
        view->refresh();
}

void Zuredi::ZurediPrivate::onSwitchToFileLogging()
{
    showDock(mediaBrowserDock);
    hideDock(captureViewDock);
    if (loggingMode == 0)
        return;
    loggingMode = 0;
    mediaBrowser->setEnabled(true);
    captureView->setEnabled(false);
    // The clip or sequence file logging showed comes back as it was left: its entries (stored
    // meanwhile, read back), the player's time and the selected row.
    const AssetEntry kept = fileLoggingEntry;
    // The entry is chosen again without its log entry id, so onEntryChosen selects no row of its
    // own and the remembered row decides. The copy is needed because onEntryChosen overwrites
    // fileLoggingEntry; afterwards the full entry is put back.
    AssetEntry restored = kept;
    restored.logEntryID = -1;
    onEntryChosen(restored);
    fileLoggingEntry = kept;
    if (!currentSequence)
        return;
    // This seek comes after the one in onEntryChosen and so wins over the clip's start or in
    // point. With a null time the player stays where onEntryChosen put it.
    PreviewInterface *player = previewInterface();
    if (player && !fileLoggingTime.isNull())
        player->seek(fileLoggingTime);
    Logging::Panel *panel = loggingPanel();
    // The entries were read back and may be fewer than before. If row 7 was noted and five entries
    // are left, nothing is selected. The test for a negative row must precede the cast to
    // unsigned.
    if (panel && fileLoggingRow >= 0 && fileLoggingRow < panel->count())
        panel->selectEntryByID(panel->at(static_cast<unsigned int>(fileLoggingRow)).id());
}

void Zuredi::ZurediPrivate::onSwitchToGangedMode()
{
    QAction *ganged = ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_ganged_mode"));
    if (!ganged)
        return;
    // The choice is stored even when there is no capture view. The view's classic mode is the
    // opposite of ganged mode, hence the negation.
    Settings::instance()->setValue(ZurediKeys::GangedMode, ganged->isChecked());
    if (CaptureView *view = captureViewPanel())
        view->enableClassicMode(!ganged->isChecked());
}

// File logging target

void Zuredi::ZurediPrivate::onEntryChosen(AssetEntry entry)
{
    // Consumers are detached from the old sequence before currentSequence is reset and replaced.
    // The call also drops a pending live lookup, which could otherwise finish after the new file
    // target is set.
    clearLoggingTarget();
    loggingMode = 0;
    mediaBrowser->setEnabled(true);
    currentSequence.reset();
    fileLoggingEntry = entry;

    Media::Timecode seekTime;
    // A ready sequence wins over a clip. A valid clip is wrapped into a sequence of one, so the
    // code below handles both alike. With neither, currentSequence stays null and the entry serves
    // to empty the window.
    if (entry.sequence) {
        currentSequence = entry.sequence;
    } else if (entry.clip && entry.clip->isValid()) {
        currentSequence = Qorm::SequencePtr(
            new Qorm::Sequence(QList<Qorm::ClipPtr> {entry.clip}, Qorm::Sequence::SEQUENCE_CAPTURE));
        // Only a clip entry sets a seek time: its in time, or else the clip's start. A clip
        // starting at 10:00:00:00 with an in time of 10:00:05:00 opens at 10:00:05:00, and without
        // one at 10:00:00:00.
        seekTime = entry.inTime.isNull() ? entry.clip->timecodeStart() : entry.inTime;
    }

    Logging::Preview *panelPreview = preview();
    Logging::Panel *panel = loggingPanel();
    if (panelPreview)
        panelPreview->setSequence(currentSequence);
    if (panel)
        panel->setSequence(currentSequence);
    // Asked for after the preview has received its sequence, and handed to the player actions and
    // the panel alike so that both drive the same player. It may be null, which the seek below
    // allows for.
    PreviewInterface *player = previewInterface();
    playerActions.setInterface(player);
    if (panel)
        panel->setInterface(player);
    if (Logging::CustomFields *fields = customFieldsPanel())
        fields->setLog(panel);

    // The timeline gets the clip itself where there is one, not the sequence wrapped around it.
    // With neither, it keeps the empty sequence that clearLoggingTarget gave it.
    if (Timeline *line = timeline()) {
        if (entry.clip)
            line->setClip(entry.clip);
        else if (currentSequence)
            line->setSequence(currentSequence, Qorm::SequenceEntry());
        line->setLog(panel);
    }
    if (!seekTime.isNull() && player)
        player->seek(seekTime);
    // An id of -1 means that no particular entry was chosen, as when the mode switch restores the
    // file target. Selecting comes after the panel has its sequence, since the entry is looked up
    // among that sequence's entries.
    if (entry.logEntryID != -1 && panel)
        panel->selectEntryByDbID(entry.logEntryID);
    updateLogButtons();
}

void Zuredi::ZurediPrivate::onLogEntryActivated(Logging::LogListEntry entry)
{
    if (loggingMode != 0 || !currentSequence || !currentSequence->isValid())
        return;
    // An entry whose in point lies outside the sequence's own time range is not sought, so the
    // player stays where it is.
    const Media::TimecodePeriod period(currentSequence->timecodeStart(), currentSequence->timecodeEnd());
    if (!period.isContained(entry.in()))
        return;
    if (PreviewInterface *player = previewInterface())
        player->seek(entry.in());
}

// Live logging target

void Zuredi::ZurediPrivate::onSelectedCapturesChanged(CaptureDescriptionList captures)
{
    if (loggingMode != 1)
        return;
    qCDebug(lcLibrary) << "Zuredi::onSelectedCapturesChanged:" << captures.size();
    // The same captures again change nothing, which spares a new sequence and a database lookup.
    // An empty list is let through even when nothing was selected, because the switch to live
    // logging uses it to clear the file target.
    if (!captures.isEmpty() && captures == selectedCaptures) {
        qCDebug(lcLibrary) << "...no change";
        return;
    }
    selectedCaptures = captures;
    hideDock(mediaBrowserDock);
    if (captures.isEmpty()) {
        clearLoggingTarget();
        // A default description empties the preview. clearLoggingTarget does not touch the
        // preview's picture, so it is done here.
        if (Logging::Preview *panelPreview = preview())
            panelPreview->setCapture(CaptureDescription());
        return;
    }

    // All selected captures go into one sequence by their ids. The loop overwrites name and start
    // on each pass, so with several captures the last one in the list gives both.
    QList<int> ids;
    QString name;
    Media::Timecode start;
    for (const CaptureDescription &capture : qAsConst(captures)) {
        qCDebug(lcLibrary) << "capture:" << capture.captureId << capture.clipName << capture.sourceNames;
        messageHandler.setCaptureSources(capture.captureId, capture.sourceNames);
        ids << capture.captureId;
        name = capture.clipName;
        start = capture.start;
    }
    Qorm::SequencePtr sequence(new Qorm::Sequence(ids, Qorm::Sequence::SEQUENCE_LOGGING));

    // Numbers this choice. A later choice or a clearing counts on, so an answer carrying an older
    // number is recognised: if lookup 5 ends when the counter is at 6, it is dropped.
    const int choice = ++captureChoice;
    // With a first id of -1 the database is not asked. The target is set at once with a null
    // stored time, so the server's start time is used.
    if (ids.first() == -1) {
        showLiveTarget(choice, sequence, name, start, Media::Timecode());
        return;
    }
    // The database is asked off the GUI thread; nothing is logged into until the target is set.
    for (QPushButton *button : {inButton, outButton, logButton})
        button->setEnabled(false);
    const int firstId = ids.first();
    // The watcher is connected before it gets the future, so that a lookup that ends at once is
    // not missed. The worker receives the id by value and touches no member of the window.
    auto *watcher = new QFutureWatcher<Media::Timecode>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, choice, sequence, name, start] {
        // deleteLater takes effect when control is back in the event loop, so the result can still
        // be read from the watcher on the next line.
        watcher->deleteLater();
        showLiveTarget(choice, sequence, name, start, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([firstId] { return SQL::Capture::timecodeStart(firstId); }));
}

void Zuredi::ZurediPrivate::showLiveTarget(int choice, const Qorm::SequencePtr &sequence, const QString &name,
    const Media::Timecode &serverStart, const Media::Timecode &stored)
{
    // Another choice (or none) came meanwhile.
    if (choice != captureChoice || loggingMode != 1)
        return;
    // A valid start time in the database outranks the server's. With 10:00:00:00 from the server
    // and 09:59:58:00 stored, the sequence starts at 09:59:58:00; a stored time that is not valid
    // leaves the server's in place.
    Media::Timecode start = serverStart;
    if (stored.isValid() && stored == start) {
        qCDebug(lcLibrary) << "start timecode for capture matches that in the database";
    } else if (stored.isValid()) {
        qCDebug(lcLibrary) << "using start timecode from database in preference to the one reported by the server";
        qCDebug(lcLibrary).noquote() << "  server:  " << start.toString(Media::Timecode::FormatColon);
        qCDebug(lcLibrary).noquote() << "  database:" << stored.toString(Media::Timecode::FormatColon);
        start = stored;
    }
    // Name and start are set before the panel and the timeline receive the sequence, so they first
    // see it complete.
    sequence->setName(name, true);
    sequence->setTimecodeStart(start);

    Logging::Panel *panel = loggingPanel();
    if (panel)
        panel->setSequence(sequence);
    if (Timeline *line = timeline()) {
        line->setSequence(sequence, Qorm::SequenceEntry());
        line->setLog(panel);
    }
    if (Logging::CustomFields *fields = customFieldsPanel())
        fields->setLog(panel);
    // Live logging carries on at the end of the list, so the last entry is selected. The count is
    // tested first, as count minus one would wrap round in the cast to unsigned for an empty list.
    if (panel && panel->count() > 0)
        panel->selectEntryByDbID(panel->at(static_cast<unsigned int>(panel->count() - 1)).databaseID());
    // Also enables the buttons again that were switched off for the time of the database lookup.
    updateLogButtons();
}

// Changes what the preview plays and which player the panel reads, but not the captures that are
// logged into; those come from onSelectedCapturesChanged.
void Zuredi::ZurediPrivate::onCaptureSelectedForPreview(CaptureDescription capture)
{
    if (loggingMode != 1)
        return;
    qCDebug(lcLibrary) << "Zuredi::onCaptureSelectedForPreview:" << capture.captureId << capture.clipName;
    Logging::Preview *panelPreview = preview();
    if (!panelPreview)
        return;
    panelPreview->setCapture(capture);
    if (Logging::Panel *panel = loggingPanel())
        panel->setInterface(panelPreview->previewInterface());
}

void Zuredi::ZurediPrivate::onCaptureTriggered(int s)
{
    qCDebug(lcLibrary) << "Capture:" << s;
    if (loggingMode == 0)
        return;
    if (CaptureView *view = captureViewPanel())
        view->setSelectedCapture(s);
}

void Zuredi::ZurediPrivate::onRefreshThumbnails()
{
    if (CaptureView *view = captureViewPanel())
        view->refreshThumbnails();
}

// Text entry

void Zuredi::ZurediPrivate::onLoggingTextEdited()
{
    // The previous text is kept in lastLoggingText because the change from empty to filled is what
    // starts an entry. Typing "ab" gives two calls: "a" follows an empty text and adds the entry,
    // "ab" merely restarts the pause.
    const QString text = loggingText->toPlainText();
    const bool wasEmpty = lastLoggingText.isEmpty();
    lastLoggingText = text;
    // Only the first change after an empty text starts an entry; a change that leaves the text
    // empty (clearing it, a format change) starts none.
    if (!wasEmpty || text.isEmpty()) {
        if (currentLogEntryId >= 0)
            typingPause.start();
        return;
    }
    // From here the text is a fresh one, so the previous entry is let go. If no time is known or
    // another tab is in front, no entry is made, and further typing makes none either until the
    // text has been empty again.
    currentLogEntryId = -1;
    Logging::Preview *panelPreview = preview();
    const Media::Timecode now = panelPreview ? panelPreview->currentTime() : Media::Timecode();
    if (now.isNull())
        return;
    if (loggingTabWidget->currentWidget() != loggingPage)
        return;
    // Opens the slot that onLogOrMarkerAdded fills while the command is pushed. It must be -1
    // beforehand, since that slot ignores an id when one is already held; if nothing is added, it
    // stays -1 and typing has no entry.
    addedLogEntryId = -1;
    // The add signal reaches onLogOrMarkerAdded during the push.
    QormUndoStack::instance()->push(new QormCmdAddLog(now));
    currentLogEntryId = addedLogEntryId;
    if (currentLogEntryId >= 0)
        typingPause.start();
}

// Stores what has been typed so far in the open entry. Unlike Return it leaves the text field, the
// out point and the open entry as they are, so typing can go on.
void Zuredi::ZurediPrivate::keepTypedText()
{
    typingPause.stop();
    const QString text = loggingText->toPlainText();
    Logging::Panel *panel = loggingPanel();
    if (text.isEmpty() || currentLogEntryId < 0 || !panel || !panel->sequence())
        return;
    const Logging::LogListEntry entry = panel->byID(static_cast<unsigned int>(currentLogEntryId));
    // The entry may have gone since typing began, and an unchanged text would add an empty step to
    // the undo stack. Both cases end here.
    if (!entry.valid() || entry.comments() == text)
        return;
    auto *step = new QormCmdUpdateLog(currentLogEntryId, text);
    step->setTyping(QormCmdUpdateLog::TypingGoesOn);
    QormUndoStack::instance()->push(step);
}

void Zuredi::ZurediPrivate::finishTypedEntry()
{
    if (currentLogEntryId < 0)
        return;
    // Closes the entry as Return would, with the comment, the out point and a cleared text field.
    // An empty field makes this call return early.
    onLoggingTextReturnPressed();
    // Counted by the close that follows at once.
    if (Logging::Panel *panel = loggingPanel())
        panel->keepChangesNow();
}

void Zuredi::ZurediPrivate::onLogOrMarkerAdded(int id)
{
    // Only the first id after the slot was reset is taken; later additions do not replace it.
    if (addedLogEntryId < 0)
        addedLogEntryId = id;
}

// Ends the typed entry in two steps: the comment if it still differs, then an out point at the
// current time if the entry has none. An out point set earlier is kept. The text field is cleared
// even when there is no entry to write to.
void Zuredi::ZurediPrivate::onLoggingTextReturnPressed()
{
    // Stopped first, so that a pause still running does not end after the entry is closed.
    typingPause.stop();
    const QString text = loggingText->toPlainText();
    if (text.isEmpty())
        return;
    Logging::Panel *panel = loggingPanel();
    if (currentLogEntryId >= 0 && panel && panel->sequence()) {
        const Logging::LogListEntry entry = panel->byID(static_cast<unsigned int>(currentLogEntryId));
        if (entry.valid()) {
            QormUndoStack *stack = QormUndoStack::instance();
            // Kept at the last pause already, or the rest of the typing.
            if (entry.comments() != text) {
                auto *comment = new QormCmdUpdateLog(entry.id(), entry.name(), entry.event(), text);
                comment->setTyping(QormCmdUpdateLog::TypingEnds);
                stack->push(comment);
            }
            if (entry.out().isNull()) {
                Logging::Preview *panelPreview = preview();
                stack->push(new QormCmdUpdateLog(entry.id(), entry.in(),
                    panelPreview ? panelPreview->currentTime() : Media::Timecode(), entry.thumbnail()));
            }
        }
    }
    {
        // The clearing is kept from being reported as an edit, so the remembered text is reset by
        // hand below. With that text empty and the id at -1, the next character typed starts a new
        // entry.
        const QSignalBlocker blocker(loggingText);
        loggingText->clear();
    }
    lastLoggingText.clear();
    currentLogEntryId = -1;
}

// In and out points

void Zuredi::ZurediPrivate::onSetInPointClicked()
{
    if (QApplication::keyboardModifiers() & Qt::ControlModifier)
        onCreateInPoint();
    else
        onSetInPoint();
}

void Zuredi::ZurediPrivate::onSetInPoint()
{
    Logging::Panel *panel = loggingPanel();
    // An id of -1 means that no entry is selected. There is no in point to move then, so a new
    // entry is started instead.
    if (!panel || panel->currentEntry().id() == -1) {
        onCreateInPoint();
        return;
    }
    if (logsEnabled() && previewInterface())
        timeline()->setInPoint();
}

void Zuredi::ZurediPrivate::onCreateInPoint()
{
    if (logsEnabled() && previewInterface())
        timeline()->createInPoint();
}

// Clearing the in point is left to the timeline's own clear command; the action stays silent so
// that a stray key does not lose an entry's start.
void Zuredi::ZurediPrivate::onClearInPoint() { }

void Zuredi::ZurediPrivate::onSetOutPoint()
{
    if (logsEnabled() && previewInterface())
        timeline()->setOutPoint();
}

void Zuredi::ZurediPrivate::onLog()
{
    Logging::Panel *panel = loggingPanel();
    if (!panel)
        return;
    // An out point that is already there is kept; the log button sets one just for an entry still
    // open, then moves on to the next entry or creates it.
    if (panel->currentEntry().out().isNull())
        onSetOutPoint();
    panel->goToNextEntry(Logging::LogList::NextOrCreate);
}

// Timeline forwards: only while the preview has a player.

#define ZUREDI_TIMELINE_FORWARD(slot, operation)                                                                       \
    void Zuredi::ZurediPrivate::slot()                                                                                 \
    {                                                                                                                  \
        if (previewInterface())                                                                                        \
            timeline()->operation();                                                                                   \
    }

// Each line defines one slot. Two names differ from what they run: clearMarkInPoint and
// clearMarkOutPoint clear the trim points. Unlike the in and out setters above, these slots do not
// ask whether logs are enabled.
ZUREDI_TIMELINE_FORWARD(onClearOutPoint, clearOutPoint)
ZUREDI_TIMELINE_FORWARD(onClearInOutPoints, clearInOutPoints)
ZUREDI_TIMELINE_FORWARD(setTrimInPoint, setTrimInPoint)
ZUREDI_TIMELINE_FORWARD(clearMarkInPoint, clearTrimInPoint)
ZUREDI_TIMELINE_FORWARD(setTrimOutPoint, setTrimOutPoint)
ZUREDI_TIMELINE_FORWARD(clearMarkOutPoint, clearTrimOutPoint)
ZUREDI_TIMELINE_FORWARD(clearMarker, clearMarker)
ZUREDI_TIMELINE_FORWARD(goToNextMarker, goToNextMarker)
ZUREDI_TIMELINE_FORWARD(goToPreviousMarker, goToPreviousMarker)

#undef ZUREDI_TIMELINE_FORWARD

// Moving entries

void Zuredi::ZurediPrivate::onMoveInPointBack()
{
    qCDebug(lcLibrary) << "Move in point back";
    adjustLogEntries(true, false, -1);
}

void Zuredi::ZurediPrivate::onMoveInPointForward()
{
    qCDebug(lcLibrary) << "Move in point forward";
    adjustLogEntries(true, false, 1);
}

void Zuredi::ZurediPrivate::onMoveOutPointBack()
{
    qCDebug(lcLibrary) << "Move out point back";
    adjustLogEntries(false, true, -1);
}

void Zuredi::ZurediPrivate::onMoveOutPointForward()
{
    qCDebug(lcLibrary) << "Move out point forward";
    adjustLogEntries(false, true, 1);
}

// In and out move by the same amount, so an entry with both points keeps its length.
void Zuredi::ZurediPrivate::onSlipBack()
{
    qCDebug(lcLibrary) << "Slip back";
    adjustLogEntries(true, true, -1);
}

void Zuredi::ZurediPrivate::onSlipForward()
{
    qCDebug(lcLibrary) << "Slip forward";
    adjustLogEntries(true, true, 1);
}

// Moves the chosen points of all selected entries by whole seconds. An entry gets its own undo
// step, so moving three entries takes three undos.
void Zuredi::ZurediPrivate::adjustLogEntries(bool in, bool out, int delta)
{
    Logging::Panel *panel = loggingPanel();
    if (!panel)
        return;
    for (const Logging::LogListEntry &entry : panel->currentEntryList()) {
        const bool inValid = entry.in().isValid();
        const bool outValid = entry.out().isValid();
        // Entries without the point to be moved are passed over. When slipping, one valid point is
        // enough: with an in point at 00:00:10:00 and no out point, a slip forward gives
        // 00:00:11:00 and still no out point.
        if (in && !out && !inValid)
            continue;
        if (out && !in && !outValid)
            continue;
        if (!inValid && !outValid)
            continue;
        const Media::Timecode newIn = in && inValid ? TimecodeUtil::addSecs(entry.in(), delta) : entry.in();
        const Media::Timecode newOut = out && outValid ? TimecodeUtil::addSecs(entry.out(), delta) : entry.out();
        QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), newIn, newOut, QImage()));
    }
}

// Insert timecode

void Zuredi::ZurediPrivate::onInsertTimecode()
{
    PreviewInterface *player = previewInterface();
    const Media::Timecode now = player ? player->currentTime() : Media::Timecode();
    if (now.isNull())
        return;
    const QString text = now.toString(Media::Timecode::FormatDisplay);
    // The text goes through the clipboard and the widget's own paste, so it lands at the cursor
    // and replaces a selection as the user's paste would. That overwrites the clipboard; with any
    // other widget in focus, or none, the clipboard is left alone.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        QApplication::clipboard()->setText(text);
        line->paste();
    } else if (auto *edit = qobject_cast<QTextEdit *>(focus)) {
        QApplication::clipboard()->setText(text);
        edit->paste();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        QApplication::clipboard()->setText(text);
        plain->paste();
    }
}

void Zuredi::ZurediPrivate::onTimelineLogSelected(int id)
{
    // If the logging page has been taken out of the tabs, its index is -1, which the tab widget
    // ignores.
    if (id >= 0)
        loggingTabWidget->setCurrentIndex(loggingTabWidget->indexOf(loggingPage));
}
