#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// The AAF data resource of media files in velmorant.link_files_aaf: the name under which the
// servers keep a file's AAF bytes, and the files found by their mob ids. The mob ids of the same
// rows are Avid::SQL's (database/aaf/AvidLinks.h). Mob-id texts are read in either form that
// Qorm::Avid::MobID::fromString takes and looked up whole in their stored form; a text of any
// other form finds nothing. Every statement runs on the calling thread's database connection.
namespace Aaf {

class SQL
{
public:
    SQL() = delete;

    // Stores the resource id of a file, in its row when it has one; false for a file id that is
    // not valid or when a statement fails.
    static bool addFileDataResourceID(int fileId, const QString &resourceId);
    // Clears the resource id; true also when the file has no row.
    static bool deleteAafDataResourceID(int fileId);
    // Empty when there is none, the query fails or the file id is not valid.
    static QString getAafDataResourceID(int fileId);
    static bool hasAafData(int fileId);

    // The files with that file (or source) mob id, in the order of the result.
    static QList<int> getFileIdFromMobId(const QString &fileMobId);
    static QList<int> getFileIdFromTapeMobId(const QString &tapeMobId);
    // The material number (low half) of the source mob id of the file with that file mob id;
    // null when there is none or its text is no mob id.
    static QUuid getTapeMobIdFromFileMobId(const QString &fileMobId);
    // The master, source and file mob id texts of the file's row as stored (NULL as a null
    // text); empty when there is no row.
    static QStringList getModIdsFromFileID(int fileId);
};

} // namespace Aaf
