#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "records/assets/VideoEssenceData.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

// The video essences of clips in the asset database (velmorant.video_essence), with legacy codec
// names named by id in velmorant.video_codecs. Every statement runs on the calling thread's
// database connection; the only state is the process-wide map of codec names.
namespace SQL::VideoEssence {

// An empty text, with a warning, for a field without column (the channel).
QString dbFieldName(Qorm::VideoEssenceDataField field);
// The 17 stored fields in the column order of inserts and loads: the encoding before the aspect
// ratio that overrides its own, the frame size before the aspect ratio that tests it, the frame
// rate before the timecodes whose short form needs it.
QList<Qorm::VideoEssenceDataField> videoEssenceDataFields();
// "progressive", "top_field_first", "bottom_field_first", or "default" for anything else.
QString dominanceTypeToString(Media::FrameFormat::Dominance dominance);
// Exact words; any other text is undefined.
Media::FrameFormat::Dominance dominanceTypeFromString(const QString &text);
// The value to bind; a new codec name is added to the name table. A codec name that cannot be
// added gives a null value.
QVariant toDBValue(const Qorm::VideoEssenceData &essence, Qorm::VideoEssenceDataField field);
// False for a field without conversion.
bool fromDBValue(Qorm::VideoEssenceData &essence, const QVariant &value, Qorm::VideoEssenceDataField field);

// Inserts every stored field and gives the record the new id; false when the insert failed or a
// codec name could not be stored.
bool createVideoEssence(Qorm::VideoEssenceData &essence);
// An empty record for an id of 0 or less, without a statement, or one without a row.
Qorm::VideoEssenceData getVideoEssence(int essenceId);
// Writes the marked fields. Failed, with the marks kept, for an essence id of 0 or less (no
// statement), a failed statement, a codec name that could not be stored or an essence whose row
// is gone; unchanged without a statement when nothing is marked.
Database::Util::UpdateResult updateVideoEssence(Qorm::VideoEssenceData &essence);
// False without a statement for an id of 0 or less; true when no row matched.
bool deleteVideoEssence(int essenceId);
bool deleteVideoEssence(const Qorm::VideoEssenceData &essence);

// The clip's video essence: at most one (of several, the first the database lists, with a
// warning); empty for a clip id of 0 or less.
QList<Qorm::VideoEssenceData> forClip(int clipId);
// -1 with a warning when the clip has no video essence with a file.
int fileIDforClip(int clipId);
// The file of the clip's video essence, or every frame file of its image sequence; empty for a
// clip id of 0 or less.
QSet<int> fileIDsForClip(int clipId);
// Null for a clip id of 0 or less or a clip without video essence.
Media::TimecodePeriod timecodePeriod(int clipId);

// The stored start timecode of the clip's video essence, read with the rate its text carries; a
// null timecode for an id that is not a valid database id, no essence or an empty text.
Media::Timecode timecodeStart(int clipId);

} // namespace SQL::VideoEssence
