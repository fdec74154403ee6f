#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "records/assets/BackupLocationData.h"
#include "util/rest/JobState.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QUuid>

namespace Keb {

// One entry of a restore job: a clip (with an optional section), an image or a file, with the
// restore item id the archive server reports it under and its restore state and progress. Two
// entries are the same entry when their entry ids are equal.
class KebJobEntry
{
public:
    KebJobEntry() = default;
    explicit KebJobEntry(int entryId);
    // Null start or end: the clip's own. Times outside the clip are kept, with a warning.
    KebJobEntry(const Qorm::ClipPtr &clip, const Media::Timecode &start, const Media::Timecode &end);
    explicit KebJobEntry(const Qorm::ImagePtr &image);
    explicit KebJobEntry(const Qorm::FilePtr &file);

    bool isValid() const;
    bool operator==(const KebJobEntry &other) const { return m_entryId == other.m_entryId; }

    int entryId() const { return m_entryId; }
    void setEntryId(int id) { m_entryId = id; }

    Qorm::ClipPtr clip() const { return m_clip; }
    Qorm::ImagePtr image() const { return m_image; }
    Qorm::FilePtr file() const { return m_file; }

    // The own name, else the asset's.
    QString name() const;
    void setName(const QString &name);
    // The asset's picture as a view drawn now shows it within that box, never waiting
    // (Qorm::Asset::shownThumbnail): null while it is fetched off the GUI thread. GUI thread only.
    QImage shownThumbnail(const QSize &box = QSize()) const;
    int status() const;
    QString extension() const;

    // The stored time, else the valid clip's own, else null.
    Media::Timecode start() const;
    Media::Timecode end() const;
    void setStart(const Media::Timecode &start);
    void setEnd(const Media::Timecode &end);
    Media::TimecodePeriod period() const;
    // The stored times, null where the clip's own apply.
    Media::Timecode storedStart() const { return m_start; }
    Media::Timecode storedEnd() const { return m_end; }

    int preferredBackupID() const { return m_preferredBackupId; }
    void setPreferredBackupID(int id) { m_preferredBackupId = id; }
    Qorm::BackupLocationData getPreferredBackup() const;
    QList<Qorm::BackupLocationData> getBackups() const;
    bool hasBackups() const;
    QString getOriginalSpaceName() const;

    QUuid kebRestoreItemId() const { return m_restoreItemId; }
    void setKebRestoreItemId(const QUuid &id) { m_restoreItemId = id; }
    JobState kebRestoreState() const { return m_restoreState; }
    void setKebRestoreState(JobState state) { m_restoreState = state; }
    int kebRestoreProgress() const { return m_restoreProgress; }
    void setKebRestoreProgress(int progress) { m_restoreProgress = progress; }

private:
    Qorm::ClipPtr m_clip;
    Qorm::ImagePtr m_image;
    Qorm::FilePtr m_file;
    int m_entryId = -1;
    QString m_name;
    Media::Timecode m_start;
    Media::Timecode m_end;
    int m_preferredBackupId = -1;
    QUuid m_restoreItemId;
    JobState m_restoreState = JobStateInvalid;
    int m_restoreProgress = -1;
};

using KebJobEntryList = QList<KebJobEntry>;

} // namespace Keb

Q_DECLARE_METATYPE(Keb::KebJobEntry)
