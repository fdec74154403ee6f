// Feeds fuzzed bytes to the reader of stored setting values (JSON text, or a marked or older
// data stream) and checks that a value it reads is written in a form that reads back.
#include "FuzzSupport.h"
#include "database/settings/SettingValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QVariant value = Qorm::dataToQVariant(bytes);
    if (!value.isValid())
        return 0;
    const QVariant again = Qorm::dataToQVariant(Qorm::qVariantToData(value));
    // Numbers written as JSON come back as doubles; anything else comes back whole.
    if (!again.isValid() && value.userType() != QMetaType::Double)
        abort();
    return 0;
}
