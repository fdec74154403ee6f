#pragma once

#include <QDateTime>
#include <QString>

namespace SQL {

// One row of velmorant.keb_tags.
struct KebTag
{
    int tagID = -1;
    QString tag;
    QDateTime created;
};

// The process-wide map of backup tags to their rows, filled as tags are resolved and shared by
// every thread that calls the archive tables; it serialises its own operations, so two threads
// resolving one new tag make one row.
class KebTagCache
{
public:
    // The stored tag with the entry's text, stored first (dated now, or with the entry's date)
    // when there is none; tag id -1 when that fails. Run it outside any transaction that could
    // be rolled back, or the cache would keep an id the table lost.
    static KebTag findOrCreate(const KebTag &entry);
    // Deletes the stored tag with the entry's text unless a backup still names it, the check and
    // the delete in one transaction, and forgets it once the delete is committed. A tag kept for
    // its backups is success.
    static bool remove(const KebTag &entry);
    // The cached entry with the text, tag id -1 when none.
    static KebTag cached(const QString &tag);
};

} // namespace SQL
