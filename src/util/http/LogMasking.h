#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Log forms of request and reply data, with the values of secret keys replaced by "******".
// Which keys are secret is the JSON library's rule (JSON::isSecretKey), so that a body is
// masked alike wherever it is logged.
namespace Http {

// JSON documents are masked key by key (JSON::maskSecrets); data-stream bodies (content type
// "application/x-qvariant") are read with the validating reader, masked and shown as a
// variant; other text has its "key=value" and "key: value" forms of secret keys masked.
QByteArray maskedForLog(const QByteArray &body, const QString &contentType = QString());

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers);

} // namespace Http
