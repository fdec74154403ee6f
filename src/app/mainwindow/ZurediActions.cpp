// The main window's commands: the actions only this program has, every action the window uses
// added to it (so its keys work anywhere in the window) and connected, the eight capture
// switches through a signal mapper, undo and redo, and the context menu.
#include "LibraryLogging.h"
#include "app/mainwindow/ZurediPrivate.h"

#include "model/undo/QormUndoStack.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/core/CheckedConnect.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalMapper>

namespace {

// Looks the text up under the private class's context, spelled out as a string because a free
// function has no class context of its own. The string has to match the context in the translation
// files; otherwise the source text comes back untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("Zuredi::ZurediPrivate", text);
}

// Takes plain ints so that callers can combine modifiers first, as in control | Qt::ShiftModifier,
// and OR the key in last. The result is one chord, not a sequence: Alt and L give Alt+L.
QKeySequence keys(int modifiers, int key)
{
    return QKeySequence(modifiers | key);
}

} // namespace

// Looks up an action that is already registered, puts it on the window and connects it. A null
// receiver means this object. The result is null if the key is unknown, so callers that go on to
// use the action must test it.
QAction *Zuredi::ZurediPrivate::addAction(const QString &key, const char *slot, QObject *receiver)
{
    QAction *action = ShortCuts::instance()->getAction(key);
    if (!action) {
        qCWarning(lcLibrary).noquote() << "Zuredi: no action" << key;
        return nullptr;
    }
    // A widget's own actions answer to their shortcuts, so this makes the key work even for an
    // action that is in no menu.
    q->addAction(action);
    // The form without arguments drops the checked flag, so a slot for a checkable action has to
    // read the new state from the action itself.
    checked_connect(action, SIGNAL(triggered()), receiver ? receiver : this, slot);
    return action;
}

// The context menu must exist before this runs, and so must the actions that are only looked up
// here, such as undo, redo and quit. Call it once per window: a second call would make another
// mapper and connect the slots again.
void Zuredi::ZurediPrivate::createActions()
{
    ShortCuts *registry = ShortCuts::instance();
    const int control = ShortCuts::control();
    // The empty key sequence gives the action no default key.
    registry->createAction(QStringLiteral("misc/lock_dockable_windows"), tr("Lock dockable windows"), QString(),
        registry->createIcon(
            QStringLiteral(":/icons/icon_lockwindow_on"), QStringLiteral(":/icons/icon_lockwindow"), QString()),
        QKeySequence());
    registry->createAction(QStringLiteral("misc/reset_layout"), tr("Reset layout"), QString(),
        registry->createIcon(
            QStringLiteral(":/icons/icon_resetlayout_on"), QStringLiteral(":/icons/icon_resetlayout"), QString()),
        QKeySequence());
    registry->createAction(QStringLiteral("zuredi/switch_to_live_logging"), tr("Switch to Live Logging"), QString(),
        QIcon(), keys(Qt::AltModifier, Qt::Key_L));
    registry->createAction(QStringLiteral("zuredi/switch_to_file_logging"), tr("Switch to File Logging"), QString(),
        QIcon(), keys(Qt::AltModifier, Qt::Key_B));
    registry->createAction(QStringLiteral("zuredi/switch_to_ganged_mode"), tr("Ganged capture logging"), QString(),
        QIcon(), QKeySequence());
    registry->createAction(QStringLiteral("zuredi/refresh_thumbnails"), tr("Refresh thumbnails"), QString(), QIcon(),
        keys(control, Qt::Key_R));
    registry->createAction(QStringLiteral("misc/insert_timecode"), tr("Insert Timecode"), tr("Insert Timecode"),
        QIcon(), keys(control | Qt::ShiftModifier, Qt::Key_T));

    captureMapper = new QSignalMapper(this);
    // Names count from 1 but the mapped numbers from 0: zuredi/capture1 sends 0 to
    // onCaptureTriggered and zuredi/capture8 sends 7.
    for (int n = 1; n <= 8; ++n) {
        const QString key = QStringLiteral("zuredi/capture%1").arg(n);
        registry->createAction(key, tr("Switch to Capture %1").arg(n), QString(), QIcon(), QKeySequence());
        if (QAction *action = registry->getAction(key)) {
            q->addAction(action);
            // The overload of map without arguments finds the action through sender(), so the
            // signal must come straight from the action that setMapping registers.
            connect(action, &QAction::triggered, captureMapper, QOverload<>::of(&QSignalMapper::map));
            captureMapper->setMapping(action, n - 1);
        }
    }
    checked_connect(captureMapper, SIGNAL(mapped(int)), this, SLOT(onCaptureTriggered(int)));

    const struct
    {
        const char *key;
        const char *text;
        const char *tip;
        const char *slot;
    } moves[] = {
        {"zuredi/move_in_point_back", "Move in-point back",
            "Move the in point of currently selected log entry back by 1s", SLOT(onMoveInPointBack())},
        {"zuredi/move_in_point_forward", "Move in-point forward",
            "Move the in point of currently selected log entry forward by 1s", SLOT(onMoveInPointForward())},
        {"zuredi/move_out_point_back", "Move out-point back",
            "Move the out point of currently selected log entry back by 1s", SLOT(onMoveOutPointBack())},
        {"zuredi/move_out_point_forward", "Move out-point forward",
            "Move the out point of currently selected log entry forward by 1s", SLOT(onMoveOutPointForward())},
        {"zuredi/slip_entry_back", "Slip log entry back", "Move the currently selected log entry back by 1s",
            SLOT(onSlipBack())},
        {"zuredi/slip_entry_forward", "Slip log entry forward", "Move the currently selected log entry forward by 1s",
            SLOT(onSlipForward())},
    };
    for (const auto &move : moves) {
        // Registration has to come first, because addAction only finds actions the registry
        // already holds.
        registry->createAction(QLatin1String(move.key), tr(move.text), tr(move.tip), QIcon(), QKeySequence());
        addAction(QLatin1String(move.key), move.slot);
    }

    if (QAction *ganged = registry->getAction(QStringLiteral("zuredi/switch_to_ganged_mode"))) {
        ganged->setCheckable(true);
        // The saved mode is restored without running onSwitchToGangedMode, since setChecked emits
        // toggled but not triggered.
        ganged->setChecked(Settings::instance()->value(ZurediKeys::GangedMode, false).toBool());
    }
    if (QAction *lock = registry->getAction(QStringLiteral("misc/lock_dockable_windows"))) {
        lock->setCheckable(true);
        // Starts unchecked; no saved lock state is read here.
        lock->setChecked(false);
    }

    // The order of this list is the order in the menu, with undo, redo and quit following below.
    // The menu shares the registry's action objects, so check marks and enabled states stay the
    // same in both.
    for (const char *key :
        {"zuredi/switch_to_live_logging", "zuredi/switch_to_file_logging", "zuredi/switch_to_ganged_mode",
            "misc/lock_dockable_windows", "misc/reset_layout", "misc/toggle_full_screen"}) {
        if (QAction *action = registry->getAction(QLatin1String(key)))
            contextMenu->addAction(action);
    }

    QormUndoStack *stack = QormUndoStack::instance();
    // The stack itself is the receiver, so triggering undo goes straight to it and not through a
    // slot of this class.
    if (QAction *undo = addAction(QStringLiteral("misc/undo"), SLOT(undo()), stack)) {
        contextMenu->addAction(undo);
        // Disabled until other code enables it; a disabled action ignores its shortcut too.
        undo->setEnabled(false);
    }
    checked_connect(stack, SIGNAL(undoTextChanged(QString)), this, SLOT(onUndoTextChanged(QString)));
    if (QAction *redo = addAction(QStringLiteral("misc/redo"), SLOT(redo()), stack)) {
        contextMenu->addAction(redo);
        redo->setEnabled(false);
    }
    checked_connect(stack, SIGNAL(redoTextChanged(QString)), this, SLOT(onRedoTextChanged(QString)));

    if (QAction *quit = registry->getAction(QStringLiteral("misc/quit")))
        contextMenu->addAction(quit);
    addAction(QStringLiteral("misc/quit"), SLOT(onQuit()));

    // Slots are matched by name at run time, so a misspelt one still compiles.
    const std::pair<const char *, const char *> rest[] = {
        {"zuredi/switch_to_live_logging", SLOT(onSwitchToLiveLogging())},
        {"zuredi/switch_to_file_logging", SLOT(onSwitchToFileLogging())},
        {"zuredi/switch_to_ganged_mode", SLOT(onSwitchToGangedMode())},
        {"logging/set_in_point", SLOT(onSetInPoint())},
        {"logging/create_in_point", SLOT(onCreateInPoint())},
        {"logging/clear_in_point", SLOT(onClearInPoint())},
        {"logging/set_out_point", SLOT(onSetOutPoint())},
        {"logging/clear_out_point", SLOT(onClearOutPoint())},
        {"logging/clear_in_out_points", SLOT(onClearInOutPoints())},
        {"markers/set_marker", SLOT(addMarker())},
        {"markers/clear_marker", SLOT(clearMarker())},
        {"markers/next_marker", SLOT(goToNextMarker())},
        {"markers/previous_marker", SLOT(goToPreviousMarker())},
        {"marks/mark_in_point", SLOT(setTrimInPoint())},
        {"marks/clear_mark_in_point", SLOT(clearMarkInPoint())},
        {"marks/mark_out_point", SLOT(setTrimOutPoint())},
        {"marks/clear_mark_out_point", SLOT(clearMarkOutPoint())},
        {"misc/lock_dockable_windows", SLOT(onLockDockableWindows())},
        {"misc/reset_layout", SLOT(onResetLayout())},
        {"misc/toggle_full_screen", SLOT(onToggleFullScreen())},
        {"playback/toggle_aspect_ratio", SLOT(onToggleAspectRatio())},
        {"misc/increase_icon_size", SLOT(onIncreaseIconSize())},
        {"misc/decrease_icon_size", SLOT(onDecreaseIconSize())},
        {"zuredi/refresh_thumbnails", SLOT(onRefreshThumbnails())},
        {"settings", SLOT(onShowSettingsDialog())},
        {"misc/insert_timecode", SLOT(onInsertTimecode())},
    };
    // An unregistered key costs only a logged warning, and the remaining rows are still connected.
    for (const auto &[key, slot] : rest)
        addAction(QLatin1String(key), slot);
}
