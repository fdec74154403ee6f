/*
 * Builds an atom record from a parsed header and prints it for logs.
 */
#include "media/mov/Atom.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

Atom::Atom(const AtomType &type, qint64 contentStart, qint64 contentSize, int headerSize)
{
    // Returning early keeps every field at its default, so a null atom reports position and size 0
    // whatever was passed.
    if (type.isNull()) {
        qCWarning(lcLibrary) << "Mov::Atom: constructed with null type";
        return;
    }
    m_type = type;
    m_contentStart = contentStart;
    m_contentSize = contentSize;
    m_headerSize = headerSize;
}

QDebug operator<<(QDebug debug, const Atom &atom)
{
    return debug << atom.type() << "content start" << atom.contentStart() << "size" << atom.contentSize();
}

} // namespace Mov
