#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

namespace Qorm {
class UserData;
}

// A one-column list of the system's users with their names and pictures, for choosing members:
// while editable every user with a check box, the checked ones being the enabled users; while
// read-only only the enabled users, in the order of all users, without check boxes.
class UsersModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit UsersModel(QObject *parent = nullptr);
    ~UsersModel() override;

    // Taken only while the model holds no users.
    void setAllUsers(const QList<Qorm::UserData> &users);
    QStringList enabledUsers() const;
    void setEnabledUsers(const QStringList &names);
    void setEditable(bool editable);
    bool editable() const;
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Display: the user name; decoration: the picture (QImage); check state while editable.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The check state enables or disables the user; every role reports the index changed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    class UsersModelPrivate;

private:
    UsersModelPrivate *d;
};
