#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Log forms of request and reply data with the values of secret keys replaced by
// "******": keys containing "password", "passwd", "secret", "token" or "authorization"
// (any case), and every value inside a credentials map (a key containing "credential").
namespace Http {

bool isSecretName(const QString &name);

// JSON bodies are masked key by key; data-stream bodies (content type
// "application/x-qvariant") are decoded, masked and shown as a variant; other text has
// "key=value" and "key: value" forms of the secret keys masked.
QByteArray maskedForLog(const QByteArray &body, const QString &contentType = QString());

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers);

} // namespace Http
