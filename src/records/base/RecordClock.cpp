#include "records/base/RecordClock.h"

#include <atomic>

namespace {
std::atomic<RecordClock::NowFunction> s_now {nullptr};
} // namespace

void RecordClock::setNowFunction(NowFunction now)
{
    s_now.store(now);
}

QDateTime RecordClock::nowUtc()
{
    const NowFunction now = s_now.load();
    return now ? now().toUTC() : QDateTime::currentDateTimeUtc();
}
