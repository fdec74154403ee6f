#pragma once

#include "records/assets/BackupLocationData.h"
#include "records/assets/FileData.h"
#include "records/assets/LocationData.h"

#include <QFileInfo>

class QDebug;

namespace Qorm {

// A file together with every place where it lies: media-space locations where it is online,
// where it used to be and in archive spaces, its backups, and the local file on this machine.
// From them it computes the file's status and the path it can be named by. Its own marks are
// never set; the changes that matter are tracked in the file.
class FileLocationData : public SystemData
{
public:
    FileLocationData() = default;
    explicit FileLocationData(const FileData &file);
    FileLocationData(const FileData &file, const QList<LocationData> &locations,
        const QList<LocationData> &goneLocations, const QList<LocationData> &archiveLocations,
        const QList<BackupLocationData> &backupLocations);

    const FileData &fileData() const { return m_file; }
    FileData &fileData() { return m_file; }
    QList<LocationData> mediaSpaceLocations() const { return m_locations; }
    void setMediaSpaceLocations(const QList<LocationData> &locations) { m_locations = locations; }
    void addMediaSpaceLocation(const LocationData &location) { m_locations.append(location); }
    QList<LocationData> &mediaSpaceLocationsByRef() { return m_locations; }
    QList<LocationData> goneMediaSpaceLocations() const { return m_goneLocations; }
    void setGoneMediaSpaceLocations(const QList<LocationData> &locations) { m_goneLocations = locations; }
    QList<LocationData> archiveMediaSpaceLocations() const { return m_archiveLocations; }
    void setArchiveMediaSpaceLocations(const QList<LocationData> &locations) { m_archiveLocations = locations; }
    QList<BackupLocationData> backupLocations() const { return m_backupLocations; }
    void setBackupLocations(const QList<BackupLocationData> &backups) { m_backupLocations = backups; }
    QFileInfo localFile() const { return m_localFile; }
    void setLocalFile(QFileInfo localFile) { m_localFile = std::move(localFile); }

    bool isValid() const { return m_file.fileID() > 0; }
    // Online, archived, local and placeholder bits; never the proxy bits.
    unsigned int status() const;
    QString statusString() const;
    // The existing local file, else the stored user path of the first online, gone or archive
    // location.
    QString filePath() const;
    QString fileName() const;
    QString baseName() const;
    QString completeBaseName() const;
    // "name.placeholder.avi", the extension in any letter case.
    bool isTovaxPlaceholderFileName() const;
    // Forgets the database IDs of the file, its asset, every location and every backup.
    void detachFromDatabase();

    QVariant toJSON(int flags) const override;
    // The display values DisplayText adds: status, size, name and type texts. A placeholder
    // without a name shows its asset's comments when placeholderComments holds.
    void insertDisplayValues(QVariantMap &map, bool placeholderComments) const;
    // Replaces the lists; the file reads "file" (an absent one as empty); the local file stays.
    // The result is the file's reading.
    bool fromJSON(const QVariant &value) override;

protected:
    void innerClearDirty() override;

private:
    FileData m_file;
    QList<LocationData> m_locations;
    QList<LocationData> m_goneLocations;
    QList<LocationData> m_archiveLocations;
    QList<BackupLocationData> m_backupLocations;
    QFileInfo m_localFile;
};

QDebug operator<<(QDebug debug, const FileLocationData &fileLocation);

} // namespace Qorm
