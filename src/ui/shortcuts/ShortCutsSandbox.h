#pragma once

#include "ui/shortcuts/ShortCut.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QormToolbar;

// An editable copy of the registry's commands, one record per id, while the settings dialog is
// open. Nothing reaches the registry, the settings or the toolbar before applyChanges(). In a
// record of the copy, onToolbar says the command is to stand on the toolbar.
class ShortCutsSandbox : public QObject
{
    Q_OBJECT
public:
    // Copies the registry; with a toolbar, marks the commands on its stored list.
    explicit ShortCutsSandbox(QormToolbar *toolbar, QObject *parent = nullptr);
    ~ShortCutsSandbox() override;

    // Inserts or replaces the record under its id; a record without id is refused.
    void setShortCut(const ShortCut &record);
    void removeShortCut(const QString &id);
    // The references stay valid until the copy next changes: take a copy before changing it.
    const ShortCut &getShortCut(const QString &id) const;
    // The first record, in id order, whose current keys hold the key.
    const ShortCut &getShortCutByKey(const QKeySequence &key) const;
    // The copy itself, for changes in place; no signal follows them.
    QMap<QString, ShortCut> &getShortCutMap() const;
    QList<ShortCut> getShortCutList() const;
    // Writes the copy to the registry (keys, new and removed commands) and to the toolbar.
    void applyChanges();

signals:
    void shortCutsChanged();

private:
    Q_DISABLE_COPY(ShortCutsSandbox)
    struct Private;
    Private *d;
};
