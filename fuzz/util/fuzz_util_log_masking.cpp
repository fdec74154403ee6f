// Feeds fuzzed request and reply bodies, under each content type, headers, paths and URLs to the
// log masking. A secret written as "<secret key>=<value>" after any text, or under a secret key
// (written with escapes or not) of a JSON object with fuzzed other members, never reaches the
// log; neither does the body of a request whose path names a secret, nor a secret query value.
#include "FuzzSupport.h"
#include "util/http/LogMasking.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

const char *const contentTypes[] = {"", "application/json", "application/x-qvariant", "text/plain"};

QByteArray consumeBytes(FuzzedDataProvider &input, size_t most)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString(most));
}

// Secret keys in their plain forms; keysInJson adds JSON escapes.
const char *const secretKeys[]
    = {"password", "smb_pass", "isis_pass", "auth_key", "apikey", "X-Api-Key", "aws_access_key", "Set-Cookie", "token"};
const char *const keysInJson[] = {"password", "pass\\u0077ord", "\\u0074oken", "smb_pass", "api\\u005fkey"};

QByteArray consumeSecret(FuzzedDataProvider &input)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray secret;
    const int length = input.ConsumeIntegralInRange(6, 12);
    for (int i = 0; i < length; ++i)
        secret += alphabet[input.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)];
    return secret;
}

void checkHidden(const QByteArray &secret, const QByteArray &logged)
{
    if (logged.contains(secret)) {
        fprintf(stderr, "secret %s shown: %s\n", secret.constData(), logged.toHex().constData());
        abort();
    }
}

void checkSecretHidden(FuzzedDataProvider &input)
{
    const QByteArray secret = consumeSecret(input);
    const char *key = secretKeys[input.ConsumeIntegralInRange<size_t>(0, std::size(secretKeys) - 1)];
    const QByteArray before = consumeBytes(input, 512);
    if (before.contains(secret))
        return;
    const QByteArray body = before + " " + key + (input.ConsumeBool() ? "=" : ": ") + secret;
    checkHidden(secret, Http::maskedForLog(body, QStringLiteral("text/plain")));
}

// A JSON object with fuzzed members and one secret, whole or cut short after the secret.
void checkJsonSecretHidden(FuzzedDataProvider &input)
{
    const QByteArray secret = consumeSecret(input);
    QJsonObject members;
    while (members.size() < 4 && input.remaining_bytes() > 0) {
        const QString name = QString::fromUtf8(consumeBytes(input, 24));
        if (!name.contains(QLatin1String("pass"), Qt::CaseInsensitive))
            members.insert(name, QString::fromUtf8(consumeBytes(input, 48)));
    }
    QByteArray object = QJsonDocument(members).toJson(QJsonDocument::Compact);
    if (object.contains(secret))
        return;
    const char *key = keysInJson[input.ConsumeIntegralInRange<size_t>(0, std::size(keysInJson) - 1)];
    object.chop(1);
    object += QByteArray(members.isEmpty() ? "" : ",") + "\"" + key + "\":\"" + secret + "\"}";
    if (input.ConsumeBool())
        object.chop(input.ConsumeIntegralInRange(1, 3));
    checkHidden(secret, Http::maskedForLog(object, QStringLiteral("application/json")));
}

// A request on a path that names a secret logs its body by size only; a secret query value and
// a password in a URL are masked.
void checkPathsAndUrls(FuzzedDataProvider &input)
{
    const QByteArray secret = consumeSecret(input);
    const QString path = QString::fromUtf8(consumeBytes(input, 128));
    Http::namesSecret(path);
    const QString secretPath = QStringLiteral("/settings/general/db-password");
    checkHidden(secret, Http::bodyForLog(secretPath, '"' + secret + '"'));
    const QUrl url(path, QUrl::TolerantMode);
    Http::urlForLog(url);
    QUrl withSecret(QStringLiteral("http://ann@host/x"));
    withSecret.setPassword(QString::fromLatin1(secret));
    withSecret.setQuery(QStringLiteral("token=") + QString::fromLatin1(secret));
    checkHidden(secret, Http::urlForLog(withSecret).toEncoded());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: {
        const QString type = QString::fromLatin1(contentTypes[input.ConsumeIntegralInRange(0, 3)]);
        Http::maskedForLog(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()), type);
        break;
    }
    case 1: {
        QMap<QByteArray, QByteArray> headers;
        while (input.remaining_bytes() > 0 && headers.size() < 16)
            headers.insert(consumeBytes(input, 64), consumeBytes(input, 64));
        const QMap<QByteArray, QByteArray> masked = Http::maskedHeadersForLog(headers);
        check(masked.keys() == headers.keys());
        break;
    }
    case 2:
        checkJsonSecretHidden(input);
        break;
    case 3:
        checkPathsAndUrls(input);
        break;
    default:
        checkSecretHidden(input);
        break;
    }
    return 0;
}
