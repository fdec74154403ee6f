/*
 * Finds the essence elements of a file by walking its KLV items in stored order, then reads single
 * elements from the device on request. The constructor walks as far as the first repeated key to
 * learn the components, then rewinds; from there readOnePacket() adds one element at a time to
 * m_frames, which holds positions and no essence bytes. getPacket() checks a request, indexUpTo()
 * extends the walk as needed, and getPacketInternal() reads the bytes. Every frame but the last in
 * m_frames has one entry per component, and a null section stands for an element that the frame
 * lacks.
 */
#include "media/mxf/DumbKlvPacketReader.h"

#include "media/mxf/File.h"

#include "LibraryLogging.h"

#include <QIODevice>

#include <climits>

namespace Mxf {

DumbKlvPacketReader::DumbKlvPacketReader(QIODevice *device, int duration)
    : m_frameCount(duration)
    , m_file(new File(device))
    , m_device(device)
{
    // The first key seen twice marks the start of the second package. With stored keys V, A, V, A
    // the components become V and A, and m_secondPackageStart is the key offset of the third item.
    // If no key repeats, the walk runs to the last item and m_secondPackageStart stays 0. A key
    // can thus stand for only one component.
    for (KeyValue item = readEssenceKv(); !item.isNull(); item = readEssenceKv()) {
        if (m_componentKeys.contains(item.key())) {
            m_secondPackageStart = item.keyOffset();
            break;
        }
        m_componentKeys.append(item.key());
        m_firstPackageSections.append(item.valueSection());
    }
    // Rewinds the walk, so that readOnePacket() meets the first package again and stores it as
    // frame 0. Without this, frame numbers would start after the items consumed above.
    m_readFromStart = true;
}

DumbKlvPacketReader::~DumbKlvPacketReader()
{
    // The reader owns m_file but not m_device. Copying is barred in the header, so no second
    // reader can delete the same File.
    delete m_file;
}

Key DumbKlvPacketReader::getComponentKey(int component)
{
    // Components are numbered in the order their keys first appear in the file; a number outside
    // that list gives a default Key.
    if (component < 0 || component >= m_componentKeys.size())
        return Key();
    return m_componentKeys.at(component);
}

// Returns the next item whose key passes isEssenceDictionary(), skipping the others, or a null
// item once the walk is over. Both the constructor and readOnePacket() advance this same walk, so
// an item returned here is not seen again until m_readFromStart is set.
KeyValue DumbKlvPacketReader::readEssenceKv()
{
    for (;;) {
        KeyValue item;
        if (m_readFromStart) {
            // The flag works once: it is cleared before the read, so the following calls move on
            // from the first item instead of returning it again.
            m_readFromStart = false;
            item = m_file->firstKeyValue();
        } else {
            item = m_file->nextKeyValue();
        }
        if (item.isNull() || item.key().isEssenceDictionary())
            return item;
    }
}

// Takes elements from the walk until one can be stored, and records where its value lies. An
// element's place in its frame is its component number, so gaps are filled with null sections
// before it is appended. Returns false when there are no components or no items are left.
bool DumbKlvPacketReader::readOnePacket()
{
    const int components = m_componentKeys.size();
    if (components == 0)
        return false;
    for (;;) {
        const KeyValue item = readEssenceKv();
        if (item.isNull())
            return false;
        // The size of the last frame is also the number of the component due next. With three
        // components and only component 0 stored, component 1 is due; if component 2 comes
        // instead, a null section fills place 1 and the element goes to place 2. The isEmpty()
        // test must come first, since last() needs a non-empty list.
        const bool frameDone = m_frames.isEmpty() || m_frames.last().size() >= components;
        const int expected = frameDone ? 0 : m_frames.last().size();
        const int component = m_componentKeys.indexOf(item.key());
        if (component != expected) {
            qCWarning(lcLibrary) << "DumbKlvPacketReader: key didn't match expected";
            // Any other element, or one already stored for the frame, is dropped.
            if (component < 0 || (component < expected && component != 0))
                continue;
        }
        // A frame lacking elements ends where the next one begins and keeps its later ones:
        // the missing packets are empty, and later frames keep their places.
        if (component == 0 && !frameDone) {
            while (m_frames.last().size() < components)
                m_frames.last().append(DeviceSection());
        }
        // Component 0 opens a new frame even when the last one was incomplete, as that one has
        // just been filled up above. Any other component opens a frame only when the last one is
        // full, and its missing predecessors are then filled in below.
        if (component == 0 || frameDone)
            m_frames.append(QList<DeviceSection>());
        while (m_frames.last().size() < component)
            m_frames.last().append(DeviceSection());
        m_frames.last().append(item.valueSection());
        return true;
    }
}

bool DumbKlvPacketReader::indexUpTo(int component, int frame)
{
    for (;;) {
        if (m_frames.size() > frame && m_frames.last().size() > component)
            return true;
        // Each successful call stores one element, and the call fails once the items run out, so
        // the loop ends even when the file holds fewer frames than the duration given to the
        // constructor.
        if (!readOnePacket())
            return false;
    }
}

QByteArray DumbKlvPacketReader::getPacket(int component, int frame)
{
    // The limit is the duration passed to the constructor, not the number of frames found so far.
    if (frame < 0 || frame >= m_frameCount) {
        qCWarning(lcLibrary) << "DumbKlvPacketReader: bad frame num" << frame << "of" << m_frameCount;
        return QByteArray();
    }
    // Frames can be reached only one past those already found. With frames 0 to 2 known, a request
    // for frame 3 walks on, while frame 4 is refused with a warning. Going back to a known frame
    // is allowed, because its positions are kept.
    if (frame > m_frames.size()) {
        qCWarning(lcLibrary) << "DumbKlvPacketReader: can't seek ahead to" << component << frame;
        return QByteArray();
    }
    // A component the packages do not hold would walk the whole file.
    if (component < 0 || component >= m_componentKeys.size())
        return QByteArray();
    return getPacketInternal(component, frame);
}

// Reads one element through its stored position. An empty result stands for every failure as well
// as for an element the frame lacked, so callers cannot tell these apart by the bytes alone.
QByteArray DumbKlvPacketReader::getPacketInternal(int component, int frame)
{
    if (!indexUpTo(component, frame))
        return QByteArray();
    if (component < 0 || frame < 0 || frame >= m_frames.size() || component >= m_frames.at(frame).size())
        return QByteArray();
    const DeviceSection section = m_frames.at(frame).at(component);
    // An element the frame lacked.
    if (section.isNull())
        return QByteArray();
    // m_file was made on the same device, so the position is set before each read and not assumed
    // from the last one.
    if (!m_device->seek(section.start())) {
        qCWarning(lcLibrary) << "DumbKlvPacketReader: failed to seek to" << section.start();
        return QByteArray();
    }
    // Nothing is allocated for bytes the device does not hold.
    const long long length = section.length();
    // Subtracting the start from the device size avoids the overflow that start plus length could
    // bring. If the start lies past the end, the difference is negative and any length is refused.
    if (length < 0 || length > m_device->size() - section.start() || length > INT_MAX) {
        qCWarning(lcLibrary) << "DumbKlvPacketReader: failed to read" << length << "at" << section.start();
        return QByteArray();
    }
    QByteArray bytes = m_device->read(length);
    // A short read gives an empty packet rather than a truncated one.
    if (bytes.size() != length) {
        qCWarning(lcLibrary) << "DumbKlvPacketReader: failed to read" << length << "at" << section.start();
        return QByteArray();
    }
    return bytes;
}

} // namespace Mxf
