#pragma once

// What the metadata client's request tests share: small readers of what the stand-in
// received.

#include "LocalServices.h"
#include "MessageCapture.h"
#include "RequestTargets.h"
#include "TestHttpServer.h"

#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"

#include <QColor>
#include <QImage>
#include <QRegularExpression>

namespace MetadataTest {

using Client = TestMetadata::StandInClient;

inline QImage picture(const QColor &colour = Qt::red)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QVariant bodyOf(const TestHttp::Request &request)
{
    return JSON::JSONToVariant(request.body);
}

using TestHttp::target;
using TestHttp::targets;

// The request labels among debug messages: the transport logs its own debug lines beside them.
inline QStringList labels(const QStringList &debugs)
{
    return debugs.filter(QRegularExpression(QStringLiteral("^API:")));
}

// The request labels logged at debug level while the work runs.
template<typename Work>
QStringList loggedLabels(Work &&work)
{
    MessageCapture capture;
    work();
    return labels(capture.debugs());
}

} // namespace MetadataTest
