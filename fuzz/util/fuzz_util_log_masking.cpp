// Feeds fuzzed request and reply bodies, under each content type, and headers to the log
// masking. A secret written as "password=<value>" after any text never reaches the log.
#include "FuzzSupport.h"
#include "util/http/LogMasking.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const contentTypes[] = {"", "application/json", "application/x-qvariant", "text/plain"};

QByteArray consumeBytes(FuzzedDataProvider &input, size_t most)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString(most));
}

void checkSecretHidden(FuzzedDataProvider &input)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray secret;
    const int length = input.ConsumeIntegralInRange(6, 12);
    for (int i = 0; i < length; ++i)
        secret += alphabet[input.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)];
    const QByteArray before = consumeBytes(input, 512);
    if (before.contains(secret))
        return;
    const QByteArray body = before + " password=" + secret;
    const QByteArray logged = Http::maskedForLog(body, QStringLiteral("text/plain"));
    if (logged.contains(secret)) {
        fprintf(stderr, "secret %s shown: %s\n", secret.constData(), logged.toHex().constData());
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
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
    default:
        checkSecretHidden(input);
        break;
    }
    return 0;
}
