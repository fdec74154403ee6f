// Rows of vendor data items and the mob-id texts of the AAF links, which any client may write,
// through their readers: the first byte picks the reader, the rest is the rows (vendor data and
// the mob-id texts of a file's AAF link row as a clip's loading reads them) or the stored text
// (mob ids). A short row gives the empty record; a text of any form gives a mob id or the null
// id, and a mob id is found again under each text it can be stored as.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/aaf/MobIdTexts.h"
#include "database/clips/Clip.h"
#include "database/core/DatabaseUtil.h"
#include "database/vendordata/VendorData.h"
#include "util/json/JSON.h"

#include <cstdint>

namespace {

void vendorRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::VendorData data = SQL::VendorData::fromRow(5, row);
        if (row.size() != 5) {
            check(data.databaseID() == -1);
            continue;
        }
        check(data.databaseID() == 5);
        check(!data.isDirty());
        check(!data.firstSeen().isValid() || data.firstSeen().timeSpec() == Qt::UTC);
        check(!data.lastSeen().isValid() || data.lastSeen().timeSpec() == Qt::UTC);
        // The value written back reads as the same JSON.
        const QByteArray json = SQL::VendorData::toDBValue(data, Qorm::VendorDataValue).toByteArray();
        check(JSON::VariantToJSON(JSON::JSONToVariant(json)) == json);
        SQL::VendorData::toDBValue(data, Qorm::VendorDataFirstSeen);
    }
}

void mobIdText(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const Qorm::Avid::MobID id = Avid::mobIdFromStoredText(text);
    const QStringList stored = Avid::storedMobIdTexts(id);
    check(stored.isEmpty() == !id.isValid());
    check(Avid::storedMobIdTexts(text) == stored);
    for (const QString &form : stored)
        check(Avid::mobIdFromStoredText(form) == id);
}

// Braces come off only around a text that opens with one; nothing else is touched.
void clipMobIdRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        QStringList texts;
        for (const QVariant &cell : row)
            texts << Database::Util::toString(cell);
        for (const QString &text : qAsConst(texts)) {
            const QString stripped = SQL::Clip::stripBraces(text);
            if (text.startsWith(QLatin1Char('{')))
                check(stripped == text.mid(1, text.size() - 2));
            else
                check(stripped == text);
        }
        const QString track = SQL::Clip::trackMobId(texts);
        if (texts.size() > 2)
            check(track == SQL::Clip::stripBraces(texts.at(2)));
        else
            check(QUuid(track).isNull() && track.size() == 36);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    if (data[0] % 3 == 0)
        vendorRows(fuzzedRows(bytes));
    else if (data[0] % 3 == 1)
        mobIdText(bytes);
    else
        clipMobIdRows(fuzzedRows(bytes));
    return 0;
}
