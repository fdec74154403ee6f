/*
 * Drops the formats of plain mime data that pass the size bound and tells of each one dropped, in
 * the log and by the drag notice.
 */
#include "model/dragexport/FormatBound.h"
#include "LibraryLogging.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragPayload.h"

#include <QCoreApplication>
#include <QMimeData>

namespace FormatBound {

void keepWithin(QMimeData *data)
{
    if (!data || qobject_cast<DeferredMimeData *>(data))
        return;
    // Taken as a list of its own, so removeFormat() can change the data while the loop runs.
    const QStringList formats = data->formats();
    for (const QString &format : formats) {
        const qint64 size = data->data(format).size();
        // Exactly 8388608 bytes still pass; 8388609 do not.
        if (size <= Bytes)
            continue;
        data->removeFormat(format);
        tellWithheld(format, size);
    }
}

void tellWithheld(const QString &format, qint64 size)
{
    qCWarning(lcLibrary).noquote() << "Not offered to other programs:" << format << "holds"
                                   << (size < 0 ? QStringLiteral("more than") : QString::number(size))
                                   << "bytes, past the" << Bytes << "a format may carry";
    if (QCoreApplication::instance())
        DragNotices::instance()->tellWithheld(format);
}

} // namespace FormatBound
