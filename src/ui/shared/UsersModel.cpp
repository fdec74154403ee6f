#include "ui/shared/UsersModel.h"

#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"

#include <QImage>
#include <QMap>

class UsersModel::UsersModelPrivate : public QObject
{
public:
    explicit UsersModelPrivate(QObject *parent)
        : QObject(parent)
    {
    }

    const Qorm::UserData &userAtDisplayPosition(int position) const;
    QImage thumbnail(const Qorm::UserData &user);

    QList<Qorm::UserData> allUsers;
    bool editable = false;
    QStringList enabledUsers;
    QMap<QString, QImage> thumbnails;
};

namespace {

// Rows past the users that can be filled show this record.
const Qorm::UserData &emptyUser()
{
    static const Qorm::UserData empty;
    return empty;
}

const QImage &defaultPicture()
{
    static const QImage picture(QStringLiteral(":/users/user_small"));
    return picture;
}

} // namespace

const Qorm::UserData &UsersModel::UsersModelPrivate::userAtDisplayPosition(int position) const
{
    if (editable)
        return position >= 0 && position < allUsers.size() ? allUsers.at(position) : emptyUser();
    int count = 0;
    for (const Qorm::UserData &user : allUsers) {
        if (!enabledUsers.contains(user.userName()))
            continue;
        if (count == position)
            return user;
        ++count;
    }
    return emptyUser();
}

QImage UsersModel::UsersModelPrivate::thumbnail(const Qorm::UserData &user)
{
    const auto cached = thumbnails.constFind(user.userName());
    if (cached != thumbnails.constEnd())
        return cached.value();
    QImage picture = user.thumbnail();
    // Fetched at most once per user name: the result is cached below.
    if (picture.isNull() && !user.thumbnailID().isEmpty())
        picture = QormAPI::getThumbnailImage(user.thumbnailID());
    const QImage &fallback = defaultPicture();
    if (picture.isNull())
        return fallback;
    if (!fallback.isNull() && (picture.width() > fallback.width() || picture.height() > fallback.height()))
        picture = picture.scaled(fallback.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbnails.insert(user.userName(), picture);
    return picture;
}

UsersModel::UsersModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(new UsersModelPrivate(this))
{
}

UsersModel::~UsersModel() = default;

void UsersModel::setAllUsers(const QList<Qorm::UserData> &users)
{
    if (!d->allUsers.isEmpty())
        return;
    beginResetModel();
    d->allUsers = users;
    endResetModel();
}

QStringList UsersModel::enabledUsers() const
{
    return d->enabledUsers;
}

void UsersModel::setEnabledUsers(const QStringList &names)
{
    beginResetModel();
    d->enabledUsers = names;
    endResetModel();
}

void UsersModel::setEditable(bool editable)
{
    if (editable == d->editable)
        return;
    beginResetModel();
    d->editable = editable;
    endResetModel();
}

bool UsersModel::editable() const
{
    return d->editable;
}

void UsersModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QModelIndex UsersModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

QModelIndex UsersModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int UsersModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return d->editable ? d->allUsers.size() : d->enabledUsers.size();
}

int UsersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags UsersModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (d->editable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant UsersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    const Qorm::UserData &user = d->userAtDisplayPosition(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return user.userName();
    case Qt::DecorationRole:
        return d->thumbnail(user);
    case Qt::CheckStateRole:
        if (!d->editable)
            return QVariant();
        return int(d->enabledUsers.contains(user.userName()) ? Qt::Checked : Qt::Unchecked);
    default:
        return QVariant();
    }
}

bool UsersModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        const QString name = d->userAtDisplayPosition(index.row()).userName();
        if (value.toBool())
            d->enabledUsers.append(name);
        else
            d->enabledUsers.removeAll(name);
    }
    emit dataChanged(index, index);
    return true;
}
