/*
 * Turns bodies, headers, URLs and free text into the form a log line may show. Data-stream bodies
 * are decoded and masked as a variant tree, and other bodies go to the JSON masking. For a body
 * whose request path names a secret, bodyForLog gives the size alone. Paths and URLs share one
 * segment rule, and the functions work on copies, so the data being sent or handed on stays as it
 * was.
 */
#include "util/http/LogMasking.h"

#include "util/core/SecretKeys.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QDebug>
#include <QUrlQuery>
#include <QVariant>

namespace Http {

namespace {

const int largestDecodedBody = 16 * JSON::loggedBytes;

// The variant form of the JSON masking: a value under a secret key is masked whole.
QVariant masked(const QVariant &value)
{
    // Maps, hashes and lists are rebuilt from masked copies, calling this function again for each
    // value that is not itself secret. Any other type ends the recursion and is returned as it is.
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        const QVariant password = map.value(QStringLiteral("password"));
        const QVariant key = map.value(QStringLiteral("key"));
        // A described setting of a password, or a setting named by its key: its values are secret.
        const bool described = (password.userType() == QMetaType::Bool && password.toBool())
            || (key.userType() == QMetaType::QString && Util::isSecretKey(key.toString()));
        for (auto it = map.begin(); it != map.end(); ++it) {
            // In a described setting the secret sits under a harmless key, so its own name would
            // not give it away; the sibling entries "password" or "key" do.
            const bool secret = Util::isSecretKey(it.key()) || (described && JSON::isPropertyValueKey(it.key()));
            it.value() = secret ? QVariant(Util::secretMask()) : masked(it.value());
        }
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            it.value() = Util::isSecretKey(it.key()) ? QVariant(Util::secretMask()) : masked(it.value());
        return hash;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = masked(element);
        return list;
    }
    default:
        return value;
    }
}

} // namespace

QByteArray maskedForLog(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty())
        return body;
    // A prefix test, so parameters after the type, as in "; version=1", still lead here.
    if (contentType.startsWith(QLatin1String(Util::QVariantContentType))) {
        // A data stream cannot be read in part, and a large one would be decoded and written out
        // whole for the few lines the log shows: it is shown by its size.
        if (body.size() > largestDecodedBody)
            return QByteArray("<") + QByteArray::number(body.size()) + " bytes of data-stream body>";
        // The body comes from the other side: only the validating reader may decode it.
        const QVariant value = Util::qvariantFromByteArray(body);
        if (value.isValid()) {
            QString text;
            QDebug(&text) << masked(value);
            return JSON::cutForLog(text.toUtf8());
        }
        // A body that does not decode is shown by its size, since unmasked bytes could carry a
        // secret.
        return QByteArray("<") + QByteArray::number(body.size()) + " bytes of unreadable data-stream body>";
    }
    return JSON::maskedForLog(body);
}

bool namesSecret(const QString &path)
{
    const QUrl url(path, QUrl::TolerantMode);
    // Segments are compared decoded, so "db%2Dpassword" is recognised as "db-password".
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (Util::isSecretKey(segment))
            return true;
    }
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        // The value counts as well as the key, because a query may name the setting it asks for,
        // as in "?name=db-password".
        if (Util::isSecretKey(item.first) || Util::isSecretKey(item.second))
            return true;
    }
    return false;
}

QByteArray bodyForLog(const QString &path, const QByteArray &body, const QString &contentType)
{
    // An empty body has nothing to hide and comes back empty instead of as "<0 bytes>".
    if (body.isEmpty() || !namesSecret(path))
        return maskedForLog(body, contentType);
    return QByteArray("<") + QByteArray::number(body.size()) + " bytes>";
}

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers)
{
    QMap<QByteArray, QByteArray> result = headers;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (Util::isSecretKey(QString::fromLatin1(it.key())))
            it.value() = Util::secretMask().toLatin1();
    }
    return result;
}

namespace {

// "/tokens/<token>": a segment that follows one naming a secret is that secret.
QString maskedPath(const QString &path)
{
    QStringList segments = path.split(QLatin1Char('/'));
    bool masked = false;
    for (int i = 1; i < segments.size(); ++i) {
        const QString previous = QUrl::fromPercentEncoding(segments.at(i - 1).toUtf8());
        if (!segments.at(i).isEmpty() && Util::isSecretKey(previous)) {
            segments[i] = Util::secretMask();
            masked = true;
        }
    }
    return masked ? segments.join(QLatin1Char('/')) : path;
}

} // namespace

QUrl urlForLog(const QUrl &url)
{
    QUrl shown = url;
    // The path is taken encoded, so that an escaped slash inside a segment does not split it in
    // two.
    const QString path = shown.path(QUrl::FullyEncoded);
    const QString maskedSegments = maskedPath(path);
    if (maskedSegments != path)
        shown.setPath(maskedSegments, QUrl::StrictMode);
    if (!shown.password().isEmpty())
        shown.setPassword(Util::secretMask());
    if (shown.hasQuery()) {
        QUrlQuery query(shown);
        auto items = query.queryItems(QUrl::FullyDecoded);
        bool masked = false;
        for (auto &item : items) {
            if (Util::isSecretKey(item.first)) {
                item.second = Util::secretMask();
                masked = true;
            }
        }
        // The query is written back only when a value was masked; otherwise it keeps its original
        // spelling.
        if (masked) {
            query.setQueryItems(items);
            shown.setQuery(query);
        }
    }
    return shown;
}

QString pathForLog(const QString &path)
{
    // Without a query the text need not be parsed as a URL, and an unmasked path comes back
    // unchanged.
    if (!path.contains(QLatin1Char('?')))
        return maskedPath(path);
    return urlForLog(QUrl(path, QUrl::TolerantMode)).toString(QUrl::FullyEncoded);
}

QString textForLog(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const QByteArray masked = JSON::maskSecrets(bytes);
    // The original string is returned when nothing was masked, which spares the conversion back
    // from UTF-8.
    return masked == bytes ? text : QString::fromUtf8(masked);
}

} // namespace Http
