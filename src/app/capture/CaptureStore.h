#pragma once

#include "records/ingestserver/CaptureDescription.h"

#include <QImage>
#include <QMap>
#include <QMutex>

#include <atomic>

// A capture and its newest picture. An image, not a pixmap: it is made in a worker thread.
struct CaptureThumbnail
{
    CaptureDescription capture;
    QImage picture;
};

// The pictures the thumbnail requests fetched, by capture id, until the GUI thread applies them:
// the only state the capture view shares with its worker thread. Shared by the view and its
// requests, so that a request still running when the view goes writes into a store that is still
// there.
class CaptureStore
{
public:
    virtual ~CaptureStore();

    // The view is gone: requests not yet made are not made, and what a running one brings is
    // dropped with the store.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }
    // Requests submitted and not yet ended, whichever thread asks.
    void requestSubmitted() { ++m_outstanding; }
    void requestEnded() { --m_outstanding; }
    int outstanding() const { return m_outstanding; }

    // Replaces an earlier picture of the capture; a null picture is refused with a warning.
    void putThumbnail(const CaptureDescription &capture, const QImage &picture);
    // Takes out the entry with the lowest capture id; false when there is none.
    bool takeThumbnail(CaptureThumbnail &thumbnail);

private:
    QMap<int, CaptureThumbnail> m_thumbnails;
    QMutex m_mutex;
    std::atomic<bool> m_closed {false};
    std::atomic<int> m_outstanding {0};
};
