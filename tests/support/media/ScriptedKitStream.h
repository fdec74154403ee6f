#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/FrameLayout.h"
#include "media/codeckit/H264ParameterSets.h"
#include "media/codeckit/VideoDecoders.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Fakes {

// A kit decoder's input record that answers from a script, for the state machines of the
// codec-kit decoders. Each copy of bytes takes the next count of takes (all bytes once they run
// out) and then queues the next entry of statesAfterCopy, which the following parse-state reads
// answer one word at a time (0 once a copy's words are used up). Each end-of-data copy answers
// the next of flushAnswers (0 once they run out) and queues the next of statesAfterFlush. A
// picture request answers the next of pictureResults (0 once they run out) and, on 0, fills
// every plane byte of the descriptor with the number of pictures written so far, from 1. The
// record lives as long as the object: done and free are only noted.
class ScriptedKitStream
{
public:
    ScriptedKitStream();
    ScriptedKitStream(const ScriptedKitStream &) = delete;
    ScriptedKitStream &operator=(const ScriptedKitStream &) = delete;

    Media::CodecKit::bufstream *record() { return &m_record; }

    QList<int> takes;
    QList<QList<unsigned int>> statesAfterCopy;
    QList<unsigned int> flushAnswers;
    QList<QList<unsigned int>> statesAfterFlush;
    QList<unsigned int> pictureResults;
    // Handed out by the sequence and picture parameter requests when set.
    bool haveSps = false;
    Media::CodecKit::h264_seq_par_set_s sps;
    bool haveParameters = false;
    Media::CodecKit::PIC_ParamsEx parameters;

    // What happened, in order: "copy <count>", "end", "init", "options <n>", "headers",
    // "frames", "state", "clean", "picture <WxH>", "params", "sps", "done", "free".
    QStringList calls;
    QList<QByteArray> copied;
    int picturesWritten = 0;

private:
    unsigned int copy(uint8_t *data, uint32_t count);
    unsigned int auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize);
    unsigned int nextState(bool clean);

    Media::CodecKit::bufstream m_record;
    QList<unsigned int> m_pending;
};

} // namespace Fakes
