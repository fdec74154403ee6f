// Reads the details of a fuzzed MXF file over a memory device, as the MXF containers do when
// they open one: every query must answer, offsets must lie in the file, counts must not be
// negative, and a compacted reader must answer on its own.
#include "FuzzSupport.h"
#include "media/mxf/DetailsReader.h"
#include "media/mxf/IPackage.h"
#include "media/mxf/Reader.h"

#include <QBuffer>

#include <cstdint>
#include <memory>

// Runs the bytes through two readers in turn on one QBuffer. The DetailsReader lives in its own
// block, so it is destroyed before Mxf::Reader uses the buffer. The second reader is parsed and
// its answers are noted; compact() then empties it into a smaller reader, whose answers must match
// the notes. Results that no check uses are dropped, as those calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    const long long fileSize = bytes.size();
    // QBuffer keeps a pointer to bytes rather than a copy, so bytes must be declared first and
    // stay unchanged while the buffer is in use.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    {
        Mxf::DetailsReader details(&buffer, false);
        details.operationalPattern();
        details.haveVideo();
        details.duration();
        details.sampleRateNumerator();
        details.sampleRateDenominator();
        details.aspectRatioNumerator();
        details.aspectRatioDenominator();
        details.avidFrameSize();
        details.avidStartInEssence();
        details.avidResolutionId();
        details.storedWidth();
        details.storedHeight();
        details.frameLayout();
        details.componentDepth();
        details.encodingKey();
        details.audioChannelCount();
        details.audioQuantizationBits();
        details.audioSampleRateNumerator();
        details.audioSampleRateDenominator();
        details.audioTotalChannelCount();
        details.haveAllForAudio();
        details.audioFrequency();
        const long long essence = details.essenceOffset();
        check(essence >= 0 && essence <= fileSize);
        // Clip-wrapped essence may run past the end of a file still being written.
        check(details.essenceLength() >= 0);
        details.clipName();
        details.tapeName();
        details.creationDate();
        details.modifiedDate();
        details.startTimecode();
        details.isDropFrameTimecode();
        details.offsetFromStart();
        // Index -1 is below any list, and the later ones run past the end when the file has fewer
        // than four tracks.
        for (int index = -1; index < 4; ++index)
            details.sourcePackageTrackOrigin(index);
        details.importSettings();
        const Media::VideoDescriptor video = details.videoDescriptor();
        // The equality works both ways: no valid descriptor without video, and no video without a
        // valid descriptor.
        check(video.isValid() == details.haveVideo());
        video.toJSON();
        for (const Media::AudioDescriptor &audio : details.audioDescriptors())
            check(audio.isValid());
    }

    Mxf::Reader reader(&buffer);
    reader.parse();
    check(reader.firstIndexOffset() >= -1 && reader.firstIndexOffset() <= fileSize);
    const bool video = reader.hasVideoDescriptors();
    const bool audio = reader.hasAudioDescriptors();
    const bool hasData = reader.hasDataDescriptors();
    const Mxf::Package *material = reader.materialPackage();
    // The UID is copied before compact() because the reader gives up its packages there.
    // Afterwards the old pointer is only compared with null, never followed.
    const Mxf::UMID materialId = material ? material->uid() : Mxf::UMID();
    std::unique_ptr<Mxf::IReader> lite(reader.compact());
    check(reader.materialPackage() == nullptr && reader.essencePackage() == nullptr);
    check(lite->hasVideoDescriptors() == video && lite->hasAudioDescriptors() == audio
        && lite->hasDataDescriptors() == hasData);
    check((lite->materialPackage() != nullptr) == (material != nullptr));
    check(!lite->materialPackage() || lite->materialPackage()->uid() == materialId);
    for (const Mxf::IPackage *package : {lite->materialPackage(), lite->essencePackage(), lite->tapePackage()}) {
        if (package)
            package->tracks();
    }
    return 0;
}
