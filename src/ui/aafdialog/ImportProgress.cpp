#include "ui/aafdialog/ImportProgress.h"

#include "util/thread/ThreadSanitizer.h"

#include <QMetaObject>
#include <QProgressBar>

namespace AafImport {

ImportProgress::ImportProgress(QProgressBar *bar)
    : m_bar(bar)
{
}

void ImportProgress::report(int value)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_bar)
        return;
    // Run on the bar's thread while the bar is there: Qt drops what is queued to an object that
    // goes.
    QProgressBar *bar = m_bar;
    QMetaObject::invokeMethod(bar, Thread::queued([bar, value] { bar->setValue(value); }), Qt::QueuedConnection);
}

void ImportProgress::letGo()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_bar = nullptr;
}

} // namespace AafImport
