#include "ui/shared/MediaDirModel.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "util/network/Network.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QStyle>

namespace {

// The application style's folder pictures, as offsets from its first custom standard pixmap.
enum FolderPicture {
    HighlightedFolder = 1,
    HighlightedEmptyFolder = 3,
    Folder = 5,
    EmptyFolder = 7,
    Server = 9,
    HighlightedServer = 10,
    DevicePicture = 12,
};

const qint64 volumeRootsLifeMs = 2000;

QVariant stylePicture(FolderPicture picture)
{
    return QApplication::style()->standardPixmap(QStyle::StandardPixmap(QStyle::SP_CustomBase + picture));
}

} // namespace

MediaDirModel::MediaDirModel(QObject *parent)
    : QFileSystemModel(parent)
{
    setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
}

MediaDirModel::~MediaDirModel() = default;

QVariant MediaDirModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return QFileSystemModel::data(index, role);

    QString path = filePath(index);
    QFileInfo info(path);
    // A drive name ("C:") is examined as its root.
    if (info.isDir() && path.size() == 2) {
        path += QLatin1Char('/');
        info = QFileInfo(path);
    }
    const bool volumeRoot = info.isRoot() || isVolumeRoot(info);

    if (role == Qt::DecorationRole) {
        if (DevicesMonitor::instance()->dirIsDeviceRoot(QDir(info.absoluteFilePath())))
            return stylePicture(DevicePicture);
        const bool highlighted = isHighlighted(index);
        if (volumeRoot) {
            if (isRemote(info, path))
                return stylePicture(highlighted ? HighlightedServer : Server);
            return QFileSystemModel::data(index, role);
        }
        if (hasSubfolders(index))
            return stylePicture(highlighted ? HighlightedFolder : Folder);
        return stylePicture(highlighted ? HighlightedEmptyFolder : EmptyFolder);
    }
    if (volumeRoot)
        return volumeName(info, path);
    return QFileSystemModel::data(index, role);
}

bool MediaDirModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != HighlightRole)
        return QFileSystemModel::setData(index, value, role);
    m_highlightRow = index.row();
    m_highlightColumn = index.column();
    m_highlightId = index.internalId();
    m_highlightModel = index.model();
    return true;
}

bool MediaDirModel::isHighlighted(const QModelIndex &index) const
{
    return index.row() == m_highlightRow && index.column() == m_highlightColumn && index.internalId() == m_highlightId
        && index.model() == m_highlightModel;
}

bool MediaDirModel::hasSubfolders(const QModelIndex &index) const
{
    // The base answers yes for every folder; once the folder's entries are in, they tell.
    if (canFetchMore(index))
        return hasChildren(index);
    return rowCount(index) > 0;
}

bool MediaDirModel::isVolumeRoot(const QFileInfo &info) const
{
    if (!m_volumeRootsAge.isValid() || m_volumeRootsAge.elapsed() > volumeRootsLifeMs) {
        const QStringList roots = Network::volumeRoots();
        m_volumeRoots = QSet<QString>(roots.begin(), roots.end());
        m_volumeRootsAge.start();
    }
    return m_volumeRoots.contains(QDir::cleanPath(info.absoluteFilePath()));
}

bool MediaDirModel::isRemote(const QFileInfo &info, const QString &path) const
{
    const auto cached = m_remoteCache.constFind(path);
    if (cached != m_remoteCache.constEnd())
        return cached.value();
    const bool remote = Network::isRemoteDrive(info);
    m_remoteCache.insert(path, remote);
    return remote;
}

QString MediaDirModel::volumeName(const QFileInfo &info, const QString &path) const
{
    if (!m_volumeNameCache.contains(path))
        m_volumeNameCache.insert(path, volumeNameFromInfo(info));
    const QString name = m_volumeNameCache.value(path);
    const Device *device = DevicesMonitor::instance()->deviceWithRootDir(QDir(path));
    if (device && !device->info().name.isEmpty())
        return QStringLiteral("%1 (%2)").arg(device->info().name, name);
    return name;
}

bool MediaDirModel::checkForDevice(const QModelIndex &index)
{
    return DevicesMonitor::instance()->checkForDevice(QDir(filePath(index)));
}

QString volumeNameFromInfo(const QFileInfo &info)
{
    if (Network::isRemoteDrive(info)) {
        const QString displayName = Network::getDisplayName(info);
        if (!displayName.isEmpty())
            return QStringLiteral("%1(%2)").arg(displayName, info.absoluteFilePath());
    }
    return info.absoluteFilePath();
}
