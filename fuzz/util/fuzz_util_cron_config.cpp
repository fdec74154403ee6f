// Reads fuzzed text as a five-field schedule. A valid schedule holds only values within each
// field's bounds, and the schedule built from its lists writes a text that reads back alike.
#include "FuzzSupport.h"
#include "util/cron/Config.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void checkBounds(const QList<int> &values, Cron::CronValueType type)
{
    for (int value : values)
        check(value >= Cron::minTimeValue(type) && value <= Cron::maxTimeValue(type));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const Cron::Config config(text);
    check(config.isValid() == Cron::isValidSchedule(text));
    if (!config.isValid()) {
        check(config.minutes().isEmpty() && config.weekdays().isEmpty());
        return 0;
    }
    check(config.toString() == text);
    checkBounds(config.minutes(), Cron::Minute);
    checkBounds(config.hours(), Cron::Hour);
    checkBounds(config.days(), Cron::DayOfMonth);
    checkBounds(config.months(), Cron::Month);
    checkBounds(config.weekdays(), Cron::DayOfWeek);

    const Cron::Config built(config.minutes(), config.hours(), config.days(), config.months(), config.weekdays());
    check(built.isValid() && built == config);
    const QString written = built.toString();
    check(Cron::isValidSchedule(written));
    check(Cron::Config(written) == config);
    return 0;
}
