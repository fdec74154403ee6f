/*
 * Moves a ClipFiles set between its fields and three outside forms: a variant map for JSON, a
 * QDataStream record and debug text. The map leaves out fields with nothing to say, while the
 * stream writes every field in one fixed order. The two readers differ to match: fromJSON()
 * updates field by field and keeps whatever the map doesn't mention, whereas the stream operator
 * reads everything into locals and stores all or nothing. The writer and reader of each form must
 * be changed together.
 */
#include "media/clipfiles/ClipFiles.h"
#include "LibraryLogging.h"

#include "util/core/DataStreamLists.h"

#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

namespace Media {

namespace {

// The lambda runs during static initialisation, and the constant exists only to make that happen.
// Registering the stream operators lets a QVariant holding a ClipFiles be saved and loaded through
// QDataStream.
const int clipFilesMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<ClipFiles>("Media::ClipFiles");
    return qRegisterMetaType<ClipFiles>("Media::ClipFiles");
}();

QList<QUrl> localFileUrls(const QList<QString> &paths)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

QVariantList urlTexts(const QList<QUrl> &urls)
{
    QVariantList texts;
    texts.reserve(urls.size());
    for (const QUrl &url : urls)
        texts.append(url.toString());
    return texts;
}

QList<QUrl> urlsFromTexts(const QVariant &value)
{
    QList<QUrl> urls;
    // A value that doesn't convert to a list gives an empty one, so a key that is present but
    // unsuitable clears the caller's field.
    const QVariantList texts = value.toList();
    urls.reserve(texts.size());
    for (const QVariant &text : texts)
        urls.append(QUrl(text.toString(), QUrl::TolerantMode));
    return urls;
}

// An offset outside the unsigned 32-bit range would otherwise wrap into a huge frame count.
unsigned int audioOffsetFrom(const QVariant &value)
{
    bool ok = false;
    // The conversion goes through a signed 64-bit type so that both ends of the range can be
    // tested: 4294967295 is kept, while -1 and 4294967296 are logged and give 0. A value that is
    // no number at all gives 0 silently.
    const qlonglong offset = value.toLongLong(&ok);
    if (!ok)
        return 0;
    if (offset < 0 || offset > qlonglong(std::numeric_limits<unsigned int>::max())) {
        qCWarning(lcLibrary) << "ClipFiles::fromJSON: audio offset out of range:" << offset;
        return 0;
    }
    return static_cast<unsigned int>(offset);
}

// Undoes the stream writer's mapping, in which a null type is stored as an empty string.
Util::FileType containerTypeFromSuffix(const QString &suffix)
{
    return suffix.isEmpty() ? Util::FileType() : Util::FileType::internalFromSuffix(suffix);
}

} // namespace

void ClipFiles::setPrimaryFromLocalFile(const QFileInfo &info)
{
    // Symbolic links stay unresolved, and the file need not exist.
    m_primary = QUrl::fromLocalFile(info.absoluteFilePath());
}

void ClipFiles::setPrimaryFromLocalFile(const QString &path)
{
    m_primary = QUrl::fromLocalFile(path);
}

void ClipFiles::setExtraAudioFromLocalFiles(const QList<QString> &paths)
{
    m_extraAudio = localFileUrls(paths);
}

void ClipFiles::setExtraDataFromLocalFiles(const QList<QString> &paths)
{
    m_extraData = localFileUrls(paths);
}

QVariant ClipFiles::toJSON() const
{
    QVariantMap map;
    // An invalid URL writes no key, so loading this map into a set that already has a primary file
    // keeps that file.
    if (m_primary.isValid())
        map.insert(QStringLiteral("primary"), m_primary.toString());
    if (!m_extraAudio.isEmpty())
        map.insert(QStringLiteral("audio"), urlTexts(m_extraAudio));
    if (!m_extraData.isEmpty())
        map.insert(QStringLiteral("data"), urlTexts(m_extraData));
    if (!m_containerType.isNull())
        map.insert(QStringLiteral("container"), m_containerType.standardSuffix());
    if (m_audioOffset != 0)
        map.insert(QStringLiteral("audio_offset"), m_audioOffset);
    return map;
}

bool ClipFiles::fromJSON(const QVariant &json)
{
    // A value that doesn't convert to a map gives an empty map; every lookup then misses and no
    // field changes.
    const QVariantMap map = json.toMap();
    auto it = map.constFind(QStringLiteral("primary"));
    if (it != map.constEnd())
        m_primary = QUrl(it->toString(), QUrl::TolerantMode);
    it = map.constFind(QStringLiteral("audio"));
    // The list is replaced as a whole, never appended to.
    if (it != map.constEnd())
        m_extraAudio = urlsFromTexts(*it);
    it = map.constFind(QStringLiteral("data"));
    if (it != map.constEnd())
        m_extraData = urlsFromTexts(*it);
    it = map.constFind(QStringLiteral("container"));
    if (it != map.constEnd())
        m_containerType = Util::FileType::fromSuffix(it->toString());
    it = map.constFind(QStringLiteral("audio_offset"));
    if (it != map.constEnd())
        m_audioOffset = audioOffsetFrom(*it);
    return true;
}

QDebug operator<<(QDebug debug, const ClipFiles &files)
{
    // Restores the caller's spacing when the function returns; without it nospace() would carry
    // over to whatever is logged next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "ClipFiles(" << files.primary();
    if (!files.extraAudio().isEmpty())
        debug << ", audio " << files.extraAudio();
    if (!files.extraData().isEmpty())
        debug << ", data " << files.extraData();
    debug << ", " << files.containerType();
    if (files.audioOffset() != 0)
        debug << ", audio offset " << files.audioOffset();
    if (!files.isFullSearchAllowed())
        debug << ", no full pass";
    debug << ')';
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const ClipFiles &files)
{
    const Util::FileType type = files.containerType();
    // The order and widths here are the stored format: the offset goes out as exactly 32 bits, and
    // operator>> must read the same sequence.
    stream << files.primary() << files.extraAudio() << files.extraData()
           << (type.isNull() ? QString() : type.standardSuffix()) << quint32(files.audioOffset())
           << files.isFullSearchAllowed();
    return stream;
}

// A short or corrupt stream leaves the set as it was.
QDataStream &operator>>(QDataStream &stream, ClipFiles &files)
{
    // Locals collect the fields so that a failure halfway leaves the target untouched.
    QUrl primary;
    QList<QUrl> audio;
    QList<QUrl> data;
    QString container;
    quint32 offset = 0;
    bool fullPass = true;
    stream >> primary;
    readCheckedList(stream, audio);
    readCheckedList(stream, data);
    stream >> container >> offset >> fullPass;
    // One test covers all the reads above, since a QDataStream keeps its first error. The status
    // stays set for the caller to see.
    if (stream.status() != QDataStream::Ok)
        return stream;
    files.setPrimary(primary);
    files.setExtraAudio(audio);
    files.setExtraData(data);
    files.setContainerType(containerTypeFromSuffix(container));
    files.setAudioOffset(offset);
    files.setIsFullSearchAllowed(fullPass);
    return stream;
}

} // namespace Media
