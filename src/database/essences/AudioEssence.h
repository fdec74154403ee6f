#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/AudioEssenceData.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace SQL {

// The audio tracks of clips in the asset database (velmorant.audio_essence), one row per track
// and channel, with the compression named by id in velmorant.audio_compression_types. Static
// operations on the calling thread's connection; the only state is the process-wide map of
// compression names.
class AudioEssence
{
public:
    AudioEssence() = delete;

    // A null text, with a warning, for a field without column.
    static QString dbFieldName(Qorm::AudioEssenceDataField field);
    // Every field, in the column order of inserts and loads.
    static QList<Qorm::AudioEssenceDataField> audioEssenceDataFields();
    // The value to bind; a new compression name is added to the name table. A compression name
    // that cannot be added gives a null value.
    static QVariant toDBValue(const Qorm::AudioEssenceData &essence, Qorm::AudioEssenceDataField field);
    // False for a field without conversion or a value that does not convert (the record keeps
    // its value).
    static bool fromDBValue(Qorm::AudioEssenceData &essence, const QVariant &value, Qorm::AudioEssenceDataField field);

    // Inserts every field and gives the record the new id; false without a statement when the
    // thread's connection is closed, and when a compression name could not be stored.
    static bool createAudioEssence(Qorm::AudioEssenceData &essence);
    // An empty record (essence id -1) for an id of 0 or less, without a statement, or one without
    // a row.
    static Qorm::AudioEssenceData getAudioEssence(int essenceId);
    // Every essence of the clip, by track, then channel; empty for a clip id of 0 or less.
    static QList<Qorm::AudioEssenceData> forClip(int clipId);
    // Empty for a clip id of 0 or less.
    static QSet<int> fileIDsForClip(int clipId);
    // Writes the marked fields. Failed, with the marks kept, for an essence id of 0 or less (no
    // statement), a failed statement, a compression name that could not be stored or an essence
    // whose row is gone; unchanged without a statement when nothing is marked.
    static Database::Util::UpdateResult updateAudioEssence(Qorm::AudioEssenceData &essence);
    // False without a statement for an id of 0 or less; true when no row matched.
    static bool deleteAudioEssence(const int &essenceId);
    static bool deleteAudioEssence(const Qorm::AudioEssenceData &essence);

    // The order of forClip: by track, then channel, as signed numbers.
    static bool audioEssencedSortLessThanByTrackThenChannel(
        const Qorm::AudioEssenceData &a, const Qorm::AudioEssenceData &b);
};

} // namespace SQL
