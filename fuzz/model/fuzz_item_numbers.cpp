// Feeds fuzzed drops to the reader of project-tree item numbers (another instance, or another
// program, may drop them). A list the reader takes holds no more numbers than its bytes can, and
// written again it gives the same bytes up to its end.
#include "FuzzSupport.h"
#include "model/logging/LogDragPayloads.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    QList<int> numbers {-7};
    if (!Logging::readItemNumbers(bytes, &numbers)) {
        check(numbers == QList<int> {-7});
        return 0;
    }
    check(numbers.size() <= (bytes.size() - 4) / 4);
    const QByteArray again = Logging::writeItemNumbers(numbers);
    check(again == bytes.left(again.size()));
    return 0;
}
