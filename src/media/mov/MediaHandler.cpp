/*
 * Reads the component type and subtype of an "hdlr" atom in stored order and builds a MediaHandler
 * only once both four-byte codes are complete.
 */
#include "media/mov/MediaHandler.h"

namespace Mov {

MediaHandler::~MediaHandler() = default;

std::unique_ptr<MediaHandler> MediaHandler::readFromHdlr(Binary::Reader reader)
{
    reader.skipBytes(4); // version and flags
    const QByteArray type = reader.readBytes(4);
    const QByteArray subtype = type.size() == 4 ? reader.readBytes(4) : QByteArray();
    if (subtype.size() != 4)
        return nullptr;
    return std::unique_ptr<MediaHandler>(new MediaHandler(AtomType(type), AtomType(subtype)));
}

} // namespace Mov
