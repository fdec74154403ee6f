#include "playback/cache/FileBlock.h"

#include <QDebug>

namespace Cache {

QDebug operator<<(QDebug debug, const FileBlock &block)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "FileBlock(" << block.fileId.toString() << ", " << block.index << ')';
    return debug;
}

} // namespace Cache
