#pragma once

#include <QtGlobal>

#include <mutex>

// Something an update thread writes periodically. Every update of one item, by the
// thread or by a direct update(), holds the item's mutex, so it never runs twice at once.
class UpdateThreadItem
{
public:
    UpdateThreadItem();
    virtual ~UpdateThreadItem();

    // Writes the item's pending changes.
    virtual bool updateItem() = 0;

    // Runs updateItem() at once in the calling thread, under the item's mutex.
    bool update();

private:
    Q_DISABLE_COPY(UpdateThreadItem)

    std::mutex m_updateMutex;
};
