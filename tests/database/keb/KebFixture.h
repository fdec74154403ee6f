#pragma once

// The archive rows the backup tests start from: files 1 to 4 (file 3 without a hash), tags
// "tag-a" (2023-03-06 12:30 UTC) and "tag-b" (2023-04-01 08:00 UTC), tapes T001 and T002, and
// backups 10 (disk, file 1, tag-a), 11 (tape on T001 and T002, file 1, tag-b), 12 (disk, file 2,
// tag-a, a hard-linked copy), 13 (disk, file 3, tag-b), 14 (disk, file 2, tag-a, a path that
// differs from a hard link's only in case) and 15 (disk, file 4, tag-a).
#include "DatabaseTestSupport.h"

#include <QStringList>

namespace KebFixture {

inline const QStringList &tables()
{
    static const QStringList names = {QStringLiteral("velmorant.keb_backups"), QStringLiteral("velmorant.keb_tags"),
        QStringLiteral("velmorant.keb_tapes"), QStringLiteral("velmorant.keb_link_backups_tapes"),
        QStringLiteral("velmorant.files")};
    return names;
}

inline QString fill(DatabaseTest::DirectConnection &direct)
{
    const char *const statements[] = {
        "INSERT INTO velmorant.files (file_id, hash) VALUES (1, 'h1'), (2, 'h2'), (3, NULL), (4, 'h4')",
        "INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES (1, 'tag-a', '2023-03-06 12:30:00'), "
        "(2, 'tag-b', '2023-04-01 08:00:00')",
        "INSERT INTO velmorant.keb_tapes (tape_id, tape_name) VALUES (1, 'T001'), (2, 'T002')",
        "INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, tag_id, space) VALUES "
        "(10, 'disk', 1, 1, '/archive/a/clip1.mov'), (11, 'tape', 1, 2, 'tape/clip1.mov'), "
        "(12, 'disk', 2, 1, '/archive/QuickTime/.essence/x'), (13, 'disk', 3, 2, '/archive/c3'), "
        "(14, 'disk', 2, 1, '/archive/quicktime/.essence/y'), (15, 'disk', 4, 1, '/archive/d4')",
        "INSERT INTO velmorant.keb_link_backups_tapes (backup_id, tape_id) VALUES (11, 1), (11, 2)",
    };
    if (!direct.empty(tables()))
        return direct.lastError();
    for (const char *statement : statements) {
        if (!direct.exec(QLatin1String(statement)))
            return direct.lastError();
    }
    return QString();
}

} // namespace KebFixture
