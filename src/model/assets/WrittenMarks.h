#pragma once

#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QVariant>

namespace Qorm {

// Whether the write that just failed on this thread was refused for good: the service has no
// such record (404), so the same changes sent again would fail again, every pass.
inline bool writeRefusedForGood()
{
    return QormAPI::client_()->getHttpStatusCode() == 404;
}

// Writes go out from a copy made under the record's lock, while setters may change the
// record meanwhile. After a successful write this clears, in the record, each mark the copy
// carried whose field still holds the value that was written; a field changed again since
// keeps its mark, so the next write carries it.
template<class Record>
void clearWrittenMarks(Record &record, const Record &sent)
{
    auto sameValue = [&](auto field) {
        Record now = record;
        now.clearDirty();
        now.markDirty(field);
        Record then = sent;
        then.clearDirty();
        then.markDirty(field);
        return now.toJSON(1) == then.toJSON(1);
    };
    for (int field : sent.dirty()) {
        if (record.isDirty(field) && sameValue(field))
            record.clearDirty(field);
    }
    for (const auto &name : sent.dirtyCustomFields()) {
        if (record.dirtyCustomFields().contains(name) && sameValue(name))
            record.clearDirty(name);
    }
}

} // namespace Qorm
