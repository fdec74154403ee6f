#pragma once

#include <QStyledItemDelegate>

// An item delegate whose editor refuses a name that another row of the model already uses
// (whatever its letter case) or an empty name: a warning sign in the editor tells why, and the
// row keeps its old name.
class UniqueItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static UniqueItemDelegate *create(QObject *parent = nullptr);

protected:
    explicit UniqueItemDelegate(QObject *parent = nullptr);
};
