#include "util/resourcefiles/ResourceLocation.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ResourceLocation {

namespace {

// New folders are the owner's only: the store holds other users' media and what the program
// writes there must not be changed by anyone else. New files get group read and write added, as
// the servers that share the store expect.
const mode_t folderMode = 0700;
const mode_t fileModeAdded = 0660;

// A file descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

const char *typeName(ResourceType type)
{
    switch (type) {
    case ResourceTypeProxy:
        return "proxy";
    case ResourceTypeImages:
        return "images";
    case ResourceTypeAAF:
        return "aaf";
    case ResourceTypeShared:
        return "shared";
    case ResourceTypeAsset:
        return "asset";
    case ResourceTypeTranscript:
        return "transcript";
    case ResourceTypeUnknown:
        break;
    }
    return nullptr;
}

const ResourceType allTypes[] = {ResourceTypeProxy, ResourceTypeImages, ResourceTypeAAF, ResourceTypeShared,
    ResourceTypeAsset, ResourceTypeTranscript};

// The shard of a name: its base (up to the last "."), without surrounding braces.
QString shardOf(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? name : name.left(dot);
    if (base.startsWith(QLatin1Char('{')))
        base = base.mid(1, base.size() - 2);
    if (base.size() < 2) {
        qCWarning(lcLibrary) << "ResourceLocation: name too short to extract directory name";
        return QString();
    }
    return dirSuffixFromFilename(base);
}

// Whether sub names a folder at or below the folder it is taken from.
bool staysBelow(const QString &sub)
{
    if (sub.contains(QChar(0)) || QDir::isAbsolutePath(sub))
        return false;
    const QString cleaned = QDir::cleanPath(sub);
    return cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../"));
}

// The folder sub below the folder base, opened without following any link on the way: every
// component must be a folder itself, not a link to one (the base may be a link: it is the
// deployment's choice). Missing folders are made, owner-only, when create is set. An invalid
// descriptor when a component is a link or no folder (with a warning), or is missing.
Descriptor openFolderBelow(const QString &base, const QString &sub, bool create)
{
    Descriptor folder(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return folder;
    const QStringList components = QDir::cleanPath(sub).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        const QByteArray name = QFile::encodeName(component);
        Descriptor next(::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid() && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), name.constData(), folderMode) != 0 && errno != EEXIST) {
                qCWarning(lcLibrary) << "ResourceLocation: cannot make folder" << component << "in" << base;
                return Descriptor();
            }
            next
                = Descriptor(::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!next.isValid()) {
            if (errno == ELOOP || errno == ENOTDIR)
                qCWarning(lcLibrary) << "ResourceLocation: refusing" << component << "in" << base
                                     << "- it is a link or no folder";
            return Descriptor();
        }
        folder = std::move(next);
    }
    return folder;
}

// Whether the canonical form of the path lies at or below the canonical form of the root: what a
// path names once every link on the way is followed.
bool canonicallyBelow(const QString &root, const QString &path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty())
        return false;
    return canonicalPath == canonicalRoot
        || canonicalPath.startsWith(
            canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/'));
}

// A stored file's folder and name, for the operations that touch it: the name must be one path
// component, and its path must lie under the root as text.
struct StoredFile
{
    Descriptor folder; // invalid when the folder is missing (or refused)
    QByteArray name;
    QString path; // for messages
};

bool locate(const QDir &root, ResourceType type, const QString &name, bool create, StoredFile &file)
{
    if (!isValidResourceName(name)) {
        qCWarning(lcLibrary) << "ResourceLocation: refusing resource name" << name;
        return false;
    }
    QString rootPath = QDir::cleanPath(root.absolutePath());
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    file.path = QDir::cleanPath(fullFilePath(root, type, name));
    if (!file.path.startsWith(rootPath)) {
        qCWarning(lcLibrary) << "ResourceLocation: refusing path outside the root" << file.path;
        return false;
    }
    const QString folder = dirForFilename(type, name);
    if (folder.isEmpty() || !staysBelow(folder))
        return false;
    file.folder = openFolderBelow(root.absolutePath(), folder, create);
    file.name = QFile::encodeName(name);
    return true;
}

// The file's status without following a link; false when there is nothing of that name.
bool statOf(const StoredFile &file, struct stat &status)
{
    return file.folder.isValid()
        && ::fstatat(file.folder.get(), file.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Opens the stored file without following a link in its place; only a plain file is opened.
Descriptor openStored(const StoredFile &file, int flags, mode_t mode = 0)
{
    if (!file.folder.isValid())
        return Descriptor();
    // Non-blocking, so that a pipe in the file's place does not hang the open; cleared after.
    Descriptor fd(
        ::openat(file.folder.get(), file.name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (!fd.isValid())
        return fd;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return Descriptor();
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

QString nameForType(ResourceType type)
{
    if (const char *name = typeName(type))
        return QString::fromLatin1(name);
    qCWarning(lcLibrary) << "unknown ResourceType" << int(type);
    return QStringLiteral("unknown");
}

QString resourceTypeToString(ResourceType type)
{
    return nameForType(type);
}

ResourceType resourceTypeFromString(const QString &name)
{
    for (ResourceType type : allTypes) {
        if (name == QLatin1String(typeName(type)))
            return type;
    }
    qCWarning(lcLibrary) << "unknown ResourceType" << name;
    return ResourceTypeUnknown;
}

QString resourceBasenameFromUuid(const QUuid &uuid)
{
    return uuidToStrippedString(uuid);
}

QString resourceBasename()
{
    return resourceBasenameFromUuid(createRandomUuid());
}

QString resourceFilename(const QString &extension)
{
    return resourceBasename() + QLatin1Char('.') + extension;
}

QString resourceFilename(ResourceType type)
{
    switch (type) {
    case ResourceTypeProxy:
        return resourceFilename(QStringLiteral("mp4"));
    case ResourceTypeImages:
        return resourceFilename(QStringLiteral("png"));
    case ResourceTypeAAF:
        return resourceFilename(QStringLiteral("aaf"));
    default:
        qCWarning(lcLibrary) << "default filename not supported for type" << nameForType(type);
        return QString();
    }
}

QString dirForFilename(ResourceType type, const QString &name)
{
    const QString shard = shardOf(name);
    if (shard.isEmpty())
        return QString();
    const QString folder = nameForType(type);
    return folder + QLatin1Char('/') + folder + QLatin1Char('-') + shard;
}

QString pathForFilename(ResourceType type, const QString &name)
{
    // No name, no file: an empty path rather than "/".
    if (name.isEmpty())
        return QString();
    return dirForFilename(type, name) + QLatin1Char('/') + name;
}

QString shortDirForFilename(ResourceType type, const QString &name)
{
    const QString shard = shardOf(name);
    if (shard.isEmpty())
        return QString();
    return nameForType(type) + QLatin1Char('-') + shard;
}

QString shortPathForFilename(ResourceType type, const QString &name)
{
    if (name.isEmpty())
        return QString();
    return shortDirForFilename(type, name) + QLatin1Char('/') + name;
}

QString dirSuffixFromFilename(const QString &name)
{
    // A UUID followed by "-" and a suffix ("<uuid>-small") still shards by the UUID.
    if (name.size() >= 37 && name.at(36) == QLatin1Char('-'))
        return name.mid(34, 2);
    return name.right(2);
}

QString fullFilePath(const QDir &root, ResourceType type, const QString &name)
{
    return root.absolutePath() + QLatin1Char('/') + pathForFilename(type, name);
}

QDir rootDir()
{
    return QDir(QStringLiteral("/opt/velmorant/files"));
}

QDir rootDirForType(ResourceType type)
{
    return QDir(QStringLiteral("/var/qorm/files/") + nameForType(type));
}

bool isValidResourceName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool ensureSubdir(QDir &dir, const QString &sub)
{
    if (!staysBelow(sub)) {
        qCWarning(lcLibrary) << "ResourceLocation: refusing subdir" << sub;
        return false;
    }
    // No sub-folder: the folder itself.
    if (sub.isEmpty())
        return dir.exists();
    const bool missing = !dir.exists(sub);
    if (missing)
        qCDebug(lcLibrary) << "ResourceLocation: subdir" << sub << "does not exist, Creating it...";
    if (!openFolderBelow(dir.absolutePath(), sub, true).isValid()) {
        qCWarning(lcLibrary) << "...failed";
        return false;
    }
    if (missing)
        qCDebug(lcLibrary) << "...done";
    if (!canonicallyBelow(dir.absolutePath(), dir.filePath(sub)) || !dir.cd(sub)) {
        qCWarning(lcLibrary) << "ResourceLocation: could not cd into subdir" << sub;
        return false;
    }
    return true;
}

bool writeFileWithFilename(
    const QDir &root, ResourceType type, const QString &name, const QByteArray &data, bool append)
{
    StoredFile file;
    if (!locate(root, type, name, true, file))
        return false;
    if (!file.folder.isValid()) {
        qCWarning(lcLibrary) << "ResourceLocation: failed to open output file" << file.path;
        return false;
    }

    // A new file is created exclusively, so that two writers of one name cannot both succeed;
    // only an append opens an existing file, and never through a link.
    Descriptor fd = openStored(file, O_WRONLY | O_CREAT | O_EXCL, 0666);
    const bool created = fd.isValid();
    if (!created) {
        struct stat status;
        const bool present = statOf(file, status);
        if (present && !append) {
            qCWarning(lcLibrary) << "ResourceLocation: output file already exists" << file.path;
            return false;
        }
        if (present)
            fd = openStored(file, O_WRONLY | O_APPEND);
        if (!fd.isValid()) {
            qCWarning(lcLibrary) << "ResourceLocation: failed to open output file" << file.path;
            return false;
        }
    }
    struct stat before;
    const qint64 previousSize = !created && ::fstat(fd.get(), &before) == 0 ? qint64(before.st_size) : 0;
    if (!writeAll(fd.get(), data)) {
        qCWarning(lcLibrary) << "ResourceLocation: failed to write all data" << file.path;
        // What was there before the write stays; a file this write made goes.
        if (created)
            ::unlinkat(file.folder.get(), file.name.constData(), 0);
        else if (::ftruncate(fd.get(), previousSize) != 0)
            qCWarning(lcLibrary) << "ResourceLocation: could not restore the length of" << file.path;
        return false;
    }
    qCDebug(lcLibrary) << "wrote" << data.size() << "bytes to" << file.path;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || ::fchmod(fd.get(), (status.st_mode & 07777) | fileModeAdded) != 0)
        qCWarning(lcLibrary) << "failed to set permissions on file";
    return true;
}

QString writeFile(const QDir &root, ResourceType type, const QString &extension, const QByteArray &data, bool append)
{
    const QString name = resourceFilename(extension);
    return writeFileWithFilename(root, type, name, data, append) ? name : QString();
}

QByteArray readFile(const QDir &root, ResourceType type, const QString &name)
{
    StoredFile file;
    if (!locate(root, type, name, false, file))
        return QByteArray();
    struct stat status;
    if (!statOf(file, status)) {
        qCWarning(lcLibrary) << "ResourceLocation::readFile - file does not exist:" << file.path;
        return QByteArray();
    }
    Descriptor fd = openStored(file, O_RDONLY);
    QFile reader;
    if (!fd.isValid() || !reader.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        qCWarning(lcLibrary) << "ResourceLocation: failed to open file" << file.path;
        return QByteArray();
    }
    fd.release();
    return reader.readAll();
}

bool removeFile(const QDir &root, ResourceType type, const QString &name)
{
    StoredFile file;
    if (!locate(root, type, name, false, file))
        return false;
    struct stat status;
    if (!statOf(file, status)) {
        qCDebug(lcLibrary) << "ResourceLocation::removeFile - file does not exist:" << file.path;
        return true;
    }
    // A link in the file's place goes itself; what it points to is left alone.
    if (::unlinkat(file.folder.get(), file.name.constData(), 0) != 0) {
        qCWarning(lcLibrary) << "ResourceLocation::removeFile - failed to remove file:" << file.path;
        return false;
    }
    return true;
}

bool exists(const QDir &root, ResourceType type, const QString &name)
{
    StoredFile file;
    struct stat status;
    return locate(root, type, name, false, file) && statOf(file, status) && S_ISREG(status.st_mode);
}

qint64 size(const QDir &root, ResourceType type, const QString &name)
{
    StoredFile file;
    struct stat status;
    if (!locate(root, type, name, false, file) || !statOf(file, status) || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_size);
}

FilesStoreInterface::~FilesStoreInterface() = default;

LocalFilesStore::LocalFilesStore()
    : m_root(rootDir())
{
}

LocalFilesStore::LocalFilesStore(const QDir &root)
    : m_root(root)
{
}

QString LocalFilesStore::writeFile(ResourceType type, const QString &extension, const QByteArray &data, bool append)
{
    return ResourceLocation::writeFile(m_root, type, extension, data, append);
}

bool LocalFilesStore::writeFileWithFilename(ResourceType type, const QString &name, const QByteArray &data, bool append)
{
    return ResourceLocation::writeFileWithFilename(m_root, type, name, data, append);
}

bool LocalFilesStore::exists(ResourceType type, const QString &name)
{
    return ResourceLocation::exists(m_root, type, name);
}

bool LocalFilesStore::removeFile(ResourceType type, const QString &name)
{
    return ResourceLocation::removeFile(m_root, type, name);
}

QByteArray LocalFilesStore::readFile(ResourceType type, const QString &name)
{
    return ResourceLocation::readFile(m_root, type, name);
}

qint64 LocalFilesStore::size(ResourceType type, const QString &name)
{
    return ResourceLocation::size(m_root, type, name);
}

QString LocalFilesStore::fullFilePath(ResourceType type, const QString &name)
{
    return ResourceLocation::fullFilePath(m_root, type, name);
}

} // namespace ResourceLocation

QString ProxyLocation::pathForProxyFilename(const QString &name)
{
    return ResourceLocation::shortPathForFilename(ResourceLocation::ResourceTypeProxy, name);
}

QString ProxyLocation::dirForProxyFilename(const QString &name)
{
    return ResourceLocation::shortDirForFilename(ResourceLocation::ResourceTypeProxy, name);
}

bool ProxyLocation::ensureProxySubdir(QDir &dir, const QString &sub)
{
    return ResourceLocation::ensureSubdir(dir, sub);
}
