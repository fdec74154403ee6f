#pragma once

#include "media/mov/AtomType.h"
#include "util/binary/Reader.h"

#include <memory>

namespace Mov {

// A media handler ("hdlr"): the component type and subtype; the subtype is the kind of media
// ("vide", "soun", "tmcd", "clcp").
class MediaHandler
{
public:
    MediaHandler(const AtomType &componentType, const AtomType &componentSubtype)
        : m_componentType(componentType)
        , m_componentSubtype(componentSubtype)
    {
    }
    virtual ~MediaHandler();

    // Null when either type cannot be read.
    static std::unique_ptr<MediaHandler> readFromHdlr(Binary::Reader reader);

    AtomType componentType() const { return m_componentType; }
    AtomType componentSubtype() const { return m_componentSubtype; }

private:
    AtomType m_componentType;
    AtomType m_componentSubtype;
};

} // namespace Mov
