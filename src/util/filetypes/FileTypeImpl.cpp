#include "util/filetypes/FileTypeImpl.h"
#include "LibraryLogging.h"

#include "util/filetypes/DSStoreFileTypeImpl.h"
#include "util/filetypes/EsIndexFileTypeImpl.h"
#include "util/filetypes/ImageFileTypeImpl.h"
#include "util/filetypes/MediaFileTypeImpl.h"
#include "util/filetypes/MxfFileTypeImpl.h"
#include "util/filetypes/NullFileTypeImpl.h"
#include "util/filetypes/PdfFileTypeImpl.h"

#include <QDebug>

#include <cstring>

namespace Util {

std::mutex FileTypeImpl::s_mutex;

namespace {

// Set while this thread holds s_mutex, so that constructors run under the lock register directly.
thread_local bool t_holdsRegistry = false;

class RegistryLock
{
public:
    RegistryLock()
        : m_locker(FileTypeImpl::s_mutex)
    {
        t_holdsRegistry = true;
    }
    ~RegistryLock() { t_holdsRegistry = false; }
    RegistryLock(const RegistryLock &) = delete;
    RegistryLock &operator=(const RegistryLock &) = delete;

private:
    std::lock_guard<std::mutex> m_locker;
};

// Registered kinds in the order they were registered; guarded by s_mutex.
QList<const FileTypeImpl *> &registrationOrder()
{
    // Never destroyed, like the objects it lists: lookups may come from other static destructors.
    static auto *order = new QList<const FileTypeImpl *>;
    return *order;
}

const FileTypeImpl::Table *buildTable()
{
    // One lock over the whole build: nothing reads the registry half-filled.
    RegistryLock lock;
    auto *t = new FileTypeImpl::Table;
    t->null = new NullFileTypeImpl;
    t->aiff = new AiffFileTypeImpl;
    t->avi = new MediaFileTypeImpl(QStringLiteral("avi"), {});
    t->dv = new MediaFileTypeImpl(QStringLiteral("dv"), {QStringLiteral("dif")});
    t->qormRawDir = new MediaFileTypeImpl(QStringLiteral("qorm-raw-dir"), {});
    t->mov = new MovFileTypeImpl;
    t->mp2ps = new Mp2PsFileTypeImpl;
    t->mp2raw = new Mp2RawFileTypeImpl;
    t->mp2ts = new Mp2TsFileTypeImpl;
    t->mp3 = new MediaFileTypeImpl(QStringLiteral("mp3"), {});
    t->mp4 = new Mp4FileTypeImpl;
    t->mxf = new MxfFileTypeImpl;
    t->mxfopatom = new MxfOpatomFileTypeImpl;
    t->mxfop1a = new MxfOp1aFileTypeImpl;
    t->mxfop1b = new MxfOp1bFileTypeImpl;
    t->wav = new WavFileTypeImpl;
    t->wmv = new MediaFileTypeImpl(QStringLiteral("wmv"), {});
    t->flv = new MediaFileTypeImpl(QStringLiteral("flv"), {});
    t->vob = new MediaFileTypeImpl(QStringLiteral("vob"), {});
    t->r3d = new MediaFileTypeImpl(QStringLiteral("r3d"), {});
    t->mpg = new AmbiguousMpegFileTypeImpl(QStringLiteral("mpg"));
    t->mpeg = new AmbiguousMpegFileTypeImpl(QStringLiteral("mpeg"));
    t->m2v = new AmbiguousMpegFileTypeImpl(QStringLiteral("m2v"));
    t->mpv = new AmbiguousMpegFileTypeImpl(QStringLiteral("mpv"));
    t->m2t = new AmbiguousMpegFileTypeImpl(QStringLiteral("m2t"));
    t->m2ts = new AmbiguousMpegFileTypeImpl(QStringLiteral("m2ts"));
    t->ts = new AmbiguousMpegFileTypeImpl(QStringLiteral("ts"));
    t->mts = new AmbiguousMpegFileTypeImpl(QStringLiteral("mts"));
    t->m4v = new AmbiguousMpegFileTypeImpl(QStringLiteral("m4v"));
    t->snd = new SndFileTypeImpl;
    t->bmp = new ImageFileTypeImpl(QStringLiteral("bmp"), {});
    t->gif = new ImageFileTypeImpl(QStringLiteral("gif"), {});
    t->jpeg = new JPEGImageFileTypeImpl(QStringLiteral("jpeg"), {QStringLiteral("jpg")});
    t->jp2 = new ImageFileTypeImpl(QStringLiteral("jp2"), {QStringLiteral("j2k")});
    t->png = new ImageFileTypeImpl(QStringLiteral("png"), {}, {QByteArray("\x89PNG\r\n\x1a\n", 8)});
    t->tiff = new ImageFileTypeImpl(QStringLiteral("tiff"), {QStringLiteral("tif")}, {QByteArray("II*\0", 4)});
    t->dpx = new ImageFileTypeImpl(QStringLiteral("dpx"), {});
    t->cin = new ImageFileTypeImpl(QStringLiteral("cin"), {});
    t->dng = new ImageFileTypeImpl(QStringLiteral("dng"), {});
    t->exr = new ImageFileTypeImpl(QStringLiteral("exr"), {});
    t->ari = new ImageFileTypeImpl(QStringLiteral("ari"), {});
    t->psd = new ImageFileTypeImpl(QStringLiteral("psd"), {});
    t->svg = new ImageFileTypeImpl(QStringLiteral("svg"), {});
    t->ai = new ImageFileTypeImpl(QStringLiteral("ai"), {});
    t->pdf = new PdfFileTypeImpl;
    t->raw = new RawImageFileTypeImpl(QStringLiteral("raw"),
        {QStringLiteral("cr2"), QStringLiteral("raf"), QStringLiteral("dcr"), QStringLiteral("x3f"),
            QStringLiteral("arw"), QStringLiteral("crw"), QStringLiteral("nef")});
    t->dsstore = new DSStoreFileTypeImpl;
    t->esindex = new EsIndexFileTypeImpl;
    t->mxfopsonycustom = new MxfOpSonyCustomFileTypeImpl;
    t->braw = new MediaFileTypeImpl(QStringLiteral("braw"), {});
    return t;
}

} // namespace

FileTypeImpl::FileTypeImpl(const QString &name, const QStringList &furtherSuffixes)
    : m_name(name)
{
    const auto registerSelf = [&] {
        auto &map = staticMap();
        if (map.contains(m_name))
            return;
        map.insert(m_name, this);
        for (const QString &suffix : furtherSuffixes)
            map.insert(suffix, this);
        m_knownSuffixes = QStringList {m_name} + furtherSuffixes;
        registrationOrder().append(this);
    };

    if (t_holdsRegistry) {
        registerSelf();
    } else {
        // The table's kinds take their names first.
        table();
        RegistryLock lock;
        registerSelf();
    }
}

FileTypeImpl::~FileTypeImpl() = default;

qint16 FileTypeImpl::refineBufferSize() const
{
    return 16;
}

bool FileTypeImpl::isNull() const
{
    return false;
}

bool FileTypeImpl::isMedia() const
{
    return false;
}

bool FileTypeImpl::isImage() const
{
    return false;
}

bool FileTypeImpl::isRawImage() const
{
    return false;
}

bool FileTypeImpl::isAmbiguous() const
{
    return false;
}

QList<const FileTypeImpl *> FileTypeImpl::moreSpecificTypes() const
{
    qCWarning(lcLibrary) << "FileTypeImpl::moreSpecificTypes not overridden for ambiguous type";
    return {};
}

bool FileTypeImpl::identify(const QByteArray &buffer) const
{
    for (const QByteArray &signature : m_signatures) {
        if (signature.isEmpty() || signature.size() > buffer.size())
            continue;
        if (buffer.startsWith(signature))
            return true;
    }
    return false;
}

QString FileTypeImpl::standardSuffix() const
{
    return m_name;
}

QStringList FileTypeImpl::knownSuffixes() const
{
    return m_knownSuffixes;
}

const FileTypeImpl *FileTypeImpl::refineFromContent(const QByteArray &buffer) const
{
    if (!isAmbiguous())
        return this;
    const QList<const FileTypeImpl *> candidates = moreSpecificTypes();
    for (const FileTypeImpl *candidate : candidates) {
        if (candidate->identify(buffer))
            return candidate;
    }
    return table().null;
}

const FileTypeImpl::Table &FileTypeImpl::table()
{
    // Built by the first caller; concurrent first callers wait for it.
    static const Table *const t = buildTable();
    return *t;
}

QMap<QString, const FileTypeImpl *> &FileTypeImpl::staticMap()
{
    // Never destroyed, like the objects it maps to: lookups may come from other static destructors.
    static auto *map = new QMap<QString, const FileTypeImpl *>;
    return *map;
}

const FileTypeImpl *FileTypeImpl::forSuffix(QString suffix)
{
    table();
    if (suffix.isNull())
        suffix = QLatin1String("");
    suffix = suffix.toLower();

    RegistryLock lock;
    const auto &map = staticMap();
    const auto it = map.constFind(suffix);
    if (it != map.constEnd())
        return it.value();
    // Registers itself under the suffix, so the next lookup finds this object.
    return new FileTypeImpl(suffix, {});
}

QList<const FileTypeImpl *> FileTypeImpl::allSpecificTypes()
{
    table();
    RegistryLock lock;
    QList<const FileTypeImpl *> result;
    for (const FileTypeImpl *type : registrationOrder()) {
        if (!type->isAmbiguous())
            result.append(type);
    }
    return result;
}

bool FileTypeImpl::hasBytesAt(const QByteArray &buffer, int offset, const char *bytes, int length)
{
    if (offset < 0 || length < 0 || offset > buffer.size() - length)
        return false;
    return std::memcmp(buffer.constData() + offset, bytes, static_cast<size_t>(length)) == 0;
}

bool FileTypeImpl::hasBytesAt(const QByteArray &buffer, int offset, const QByteArray &bytes)
{
    return hasBytesAt(buffer, offset, bytes.constData(), bytes.size());
}

} // namespace Util
