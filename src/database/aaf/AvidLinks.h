#pragma once

#include "records/projects/MobID.h"

#include <QList>

// The Avid mob ids of media files in velmorant.link_files_aaf (master, source or tape, and file
// mob id), stored as the 68-character text of Qorm::Avid::MobID::toString and read with
// MobID::fromString, which also takes a braced UUID. A file's row is shared with its AAF data
// resource id (Aaf::SQL); neither writes the other's columns. Every statement runs on the
// calling thread's database connection; file ids of 0 or less are refused with a warning and no
// statement.
namespace Avid {

class SQL
{
public:
    SQL() = delete;

    // Whether the file has a row; false, with a warning, when the query fails.
    static bool haveFileEntry(int fileId);
    // Whether all three mob ids are stored.
    static bool haveFileIDs(int fileId);
    // Writes the three ids (a null id as NULL) to the file's row, inserting it when there is none;
    // false when the file id is not valid or a statement fails.
    static bool addFileIDs(int fileId, const Qorm::Avid::MobIDs &ids);

    // The null mob id when there is none, the stored text is no mob id or the query fails.
    static Qorm::Avid::MobID getSourceMobID(int fileId);
    static Qorm::Avid::MobID getFileMobID(int fileId);
    static Qorm::Avid::MobID getMasterMobID(int fileId);

    // The files whose master mob id is this one, compared whole; empty for the null id.
    static QList<int> getFilesWithMatchingMasterMobId(const Qorm::Avid::MobID &masterMobId);
    // The other files that share the file's master mob id.
    static QList<int> getFilesWithMatchingMobIds(int fileId);
};

} // namespace Avid
