#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/Timecode.h"
#include "records/assets/ClipMetaData.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

// The clip metadata of the asset database (velmorant.clip_meta_data): one row per record, which
// clips name through velmorant.clips.clip_meta_id; several clips may name one row. Every
// statement runs on the calling thread's database connection; nothing is kept between calls.
namespace SQL::MetaData {

// What the clip's essences and media file add to its metadata.
struct ClipMetaDataExtensions
{
    // The clip name, "." and the type of the clip's media file; empty when no file was found.
    QString clipNameWithExtension;
    // Of the clip's video essence; null without one.
    Media::Timecode timecodeStart;
    Media::Timecode timecodeEnd;
    // The media file's modification time (UTC); null when no file was found.
    QDateTime fileModified;
};

// An empty text, with a warning, for a field without column (the name with extension).
QString mdFieldName(Qorm::ClipMetaDataFields field);
// An invalid value, with a warning, for the id and the name with extension.
QVariant toDBValue(const Qorm::ClipMetaData &metaData, Qorm::ClipMetaDataFields field);
// False, with a warning, for a field without read conversion.
bool fromDBValue(Qorm::ClipMetaData &metaData, Qorm::ClipMetaDataFields field, const QVariant &value);

// Inserts the record (a null UUID is replaced by a new one first) and gives it the new id; its
// marks are left as they were.
bool createMetaData(Qorm::ClipMetaData &metaData);
// Writes the marked fields; a marked name with extension gives the clip name, cut before its
// last full stop, unless the clip name is marked itself. With updateRevisions, the assets of the
// clips that name the row get new revisions, in one transaction with the write. Failed, with the
// marks kept, for an id of 0 or less (no statement), a failed statement, a row that is gone or a
// revision that could not be raised.
Database::Util::UpdateResult updateMetaData(Qorm::ClipMetaData &metaData, bool updateRevisions);
// A text key is a UUID text, any other an id. An empty record (id -1) when nothing was read; an
// id of 0 or less or an empty text runs no statement.
Qorm::ClipMetaData getMetaDataInner(const QVariant &key);
Qorm::ClipMetaData getMetaData(const QUuid &uuid);
Qorm::ClipMetaData getMetaData(int metaDataId);
// The metadata that the clip names; an empty record otherwise (a clip id of 0 or less runs no
// statement).
Qorm::ClipMetaData forClip(int clipId);
// Deletes the row once no clip names it: the count and the delete run in one transaction. False
// for an id of 0 or less (no statement), while clips name the row, and on failure.
bool deleteMetadata(int metaDataId);
// Makes the clip name the metadata row. False with a warning for an id of 0 or less (no
// statement), a metadata id or clip without row, or a failed statement.
bool linkToClip(int clipId, int metaDataId);
// Empty for an id of 0 or less or an empty clip name; filled as far as the clip, its essences and
// its file are found.
ClipMetaDataExtensions getClipMetaDataExtensions(int metaDataId, const QString &clipName);
// -1 when no row has the UUID or the query failed.
int databaseIdFromUuid(const QUuid &uuid);

} // namespace SQL::MetaData
