// Drives a decoder's input record over a kit whose every answer comes from the input: status
// codes, state flags, the coding record it hands back (or none), and which of its entries are
// missing. The program's calls come in the order the input picks, copies carry input bytes. Only
// Exceptions::QormError may come out; each call answers what the kit told, and the record is
// finished and freed once.
#include "FuzzSupport.h"
#include "media/mainconcept/MainConceptBufStream.h"
#include "util/core/QormError.h"

#include <cstdint>
#include <cstring>

using Media::MainConceptBufStream;
using Media::CodecKit::bufstream;
namespace CodecKit = Media::CodecKit;

namespace {

// The input read from the front; zeros once it is used up.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }
    int take(int most)
    {
        const int count = int(qMin<size_t>(size_t(most), size - qMin(at, size)));
        at += size_t(count);
        return count;
    }
};

struct FuzzedKit
{
    explicit FuzzedKit(Input &input)
        : input(input)
    {
        const uint8_t entries = input.byte();
        stream.privateCell = this;
        if (!(entries & 1))
            stream.copyBytes = [](bufstream *s, uint8_t *data, uint32_t count) {
                FuzzedKit *kit = of(s);
                // The kit reads all it is given.
                volatile uint8_t last = 0;
                for (uint32_t i = 0; data && i < count; ++i)
                    last = data[i];
                (void)last;
                kit->copied += count;
                return kit->input.word();
            };
        if (!(entries & 2))
            stream.auxInfo = [](bufstream *s, uint32_t, uint32_t id, void *info, uint32_t) {
                FuzzedKit *kit = of(s);
                const uint32_t status = kit->input.byte() < 200 ? 0 : kit->input.word();
                kit->lastStatus = status;
                if (id == CodecKit::AuxPictureCodingType && info) {
                    kit->coding.codingType = kit->input.word();
                    kit->handedCoding = (kit->input.byte() & 1) ? &kit->coding : nullptr;
                    *static_cast<CodecKit::PictureCodingInfo **>(info) = kit->handedCoding;
                } else if (id == CodecKit::AuxParseState || id == CodecKit::AuxCleanParseState) {
                    kit->lastStatus = kit->input.word();
                    return kit->lastStatus;
                }
                return status;
            };
        if (!(entries & 4))
            stream.done = [](bufstream *s, int32_t) { ++of(s)->finished; };
        if (!(entries & 8))
            stream.free = [](bufstream *s) { ++of(s)->freed; };
    }
    static FuzzedKit *of(bufstream *s) { return static_cast<FuzzedKit *>(s->privateCell); }

    Input &input;
    bufstream stream;
    CodecKit::PictureCodingInfo coding;
    CodecKit::PictureCodingInfo *handedCoding = nullptr;
    uint32_t lastStatus = 0;
    uint64_t copied = 0;
    int finished = 0;
    int freed = 0;
};

// One call the input picks. Only calls that need an entry the kit lacks, and those that report
// the kit's errors, may throw.
void callOnce(MainConceptBufStream &wrapper, FuzzedKit &kit, Input &input)
{
    const bool hasAux = kit.stream.auxInfo != nullptr;
    const bool hasCopy = kit.stream.copyBytes != nullptr;
    bool threw = false;
    bool mayThrow = false;
    try {
        switch (input.byte() % 8) {
        case 0: {
            mayThrow = !hasCopy;
            char bytes[256];
            const int count = input.take(int(sizeof bytes));
            std::memcpy(bytes, input.data + input.at - size_t(count), size_t(count));
            const uint64_t before = kit.copied;
            wrapper.copyBytes(bytes, (input.byte() & 1) ? -count : count);
            // A negative count reaches the kit as nothing.
            check(kit.copied - before <= uint64_t(count));
            break;
        }
        case 1: {
            mayThrow = !hasAux;
            const unsigned int type = wrapper.getPictureCodingType();
            check(type == (kit.lastStatus == 0 && kit.handedCoding ? kit.coding.codingType : 0u));
            break;
        }
        case 2: {
            mayThrow = !hasAux;
            const unsigned int state = (input.byte() & 1) ? wrapper.getParseState() : wrapper.getCleanParseState();
            check(state == kit.lastStatus);
            break;
        }
        case 3:
            mayThrow = !hasAux;
            check(wrapper.parseOptions(input.word()) == kit.lastStatus);
            break;
        case 4:
            // Throws on an error state or when the kit lacks an entry.
            mayThrow = true;
            wrapper.flush();
            check(!(kit.lastStatus & (CodecKit::PIC_ERROR_FLAG | CodecKit::INTERNAL_ERROR)));
            break;
        case 5:
            // Throws on the first step the kit refuses.
            mayThrow = true;
            check(wrapper.fullInit(input.word()) == 0);
            check(kit.lastStatus == 0);
            break;
        case 6: {
            const int flags = int(input.word());
            const QString text = MainConceptBufStream::stateToStr(flags);
            check(text.contains(QLatin1String("PIC_ERROR_FLAG")) == bool(flags & CodecKit::PIC_ERROR_FLAG));
            check(text.isEmpty() || text.endsWith(QLatin1String(", ")));
            break;
        }
        default:
            mayThrow = !hasAux;
            if (input.byte() & 1)
                wrapper.parseInit();
            else
                wrapper.parseSeqHdr();
            break;
        }
    } catch (const Exceptions::QormError &) {
        threw = true;
    }
    check(!threw || mayThrow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input {data, size};
    FuzzedKit kit(input);
    {
        MainConceptBufStream wrapper(&kit.stream);
        for (int calls = 0; calls < 64 && !input.empty(); ++calls)
            callOnce(wrapper, kit, input);
    }
    check(kit.finished == (kit.stream.done ? 1 : 0));
    check(kit.freed == (kit.stream.free ? 1 : 0));
    return 0;
}
