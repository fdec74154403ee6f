// Rows of the essence and clip metadata tables, which any client may write, through their value
// readers: the first byte picks the table (audio, data or video essences, or clip metadata), the
// rest is the rows, one cell per column in the tables' field order. The cells of the name-map
// columns (compression, codec) are read as NULL: any other id would ask the database.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/clipmetadata/MetaData.h"
#include "database/essences/AudioEssence.h"
#include "database/essences/DataEssence.h"
#include "database/essences/VideoEssence.h"

#include <algorithm>
#include <cstdint>

namespace {

const QVariant nullCell(QVariant::Int);

void audio(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::AudioEssenceDataField> fields = SQL::AudioEssence::audioEssenceDataFields();
    QList<Qorm::AudioEssenceData> essences;
    for (const QList<QVariant> &row : rows) {
        Qorm::AudioEssenceData essence;
        for (int i = 0; i < fields.size() && i < row.size(); ++i) {
            const QVariant cell = fields.at(i) == Qorm::AudioEssenceCompression ? nullCell : row.at(i);
            const bool read = SQL::AudioEssence::fromDBValue(essence, cell, fields.at(i));
            // Ids, track and compression always read; the others only when they are numbers.
            if (fields.at(i) <= Qorm::AudioEssenceTrack || fields.at(i) == Qorm::AudioEssenceCompression)
                check(read);
        }
        check(essence.compression().isEmpty());
        for (const Qorm::AudioEssenceDataField field : fields) {
            if (field != Qorm::AudioEssenceCompression)
                SQL::AudioEssence::toDBValue(essence, field);
        }
        essences << essence;
    }
    // The order of a clip's tracks is a strict weak order over whatever the rows hold.
    std::stable_sort(essences.begin(), essences.end(), &SQL::AudioEssence::audioEssencedSortLessThanByTrackThenChannel);
    for (int i = 1; i < essences.size(); ++i)
        check(!SQL::AudioEssence::audioEssencedSortLessThanByTrackThenChannel(essences.at(i), essences.at(i - 1)));
}

void data(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::DataEssenceDataField> fields = SQL::DataEssence::dataEssenceDataFields();
    for (const QList<QVariant> &row : rows) {
        Qorm::DataEssenceData essence;
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            SQL::DataEssence::fromDBValue(essence, row.at(i), fields.at(i));
        check(int(essence.encoding()) >= 0);
        check(essence.captionType() >= Qorm::CaptionNone && essence.captionType() <= Qorm::CaptionCEA708);
        for (const Qorm::DataEssenceDataField field : fields)
            SQL::DataEssence::toDBValue(essence, field);
    }
}

void video(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::VideoEssenceDataField> fields = SQL::VideoEssence::videoEssenceDataFields();
    for (const QList<QVariant> &row : rows) {
        Qorm::VideoEssenceData essence;
        for (int i = 0; i < fields.size() && i < row.size(); ++i) {
            const QVariant cell = fields.at(i) == Qorm::VideoEssenceCodecName ? nullCell : row.at(i);
            check(SQL::VideoEssence::fromDBValue(essence, cell, fields.at(i)));
        }
        check(essence.legacyCodecName().isEmpty());
        if (row.size() >= fields.size()) {
            // Both terms were read: neither is negative.
            check(essence.frameSize().width() >= 0 && essence.frameSize().height() >= 0);
        }
        for (const Qorm::VideoEssenceDataField field : fields) {
            if (field != Qorm::VideoEssenceCodecName)
                SQL::VideoEssence::toDBValue(essence, field);
        }
        essence.encoding();
    }
}

void clipMetaData(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::ClipMetaDataFields> fields = {Qorm::ClipMetaDataID, Qorm::ClipMetaDataClipName,
        Qorm::ClipMetaDataScene, Qorm::ClipMetaDataTake, Qorm::ClipMetaDataCaptured, Qorm::ClipMetaDataTimecodeIn,
        Qorm::ClipMetaDataTimecodeOut, Qorm::ClipMetaDataUuid};
    for (const QList<QVariant> &row : rows) {
        Qorm::ClipMetaData metaData;
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            check(SQL::MetaData::fromDBValue(metaData, fields.at(i), row.at(i)));
        check(!metaData.captured().isValid() || metaData.captured().timeSpec() == Qt::UTC);
        for (const Qorm::ClipMetaDataFields field : fields) {
            if (field != Qorm::ClipMetaDataID)
                SQL::MetaData::toDBValue(metaData, field);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(bytes, size, 1));
    switch (bytes[0] % 4) {
    case 0:
        audio(rows);
        break;
    case 1:
        data(rows);
        break;
    case 2:
        video(rows);
        break;
    default:
        clipMetaData(rows);
        break;
    }
    return 0;
}
