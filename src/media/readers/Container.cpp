/*
 * Answers for formats that have nothing more specific to report, and holds the process-wide opener
 * through which URLs become devices. Derived containers override what they know; several defaults
 * call other virtual methods, so overriding frameRate() also changes the average rate and the unit
 * conversions. The audio-only base reports no video streams and stops the program when asked about
 * frames.
 */
#include "media/readers/Container.h"

#include "media/readers/UrlOpener.h"

#include <QIODevice>
#include <QUrl>

#include <memory>

namespace Media {

namespace {

// Being a static inside a function, the opener is created at first use and is ready even for calls
// made during static initialisation.
std::unique_ptr<UrlOpener> &installedOpener()
{
    static std::unique_ptr<UrlOpener> opener(new UrlOpener);
    return opener;
}

} // namespace

Container::Container(const ClipFiles &files)
    : m_files(files)
{
}

Container::~Container() = default;

bool Container::setExternalReader(void *)
{
    return false;
}

ColorTable Container::colorTable() const
{
    return ColorTable();
}

QString Container::scene() const
{
    return QString();
}

QString Container::take() const
{
    return QString();
}

QString Container::project() const
{
    return QString();
}

QImage Container::thumbnail() const
{
    return QImage();
}

// Correct only where stored and shown order agree; a format that reorders pictures has to override
// it.
int Container::firstShownFrame(int gopStart)
{
    return gopStart;
}

QMap<QString, QVariant> Container::importSettings() const
{
    return {};
}

bool Container::setPreferredVideoSize(DecimationFactor)
{
    return false;
}

bool Container::setPreferredVideoQuality(Quality)
{
    return false;
}

// Unlike size and quality, which are refused by default, the depth is stored and accepted; the
// derived format reads it back later.
bool Container::setPreferredVideoBitDepth(BitDepth depth)
{
    m_preferredVideoBitDepth = depth;
    return true;
}

void Container::setProduceOnlyPlayableVideo(bool) { }

bool Container::setPreferredRawDecodedAudio(const AudioPacking &packing)
{
    m_preferredRawDecodedAudio = packing;
    return true;
}

// The frame is ignored, as the rate is constant here; a variable-rate format overrides this
// together with vfr().
FrameRate Container::frameRate(const int &) const
{
    return frameRate();
}

bool Container::vfr() const
{
    return false;
}

FrameRate Container::avgFrameRate()
{
    return frameRate();
}

// One frame lasts as many units as the rate's denominator: at 30000/1001 frame 100 starts at unit
// 100100.
long long Container::getFramePosInUnits(int frame)
{
    // In 64 bits: a long clip at a rate such as 30000/1001 passes the 32-bit range.
    return (long long)frame * frameRate().denominator();
}

// Rounds down to the frame that contains the unit: at 30000/1001 both 100100 and 101100 give 100,
// and 101101 gives 101.
int Container::getFramePosFromUnit(long long units)
{
    const int denominator = frameRate().denominator();
    // An integer division by zero would crash, so a rate without a denominator answers frame 0.
    if (denominator == 0)
        return 0;
    return int(units / denominator);
}

Maybe<VideoDescriptor> Container::videoDescriptor(int)
{
    return {};
}

Maybe<AudioDescriptor> Container::audioDescriptor(int)
{
    return {};
}

// Asks the virtual videoEncoding(), so on an audio-only container it ends in that class's qFatal.
bool Container::isXdCamMpeg2() const
{
    return videoEncoding().type() == VideoEncoding::TypeXDCAM;
}

void Container::setUrlOpener(UrlOpener *opener)
{
    // The old opener is deleted here, so pointers obtained earlier from urlOpener() become
    // invalid. Null is accepted and makes both device functions answer null.
    installedOpener().reset(opener);
}

UrlOpener *Container::urlOpener()
{
    return installedOpener().get();
}

QIODevice *Container::createAndOpenIODeviceForUrl(const QUrl &url)
{
    UrlOpener *opener = installedOpener().get();
    return opener ? opener->createAndOpenDevice(url) : nullptr;
}

QIODevice *Container::createIODeviceForUrl(const QUrl &url)
{
    UrlOpener *opener = installedOpener().get();
    return opener ? opener->createDevice(url) : nullptr;
}

AudioOnlyContainer::AudioOnlyContainer(const ClipFiles &files)
    : Container(files)
{
}

// Callers have to check this count before asking about frames, since the frame queries below do
// not return.
int AudioOnlyContainer::videoStreamCount() const
{
    return 0;
}

int AudioOnlyContainer::dataStreamCount() const
{
    return 0;
}

VideoStream *AudioOnlyContainer::videoStream(int)
{
    return nullptr;
}

DataStream *AudioOnlyContainer::dataStream(int)
{
    return nullptr;
}

Timecode AudioOnlyContainer::startTimecode() const
{
    return Timecode();
}

Maybe<AspectRatio> AudioOnlyContainer::displayAspectRatio() const
{
    return {};
}

int AudioOnlyContainer::frameCount() const
{
    // qFatal does not return, which is why no value follows it in these methods.
    qFatal("AudioOnlyContainer::frameCount called");
}

int AudioOnlyContainer::pos() const
{
    qFatal("AudioOnlyContainer::pos called");
}

bool AudioOnlyContainer::seek(int)
{
    qFatal("AudioOnlyContainer::seek called");
}

VideoEncoding AudioOnlyContainer::videoEncoding() const
{
    qFatal("AudioOnlyContainer::encoding called");
}

// Unlike the video queries this one has a real answer, so a concrete audio format has to override
// it.
AudioEncoding AudioOnlyContainer::audioEncoding() const
{
    qFatal("AudioOnlyContainer::audioEncoding called");
}

ColorTable AudioOnlyContainer::colorTable() const
{
    qFatal("AudioOnlyContainer::colorTable called");
}

// The inherited avgFrameRate() and unit conversions come through here and stop the program as
// well.
FrameRate AudioOnlyContainer::frameRate() const
{
    qFatal("AudioOnlyContainer::frameRate called");
}

Maybe<int> AudioOnlyContainer::gopStartToDecode(int) const
{
    qFatal("AudioOnlyContainer::gopStartToDecode called");
}

int AudioOnlyContainer::gopStartAtOrAfter(int) const
{
    qFatal("AudioOnlyContainer::gopStartAtOrAfter called");
}

} // namespace Media
