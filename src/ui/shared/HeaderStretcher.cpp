#include "HeaderStretcher.h"

#include <algorithm>

namespace {
const int gMinimumStretch = 80;
}

HeaderStretcher::HeaderStretcher(QWidget *parent, int section)
    : QHeaderView(Qt::Horizontal, parent)
    , m_stretchSection(section)
{
}

void HeaderStretcher::setStretchSection(int section)
{
    m_stretchSection = section;
}

void HeaderStretcher::updateGeometries()
{
    if (m_stretchSection == -1) {
        QHeaderView::updateGeometries();
        return;
    }
    int used = 0;
    for (int section = 0; section < count(); ++section) {
        if (section != m_stretchSection && !isSectionHidden(section))
            used += sectionSize(section);
    }
    // Resizing to the size it has returns at once, so the geometry update this may start ends here.
    resizeSection(m_stretchSection, std::max(width() - used, gMinimumStretch));
}
