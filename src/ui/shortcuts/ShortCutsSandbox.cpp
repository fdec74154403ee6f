#include "ui/shortcuts/ShortCutsSandbox.h"
#include "LibraryLogging.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"

#include <QAction>
#include <QDebug>
#include <QPointer>

struct ShortCutsSandbox::Private
{
    QMap<QString, ShortCut> sandbox;
    const ShortCut invalid;
    ShortCutsSandbox *owner = nullptr;
    QPointer<QormToolbar> toolbar;
};

ShortCutsSandbox::ShortCutsSandbox(QormToolbar *toolbar, QObject *parent)
    : QObject(parent)
    , d(new Private {{}, ShortCut(), this, toolbar})
{
    ShortCuts *registry = ShortCuts::instance();
    QStringList onToolbar;
    if (toolbar) {
        for (const ShortCut &record : registry->getShortCutsForToolbar(toolbar->getId()))
            onToolbar << record.id();
    }
    for (ShortCut record : registry->getAllShortCuts()) {
        if (toolbar && onToolbar.contains(record.id()))
            record.onToolbar = true;
        d->sandbox.insert(record.id(), record);
    }
}

ShortCutsSandbox::~ShortCutsSandbox()
{
    disconnect(this, &ShortCutsSandbox::shortCutsChanged, nullptr, nullptr);
    delete d;
}

void ShortCutsSandbox::setShortCut(const ShortCut &record)
{
    if (record.id().isEmpty()) {
        qCWarning(lcLibrary) << "ShortCutsSandbox::addShortCut: tried to add a shortcut without an id";
        return;
    }
    d->sandbox.insert(record.id(), record);
    emit shortCutsChanged();
}

void ShortCutsSandbox::removeShortCut(const QString &id)
{
    if (!d->sandbox.remove(id)) {
        qCWarning(lcLibrary) << "ShortCutsSandbox::removeShortCut: tried to remove an unknown shortcut" << id;
        return;
    }
    emit shortCutsChanged();
}

const ShortCut &ShortCutsSandbox::getShortCut(const QString &id) const
{
    const auto it = d->sandbox.constFind(id);
    return it == d->sandbox.constEnd() ? d->invalid : it.value();
}

const ShortCut &ShortCutsSandbox::getShortCutByKey(const QKeySequence &key) const
{
    for (auto it = d->sandbox.constBegin(); it != d->sandbox.constEnd(); ++it) {
        if (it.value().currentKeySeqs().contains(key))
            return it.value();
    }
    return d->invalid;
}

QMap<QString, ShortCut> &ShortCutsSandbox::getShortCutMap() const
{
    return d->sandbox;
}

QList<ShortCut> ShortCutsSandbox::getShortCutList() const
{
    return d->sandbox.values();
}

void ShortCutsSandbox::applyChanges()
{
    ShortCuts *registry = ShortCuts::instance();
    QormToolbar *toolbar = d->toolbar;

    // Commands taken out of the copy.
    for (const ShortCut &record : registry->getAllShortCuts()) {
        if (getShortCut(record.id()).isValid())
            continue;
        if (toolbar) {
            if (QAction *action = registry->getAction(record.id())) {
                toolbar->removeShortcutAction(action);
                registry->removeFromToolbar(toolbar->getId(), record.id());
            }
        }
        registry->removeShortCut(record.id());
    }

    // Changed commands, and commands only the copy knows.
    for (const ShortCut &record : qAsConst(d->sandbox)) {
        if (QAction *action = registry->getAction(record.id())) {
            registry->setAction(
                record.id(), record.name(), record.description(), action->icon(), record.currentKeySeqs());
            continue;
        }
        if (!registry->createAction(record.id(), record.name(), record.description(), QIcon(), QKeySequence()))
            continue;
        registry->setReserved(record.id(), !record.isEditable());
        registry->setAllowOnToolbar(record.id(), record.allowOnToolbar);
        QAction *created = registry->getAction(record.id());
        registry->setAction(record.id(), record.name(), record.description(), created ? created->icon() : QIcon(),
            record.currentKeySeqs());
    }

    if (!toolbar)
        return;
    for (const ShortCut &record : qAsConst(d->sandbox)) {
        QAction *action = registry->getAction(record.id());
        if (!action)
            continue;
        const bool shown = toolbar->actions().contains(action);
        if (shown && !record.onToolbar) {
            toolbar->removeShortcutAction(action);
            registry->removeFromToolbar(toolbar->getId(), record.id());
        } else if (!shown && record.onToolbar && registry->getShortCutByID(record.id()).allowOnToolbar) {
            // A button the stored list would not keep is not shown either.
            toolbar->addShortcutAction(action);
            registry->assignToToolbarAtEnd(toolbar->getId(), record.id());
        }
    }
}
