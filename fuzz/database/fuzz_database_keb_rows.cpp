// Rows of the archive's backup tables, which the archive server and any client write, through
// the readers of the backup information: the rows go first as (file_id, hash) rows and then as
// (file_id, backup_id, backup_type, tag, space, created) rows. Every entry sits under a valid
// file id, its backups carry that id, only tape backups ask for tapes, and the JSON form holds
// one backup for each. The text of each cell also goes through the media-space file filters.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/keb/Keb.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size));
    QList<QueryRow> queryRows;
    for (const QList<QVariant> &row : rows)
        queryRows.append(row.toVector());

    QMap<int, SQL::Keb::QormBackupInfo> info;
    SQL::Keb::addHashRows(info, queryRows);
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        check(it.key() > 0);
        check(it.value().fileID == it.key());
        check(!it.value().hash.isEmpty());
    }
    int tapeAsks = 0;
    int tapeBackups = 0;
    SQL::Keb::addBackupRows(info, queryRows, [&tapeAsks](int backupId) {
        check(backupId > 0);
        ++tapeAsks;
        return QStringList {QStringLiteral("T1")};
    });
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        check(it.key() > 0);
        check(it.value().fileID == it.key() || it.value().fileID == -1);
        for (const Qorm::BackupLocationData &backup : it.value().backups) {
            check(backup.fileID() == it.key());
            check(backup.backupDatabaseID() > 0);
            check(backup.backupTapes().isEmpty() == (backup.backupType() != Qorm::TapeBackup));
            if (backup.backupType() == Qorm::TapeBackup)
                ++tapeBackups;
        }
        const QVariantMap json = it.value().toJSON().toMap();
        check(json.size() == 3);
        check(json.value(QStringLiteral("backups")).toList().size() == it.value().backups.size());
    }
    check(tapeAsks == tapeBackups);

    for (const QList<QVariant> &row : rows) {
        for (const QVariant &cell : row) {
            const QString text = cell.toString();
            SQL::Keb::isMediaSpaceMetaDataFile(text);
            SQL::Keb::isOSDatabaseFile(text);
            check(SQL::Keb::typeToString(SQL::Keb::stringToType(text)) == text
                || SQL::Keb::stringToType(text) == Qorm::UnknownBackup);
        }
    }
    return 0;
}
