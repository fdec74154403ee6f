// The log masking on large texts made of a fuzzed pattern repeated, with a fuzzed head and
// tail: a masking that reads again what it already read takes time growing with the square of
// the size, which the budget per input catches. The log form of a body masks no more than it
// shows, and a secret after a secret key in the pattern never reaches the masked text.
#include "FuzzSupport.h"
#include "util/http/LogMasking.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Far above what a linear masking of the largest text takes, far below a quadratic one.
const qint64 budgetMs = 3000;
const int largestText = 512 * 1024;

template<typename Work>
void withinBudget(const char *what, int size, Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    if (clock.elapsed() > budgetMs) {
        fprintf(stderr, "%s of %d bytes took %lld ms\n", what, size, static_cast<long long>(clock.elapsed()));
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int target = input.ConsumeIntegralInRange(1024, largestText);
    const QByteArray head = QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
    const QByteArray tail = QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
    const QByteArray pattern = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    if (pattern.isEmpty())
        return 0;
    const QByteArray text = head + pattern.repeated(qMax(1, target / pattern.size())) + tail;

    withinBudget("maskSecrets", text.size(), [&] { JSON::maskSecrets(text); });
    withinBudget("textForLog", text.size(), [&] { Http::textForLog(QString::fromUtf8(text)); });
    JSON::resetLargestMaskedText();
    QByteArray logged;
    withinBudget("maskedForLog", text.size(), [&] { logged = Http::maskedForLog(text); });
    check(JSON::largestMaskedText() <= JSON::loggedBytes);
    check(logged.size() <= JSON::loggedBytes + 32);

    // A secret key and its value at the front: the value never shows, whatever follows.
    const QByteArray secret = "S3CRETVALUE";
    if (!text.contains(secret)) {
        const QByteArray withSecret = "password=" + secret + " " + text;
        withinBudget("maskSecrets", withSecret.size(), [&] { check(!JSON::maskSecrets(withSecret).contains(secret)); });
        check(!Http::maskedForLog(withSecret).contains(secret));
    }
    return 0;
}
