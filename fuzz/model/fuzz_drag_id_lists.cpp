// Id lists that other applications put into drag data or on the clipboard under the id-list MIME
// types: any bytes give their whole big-endian values only, and writing those back gives the
// same bytes cut to whole values.
#include "FuzzSupport.h"
#include "model/dragexport/DragUtil.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString type = QStringLiteral("application/clip.id.list");
    QMimeData mime;
    mime.setData(type, bytes);
    const QList<int> ids = DragUtil::getIntListFromMimeData(&mime, type);
    check(ids.size() == bytes.size() / 4);
    QMimeData again;
    DragUtil::addIntListToMimeData(&again, type, ids);
    check(again.data(type) == bytes.left(ids.size() * 4));
    return 0;
}
