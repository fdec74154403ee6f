// Reads fuzzed bytes as the data-stream form of a search description, node, filter or field,
// picked by the first byte, alone or inside a variant as the settings store and queued signals
// carry them. Whatever was read writes bytes that read back; written once more, they no longer
// change (Qt itself evens out some date-times when it reads them back), but for the order of a
// hash in a search value, which Qt writes as it iterates (its per-process seed decides): those
// are compared by what they hold.
#include "FuzzSupport.h"
#include "records/searchdescription/SearchDescription.h"
#include "util/core/CheckedVariant.h"

#include <QDebug>
#include <QVariant>

#include <algorithm>
#include <cstdint>

namespace {

// The value with each variant it carries put in its heldBytes() form, as a byte array.
Search::SearchField canonical(Search::SearchField field)
{
    for (QVariant &allowed : field.allowedValues)
        allowed = heldBytes(allowed);
    return field;
}

Search::Filter canonical(Search::Filter filter)
{
    filter.setField(canonical(filter.field()));
    filter.setSearch(heldBytes(filter.search()));
    return filter;
}

Search::SearchNode canonical(Search::SearchNode node)
{
    for (Search::Filter &filter : node.filters)
        filter = canonical(filter);
    for (Search::SearchNode &child : node.children)
        child = canonical(child);
    return node;
}

Search::Description canonical(Search::Description description)
{
    description.search = canonical(description.search);
    return description;
}

// Bytes of two values alike, but for the order of their hashes.
template<typename T>
bool holdTheSame(const T &one, const T &other)
{
    return streamed(one) == streamed(other) || streamed(canonical(one)) == streamed(canonical(other));
}

// A variant as settings values are read: walked first, so that no count is trusted.
bool readVariant(const QByteArray &bytes, QVariant &value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    return Util::readWalkedVariant(in, value) && in.status() == QDataStream::Ok;
}

template<typename T>
void roundTrip(const QByteArray &bytes, bool inVariant)
{
    T value {};
    if (inVariant) {
        QVariant variant;
        if (!readVariant(bytes, variant) || variant.userType() != qMetaTypeId<T>())
            return;
        value = variant.value<T>();
    } else if (!readStream(bytes, value)) {
        return;
    }
    QString text;
    QDebug(&text) << value;
    T again {};
    check(readStream(streamed(value), again));
    const QByteArray written = streamed(again);
    T third {};
    check(readStream(written, third));
    check(holdTheSame(third, again));
    QVariant variant;
    check(readVariant(streamed(QVariant::fromValue(third)), variant));
    check(holdTheSame(variant.value<T>(), again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const bool inVariant = data[0] & 0x10;
    switch (data[0] % 4) {
    case 0:
        roundTrip<Search::Description>(bytes, inVariant);
        break;
    case 1:
        roundTrip<Search::SearchNode>(bytes, inVariant);
        break;
    case 2:
        roundTrip<Search::Filter>(bytes, inVariant);
        break;
    default:
        roundTrip<Search::SearchField>(bytes, inVariant);
        break;
    }
    return 0;
}
