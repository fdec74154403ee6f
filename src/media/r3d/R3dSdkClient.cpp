/*
 * Loads the decoder library at run time and forwards every clip call through its table of function
 * pointers. InitializeSdk publishes the table only after each check has passed; a Clip picks it up
 * when constructed and keeps its own copy of the pointer. The mutex covers loading, unloading and
 * opening, but not the later calls on a clip. Clips must therefore be destroyed before FinalizeSdk
 * unloads the code they call into.
 */
#include "media/r3d/R3dSdkClient.h"
#include "LibraryLogging.h"

#include "media/r3d/R3dDecoderLibrary.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

namespace R3DSDK {

namespace {

// Guards the two pointers below, which are both set or both null whenever it is free.
std::mutex libraryMutex;
void *libraryHandle = nullptr;
const Zr3dDecoderInterface *library = nullptr;

// The wrappers call table entries without testing them one by one, so a new entry that they use
// has to be added here as well.
bool complete(const Zr3dDecoderInterface *table)
{
    return table->initialize && table->finalize && table->openClip && table->closeClip && table->width && table->height
        && table->videoTrackCount && table->videoFrameCount && table->audioChannelCount && table->audioBlockCountAndSize
        && table->audioSampleCount && table->timecode && table->metadataExists && table->metadataItemType
        && table->metadataItemAsInt && table->metadataItemAsString && table->metadataItemAsFloat
        && table->decodeVideoFrame && table->decodeAudio;
}

// Unloads the library again on a failed start and passes the status through, so that a later
// attempt begins afresh.
int refuse(void *handle, int status)
{
    dlclose(handle);
    return status;
}

} // namespace

int InitializeSdk(const char *libraryFolder, unsigned int)
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    // A repeated call succeeds without being counted: a single FinalizeSdk unloads the library
    // however many calls came before.
    if (library)
        return ISInitializeOK;
    const QString folder = QString::fromLatin1(libraryFolder ? libraryFolder : "");
    // Refusing an empty or relative folder keeps the working directory out of the lookup.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return ISInvalidPath;
    const QString path = QDir(folder).filePath(QStringLiteral(ZR3D_DECODER_LIBRARY_FILE));
    // Tested before loading so that a missing file gets its own status, distinct from a file that
    // cannot be loaded.
    if (!QFileInfo(path).isFile())
        return ISR3DDecoderLibraryNotFound;
    // RTLD_NOW makes unresolved symbols fail here instead of at a first call in mid-decode;
    // RTLD_LOCAL keeps the library's symbols from serving others loaded later.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qCWarning(lcLibrary) << "R3DSDK::InitializeSdk: cannot load" << path << dlerror();
        return ISInvalidR3DDecoderLibrary;
    }
    auto entry = reinterpret_cast<Zr3dDecoderEntry>(dlsym(handle, ZR3D_DECODER_ENTRY));
    const Zr3dDecoderInterface *table = entry ? entry() : nullptr;
    if (!table)
        return refuse(handle, ISInvalidR3DDecoderLibrary);
    // The version comes before any function pointer is looked at, because the table's layout is
    // only known once it matches.
    if (table->version != ZR3D_DECODER_INTERFACE_VERSION)
        return refuse(handle, ISLibraryVersionMismatch);
    if (!complete(table))
        return refuse(handle, ISInvalidR3DDecoderLibrary);
    const int status = table->initialize(QFile::encodeName(folder).constData());
    if (status != ISInitializeOK)
        return refuse(handle, status);
    // Reached only after the library's own initialisation succeeded, so no clip can see a table
    // that is not ready.
    libraryHandle = handle;
    library = table;
    return ISInitializeOK;
}

void FinalizeSdk()
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (!library)
        return;
    // The library has to finalise while its code is still mapped, hence before dlclose.
    library->finalize();
    library = nullptr;
    dlclose(libraryHandle);
    libraryHandle = nullptr;
}

// Without a loaded library m_status keeps its initial NotLoaded and every query answers its zero,
// null or empty default.
Clip::Clip(const char *pathUtf8)
{
    std::lock_guard<std::mutex> lock(libraryMutex);
    m_library = library;
    if (m_library)
        m_clip = m_library->openClip(pathUtf8 ? pathUtf8 : "", &m_status);
}

Clip::~Clip()
{
    // Tests the handle and not usable(), so a clip that was opened with a failed status is closed
    // too.
    if (m_clip)
        m_library->closeClip(m_clip);
}

size_t Clip::Width() const
{
    return usable() ? m_library->width(m_clip) : 0;
}

size_t Clip::Height() const
{
    return usable() ? m_library->height(m_clip) : 0;
}

size_t Clip::VideoTrackCount() const
{
    return usable() ? m_library->videoTrackCount(m_clip) : 0;
}

size_t Clip::VideoFrameCount() const
{
    return usable() ? m_library->videoFrameCount(m_clip) : 0;
}

size_t Clip::AudioChannelCount() const
{
    return usable() ? m_library->audioChannelCount(m_clip) : 0;
}

size_t Clip::AudioBlockCountAndSize(size_t *maximumSize) const
{
    // The local gives the library a valid address even when the caller passes null, and leaves 0
    // for an unusable clip.
    size_t size = 0;
    const size_t count = usable() ? m_library->audioBlockCountAndSize(m_clip, &size) : 0;
    if (maximumSize)
        *maximumSize = size;
    return count;
}

unsigned long long Clip::AudioSampleCount() const
{
    return usable() ? m_library->audioSampleCount(m_clip) : 0;
}

const char *Clip::Timecode(size_t frame) const
{
    return usable() ? m_library->timecode(m_clip, frame) : nullptr;
}

bool Clip::MetadataExists(const char *key) const
{
    return usable() && m_library->metadataExists(m_clip, key) != 0;
}

int Clip::MetadataItemType(const char *key) const
{
    return usable() ? m_library->metadataItemType(m_clip, key) : 0;
}

unsigned int Clip::MetadataItemAsInt(const char *key) const
{
    return usable() ? m_library->metadataItemAsInt(m_clip, key) : 0;
}

std::string Clip::MetadataItemAsString(const char *key) const
{
    const char *text = usable() ? m_library->metadataItemAsString(m_clip, key) : nullptr;
    // A std::string must not be built from null, so absent text becomes an empty string.
    return text ? std::string(text) : std::string();
}

float Clip::MetadataItemAsFloat(const char *key) const
{
    return usable() ? m_library->metadataItemAsFloat(m_clip, key) : 0.0f;
}

int Clip::DecodeVideoFrame(size_t frame, const VideoDecodeJob &job) const
{
    if (!usable())
        return NotLoaded;
    // Filled by position, so the order here has to follow the fields of Zr3dVideoJob.
    const Zr3dVideoJob request {job.Mode, job.PixelType, job.OutputBuffer, job.BytesPerRow, job.OutputBufferSize};
    return m_library->decodeVideoFrame(m_clip, frame, &request);
}

int Clip::DecodeAudio(unsigned long long firstSampleSet, size_t *count, void *buffer, size_t bufferSize) const
{
    // On this path neither count nor the buffer is written; callers have to look at the result
    // first.
    if (!usable())
        return NotLoaded;
    return m_library->decodeAudio(m_clip, firstSampleSet, count, buffer, bufferSize);
}

} // namespace R3DSDK
