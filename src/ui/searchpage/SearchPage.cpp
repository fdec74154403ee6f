#include "ui/searchpage/SearchPage.h"

#include "LibraryLogging.h"

#include "interchange/searchdescription/SearchDescription.h"

SearchPage::SearchPage(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

SearchPage::~SearchPage() = default;

void SearchPage::initialise()
{
    qCDebug(lcLibrary) << "SearchPage::initialise";
}

void SearchPage::setActive(bool active)
{
    m_active = active;
}

bool SearchPage::isActive() const
{
    return m_active;
}
