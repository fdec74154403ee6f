// Feeds fuzzed bytes to the JSON reader, the data-stream body reader and the secret masking,
// and checks that what they produce can be written and read back.
#include "FuzzSupport.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<bool> streamFailed {false};

void noteStreamFailures(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("failed to parse qvariant datastream")))
        streamFailed = true;
}

void fuzzJSON(const QByteArray &bytes)
{
    const QVariant value = JSON::JSONToVariant(bytes);
    JSON::checkVariantTypes(value);
    JSON::prettyPrint(value);
    const QByteArray written = JSON::VariantToJSON(value);
    // What was read from JSON is written as JSON that reads back to the same text.
    if (value.isValid())
        check(JSON::VariantToJSON(JSON::JSONToVariant(written)) == written);
    JSON::JSONToVariant(QString::fromUtf8(bytes));
}

void fuzzStream(const QByteArray &bytes)
{
    streamFailed = false;
    const QVariant value = Util::qvariantFromByteArray(bytes);
    if (streamFailed)
        return;
    // A value that was read cleanly is written in a form that reads back cleanly.
    Util::qvariantFromByteArray(Util::qvariantToByteArray(value));
    check(!streamFailed);
    Util::qvariantFromContent(bytes, QStringLiteral("application/json"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(noteStreamFailures);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] % 3) {
    case 0:
        fuzzJSON(bytes);
        break;
    case 1:
        fuzzStream(bytes);
        break;
    default:
        JSON::maskSecrets(bytes);
        break;
    }
    return 0;
}
