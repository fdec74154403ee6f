/*
 * Binds a fixed set of logging shortcuts to a widget and carries them out on whichever log or
 * marker list currently exists. Binding hands the shared actions to the widget and connects them
 * to the slots here; the lists are looked up anew at each trigger, so none is held between calls.
 * Ratings go through the undo stack, while navigation and comment editing call the lists directly.
 */
#include "ui/loggingactions/LoggingPanelActionHandler.h"

#include "model/logging/LogList.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/markers/MarkerList.h"
#include "model/undo/QormUndoStack.h"
#include "ui/shortcuts/ShortCuts.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

class LoggingPanelActionHandler::LoggingPanelActionHandlerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit LoggingPanelActionHandlerPrivate(LoggingPanelActionHandler *owner)
        : QObject(owner)
        , owner(owner)
    {
    }

    // Not owned.
    QPointer<QWidget> widget;
    LoggingPanelActionHandler *owner;
};

LoggingPanelActionHandler::LoggingPanelActionHandler()
    : QObject(nullptr)
    , d(new LoggingPanelActionHandlerPrivate(this))
{
}

// The private object is a QObject child of this handler and is deleted with it.
LoggingPanelActionHandler::~LoggingPanelActionHandler() = default;

void LoggingPanelActionHandler::setWidget(QWidget *widget)
{
    d->widget = widget;
    using Slot = void (LoggingPanelActionHandler::*)();
    // Pairs each action id with its slot; a further shortcut needs a row here and a member slot.
    static const struct
    {
        const char *id;
        Slot slot;
    } commands[] = {
        {"logging/previous_log_entry", &LoggingPanelActionHandler::previousEntry},
        {"logging/next_log_entry", &LoggingPanelActionHandler::nextEntry},
        {"logging/edit_comment", &LoggingPanelActionHandler::editComment},
        {"logging/set_rating_to_1", &LoggingPanelActionHandler::setRating1},
        {"logging/set_rating_to_2", &LoggingPanelActionHandler::setRating2},
        {"logging/set_rating_to_3", &LoggingPanelActionHandler::setRating3},
        {"logging/set_rating_to_4", &LoggingPanelActionHandler::setRating4},
        {"logging/set_rating_to_5", &LoggingPanelActionHandler::setRating5},
    };
    for (const auto &command : commands) {
        QAction *action = ShortCuts::instance()->getAction(QLatin1String(command.id));
        // A null widget or an unknown id skips only that row.
        if (!widget || !action)
            continue;
        widget->addAction(action);
        // Once per action, however often the handler is bound.
        connect(action, &QAction::triggered, this, command.slot, Qt::UniqueConnection);
    }
}

QWidget *LoggingPanelActionHandler::widget() const
{
    // Null once the widget has been destroyed, since a QPointer holds it.
    return d->widget;
}

void LoggingPanelActionHandler::previousEntry()
{
    if (Logging::LogList *list = Logging::LogList::instance())
        list->goToPreviousEntry();
}

void LoggingPanelActionHandler::nextEntry()
{
    if (Logging::LogList *list = Logging::LogList::instance())
        list->goToNextEntry(Logging::LogList::NextOrCreate);
}

void LoggingPanelActionHandler::editComment()
{
    Logging::LogList *logs = Logging::LogList::instance();
    // The log list comes first: with both lists visible, only its comment is edited.
    if (logs && logs->isVisible()) {
        logs->editComment();
        return;
    }
    Markers::MarkerList *markers = Markers::MarkerList::instance();
    if (markers && markers->isVisible())
        markers->editComment();
}

void LoggingPanelActionHandler::setRating(int rating)
{
    Logging::LogList *list = Logging::LogList::instance();
    if (!list)
        return;
    const int row = list->currentRow();
    // Must precede the unsigned cast below, which would turn -1 into a huge index.
    if (row < 0)
        return;
    const Logging::LogListEntry entry = list->at(unsigned(row));
    if (!entry.valid())
        return;
    // The entry's colour goes into the command together with the new rating.
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), rating, entry.color(-1)));
}

// One slot per rating, because Qt::UniqueConnection works with member functions but not with
// lambdas that could carry the number.
void LoggingPanelActionHandler::setRating1()
{
    setRating(1);
}

void LoggingPanelActionHandler::setRating2()
{
    setRating(2);
}

void LoggingPanelActionHandler::setRating3()
{
    setRating(3);
}

void LoggingPanelActionHandler::setRating4()
{
    setRating(4);
}

void LoggingPanelActionHandler::setRating5()
{
    setRating(5);
}

#include "LoggingPanelActionHandler.moc"
