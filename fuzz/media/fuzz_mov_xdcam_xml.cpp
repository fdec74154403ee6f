// Reads fuzzed bytes as the NonRealTimeMeta document of an XDCAM EX clip, as the MOV container
// does with the XML of a movie's "meta" atom, for the clip's start timecode.
#include "FuzzSupport.h"
#include "media/movcontainers/MovXdcamExXml.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Media::MovXdcamExXml xml(fuzzBytes(data, size));
    const Media::Timecode start = xml.startTimecode();
    check(xml.isValid() || start.isNull());
    if (!start.isNull())
        start.toString(Media::Timecode::FormatColon);
    return 0;
}
