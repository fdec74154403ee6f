#pragma once

#include "records/base/SystemData.h"

#include <QStringList>

namespace Qorm {

enum BackupType { UnknownBackup = 0, DiskBackup = 1, TapeBackup = 2 };

// One backup copy of one file on the archive server's disks or on tape. Set through the
// constructors and fromJSON; nothing is ever marked, and the full form is always written.
class BackupLocationData : public SystemData
{
public:
    BackupLocationData() = default;
    // The path goes through fixupForEscapedUnicode.
    BackupLocationData(BackupType type, const QString &tag, const QString &path, int fileId, const QStringList &tapes);
    BackupLocationData(BackupType type, const QString &tag, const QString &path, int fileId, int backupId,
        const QDateTime &backedUpAt, const QStringList &tapes);

    int backupDatabaseID() const { return m_backupId; }
    void setBackupDatabaseID(int id) { m_backupId = id; }
    BackupType backupType() const { return m_type; }
    int fileID() const { return m_fileId; }
    QString backupTag() const { return m_tag; }
    QString backupPath() const { return m_path; }
    QDateTime backedUpAt() const { return m_backedUpAt; }
    QStringList backupTapes() const { return m_tapes; }

    bool isValid() const { return m_backupId != -1; }
    bool canRestoreFrom() const { return m_backupId != -1 && m_fileId != -1 && !m_tag.isEmpty(); }
    // Out of a tape backup's path or a disk backup's tag; empty when it has another shape.
    QString mediaSpaceBackedUpFrom() const;
    // Forgets the backup's and the file's database IDs.
    void detachFromDatabase();

    // The flags are ignored.
    QVariant toJSON(int flags) const override;
    // Sets every field, present key or not (absent IDs read as 0); the path stays as it came.
    bool fromJSON(const QVariant &value) override;

private:
    int m_backupId = -1;
    BackupType m_type = UnknownBackup;
    int m_fileId = -1;
    QString m_tag;
    QString m_path;
    QDateTime m_backedUpAt;
    QStringList m_tapes;
};

// Turns "\uXXXX" escapes (after a character that is no backslash) into the characters
// themselves. An escape that would give NUL, another control character or half of a surrogate
// pair stays as it is; the two escapes of a whole pair give the character.
QString fixupForEscapedUnicode(const QString &text);

} // namespace Qorm
