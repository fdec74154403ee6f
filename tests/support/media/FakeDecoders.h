#pragma once

#include "media/readers/AudioDecoder.h"
#include "media/readers/VideoDecoder.h"

#include <QList>

namespace Fakes {

// A video decoder that answers the statuses it is given, one per decode call, taking each
// packet whole; a picture is ready after every status 2. Counts what it was asked.
class FakeVideoDecoder : public Media::VideoDecoder
{
public:
    explicit FakeVideoDecoder(const Media::VideoEncoding &encoding = Media::VideoEncoding());

    int initialize() override { return initializeResult; }
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override;
    bool haveFrame() const override { return m_haveFrame; }
    Media::Picture frame() override;
    void notifySeeked() override;

    int initializeResult = 2;
    QList<int> statuses; // used front first; 2 once they run out
    Media::Picture picture; // what frame() hands out; null unless a test sets one
    int decodeCalls = 0;
    int seekNotices = 0;
    bool holdsPictureForFlush = false;

private:
    bool m_haveFrame = false;
};

// An audio decoder that turns every byte into one 16-bit sample of value byte × 256 on each
// channel, so tests can follow where samples went.
class FakeAudioDecoder : public Media::AudioDecoder
{
public:
    FakeAudioDecoder(int sampleRate, int channels);

    void clear() override { m_pending.clear(); }
    Media::AudioSpec outRawSpec() const override { return outSpec(); }
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override { return m_pending.size(); }
    void takeSamples(Media::InterleavedAudio out, Media::InterleavedAudio raw) override;

private:
    QByteArray m_pending;
};

// Every video row of the decoder selection makes a stand-in decoder that takes each packet whole
// and hands out a small picture for it, so that readers deliver frames.
void installPictureDecoders();

} // namespace Fakes
