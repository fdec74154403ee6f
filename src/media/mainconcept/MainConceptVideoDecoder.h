#pragma once

#include "media/codeckit/BufStream.h"
#include "media/mainconcept/MainConceptContext.h"
#include "media/readers/VideoDecoder.h"

#include <QSharedPointer>

#include <cstddef>
#include <deque>
#include <memory>

namespace Media {

class MainConceptBufStream;
class MainConceptFrame;
class OwnedPicture;

// The base of the decoders that drive one of the codec kit's stream decoders through its input
// record: compressed bytes go in packet by packet, every picture the kit delivers is copied out of
// the output frame into a queue, and frame() hands them out first in, first out. A subclass opens
// the kit decoder and may allocate the output frame late, react to the kit's state itself or
// take initialisation data. Set-up failures throw Exceptions::QormError.
class MainConceptVideoDecoder : public VideoDecoder
{
public:
    MainConceptVideoDecoder(const QString &name, const VideoEncoding &encoding);
    ~MainConceptVideoDecoder() override;

    // 2, or 1 when the subclass needs a preload.
    int initialize() override;
    // consumed receives the bytes the kit took (the whole section), errors the copy steps that
    // failed; answers the last step's status.
    int decodeSomeData(Mem::ConstSection data, int &consumed, int &errors) override;
    bool flush() override;
    bool haveFrame() const override;
    // Valid until the next frame(), notifySeeked() or the decoder's end.
    Picture frame() override;
    void notifySeeked() override;

protected:
    virtual bool preAllocateFrame();
    virtual unsigned long decoderParseOptions() const;
    virtual void cacheDecodedPicture(const MainConceptFrame &frame);
    virtual CodecKit::bufstream *openInVideoStream() const = 0;
    virtual bool needsPreload() const;
    // 0 a decoding error, 1 no new picture, 2 a picture was queued.
    virtual int handleDecoderState();
    // Whether there is an output frame for the picture the kit holds at the end of the data; a
    // subclass that makes its frame for the first picture makes it here when no picture came
    // before (a stream shorter than the kit's delay).
    virtual bool prepareOutputFrame();

    // The copy loop behind decodeSomeData and the subclasses' initialisation.
    int feedDecoder(Mem::ConstSection data, int &consumed, int &errors);
    MainConceptBufStream &bufstream() const;
    // The encoding's geometry with an even full height.
    FrameGeometry outGeometry() const;
    // The kit's picture into the output frame; true when the kit wrote it.
    bool fetchPicture();

    MainConceptContext m_context;
    std::unique_ptr<MainConceptBufStream> m_bufStream;
    std::unique_ptr<MainConceptFrame> m_outFrame;

private:
    std::deque<QSharedPointer<OwnedPicture>> m_queue;
    QSharedPointer<OwnedPicture> m_current;
    // The picture handed out before the current one, whose block the next copy reuses.
    QSharedPointer<OwnedPicture> m_spare;
};

} // namespace Media

extern "C" {
// The memory entries of the HEVC decoder's kit configuration: the system allocator, the
// context ignored.
void *hevc_mmalloc(void *context, size_t size);
void hevc_mfree(void *context, void *pointer);
void *hevc_mrealloc(void *context, void *pointer, size_t size);
}
