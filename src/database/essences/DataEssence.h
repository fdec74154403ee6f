#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/DataEssenceData.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace SQL {

// The ancillary-data tracks of clips (closed captions as a rule) in the asset database
// (velmorant.data_essence), one row per track and channel. Static operations on the calling
// thread's connection, written as the audio essence table is.
class DataEssence
{
public:
    DataEssence() = delete;

    // A null text, with a warning, for a field without column.
    static QString dbFieldName(Qorm::DataEssenceDataField field);
    // Every field, in number order: the column order of inserts and loads.
    static QList<Qorm::DataEssenceDataField> dataEssenceDataFields();
    static QVariant toDBValue(const Qorm::DataEssenceData &essence, Qorm::DataEssenceDataField field);
    // False for a field without conversion or a value that does not convert (the record keeps
    // its value). A caption type that is not one of the stored words reads as none.
    static bool fromDBValue(Qorm::DataEssenceData &essence, const QVariant &value, Qorm::DataEssenceDataField field);

    // Inserts every field and gives the record the new id.
    static bool createDataEssence(Qorm::DataEssenceData &essence);
    // An empty record (essence id -1) for an id of 0 or less, without a statement, or one without
    // a row.
    static Qorm::DataEssenceData getDataEssence(int essenceId);
    // Every essence of the clip, by channel; empty for a clip id of 0 or less.
    static QList<Qorm::DataEssenceData> forClip(int clipId);
    // Empty for a clip id of 0 or less.
    static QSet<int> fileIDsForClip(int clipId);
    // Writes the marked fields; the encoding and caption setters mark nothing. Failed, with the
    // marks kept, for an essence id of 0 or less (no statement), a failed statement or an essence
    // whose row is gone; unchanged without a statement when nothing is marked.
    static Database::Util::UpdateResult updateDataEssence(Qorm::DataEssenceData &essence);
    // False without a statement for an id of 0 or less; true when no row matched.
    static bool deleteDataEssence(const int &essenceId);
    static bool deleteDataEssence(const Qorm::DataEssenceData &essence);
};

} // namespace SQL
