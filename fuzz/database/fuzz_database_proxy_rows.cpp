// Rows of the proxy files as any client may have written them: the details column as getDetails
// reads it, and the rows of (media_space_name, uuid, proxy_count) that the counts per media space
// add up. Null bytes read as no details and anything else as some value; counts only ever add,
// never go below 1 per space and never wrap.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/proxies/ProxyFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);

    QVariant details(QStringLiteral("untouched"));
    check(Qorm::ProxyFile::detailsFromStored(bytes, details) == !bytes.isNull());
    check(!Qorm::ProxyFile::detailsFromStored(QByteArray(), details));

    const QList<QList<QVariant>> rows = fuzzedRows(bytes);
    QList<QueryRow> queryRows;
    for (const QList<QVariant> &row : rows)
        queryRows.append(row.toVector());

    Qorm::ProxyFile::DetailsMap counts;
    Qorm::ProxyFile::addDetailRows(counts, queryRows);
    const Qorm::ProxyFile::DetailsMap once = counts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        check(it.value() >= 1);
    // The same rows again: every space counts at least as many.
    Qorm::ProxyFile::addDetailRows(counts, queryRows);
    check(counts.size() == once.size());
    for (auto it = once.cbegin(); it != once.cend(); ++it)
        check(counts.value(it.key()) >= it.value());
    return 0;
}
