#pragma once

#include "ui/shortcuts/ShortCut.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;

// The keyboard commands of the program: one action per command id, with the user's own keys
// kept in the settings ("shortcuts/<id>") and the contents of each toolbar kept as a list of
// ids ("shortcuts/toolbars/<index>"). Built with the default commands; the program uses the
// one instance() holds. GUI thread only.
class ShortCuts : public QObject
{
    Q_OBJECT
public:
    class ShortCutsPrivate;

    // A complete registry with its own default commands.
    explicit ShortCuts(QObject *parent = nullptr);
    ~ShortCuts() override;

    static ShortCuts *instance();
    // The modifier that commands built at run time combine with their keys.
    static int control();

    // Registers a command (editable) whose defaults are the one key, also when it is empty.
    // A stored override of the id replaces the defaults at once. Always true.
    bool createAction(
        const QString &id, const QString &text, const QString &description, const QIcon &icon, const QKeySequence &key);
    bool createAction(const QString &id, const QString &text, const QString &description, const QIcon &icon,
        const QList<QKeySequence> &keys);
    // An icon of up to three pictures (an empty path gives none): active, normal and selected.
    QIcon createIcon(const QString &activePath, const QString &normalPath, const QString &selectedPath);
    // Changes a command; when its keys changed, saves them as the user's override, or clears
    // the override when they are the defaults again.
    void setAction(const QString &id, const QString &text, const QString &description, const QIcon &icon,
        const QList<QKeySequence> &keys);

    // Lookups give the first record that matches, in registration order, or an invalid one.
    QAction *getAction(const QString &id) const;
    QList<ShortCut> getAllShortCuts() const;
    ShortCut getShortCutByID(const QString &id) const;
    // Looks among the keys of the actions themselves, every one of each action.
    ShortCut getShortCutByKey(const QKeySequence &key) const;
    ShortCut getShortCutForAction(const QAction *action) const;
    bool available(const QKeySequence &key) const;
    bool reserved(const QKeySequence &key) const;

    void setReserved(const QString &id, bool reserved);
    void setAllowOnToolbar(const QString &id, bool allow);
    // Deletes the command's action (which takes it off every widget); its override stays stored.
    void removeShortCut(const QString &id);

    // The commands stored for the toolbar, left to right; ids that name no command are left out.
    QList<ShortCut> getShortCutsForToolbar(int toolbar) const;
    // The toolbar operations skip ids that name no command, and commands not allowed there.
    void assignToToolbarAtEnd(int toolbar, const QString &id);
    void assignToToolbarBefore(int toolbar, const QString &id, const QString &beforeId);
    void removeFromToolbar(int toolbar, const QString &id);
    void removeShortCutsForToolbar(int toolbar);

    // Every command takes its stored override again (its defaults without one): for settings
    // whose values were read after the commands were registered.
    void readStored();

    // Default keys for every command; every override and toolbar list is removed.
    void reset();

private:
    Q_DISABLE_COPY(ShortCuts)
    ShortCutsPrivate *d;
};
