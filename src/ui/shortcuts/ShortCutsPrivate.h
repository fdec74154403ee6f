#pragma once

#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QList>
#include <QObject>

class QAction;

// The records and actions of a registry. Its class name is the translation context of the
// default commands' texts.
class ShortCuts::ShortCutsPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ShortCutsPrivate(ShortCuts *owner);

    // Makes the action, applies the stored override and appends the record; the new action.
    QAction *registerCommand(const QString &id, const QString &text, const QString &description, const QIcon &icon,
        const QList<QKeySequence> &keys, bool editable);

    // Gives the record and its action the stored override of its id, or its defaults without
    // one; an override equal to the defaults is removed.
    void applyStored(ShortCut &record);

    // The position of the first record with the id, -1 for none.
    int indexOf(const QString &id) const;
    Settings::Key overrideKey(const QString &id) const;
    Settings::Key toolbarKey(int toolbar) const;
    QStringList toolbarIds(int toolbar) const;
    void storeToolbar(int toolbar, const QStringList &ids);
    // Stores the list as a string list, replacing a value of any other form.
    void storeList(const Settings::Key &key, const QStringList &list);

    ShortCuts *q;
    // Made once, with the default policy: a new program version drops overrides and toolbars.
    const Settings::Key shortcutsKey;
    const Settings::Key toolbarsKey;
    QList<ShortCut> records;

private:
    void registerDefaults();
};
