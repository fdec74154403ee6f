#include "util/binary/Section.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Binary {

int Section::intSize() const
{
    if (m_size < std::numeric_limits<int>::min() || m_size > std::numeric_limits<int>::max()) {
        qCWarning(lcLibrary) << "Binary::Section::intSize - out of range" << m_size;
        return 0;
    }
    return int(m_size);
}

QDebug operator<<(QDebug debug, const Section &section)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << QStringLiteral("@ 0x%1 bytes %2").arg(section.start(), 0, 16).arg(section.size());
    return debug;
}

} // namespace Binary
