/*
 * Turns a server's validator into a block version and prints blocks for the log.
 */
#include "playback/cache/FileBlock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QtEndian>

namespace Cache {

FileVersion versionOf(const QByteArray &validator)
{
    if (validator.isEmpty())
        return 0;
    const QByteArray digest = QCryptographicHash::hash(validator, QCryptographicHash::Sha256);
    // The first 8 of the digest's 32 bytes, read as big-endian so that a validator gives the same
    // version on every machine.
    const FileVersion version = qFromBigEndian<quint64>(digest.constData());
    // 0 stays "no validator".
    return version ? version : 1;
}

QDebug operator<<(QDebug debug, const FileBlock &block)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "FileBlock(" << block.fileId.toString();
    if (block.version)
        debug << " v" << QString::number(block.version, 16);
    debug << ", " << block.index << ')';
    return debug;
}

} // namespace Cache
