// Codec and format names as the ingest server sends them, one a line: the ordering must stay a
// strict weak order (never both ways, never a name before itself, passed along through any
// three names), and sorting them must give a sorted list of the same names.
#include "FuzzSupport.h"

#include "ingest/servers/CodecSort.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList names = QString::fromUtf8(fuzzBytes(data, size)).split(QLatin1Char('\n')).mid(0, 24);
    for (const QString &a : names) {
        check(!Ingest::codecSort(a, a));
        for (const QString &b : names) {
            const bool ab = Ingest::codecSort(a, b);
            check(!(ab && Ingest::codecSort(b, a)));
            if (a != b)
                check(ab || Ingest::codecSort(b, a));
            if (!ab)
                continue;
            for (const QString &c : names) {
                if (Ingest::codecSort(b, c))
                    check(Ingest::codecSort(a, c));
            }
        }
    }
    QStringList sorted = names;
    Ingest::sort(sorted);
    check(std::is_sorted(sorted.cbegin(), sorted.cend(), Ingest::codecSort));
    QStringList before = names;
    std::sort(before.begin(), before.end());
    QStringList after = sorted;
    std::sort(after.begin(), after.end());
    check(before == after);
    return 0;
}
