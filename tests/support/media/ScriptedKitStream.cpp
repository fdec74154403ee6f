/*
 * Answers a decoder's callbacks from lists the test fills beforehand, and logs the calls it
 * recognises. The record's callbacks find the object through privateCell and hand copies and
 * requests to its methods. A copy or a flush replaces the pending parse-state words that later
 * state requests read, so the lists are used up in call order.
 */
#include "ScriptedKitStream.h"

#include <cstring>

namespace Fakes {

using namespace Media::CodecKit;

ScriptedKitStream::ScriptedKitStream()
{
    // The lambdas below capture nothing, so this pointer is their only way back to the object, and
    // it holds only while the object stays at its address.
    m_record.privateCell = this;
    m_record.copyBytes = [](bufstream *record, uint8_t *data, uint32_t count) {
        return static_cast<ScriptedKitStream *>(record->privateCell)->copy(data, count);
    };
    m_record.auxInfo = [](bufstream *record, uint32_t offset, uint32_t id, void *info, uint32_t infoSize) {
        return static_cast<ScriptedKitStream *>(record->privateCell)->auxInfo(offset, id, info, infoSize);
    };
    m_record.done = [](bufstream *record, int32_t) {
        static_cast<ScriptedKitStream *>(record->privateCell)->calls << QStringLiteral("done");
    };
    m_record.free = [](bufstream *record) {
        static_cast<ScriptedKitStream *>(record->privateCell)->calls << QStringLiteral("free");
    };
}

unsigned int ScriptedKitStream::copy(uint8_t *data, uint32_t count)
{
    // Only a null pointer with a zero count is a flush; a zero count with a real pointer goes on
    // as an ordinary copy and uses up script entries.
    if (!data && count == 0) {
        calls << QStringLiteral("end");
        m_pending = statesAfterFlush.isEmpty() ? QList<unsigned int>() : statesAfterFlush.takeFirst();
        return flushAnswers.isEmpty() ? 0 : flushAnswers.takeFirst();
    }
    // A scripted take is held between 0 and count: with count 4, a take of 10 gives 4 and a take
    // of -1 gives 0.
    const uint32_t taken = takes.isEmpty() ? count : qMin(uint32_t(qMax(takes.takeFirst(), 0)), count);
    calls << QStringLiteral("copy %1").arg(count);
    copied << QByteArray(reinterpret_cast<const char *>(data), int(taken));
    m_pending = statesAfterCopy.isEmpty() ? QList<unsigned int>() : statesAfterCopy.takeFirst();
    return taken;
}

unsigned int ScriptedKitStream::nextState(bool clean)
{
    if (m_pending.isEmpty())
        return 0;
    // A plain state read leaves the word in place and a clean one removes it: from 5, 7 the
    // requests state, clean, clean answer 5, 5, 7, and then 0.
    return clean ? m_pending.takeFirst() : m_pending.first();
}

unsigned int ScriptedKitStream::auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t)
{
    switch (id) {
    case AuxParseOptions:
        calls << QStringLiteral("options %1").arg(offset);
        return 0;
    case AuxParseInit:
        calls << QStringLiteral("init");
        m_pending.clear();
        return 0;
    case AuxParseSequenceHeader:
        calls << QStringLiteral("headers");
        return 0;
    case AuxParseFrames:
        calls << QStringLiteral("frames");
        return 0;
    case AuxParseState:
        calls << QStringLiteral("state");
        return nextState(false);
    case AuxCleanParseState:
        calls << QStringLiteral("clean");
        return nextState(true);
    case AuxGetPicture: {
        auto *frame = static_cast<frame_tt *>(info);
        calls << QStringLiteral("picture %1x%2").arg(frame->width).arg(frame->height);
        const unsigned int result = pictureResults.isEmpty() ? 0 : pictureResults.takeFirst();
        if (result != 0)
            return result;
        ++picturesWritten;
        FrameLayout layout;
        if (layoutFrame(frame->fourcc, frame->width, frame->height, &layout) == LayoutOk) {
            // The fill value wraps at a byte, so the 256th picture fills its planes with 0.
            for (int plane = 0; plane < layout.planeCount; ++plane)
                std::memset(
                    frame->planes[plane], picturesWritten & 0xFF, size_t(layout.strides[plane]) * layout.lines[plane]);
        }
        return 0;
    }
    // The caller gets the member's address, not a copy, so the pointer is good only while this
    // object lives.
    case AuxPictureParamsEx:
        calls << QStringLiteral("params");
        if (!haveParameters)
            return 1;
        *static_cast<PIC_ParamsEx **>(info) = &parameters;
        return 0;
    case AuxSequenceParameterSet:
        calls << QStringLiteral("sps");
        if (!haveSps)
            return 1;
        *static_cast<h264_seq_par_set_s **>(info) = &sps;
        return 0;
    default:
        return 1;
    }
}

} // namespace Fakes
