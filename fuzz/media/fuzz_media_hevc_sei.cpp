// Reads the input as an HEVC SEI unit with the kit's reader, and each message's payload as a
// time code; the messages read fit in the unit.
#include "FuzzSupport.h"
#include "media/codeckit/HevcSei.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Media::CodecKit::HevcSeiMessage> messages;
    const bool read = Media::CodecKit::readHevcSeiUnit(data, size, &messages);
    check(!read || !messages.empty());
    size_t bytes = 0;
    for (const Media::CodecKit::HevcSeiMessage &message : messages) {
        bytes += message.payload.size();
        Media::CodecKit::HevcTimeCode timeCode;
        if (Media::CodecKit::readHevcTimeCode(message.payload.data(), message.payload.size(), &timeCode))
            check(timeCode.hours < 32 && timeCode.minutes < 64 && timeCode.seconds < 64 && timeCode.frames < 512);
    }
    check(bytes <= size);
    return 0;
}
