/*
 * Reads an "mdhd" atom front to back, with the version byte deciding how wide the times and the
 * duration are. Both layouts end up in the same 64-bit duration, and any short read gives null.
 */
#include "media/mov/MediaHeader.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

MediaHeader::~MediaHeader() = default;

std::unique_ptr<MediaHeader> MediaHeader::readFromMdhd(Binary::Reader reader)
{
    const Maybe<quint8> version = reader.readUint8();
    if (!version)
        return nullptr;
    if (version.value() > 1) {
        qCWarning(lcLibrary) << "Mov::MediaHeader: unknown version" << version.value();
        return nullptr;
    }
    // Version 0 has 3 + 8 = 11 bytes to skip and version 1 has 3 + 16 = 19, which puts the reader
    // on the time scale either way.
    const bool wide = version.value() == 1;
    // Flags, then the creation and modification times: 4 bytes each, 8 in version 1.
    if (!reader.skipBytes(3 + (wide ? 16 : 8)))
        return nullptr;
    const Maybe<qint32> timescale = reader.readInt32();
    if (!timescale)
        return nullptr;
    qint64 duration = 0;
    if (wide) {
        const Maybe<qint64> value = reader.readInt64();
        if (!value)
            return nullptr;
        duration = value.value();
    } else {
        // Unsigned: media may last past 2^31 units.
        const Maybe<quint32> value = reader.readUint32();
        if (!value)
            return nullptr;
        duration = qint64(value.value());
    }
    return std::unique_ptr<MediaHeader>(new MediaHeader(timescale.value(), duration));
}

} // namespace Mov
