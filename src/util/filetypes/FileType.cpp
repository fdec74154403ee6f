/*
 * Determines a file's type from its suffix, its content or both. A FileType is a small value
 * around a pointer to an entry of the shared FileTypeImpl table, and its queries go straight to
 * that entry. The suffix is looked up first; only an ambiguous result is refined by reading the
 * start of the file. Failures along the way give the null type rather than an error. The two
 * functions at the end build on this to tell audio from video by file name.
 */
#include "util/filetypes/FileType.h"
#include "LibraryLogging.h"

#include "util/core/Hexdump.h"
#include "util/filetypes/FileTypeImpl.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace Util {

namespace {

const FileTypeImpl::Table &types()
{
    return FileTypeImpl::table();
}

} // namespace

FileType::FileType()
    : m_impl(types().null)
{
}

// A null pointer becomes the table's null entry, so a failed lookup can be passed in directly and
// the methods can use m_impl without a check.
FileType::FileType(const FileTypeImpl *impl)
    : m_impl(impl ? impl : types().null)
{
}

FileType FileType::internalFromSuffix(const QString &suffix)
{
    // Suffixes of ten or more characters give the null type without a lookup or a warning;
    // "jpeg2000", with eight, would still be looked up.
    if (suffix.size() >= 10)
        return FileType();
    if (suffix.contains(QLatin1Char('.'))) {
        qCWarning(lcLibrary) << "FileType: ignoring suffix with dot" << suffix;
        return FileType();
    }
    if (suffix.contains(QLatin1Char('/'))) {
        qCWarning(lcLibrary) << "FileType: ignoring suffix with slash" << suffix;
        return FileType();
    }
    return FileType(FileTypeImpl::forSuffix(suffix));
}

FileType FileType::fromSuffix(const QString &suffix)
{
    const FileType type = internalFromSuffix(suffix);
    // The warning does not change the result: the ambiguous type is still returned. Types equal to
    // mxf() are exempt, and equality goes by standard suffix, so this can cover more than one
    // table entry.
    if (type.isAmbiguous() && type != mxf())
        qCWarning(lcLibrary) << "FileType::fromSuffix: used with ambiguous extension:" << suffix;
    return type;
}

FileType FileType::fromInfo(const QFileInfo &info)
{
    return fromSuffix(info.suffix());
}

FileType FileType::fromPath(const QString &path)
{
    return fromInfo(QFileInfo(path));
}

FileType FileType::fromUrl(const QUrl &url)
{
    // The path is fully decoded because QFileInfo takes a plain file path and knows nothing of
    // percent escapes.
    return fromInfo(QFileInfo(url.path(QUrl::FullyDecoded)));
}

FileType FileType::fromInfoOrContent(const QFileInfo &info)
{
    const QString suffix = info.suffix();
    // Calls internalFromSuffix() and not fromSuffix(), as an ambiguous suffix is no reason to warn
    // here: the content settles it next.
    const FileType type = suffix.isEmpty() ? FileType() : internalFromSuffix(suffix);
    return type.refineFromContent(info);
}

FileType FileType::fromPathOrContent(const QString &path)
{
    return fromInfoOrContent(QFileInfo(path));
}

FileType FileType::fromContentOnly(const QFileInfo &info)
{
    // Starts from the null type, so the suffix has no say. This relies on the null entry being
    // ambiguous; otherwise refineFromContent() would return it without opening the file.
    return FileType().refineFromContent(info);
}

// Once reading is needed, any failure returns the null type, not the ambiguous type it started
// from, so callers lose what the suffix had told them.
FileType FileType::refineFromContent(const QFileInfo &info) const
{
    // Content never overrides a specific suffix.
    if (!isAmbiguous())
        return *this;

    const QString path = info.filePath();
    QFile file(path);
    // Only regular files: opening a FIFO would wait for a writer forever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(lcLibrary) << "fileTypeFromContent: could not open file:" << path;
        return FileType();
    }

    // The entry being refined decides how many bytes it needs. A file of exactly that size is
    // accepted, one byte less is rejected.
    const qint64 size = m_impl->refineBufferSize();
    if (file.size() < size) {
        qCWarning(lcLibrary) << "fileTypeFromContent: file is too small to be media:" << file.size();
        return FileType();
    }
    const QByteArray buffer = file.read(size);
    file.close();
    // The file can shrink or fail to read after the size check, so the length is tested again;
    // refineFromContent() then gets as many bytes as it asked for.
    if (buffer.size() < size) {
        qCWarning(lcLibrary) << "fileTypeFromContent: failed to read from file:" << path;
        return FileType();
    }

    // No match yields the null type, which is still returned; the dump only helps to diagnose the
    // unknown content.
    const FileType result(m_impl->refineFromContent(buffer));
    if (result.isNull()) {
        qCDebug(lcLibrary) << "unknown magic:" << info.fileName();
        hexdump(buffer, 16, QString());
    }
    return result;
}

bool FileType::isNull() const
{
    return m_impl->isNull();
}

bool FileType::isMedia() const
{
    return m_impl->isMedia();
}

bool FileType::isImage() const
{
    return m_impl->isImage();
}

bool FileType::isRawImage() const
{
    return m_impl->isRawImage();
}

bool FileType::isAmbiguous() const
{
    return m_impl->isAmbiguous();
}

QString FileType::standardSuffix() const
{
    return m_impl->standardSuffix();
}

QStringList FileType::knownSuffixes() const
{
    return m_impl->knownSuffixes();
}

bool FileType::operator==(const FileType &other) const
{
    // Different entries with the same standard suffix are equal too, so equality does not prove
    // that both came from one table entry. Comparing the pointers first saves fetching the
    // suffixes.
    return m_impl == other.m_impl || standardSuffix() == other.standardSuffix();
}

bool FileType::operator!=(const FileType &other) const
{
    return !(*this == other);
}

// clang-format off
FileType FileType::mxf() { return FileType(types().mxf); }
// These accessors wrap the table's entry anew on each call; an entry that is a null pointer would
// come out as the null type.
FileType FileType::mxfop1a() { return FileType(types().mxfop1a); }
FileType FileType::mxfop1b() { return FileType(types().mxfop1b); }
FileType FileType::aiff() { return FileType(types().aiff); }
FileType FileType::avi() { return FileType(types().avi); }
FileType FileType::dv() { return FileType(types().dv); }
FileType FileType::qormRawDir() { return FileType(types().qormRawDir); }
FileType FileType::mov() { return FileType(types().mov); }
FileType FileType::mp2ps() { return FileType(types().mp2ps); }
FileType FileType::mp2raw() { return FileType(types().mp2raw); }
FileType FileType::mp2ts() { return FileType(types().mp2ts); }
FileType FileType::mp3() { return FileType(types().mp3); }
FileType FileType::mp4() { return FileType(types().mp4); }
FileType FileType::wav() { return FileType(types().wav); }
FileType FileType::wmv() { return FileType(types().wmv); }
FileType FileType::flv() { return FileType(types().flv); }
FileType FileType::vob() { return FileType(types().vob); }
FileType FileType::mxfopatom() { return FileType(types().mxfopatom); }
FileType FileType::r3d() { return FileType(types().r3d); }
FileType FileType::bmp() { return FileType(types().bmp); }
FileType FileType::gif() { return FileType(types().gif); }
FileType FileType::jpeg() { return FileType(types().jpeg); }
FileType FileType::jpeg2000() { return FileType(types().jp2); }
FileType FileType::png() { return FileType(types().png); }
FileType FileType::tiff() { return FileType(types().tiff); }
FileType FileType::raw() { return FileType(types().raw); }
FileType FileType::dpx() { return FileType(types().dpx); }
FileType FileType::cin() { return FileType(types().cin); }
FileType FileType::dng() { return FileType(types().dng); }
FileType FileType::ari() { return FileType(types().ari); }
FileType FileType::exr() { return FileType(types().exr); }
FileType FileType::dsstore() { return FileType(types().dsstore); }
FileType FileType::psd() { return FileType(types().psd); }
FileType FileType::ai() { return FileType(types().ai); }
FileType FileType::pdf() { return FileType(types().pdf); }
FileType FileType::svg() { return FileType(types().svg); }
FileType FileType::esindex() { return FileType(types().esindex); }
FileType FileType::mxfopsonycustom() { return FileType(types().mxfopsonycustom); }
FileType FileType::braw() { return FileType(types().braw); }
// clang-format on

} // namespace Util

QDebug operator<<(QDebug debug, const Util::FileType &type)
{
    if (type.isNull())
        debug << "[no filetype]";
    else
        debug << type.standardSuffix();
    return debug;
}

bool looksLikeAudioMXF(const QFileInfo &info)
{
    struct Rule
    {
        QRegularExpression pattern;
        // The answer when the pattern matches: true for audio, false for video.
        bool audio;
    };
    // Built once; the first two stand for camera-card names with a two-digit hex track number.
    static const QList<Rule> rules = [] {
        const QString hex = QStringLiteral("[0-9A-Fa-f]");
        // Replaces every small "h" in the text, so a pattern passed through here cannot contain
        // that letter for any other purpose. The text is taken by value because replace() changes
        // it in place.
        auto expand = [&](QString text) { return text.replace(QLatin1Char('h'), hex); };
        // Order matters, as the first match decides. "ClipV01.A1.mxf" fits the first rule and the
        // last; the first wins and the answer is false. "ClipA0B.4B2F.mxf" fits the second,
        // "A1.4B2F.mxf" the third and "clip_A1.mxf" the fourth, so all three are audio.
        return QList<Rule> {
            {QRegularExpression(expand(QStringLiteral(R"(.+[Vv]hh\..+\.mxf$)"))), false},
            {QRegularExpression(expand(QStringLiteral(R"(.+[Aa]hh\..+\.mxf$)"))), true},
            {QRegularExpression(QStringLiteral(R"([Aa][0-9]{1,2}\..+\.mxf$)")), true},
            {QRegularExpression(QStringLiteral(R"(.*[Aa][0-9]{1,2}\.mxf$)")), true},
        };
    }();

    const QString name = info.fileName();
    for (const Rule &rule : rules) {
        if (rule.pattern.match(name).hasMatch())
            return rule.audio;
    }
    // A name that fits no rule is not taken for audio, so looksLikeAVideoFile() accepts it when
    // its type is one of the MXF ones.
    return false;
}

bool looksLikeAVideoFile(const QFileInfo &info)
{
    // Goes by the suffix alone and does not open the file.
    const Util::FileType type = Util::FileType::fromInfo(info);
    if (!type.isMedia())
        return false;
    // For these types the suffix does not separate sound from picture, so the name decides:
    // "A1.4B2F.mxf" is refused. Other media types are accepted without a look at the name.
    if (type == Util::FileType::mxf() || type == Util::FileType::mxfop1a() || type == Util::FileType::mxfop1b())
        return !looksLikeAudioMXF(info);
    return true;
}
