// Feeds fuzzed JSON text to the AAF reading model as the metadata service's reply, then
// resolves its references and reads its getters. What a reading writes must read back to the
// same JSON (from the second pass on: the first may drop what does not convert).
#include "FuzzSupport.h"

#include "records/aafimport/AafQormData.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

namespace {

QByteArray readAndWrite(const QVariantMap &json)
{
    AafImport::AafQormData model;
    check(model.fromJSON(json));
    return JSON::VariantToJSON(model.toJSON());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    const QVariantMap json = JSON::JSONToVariant(text).toMap();
    const QByteArray written = readAndWrite(json);
    const QByteArray rewritten = readAndWrite(JSON::JSONToVariant(written).toMap());
    check(readAndWrite(JSON::JSONToVariant(rewritten).toMap()) == rewritten);

    AafImport::AafQormData model;
    model.fromJSON(json);
    model.resolveRefs();
    for (AafImport::AafQormData::AafSeqComponents *sequence : model.getSequences()) {
        for (const AafImport::AafQormData::AafSeqComponent *component : sequence->components) {
            sequence->hasSeq(component);
            for (const AafImport::AafQormData::AafQormSubClip *subClip : component->clips)
                check(!subClip->clip || model.getClips().contains(subClip->clip));
        }
    }
    for (const AafImport::AafQormData::AafQormSubClip *subClip : model.getSubClips())
        check(!subClip->clip || model.getClips().contains(subClip->clip));
    JSON::VariantToJSON(model.toJSON());
    return 0;
}
