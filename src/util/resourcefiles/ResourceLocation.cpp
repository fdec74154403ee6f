#include "util/resourcefiles/ResourceLocation.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace ResourceLocation {

namespace {

// Group write and execute and others' read and execute are added to new folders; group read
// and write to new files.
const QFileDevice::Permissions folderPermissions = QFileDevice::Permissions(0x675);
const QFileDevice::Permissions filePermissions = QFileDevice::Permissions(0x660);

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

// The path of a stored file, for the operations that touch it: the name must be one path
// component and the path must lie under the root.
bool resolvePath(const QDir &root, ResourceType type, const QString &name, QString &path)
{
    if (!isValidResourceName(name)) {
        qCWarning(lcLibrary) << "ResourceLocation: refusing resource name" << name;
        return false;
    }
    QString rootPath = QDir::cleanPath(root.absolutePath());
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    path = QDir::cleanPath(fullFilePath(root, type, name));
    if (!path.startsWith(rootPath)) {
        qCWarning(lcLibrary) << "ResourceLocation: refusing path outside the root" << path;
        return false;
    }
    return true;
}

void addPermissions(const QString &path, QFileDevice::Permissions added, const char *failure)
{
    if (!QFile::setPermissions(path, QFile::permissions(path) | added))
        qCWarning(lcLibrary) << failure;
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
    if (!dir.exists(sub)) {
        qCDebug(lcLibrary) << "ResourceLocation: subdir" << sub << "does not exist, Creating it...";
        if (!dir.mkpath(sub)) {
            qCWarning(lcLibrary) << "...failed";
            return false;
        }
        qCDebug(lcLibrary) << "...done";
        addPermissions(dir.filePath(sub), folderPermissions, "failed to set permissions on dir");
    }
    if (!dir.cd(sub)) {
        qCWarning(lcLibrary) << "ResourceLocation: could not cd into subdir" << sub;
        return false;
    }
    return true;
}

bool writeFileWithFilename(
    const QDir &root, ResourceType type, const QString &name, const QByteArray &data, bool append)
{
    QString path;
    if (!resolvePath(root, type, name, path))
        return false;
    QDir folder(root);
    if (!ensureSubdir(folder, dirForFilename(type, name)))
        return false;

    // A new file is created exclusively, so that two writers of one name cannot both succeed;
    // only an append opens an existing file.
    QFile file(path);
    bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!created) {
        const bool present = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        if (present && !append) {
            qCWarning(lcLibrary) << "ResourceLocation: output file already exists" << path;
            return false;
        }
        if (!present || !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            qCWarning(lcLibrary) << "ResourceLocation: failed to open output file" << path;
            return false;
        }
    }
    const qint64 previousSize = created ? 0 : file.size();
    const qint64 written = file.write(data);
    if (written != data.size()) {
        qCWarning(lcLibrary) << "ResourceLocation: failed to write all data" << path;
        // What was there before the write stays; a file this write made goes.
        if (created)
            file.remove();
        else if (!file.resize(previousSize))
            qCWarning(lcLibrary) << "ResourceLocation: could not restore the length of" << path;
        return false;
    }
    file.close();
    qCDebug(lcLibrary) << "wrote" << written << "bytes to" << path;
    addPermissions(path, filePermissions, "failed to set permissions on file");
    return true;
}

QString writeFile(const QDir &root, ResourceType type, const QString &extension, const QByteArray &data, bool append)
{
    const QString name = resourceFilename(extension);
    return writeFileWithFilename(root, type, name, data, append) ? name : QString();
}

QByteArray readFile(const QDir &root, ResourceType type, const QString &name)
{
    QString path;
    if (!resolvePath(root, type, name, path))
        return QByteArray();
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "ResourceLocation::readFile - file does not exist:" << path;
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "ResourceLocation: failed to open file" << path;
        return QByteArray();
    }
    return file.readAll();
}

bool removeFile(const QDir &root, ResourceType type, const QString &name)
{
    QString path;
    if (!resolvePath(root, type, name, path))
        return false;
    if (!QFileInfo::exists(path)) {
        qCDebug(lcLibrary) << "ResourceLocation::removeFile - file does not exist:" << path;
        return true;
    }
    if (!QFile::remove(path)) {
        qCWarning(lcLibrary) << "ResourceLocation::removeFile - failed to remove file:" << path;
        return false;
    }
    return true;
}

bool exists(const QDir &root, ResourceType type, const QString &name)
{
    QString path;
    return resolvePath(root, type, name, path) && QFileInfo::exists(path);
}

qint64 size(const QDir &root, ResourceType type, const QString &name)
{
    QString path;
    if (!resolvePath(root, type, name, path))
        return 0;
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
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
