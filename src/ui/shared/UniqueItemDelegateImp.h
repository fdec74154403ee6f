#pragma once

#include "UniqueItemDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

class WarningIcon;

class UniqueItemDelegateImp : public UniqueItemDelegate
{
    Q_OBJECT

public:
    explicit UniqueItemDelegateImp(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Why the name being edited is refused; empty when it is not.
    QString validationText() const;

public slots:
    void onNameEdited(const QString &name);
    void onCheckName();

private:
    // The editor is made in a const call; what it edits is the state of the one open editor.
    mutable QString m_name;
    mutable QStringList m_names;
    mutable QTimer m_timer;
    mutable QPointer<WarningIcon> m_warning;
};
