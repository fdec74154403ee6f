#include "media/mov/Atom.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

Atom::Atom(const AtomType &type, qint64 contentStart, qint64 contentSize)
{
    if (type.isNull()) {
        qCWarning(lcLibrary) << "Mov::Atom: constructed with null type";
        return;
    }
    m_type = type;
    m_contentStart = contentStart;
    m_contentSize = contentSize;
}

QDebug operator<<(QDebug debug, const Atom &atom)
{
    return debug << atom.type() << "content start" << atom.contentStart() << "size" << atom.contentSize();
}

} // namespace Mov
