#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QUuid>

// Where the resource files kept beside the database records live: proxies, images, AAF,
// shared, asset and transcript files, each named after a UUID and stored under its type's
// folder in one of 256 sub-folders chosen by the UUID's last two hexadecimal digits
// (images/images-ef/12345678-90ab-cdef-1234-567890abcdef.png). The same relative paths address
// a resource everywhere: in records' JSON, on the files HTTP service and under a local root.
//
// Resource names come from records, that is from other programs: every operation that touches
// a file refuses a name that is not one path component (empty, ".", "..", or holding "/", "\"
// or NUL), and every path it opens, writes or removes stays under the given root. Below the root
// no link is followed, neither a folder on the way nor the file itself, so a link planted in the
// store cannot lead a read, write or append outside it; folders the store makes are its owner's
// only. The path builders only build text and check nothing.
namespace ResourceLocation {

enum ResourceType : int {
    ResourceTypeUnknown = 0,
    ResourceTypeProxy = 1,
    ResourceTypeImages = 2,
    ResourceTypeAAF = 3,
    ResourceTypeShared = 4,
    ResourceTypeAsset = 5,
    ResourceTypeTranscript = 6
};

// The type's folder name; "unknown" with a warning for a value that is no type.
QString nameForType(ResourceType type);
QString resourceTypeToString(ResourceType type);
// The type of exactly that name (case-sensitive); 0 with a warning for any other text.
ResourceType resourceTypeFromString(const QString &name);

QString resourceBasenameFromUuid(const QUuid &uuid);
// The base name of a new random UUID.
QString resourceBasename();
QString resourceFilename(const QString &extension);
// A new name with the type's default extension; empty, with a warning, for a type without one.
QString resourceFilename(ResourceType type);

// "images/images-ef"; empty, with a warning, for a name too short to give a shard.
QString dirForFilename(ResourceType type, const QString &name);
// "images/images-ef/<name>".
QString pathForFilename(ResourceType type, const QString &name);
// "images-ef".
QString shortDirForFilename(ResourceType type, const QString &name);
// "images-ef/<name>".
QString shortPathForFilename(ResourceType type, const QString &name);
// The two characters of the name that choose its sub-folder, the name taken as it is.
QString dirSuffixFromFilename(const QString &name);
// The root's absolute path, "/" and the relative path.
QString fullFilePath(const QDir &root, ResourceType type, const QString &name);
// "/opt/velmorant/files".
QDir rootDir();
// "/var/qorm/files/<type name>".
QDir rootDirForType(ResourceType type);

// Whether the name can be stored: one path component.
bool isValidResourceName(const QString &name);

// Makes sure the folder sub exists below dir (new folders owner-only) and moves dir into it. A
// sub that leaves dir, or that reaches a link on the way, is refused.
bool ensureSubdir(QDir &dir, const QString &sub);

// Writes a new file (never replacing one), or with append adds to its end. A write that
// fails part-way leaves no new file behind and an appended file at its old length.
bool writeFileWithFilename(
    const QDir &root, ResourceType type, const QString &name, const QByteArray &data, bool append);
// Writes under a new name with the extension; the name, or empty on failure.
QString writeFile(const QDir &root, ResourceType type, const QString &extension, const QByteArray &data, bool append);
// The file's bytes; empty, with a warning, when it is missing, a link or cannot be read.
QByteArray readFile(const QDir &root, ResourceType type, const QString &name);
// True also when there was no such file.
// A link in the file's place is removed itself, never what it points to.
bool removeFile(const QDir &root, ResourceType type, const QString &name);
// Whether a plain file (not a link) is stored under the name.
bool exists(const QDir &root, ResourceType type, const QString &name);
// 0 for a missing file or a link.
qint64 size(const QDir &root, ResourceType type, const QString &name);

// Where resource files are kept, for whoever reads and writes them.
class FilesStoreInterface
{
public:
    virtual ~FilesStoreInterface();
    virtual QString writeFile(ResourceType type, const QString &extension, const QByteArray &data, bool append) = 0;
    virtual bool writeFileWithFilename(ResourceType type, const QString &name, const QByteArray &data, bool append) = 0;
    virtual bool exists(ResourceType type, const QString &name) = 0;
    virtual bool removeFile(ResourceType type, const QString &name) = 0;
    virtual QByteArray readFile(ResourceType type, const QString &name) = 0;
    virtual qint64 size(ResourceType type, const QString &name) = 0;
    virtual QString fullFilePath(ResourceType type, const QString &name) = 0;
};

// The files under one local root folder (rootDir() unless given); used like a value.
class LocalFilesStore : public FilesStoreInterface
{
public:
    LocalFilesStore();
    explicit LocalFilesStore(const QDir &root);

    QDir root() const { return m_root; }
    void setRoot(const QDir &root) { m_root = root; }

    QString writeFile(ResourceType type, const QString &extension, const QByteArray &data, bool append) override;
    bool writeFileWithFilename(ResourceType type, const QString &name, const QByteArray &data, bool append) override;
    bool exists(ResourceType type, const QString &name) override;
    bool removeFile(ResourceType type, const QString &name) override;
    QByteArray readFile(ResourceType type, const QString &name) override;
    qint64 size(ResourceType type, const QString &name) override;
    QString fullFilePath(ResourceType type, const QString &name) override;

private:
    QDir m_root;
};

} // namespace ResourceLocation

// The short paths under which proxy playback opens proxy files.
namespace ProxyLocation {
// "proxy-ef/<name>".
QString pathForProxyFilename(const QString &name);
// "proxy-ef".
QString dirForProxyFilename(const QString &name);
bool ensureProxySubdir(QDir &dir, const QString &sub);
} // namespace ProxyLocation
