#pragma once

#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QMap>
#include <QSet>
#include <QString>

class QFileInfo;

// The folder tree of the media browser's folder browser: folders only, volume roots (the mount
// points) under readable names, device folders with the device picture, and one highlighted
// folder (the one the user is on) drawn in its own colour.
class MediaDirModel : public QFileSystemModel
{
    Q_OBJECT

public:
    // Sets the highlighted folder; the value is not looked at, nothing is emitted.
    static constexpr int HighlightRole = Qt::UserRole;

    explicit MediaDirModel(QObject *parent = nullptr);
    ~MediaDirModel() override;

    // Column 0 only: the further columns show nothing.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // HighlightRole marks the index; the caller repaints. Other roles go to the base.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Cached by path for the model's life.
    bool isRemote(const QFileInfo &info, const QString &path) const;
    // A volume root's name, with the device's name in front when a device has it as its root.
    QString volumeName(const QFileInfo &info, const QString &path) const;
    // Whether the folder is a device root, or has a known device's structure (and is then added
    // as a virtual device).
    bool checkForDevice(const QModelIndex &index);

private:
    bool isHighlighted(const QModelIndex &index) const;
    bool isVolumeRoot(const QFileInfo &info) const;
    bool hasSubfolders(const QModelIndex &index) const;

    // Kept by value, so that it is compared field by field and not moved along with rows.
    int m_highlightRow = -1;
    int m_highlightColumn = -1;
    quintptr m_highlightId = 0;
    const QAbstractItemModel *m_highlightModel = nullptr;
    mutable QMap<QString, bool> m_remoteCache;
    mutable QMap<QString, QString> m_volumeNameCache;
    // The mount points, read again once they are a little old: a tree's paint asks for every
    // visible row.
    mutable QSet<QString> m_volumeRoots;
    mutable QElapsedTimer m_volumeRootsAge;
};

// The name of a volume root, uncached: a remote volume's display name followed by its path in
// parentheses, else its path.
QString volumeNameFromInfo(const QFileInfo &info);
