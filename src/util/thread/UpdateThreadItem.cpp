#include "util/thread/UpdateThreadItem.h"

UpdateThreadItem::UpdateThreadItem() = default;

UpdateThreadItem::~UpdateThreadItem() = default;

bool UpdateThreadItem::update()
{
    std::lock_guard<std::mutex> locker(m_updateMutex);
    return updateItem();
}
