#include "ui/shortcuts/ShortCuts.h"
#include "LibraryLogging.h"
#include "ui/shortcuts/KeySequences.h"
#include "ui/shortcuts/ShortCutsPrivate.h"

#include <QAction>
#include <QDebug>
#include <QPixmap>

// The registry's private part

ShortCuts::ShortCutsPrivate::ShortCutsPrivate(ShortCuts *owner)
    : QObject(owner)
    , q(owner)
    , shortcutsKey("shortcuts")
    , toolbarsKey("toolbars")
{
    registerDefaults();
}

QAction *ShortCuts::ShortCutsPrivate::registerCommand(const QString &id, const QString &text,
    const QString &description, const QIcon &icon, const QList<QKeySequence> &keys, bool editable)
{
    if (icon.isNull())
        qCDebug(lcLibrary).noquote() << "No icon for shortcut action: " + id;

    auto *action = new QAction(this);
    action->setText(text);
    action->setIcon(icon);

    ShortCut record(keys, action);
    record.commandId = id;
    record.commandName = text;
    record.commandDescription = description;
    record.editable = editable;

    applyStored(record);
    records.append(record);
    return action;
}

void ShortCuts::ShortCutsPrivate::applyStored(ShortCut &record)
{
    QAction *action = record.action();
    const QList<QKeySequence> keys = record.defaultKeySeqs();
    Settings *settings = Settings::instance();
    const Settings::Key key = overrideKey(record.id());
    const QVariant stored = settings->value(key, QVariant());
    bool isList = false;
    const QVariantList items = KeySequences::storedItems(stored, &isList);
    if (!stored.isValid() || !isList) {
        action->setShortcuts(keys);
        record.setCurrentKeySeqs(keys);
    } else if (items.isEmpty()) {
        action->setShortcuts(QList<QKeySequence>());
        record.setCurrentKeySeqs(QList<QKeySequence>());
        qCDebug(lcLibrary) << "ShortCuts: user shortcut for:" << record.id() << "(removed)";
    } else {
        QList<QKeySequence> userKeys;
        for (const QVariant &item : items) {
            if (item.userType() == QMetaType::QKeySequence) {
                const QKeySequence sequence = item.value<QKeySequence>();
                if (KeySequences::isUsable(sequence))
                    userKeys << sequence;
            } else if (item.userType() == QMetaType::QString) {
                const QKeySequence sequence = KeySequences::parse(item.toString(), QKeySequence::PortableText);
                if (sequence.isEmpty())
                    qCWarning(lcLibrary).noquote()
                        << "failed to construct key sequence from string:" << item.toString();
                else
                    userKeys << sequence;
            }
        }
        qCDebug(lcLibrary) << "ShortCuts: user shortcut for:" << record.id() << userKeys;
        if (userKeys == keys) {
            qCDebug(lcLibrary) << "ShortCuts: user shortcut matches default. clearing setting.";
            settings->remove(key);
            action->setShortcuts(keys);
            record.setCurrentKeySeqs(keys);
        } else {
            action->setShortcuts(userKeys);
            record.setCurrentKeySeqs(userKeys);
        }
    }
}

int ShortCuts::ShortCutsPrivate::indexOf(const QString &id) const
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).id() == id)
            return i;
    }
    return -1;
}

Settings::Key ShortCuts::ShortCutsPrivate::overrideKey(const QString &id) const
{
    return shortcutsKey + Settings::Key(id);
}

Settings::Key ShortCuts::ShortCutsPrivate::toolbarKey(int toolbar) const
{
    return shortcutsKey + toolbarsKey + Settings::Key(QString::number(toolbar));
}

QStringList ShortCuts::ShortCutsPrivate::toolbarIds(int toolbar) const
{
    QStringList ids;
    for (const ShortCut &record : q->getShortCutsForToolbar(toolbar))
        ids << record.id();
    return ids;
}

void ShortCuts::ShortCutsPrivate::storeToolbar(int toolbar, const QStringList &ids)
{
    storeList(toolbarKey(toolbar), ids);
}

void ShortCuts::ShortCutsPrivate::storeList(const Settings::Key &key, const QStringList &list)
{
    // The settings skip a value equal to the stored one after conversion, and a list of another
    // form can be: a list of key sequences equals any list of texts that are no keys.
    Settings *settings = Settings::instance();
    const QVariant stored = settings->value(key, QVariant());
    if (stored.isValid() && stored.userType() != QMetaType::QStringList)
        settings->remove(key);
    settings->setValue(key, list);
}

// The registry

ShortCuts::ShortCuts(QObject *parent)
    : QObject(parent)
    , d(new ShortCutsPrivate(this))
{
}

// The private object and the actions are children of the registry.
ShortCuts::~ShortCuts() = default;

ShortCuts *ShortCuts::instance()
{
    static ShortCuts registry;
    return &registry;
}

int ShortCuts::control()
{
    return Qt::ControlModifier;
}

bool ShortCuts::createAction(
    const QString &id, const QString &text, const QString &description, const QIcon &icon, const QKeySequence &key)
{
    return createAction(id, text, description, icon, QList<QKeySequence> {key});
}

bool ShortCuts::createAction(const QString &id, const QString &text, const QString &description, const QIcon &icon,
    const QList<QKeySequence> &keys)
{
    d->registerCommand(id, text, description, icon, keys, true);
    return true;
}

QIcon ShortCuts::createIcon(const QString &activePath, const QString &normalPath, const QString &selectedPath)
{
    const auto load = [](const QString &path) {
        QPixmap pixmap;
        if (!path.isEmpty() && !pixmap.load(path))
            qCWarning(lcLibrary).noquote() << "Icon: " + path + " not found!";
        return pixmap;
    };
    const QPixmap normal = load(normalPath);
    const QPixmap active = load(activePath);
    const QPixmap selected = load(selectedPath);
    QIcon icon;
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    if (!active.isNull())
        icon.addPixmap(active, QIcon::Active, QIcon::Off);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected, QIcon::Off);
    return icon;
}

void ShortCuts::setAction(const QString &id, const QString &text, const QString &description, const QIcon &icon,
    const QList<QKeySequence> &keys)
{
    const int index = d->indexOf(id);
    if (index < 0)
        return;
    ShortCut record = d->records.at(index);
    const bool changed = record.currentKeySeqs() != keys;
    if (changed)
        qCDebug(lcLibrary) << "ShortCuts: changing shortcuts for" << id << "from" << record.currentKeySeqs() << "to"
                           << keys;

    record.setCurrentKeySeqs(keys);
    record.commandName = text;
    record.commandDescription = description;
    record.action()->setIcon(icon);
    record.action()->setShortcuts(keys);
    d->records[index] = record;

    if (!changed)
        return;
    const Settings::Key key = d->overrideKey(id);
    if (record.currentKeySeqs() == record.defaultKeySeqs()) {
        qCDebug(lcLibrary) << "ShortCuts: clearing shortcuts for" << id << "restoring default of"
                           << record.defaultKeySeqs();
        Settings::instance()->remove(key);
    } else {
        qCDebug(lcLibrary) << "ShortCuts: saving new shortcuts for" << id << record.currentKeySeqs();
        // A string list: the form every store gives back.
        d->storeList(key, KeySequences::portableTexts(record.currentKeySeqs()));
    }
}

QAction *ShortCuts::getAction(const QString &id) const
{
    const int index = d->indexOf(id);
    if (index < 0) {
        qCWarning(lcLibrary).noquote() << "Could not find a shortcut defined for " + id;
        return nullptr;
    }
    return d->records.at(index).action();
}

QList<ShortCut> ShortCuts::getAllShortCuts() const
{
    return d->records;
}

ShortCut ShortCuts::getShortCutByID(const QString &id) const
{
    const int index = d->indexOf(id);
    return index < 0 ? ShortCut() : d->records.at(index);
}

ShortCut ShortCuts::getShortCutByKey(const QKeySequence &key) const
{
    for (const ShortCut &record : qAsConst(d->records)) {
        if (record.action() && record.action()->shortcuts().contains(key))
            return record;
    }
    return ShortCut();
}

ShortCut ShortCuts::getShortCutForAction(const QAction *action) const
{
    for (const ShortCut &record : qAsConst(d->records)) {
        if (action && record.action() == action)
            return record;
    }
    return ShortCut();
}

bool ShortCuts::available(const QKeySequence &key) const
{
    return getShortCutByKey(key).isEmpty();
}

bool ShortCuts::reserved(const QKeySequence &key) const
{
    const ShortCut record = getShortCutByKey(key);
    return !record.isEmpty() && !record.isEditable();
}

void ShortCuts::setReserved(const QString &id, bool reserved)
{
    const int index = d->indexOf(id);
    if (index >= 0)
        d->records[index].editable = !reserved;
}

void ShortCuts::setAllowOnToolbar(const QString &id, bool allow)
{
    const int index = d->indexOf(id);
    if (index >= 0)
        d->records[index].allowOnToolbar = allow;
}

void ShortCuts::removeShortCut(const QString &id)
{
    const int index = d->indexOf(id);
    if (index < 0 || !d->records.at(index).isValid())
        return;
    delete d->records.at(index).action();
    d->records.removeAt(index);
}

QList<ShortCut> ShortCuts::getShortCutsForToolbar(int toolbar) const
{
    const QVariant stored = Settings::instance()->value(d->toolbarKey(toolbar), QVariant());
    bool isList = false;
    const QVariantList items = KeySequences::storedItems(stored, &isList);
    QList<ShortCut> result;
    for (const QVariant &item : items) {
        if (item.userType() != QMetaType::QString)
            continue;
        const ShortCut record = getShortCutByID(item.toString());
        if (record.isValid())
            result << record;
    }
    return result;
}

void ShortCuts::assignToToolbarAtEnd(int toolbar, const QString &id)
{
    const ShortCut record = getShortCutByID(id);
    if (!record.isValid() || !record.allowOnToolbar)
        return;
    QStringList ids = d->toolbarIds(toolbar);
    ids.removeAll(id);
    ids << id;
    d->storeToolbar(toolbar, ids);
}

void ShortCuts::assignToToolbarBefore(int toolbar, const QString &id, const QString &beforeId)
{
    const ShortCut record = getShortCutByID(id);
    if (!record.isValid() || !record.allowOnToolbar || id == beforeId)
        return;
    QStringList ids;
    if (!getShortCutByID(beforeId).isValid())
        ids << id;
    for (const QString &other : d->toolbarIds(toolbar)) {
        if (other == id)
            continue;
        if (other == beforeId)
            ids << id;
        ids << other;
    }
    d->storeToolbar(toolbar, ids);
}

void ShortCuts::removeFromToolbar(int toolbar, const QString &id)
{
    if (!getShortCutByID(id).isValid())
        return;
    QStringList ids = d->toolbarIds(toolbar);
    ids.removeAll(id);
    if (ids.isEmpty())
        Settings::instance()->remove(d->toolbarKey(toolbar));
    else
        d->storeToolbar(toolbar, ids);
}

void ShortCuts::removeShortCutsForToolbar(int toolbar)
{
    Settings::instance()->remove(d->toolbarKey(toolbar));
}

void ShortCuts::readStored()
{
    for (ShortCut &record : d->records) {
        if (record.action())
            d->applyStored(record);
    }
}

void ShortCuts::reset()
{
    Settings *settings = Settings::instance();
    for (ShortCut &record : d->records) {
        if (QAction *action = record.action())
            action->setShortcuts(record.defaultKeySeqs());
        record.setCurrentKeySeqs(record.defaultKeySeqs());
        settings->remove(d->overrideKey(record.id()));
    }
    // Removing a group takes what lies beneath it only in the local file; the database store
    // removes exact keys, so every key below the group is removed by name as well.
    const Settings::Key toolbars = d->shortcutsKey + d->toolbarsKey;
    for (const Settings::Key &name : settings->keys(toolbars))
        settings->remove(toolbars + name);
    for (const Settings::Key &name : settings->keys(d->shortcutsKey))
        settings->remove(d->shortcutsKey + name);
    settings->remove(toolbars);
    settings->remove(d->shortcutsKey);
}
