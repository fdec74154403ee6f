#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

// Log forms of request and reply data, with the values of secret keys replaced by "******".
// Which names are secret is the one rule of Util::isSecretKey, so that a body is masked alike
// wherever it is logged.
namespace Http {

// JSON and other text as JSON::maskedForLog shows it; data-stream bodies (content type
// "application/x-qvariant") of up to 16 KiB are read with the validating reader, masked and
// shown as a variant, larger ones by their size. The result is cut to JSON::loggedBytes, with the
// body's size.
QByteArray maskedForLog(const QByteArray &body, const QString &contentType = QString());

// Whether a request path reads or writes a secret: a segment of the path, or a key or value of
// its query, is a secret name ("/settings/general/db-password", "/users/4/password"). The bodies
// of such requests are logged by their size only: a secret setting's body is its bare value.
bool namesSecret(const QString &path);

// The body as the log shows it for a request on that path: its size only when the path names a
// secret, else maskedForLog.
QByteArray bodyForLog(const QString &path, const QByteArray &body, const QString &contentType = QString());

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers);

// The URL without its password, and with the values of secret query keys masked.
QUrl urlForLog(const QUrl &url);
// A request path (with its query) as the log shows it: the values of secret query keys masked,
// as "/mountpoints?user=ada&pass=******".
QString pathForLog(const QString &path);
// Free text (an error message that may quote a URL or a form) with the values of secret keys
// masked by JSON::maskSecrets.
QString textForLog(const QString &text);

} // namespace Http
