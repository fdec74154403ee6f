#pragma once

#include <QToolBar>

class ModalCalls;
class QPixmap;

// The main window's toolbar of command buttons. A block of shortcut actions (registry commands
// the user chose) stands at its front, the window's own widgets behind it and a logo at its
// far end. The user reorders the buttons by dragging them and takes one off by dragging it
// away; every such change is stored as the registry's list of the toolbar's index.
class QormToolbar : public QToolBar
{
    Q_OBJECT
public:
    class QormToolbarPrivate;

    QormToolbar(QWidget *parent, int index);
    ~QormToolbar() override;

    // The index of the toolbar's stored list.
    int getId() const;
    // At the end of the block.
    void addShortcutAction(QAction *action);
    // In front of the anchor; an anchor outside the block puts the action at the block's
    // nearer end, so the block stays in one piece. A null anchor adds at the end.
    void insertShortcutAction(QAction *before, QAction *action);
    void removeShortcutAction(QAction *action);
    // The block, left to right.
    QList<QAction *> shortcutActions() const;
    // The block becomes these actions, in this order (the settings' list read again); the rest of
    // the toolbar stays as it is.
    void setShortcutActions(const QList<QAction *> &actions);
    // Stores the logo of the orientation and shows the one of the current orientation.
    void setLogo(const QPixmap &logo, Qt::Orientation orientation);

    // The drags of command buttons run through these calls; null for real drags.
    void setModalCalls(ModalCalls *calls);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Keeps the block's list free of actions that left the toolbar some other way (an action
    // deleted by the registry leaves every widget).
    void actionEvent(QActionEvent *event) override;

private:
    QormToolbarPrivate *d;
};
