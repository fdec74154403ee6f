#pragma once

#include <QString>
#include <QtGlobal>

class QMimeData;

// What one format of a drag or a copy may carry to another program. Qt's X11 drag hands a format
// over in one ChangeProperty, and the display takes at most 16 MiB in one request (BIG-REQUESTS):
// a larger format breaks the connection, and the program with it. The clipboard hands larger
// data over in steps (INCR), but copies keep the same bound, so that what one carries the other
// carries too. Half the display's limit leaves room for the request's own fields and for a
// display that takes less.
namespace FormatBound {

constexpr qint64 Bytes = 8 * 1024 * 1024;

// Takes out of data set at once (not DeferredMimeData, which guards its own) every format past
// the bound, telling each (tellWithheld). For the drags and copies of plain data.
void keepWithin(QMimeData *data);

// Said in the log and by the window's drag notice: the format holds size bytes (-1: more than
// the bound, not counted) and is not offered to other programs.
void tellWithheld(const QString &format, qint64 size);

} // namespace FormatBound
