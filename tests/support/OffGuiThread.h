#pragma once

// The picture reads as the program's workers make them: each on a thread of its own, waited
// for, since on the GUI thread an SVG is refused (UtilImage::refusesSvgHere). For the tests of
// the readers themselves, whose test functions run on that thread.
//
//     const QImage image = OffGuiThread::readImage(bytes);

#include "util/images/UtilImage.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <thread>
#include <utility>

namespace OffGuiThread {

// The call's result, made on a thread of its own.
template<typename Call>
auto run(Call call)
{
    decltype(call()) result {};
    std::thread worker([&result, &call] { result = call(); });
    worker.join();
    return result;
}

inline QImage readImage(const QByteArray &data, const QByteArray &format = QByteArray(),
    const QSize &fitWithin = QSize(), const QSize &limit = QSize(), UtilImage::NotDrawn *notDrawn = nullptr)
{
    return run([&] { return UtilImage::readImage(data, format, fitWithin, limit, notDrawn); });
}

inline QImage readImage(QIODevice *device, const QByteArray &format = QByteArray(), const QSize &fitWithin = QSize(),
    const QSize &limit = QSize())
{
    return run([&] { return UtilImage::readImage(device, format, fitWithin, limit); });
}

inline QImage readThumbnail(const QByteArray &data)
{
    return run([&] { return UtilImage::readThumbnail(data); });
}

inline QImage readImageFile(const QString &path, const QByteArray &format = QByteArray(), QImage into = QImage(),
    UtilImage::NotDrawn *notDrawn = nullptr)
{
    return run([&] { return UtilImage::readImageFile(path, format, std::move(into), notDrawn); });
}

} // namespace OffGuiThread
