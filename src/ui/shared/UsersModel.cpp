#include "ui/shared/UsersModel.h"

#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"

#include "util/thread/BackgroundCall.h"

#include <QImage>
#include <QMap>
#include <QSet>

class UsersModel::UsersModelPrivate : public QObject
{
public:
    explicit UsersModelPrivate(UsersModel *model)
        : QObject(model)
        , model(model)
    {
    }

    const Qorm::UserData &userAtDisplayPosition(int position) const;
    QImage thumbnail(const Qorm::UserData &user);
    void fetch(const QString &userName, const QString &thumbnailID);
    void pictureArrived(const QString &userName, const QImage &picture);

    UsersModel *model;
    QList<Qorm::UserData> allUsers;
    bool editable = false;
    QStringList enabledUsers;
    QMap<QString, QImage> thumbnails;
    // User names whose picture is being fetched or could not be: the default one shows.
    QSet<QString> asked;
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

namespace {

QImage fitted(QImage picture)
{
    const QImage &fallback = defaultPicture();
    if (!fallback.isNull() && (picture.width() > fallback.width() || picture.height() > fallback.height()))
        picture = picture.scaled(fallback.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace

QImage UsersModel::UsersModelPrivate::thumbnail(const Qorm::UserData &user)
{
    const auto cached = thumbnails.constFind(user.userName());
    if (cached != thumbnails.constEnd())
        return cached.value();
    const QImage picture = user.thumbnail();
    if (picture.isNull()) {
        // Fetched at most once per user name, in the background; the default picture shows
        // until it has come.
        if (!user.thumbnailID().isEmpty() && !asked.contains(user.userName()))
            fetch(user.userName(), user.thumbnailID());
        return defaultPicture();
    }
    const QImage shown = fitted(picture);
    thumbnails.insert(user.userName(), shown);
    return shown;
}

void UsersModel::UsersModelPrivate::fetch(const QString &userName, const QString &thumbnailID)
{
    asked.insert(userName);
    Thread::readPictureInBackground(
        this,
        [thumbnailID] {
            QImage picture = QormAPI::getThumbnailImage(thumbnailID);
            return picture.isNull() ? picture : fitted(picture);
        },
        [this, userName](const QImage &picture) { pictureArrived(userName, picture); });
}

void UsersModel::UsersModelPrivate::pictureArrived(const QString &userName, const QImage &picture)
{
    if (picture.isNull())
        return;
    thumbnails.insert(userName, picture);
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (userAtDisplayPosition(row).userName() == userName) {
            const QModelIndex at = model->index(row, 0);
            emit model->dataChanged(at, at, {Qt::DecorationRole});
        }
    }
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
