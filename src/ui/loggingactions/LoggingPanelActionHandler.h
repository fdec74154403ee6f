#pragma once

#include <QObject>

class QWidget;

// Gives eight logging commands of the shortcut registry (previous and next log entry, edit
// comment, rating 1 to 5) their effect: their actions are added to a target widget, so their
// keys work while its window is active, and each is carried out on the log list or the marker
// list the panels register, the ratings through the undo stack. Without a registered list a
// command does nothing. GUI thread only.
class LoggingPanelActionHandler : public QObject
{
    Q_OBJECT
public:
    class LoggingPanelActionHandlerPrivate;

    LoggingPanelActionHandler();
    ~LoggingPanelActionHandler() override;

    // The actions stay the registry's; a second call adds the same actions to another widget.
    // A null widget binds nothing.
    void setWidget(QWidget *widget);
    QWidget *widget() const;

public slots:
    virtual void previousEntry();
    virtual void nextEntry();
    virtual void editComment();
    virtual void setRating1();
    virtual void setRating2();
    virtual void setRating3();
    virtual void setRating4();
    virtual void setRating5();

private:
    void setRating(int rating);

    LoggingPanelActionHandlerPrivate *d;
};
