// Rows of vendor data items and the mob-id texts of the AAF links, which any client may write,
// through their readers: the first byte picks the reader, the rest is the rows (vendor data) or
// the stored text (mob ids). A short row gives the empty record; a text of any form gives a mob
// id or the null id, and a mob id is found again under each text it can be stored as.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/aaf/MobIdTexts.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    if (data[0] % 2 == 0)
        vendorRows(fuzzedRows(bytes));
    else
        mobIdText(bytes);
    return 0;
}
