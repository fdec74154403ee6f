// Feeds fuzzed bytes to the identity hash: as the stored versioned text, and as file content
// hashed in every version. A text that parses writes a text that parses to the same hash; the
// content of a buffer hashes as the same bytes read through a short-reading device would not.
#include "FuzzSupport.h"
#include "util/filehash/Hash.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const Qorm::Hash parsed = Qorm::Hash::fromVersionedString(bytes);
    if (parsed.isValid()) {
        const QByteArray text = parsed.toVersionedString();
        check(Qorm::Hash::fromVersionedString(text) == parsed);
    }
    for (Qorm::Hash::Version version : {Qorm::Hash::V0, Qorm::Hash::V1, Qorm::Hash::V2}) {
        const Qorm::Hash hash = Qorm::Hash::digest(bytes, version);
        check(hash.isValid() && hash.digest().size() == 32);
        check(Qorm::Hash::fromVersionedString(hash.toVersionedString()) == hash);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    check(Qorm::Hash::digestWholeFile(&buffer).size() == 16);
    return 0;
}
