/*
 * Keeps the newest picture of each capture under a mutex, so that a worker thread can put pictures
 * in while the GUI thread takes them out one by one.
 */
#include "app/capture/CaptureStore.h"

#include "LibraryLogging.h"

#include <QMutexLocker>

CaptureStore::~CaptureStore() = default;

void CaptureStore::putThumbnail(const CaptureDescription &capture, const QImage &picture)
{
    if (picture.isNull()) {
        qCWarning(lcLibrary) << "null thumbnail for capture" << capture.clipName;
        return;
    }
    QMutexLocker lock(&m_mutex);
    m_thumbnails.insert(capture.captureId, CaptureThumbnail {capture, picture});
}

bool CaptureStore::takeThumbnail(CaptureThumbnail &thumbnail)
{
    QMutexLocker lock(&m_mutex);
    if (m_thumbnails.isEmpty())
        return false;
    // QMap sorts by key: the first entry has the lowest id.
    const auto first = m_thumbnails.begin();
    thumbnail = first.value();
    m_thumbnails.erase(first);
    return true;
}
