#pragma once

#include "util/core/Maybe.h"

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {
class MediaSpaceData;
}
namespace Util {
class MountPoint;
}

namespace Ingest {

// One place a job output is written to: a media space, a folder inside it and a file name.
class JobOutputLocationData
{
public:
    JobOutputLocationData() = default;

    QUuid mediaSpaceID() const { return m_mediaSpaceID; }
    void setMediaSpaceID(const QUuid &id) { m_mediaSpaceID = id; }
    int mediaSpaceDatabaseID() const { return m_mediaSpaceDatabaseID; }
    void setMediaSpaceDatabaseID(int id) { m_mediaSpaceDatabaseID = id; }
    QString mediaSpaceName() const { return m_mediaSpaceName; }
    void setMediaSpaceName(const QString &name) { m_mediaSpaceName = name; }
    QString directory() const { return m_directory; }
    // Stored cleaned (a relative folder ending with "/", or empty). The server takes it as a
    // folder inside the media space, so one with a ".." segment is refused with a warning and
    // the directory stays empty: the space's own folder.
    void setDirectory(const QString &directory);
    QString filename() const { return m_filename; }
    void setFilename(const QString &filename) { m_filename = filename; }
    Maybe<bool> updatePMR() const { return m_updatePMR; }
    void setUpdatePMR(bool update) { m_updatePMR.set(update); }

    // The space's UUID, name and database id; the folder, file name and PMR flag stay.
    void setMediaSpaceData(const Qorm::MediaSpaceData &space);
    void setMediaSpaceData(const Util::MountPoint &mountPoint);

    QVariant toJSON() const;
    // Clears the location first; always true.
    bool fromJSON(const QVariant &value);
    void clear() { *this = JobOutputLocationData(); }

    bool operator==(const JobOutputLocationData &other) const;
    bool operator!=(const JobOutputLocationData &other) const { return !(*this == other); }

private:
    QUuid m_mediaSpaceID;
    int m_mediaSpaceDatabaseID = -1;
    QString m_mediaSpaceName;
    QString m_directory;
    QString m_filename;
    Maybe<bool> m_updatePMR;
};

} // namespace Ingest
