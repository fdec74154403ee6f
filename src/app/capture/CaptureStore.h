#pragma once

#include "ingest/records/CaptureDescription.h"

#include <QImage>
#include <QMap>
#include <QMutex>

// A capture and its newest picture. An image, not a pixmap: it is made in a worker thread.
struct CaptureThumbnail
{
    CaptureDescription capture;
    QImage picture;
};

// The pictures the thumbnail requests fetched, by capture id, until the GUI thread applies them:
// the only state the capture view shares with its worker thread.
class CaptureStore
{
public:
    virtual ~CaptureStore();

    // Replaces an earlier picture of the capture; a null picture is refused with a warning.
    void putThumbnail(const CaptureDescription &capture, const QImage &picture);
    // Takes out the entry with the lowest capture id; false when there is none.
    bool takeThumbnail(CaptureThumbnail &thumbnail);

private:
    QMap<int, CaptureThumbnail> m_thumbnails;
    QMutex m_mutex;
};
