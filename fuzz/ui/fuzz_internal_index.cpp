// Gives the row-drag payload reader, and the subject table's drop through it, bytes another
// program may have dropped as "application/internal-index", and checks that the reader names
// only rows of the table and no more rows than the data holds, that what it reads is what a
// table would have written, and that a drop only ever reorders the table's rows.
//
// Input: a byte with the table's row count, a byte with the row dropped on (255: none), then
// the payload.
#include "FuzzSupport.h"
#include "ui/widgets/InternalIndex.h"
#include "ui/widgets/SubjectModel.h"

#include <QMimeData>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int rowCount = data[0] % 64;
    const int onto = data[1] == 255 ? -1 : data[1] % 64;
    const QByteArray payload = fuzzBytes(data, size, 2);

    const QList<int> rows = InternalIndex::read(payload, rowCount);
    check(rows.size() <= qMax(0, (payload.size() - 4) / 4));
    for (int row : rows)
        check(row >= 0 && row < rowCount);
    if (!rows.isEmpty())
        check(InternalIndex::write(rows) == payload.left(4 + 4 * rows.size()));

    SubjectModel model;
    model.setEditable(false);
    QList<SubjectDescription> before;
    for (int i = 0; i < rowCount; ++i)
        before << SubjectDescription {QString::number(i), QString()};
    model.setRows(before);
    QMimeData mime;
    mime.setData(InternalIndex::mimeType(), payload);
    const bool taken = model.dropMimeData(&mime, Qt::CopyAction, -1, -1, model.index(onto, 0));
    check(!taken || !rows.isEmpty());
    QList<SubjectDescription> after = model.rows();
    check(after.size() == before.size());
    if (rows.isEmpty())
        check(after == before);
    std::sort(after.begin(), after.end(),
        [](const SubjectDescription &a, const SubjectDescription &b) { return a.subject.toInt() < b.subject.toInt(); });
    check(after == before);
    return 0;
}
