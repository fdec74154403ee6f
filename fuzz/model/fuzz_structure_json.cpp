// The JSON forms of card structures, as the program keeps them between runs: the input is the
// JSON text that DeviceType::structureForJSON reads. It reaches every kind's fromJSON and toJSON:
// Structure, LeafStructure, BranchStructure (with its two sub-forms), P2SpannedStructure and each
// card kind's own keys (DCFStructure and its Canon, Flip, GoPro and GenericDCF kinds,
// ImageSequenceStructure, GFCAM, Drift, JVC, Canon XF, R3D, FieldPak, ARRIRAW, P2, XDCAM, AVCHD,
// Sony HVR and the unknown format). A form read back must write a form that reads back to the
// same form. Nothing below the roots is walked.
#include "FuzzSupport.h"
#include "interchange/devices/DeviceType.h"
#include "util/json/JSON.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant json = JSON::JSONToVariant(fuzzBytes(data, size));
    const StructurePtr structure = DeviceType::structureForJSON(json);
    if (!structure)
        return 0;
    const QVariant written = structure->toJSON();
    const StructurePtr again = DeviceType::structureForJSON(written);
    check(again);
    check(again->getTypeName() == structure->getTypeName());
    check(again->toJSON() == written);
    check(structure->leaves().size() == again->leaves().size());
    for (const StructurePtr &leaf : structure->leaves())
        check(leaf);
    return 0;
}
