/*
 * Finds free file names, replaces files in one step, checks and cleans names, and splits, joins
 * and compares paths. Replacing a file goes through a new file beside the target, which is synced,
 * renamed over the target and followed by a sync of the folder; that order is what makes the
 * result survive a power cut. The name finders only look, and a name is taken for good when it is
 * reserved by creating the file. Paths are compared after links have been resolved, with a closing
 * slash so that whole components match.
 */
#include "util/files/FileUtils.h"
#include "LibraryLogging.h"

#include "util/files/FileDescriptors.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const QString &defaultDashSeparator()
{
    static const QString separator = QStringLiteral("-");
    return separator;
}

const QString &defaultUnderscoreSeparator()
{
    static const QString separator = QStringLiteral("_");
    return separator;
}

// A link that leads nowhere still takes the name.
bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The Unicode control category takes in tab, line feed and delete, and also the block from U+0080
// to U+009F.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

// Replaces one character by one, so the length stays the same.
QString replaceControlCharacters(QString text)
{
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char('-');
    }
    return text;
}

bool isDotComponent(const QString &component)
{
    return component == QLatin1String(".") || component == QLatin1String("..");
}

// How the folder handle's listings compare names.
Qt::CaseSensitivity listingCase(const QDir &dir)
{
    // The handle's filter flag decides, not the file system. A QDir with default filters compares
    // without regard to case.
    return dir.filter() & QDir::CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The folder's entries now, under its own entry filters and order, without name filters;
// the callers match names themselves so that base names are taken literally. A copy is
// listed, since the handle's cached listing may be older than the folder.
QFileInfoList listing(const QDir &dir)
{
    QDir fresh(dir);
    fresh.refresh();
    return fresh.entryInfoList(QStringList(), fresh.filter(), fresh.sorting());
}

// "base-*.ext" (or "base-*" without extension), base and extension taken literally.
QRegularExpression numberedNameFilter(const QString &baseName, const QString &extension, Qt::CaseSensitivity cs)
{
    // Takes in more than numbers: "clip-final.mov" matches as well as "clip-7.mov". Callers that
    // need the number must check for digits themselves.
    QString pattern = QRegularExpression::escape(baseName) + QStringLiteral("-.*");
    if (!extension.isEmpty())
        pattern += QStringLiteral("\\.") + QRegularExpression::escape(extension);
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
        cs == Qt::CaseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
}

QFileInfoList numberedEntries(const QDir &dir, const QString &baseName, const QString &extension)
{
    const QRegularExpression filter = numberedNameFilter(baseName, extension, listingCase(dir));
    QFileInfoList result;
    for (const QFileInfo &entry : listing(dir)) {
        if (filter.match(entry.fileName()).hasMatch())
            result.append(entry);
    }
    return result;
}

QString joinName(const QString &baseName, const QString &extension)
{
    return extension.isEmpty() ? baseName : QStringLiteral("%1.%2").arg(baseName, extension);
}

// Whether the name is taken in the folder: an entry of exactly that name, or, matching
// without regard to case, one the listing compares equal.
class TakenNames
{
public:
    TakenNames(const QDir &dir, Qt::CaseSensitivity cs)
        : m_dir(dir)
        , m_cs(cs)
    {
        // The listing is taken once, here, and only when case is ignored. The exact name is looked
        // up on the disk at every contains() call, so it also sees files that appear later.
        if (cs == Qt::CaseInsensitive) {
            m_listingCase = listingCase(dir);
            for (const QFileInfo &entry : listing(dir))
                m_listed.insert(key(entry.fileName()));
        }
    }

    bool contains(const QString &name) const
    {
        if (entryExists(m_dir.absoluteFilePath(name)))
            return true;
        return m_cs == Qt::CaseInsensitive && m_listed.contains(key(name));
    }

private:
    // Folds the case only when the folder's own listing ignores it; otherwise names differing in
    // case stay apart, even with a case-insensitive search.
    QString key(const QString &name) const { return m_listingCase == Qt::CaseSensitive ? name : name.toCaseFolded(); }

    // A reference, so the folder handle must outlive this object.
    const QDir &m_dir;
    Qt::CaseSensitivity m_cs;
    Qt::CaseSensitivity m_listingCase = Qt::CaseInsensitive;
    QSet<QString> m_listed;
};

QString numberedName(const QString &baseName, qint64 number, const QString &extension)
{
    return extension.isEmpty() ? QStringLiteral("%1-%2").arg(baseName).arg(number)
                               : QStringLiteral("%1-%2.%3").arg(baseName).arg(number).arg(extension);
}

// WriteOnly alone would empty an existing file. The callers therefore add Append, which keeps the
// content, or NewOnly, which fails when the file is there. The file is closed again on return.
bool touchOpen(const QString &path, QIODevice::OpenMode mode)
{
    qCDebug(lcLibrary) << "touching" << path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode)) {
        qCWarning(lcLibrary) << "touch failed - could not open";
        return false;
    }
    return true;
}

// Creates the file only when nothing is there yet, so a name handed out is never one
// somebody else took in the meantime.
bool reserveFile(const QString &path)
{
    return touchOpen(path, QIODevice::NewOnly);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The result is dropped on purpose: by now the rename has happened, and a failed sync does not
// undo it.
void syncFolderOf(const QString &path)
{
    FileUtils::syncFolder(QFileInfo(path).absolutePath());
}

void syncFile(const QString &path)
{
    // Reading access is enough for fsync. A file that cannot be opened is passed over without a
    // report.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes a new file with a name of its own beside the target, flushed to the disk, with
// the target's permissions when it exists. On failure nothing is left behind.
bool writeBeside(const QString &target, const std::function<bool(int fd)> &writer, QString &tempPath)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The name is the target's plus eight hexadecimal digits, as in "list.json.0000002a.new".
        // Being in the same folder, it can later be renamed over the target without crossing file
        // systems.
        tempPath = QStringLiteral("%1.%2.new")
                       .arg(target)
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // O_EXCL refuses a name that is already taken, a link included. Only that case leads to
        // another random name, at most 100 times; other errors, such as a missing folder, end the
        // loop.
        fd = ::open(encoded(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;

    struct stat targetInfo;
    bool ok = true;
    // The mode is copied before any data is written, so the content is not readable more widely
    // than the target was. The mask cuts off the file-type bits. Without a target, the file keeps
    // 0666 as reduced by the process's umask.
    if (::stat(encoded(target).constData(), &targetInfo) == 0)
        ok = ::fchmod(fd, targetInfo.st_mode & 07777) == 0;
    ok = ok && writer(fd);
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure, and its own error counts
    // too.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(encoded(tempPath).constData());
    return ok;
}

bool copyBeside(const QString &source, const QString &target, QString &tempPath)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    return writeBeside(
        target,
        [&input](int fd) {
            // Copies in pieces of 1 MiB, so large media files are not held in memory. A read of 0
            // bytes is the end and a negative one an error, which makes writeBeside() remove the
            // partial copy.
            QByteArray buffer(1 << 20, Qt::Uninitialized);
            for (;;) {
                const qint64 got = input.read(buffer.data(), buffer.size());
                if (got < 0)
                    return false;
                if (got == 0)
                    return true;
                if (!FileUtils::writeAll(fd, buffer.constData(), got))
                    return false;
            }
        },
        tempPath);
}

// Replaces the target with the new file in one rename (which overwrites), so there is no
// moment without a target.
bool moveIntoPlace(const QString &newPath, const QString &target)
{
    const QString oldPath = target + QStringLiteral(".old");
    // A leftover ".old" entry is cleared when possible. Failing to do so is logged and does not
    // stop the move.
    if (entryExists(oldPath) && !QFile::remove(oldPath))
        qCWarning(lcLibrary) << "FileUtils::atomicWrite: failed to remove old file that was left behind" << oldPath;

    // The content must reach the disk before the new name does, or a power cut could leave the
    // target's name on incomplete data. A file handed in by a caller may not have been synced yet.
    syncFile(newPath);
    bool moved = ::rename(encoded(newPath).constData(), encoded(target).constData()) == 0;
    if (!moved && errno == EXDEV) {
        // Another file system: copy beside the target first, then swap.
        QString tempPath;
        if (copyBeside(newPath, target, tempPath)) {
            // copyBeside() has already synced this copy. The source is removed only after the
            // swap, so a failed one costs just the copy.
            moved = ::rename(encoded(tempPath).constData(), encoded(target).constData()) == 0;
            if (moved)
                QFile::remove(newPath);
            else
                ::unlink(encoded(tempPath).constData());
        }
    }
    if (!moved) {
        qCWarning(lcLibrary) << "FileUtils::atomicWrite: failed to move new file in to place" << newPath << target;
        return false;
    }
    // The rename is a change to the folder, so the folder has to be synced as well.
    syncFolderOf(target);
    if (!entryExists(target)) {
        qCWarning(lcLibrary) << "FileUtils::atomicWrite: new file didn't write correctly" << target;
        return false;
    }
    return true;
}

// Attempts count from 0 inside and from 1 in the text: attempt 0 of 3 reads "(attempt 1 of 3)". A
// single attempt needs no note.
QString attemptNote(int attempt, int attempts)
{
    return attempts < 2 ? QString() : QStringLiteral("(attempt %1 of %2)").arg(attempt + 1).arg(attempts);
}

// The path as the file system sees it: the longest existing leading part resolved to its
// canonical form (links and ".." as the kernel takes them), the rest cleaned as text.
QString resolvedPath(const QString &path)
{
    // Not cleaned as text at this point: that would drop ".." together with the name before it,
    // although that name may be a link leading elsewhere.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList components = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    components.removeAll(QStringLiteral("."));
    QString result;
    // Shortens the path from the end until something exists. If "/a/link" leads to "/b" and holds
    // no "new", then "/a/link/new/x" becomes "/b/new/x/".
    for (int kept = components.size(); kept >= 0; --kept) {
        const QString prefix = QLatin1Char('/') + components.mid(0, kept).join(QLatin1Char('/'));
        const QFileInfo info(prefix);
        if (!info.exists())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        result = QDir::cleanPath(canonical + QLatin1Char('/') + components.mid(kept).join(QLatin1Char('/')));
        break;
    }
    if (result.isEmpty())
        result = QDir::cleanPath(absolute);
    // The closing slash lets callers compare by prefix without taking "/a/bc" for something inside
    // "/a/b".
    FileUtils::ensureEndsWithSeparator(result);
    return result;
}

} // namespace

namespace FileUtils {

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is no error: the loop goes on with the rest. A size of 0 returns true
        // without writing.
        data += written;
        size -= written;
    }
    return true;
}

int syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The error number is saved before close(), which may overwrite it.
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

// Prefers the plain name, then one more than the highest number in use: with "clip.mov",
// "clip-2.mov" and "clip-7.mov" present it returns "clip-8.mov". Gaps are not filled. Nothing is
// created, so somebody else can still take the name; uniqueFilename() with reserve covers that.
QString findNextFreeFilename(const QDir &dir, const QString &baseName, const QString &extension, Qt::CaseSensitivity cs)
{
    qCDebug(lcLibrary) << "findNextFreeFilename: looking in" << dir.absolutePath() << "for" << baseName << extension
                       << cs;

    const TakenNames taken(dir, cs);
    QString result = joinName(baseName, extension);
    if (!taken.contains(result)) {
        qCDebug(lcLibrary) << "findNextFreeFilename: returning:" << result;
        return result;
    }

    const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(baseName) + QStringLiteral("-(\\d+)")),
        cs == Qt::CaseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    qint64 highest = 0;
    for (const QFileInfo &entry : numberedEntries(dir, baseName, extension)) {
        // Cuts at the last dot only. With the extension "tar.gz", "clip-3.tar.gz" leaves
        // "clip-3.tar", which does not match, so the count starts at 1 and the loop further down
        // steps past the taken names.
        const QString completeBaseName = entry.completeBaseName();
        qCDebug(lcLibrary) << "file:" << completeBaseName;
        const QRegularExpressionMatch match = numbered.match(completeBaseName);
        bool ok = false;
        const qint64 number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        // Digits too long for 64 bits fail to convert and are passed over. The largest value is
        // left out as well, so that adding 1 below cannot overflow.
        if (ok && number < std::numeric_limits<qint64>::max())
            highest = qMax(highest, number);
        else
            qCDebug(lcLibrary) << "findNextFreeFilename: failed to find a match for:" << entry.fileName();
    }

    result = numberedName(baseName, highest + 1, extension);
    if (taken.contains(result)) {
        qCWarning(lcLibrary) << "findNextFreeFilename: file exists" << result;
        // Names the listing cannot number (an extension holding a dot) still must not be
        // handed out twice.
        for (qint64 number = highest + 2; taken.contains(result) && number < std::numeric_limits<qint64>::max();
             ++number)
            result = numberedName(baseName, number, extension);
    }
    qCDebug(lcLibrary) << "findNextFreeFilename: returning:" << result;
    return result;
}

// Looks for a base name whose whole series is unused: neither "clip.mov" nor a "clip-*.mov" may
// exist. If only "clip-3.mov" is there, the result is "clip_1". The underscore keeps these names
// apart from the dash numbering.
QString findNextFreeBaseFilename(
    const QDir &dir, const QString &baseName, const QString &extension, Qt::CaseSensitivity)
{
    QString candidate = baseName;
    for (qint64 number = 1;; ++number) {
        if (!entryExists(dir.absoluteFilePath(QStringLiteral("%1.%2").arg(candidate, extension)))
            && numberedEntries(dir, candidate, extension).isEmpty())
            break;
        candidate = QStringLiteral("%1_%2").arg(baseName).arg(number);
    }
    qCDebug(lcLibrary) << "findNextFreeBaseFilename: returning:" << candidate;
    return candidate;
}

QString uniqueFilename(
    const QDir &dir, const QString &baseName, const QString &extension, bool reserve, Qt::CaseSensitivity cs)
{
    // Another process may take the name between the search and the creation. Such a loss leads to
    // a new search, three tries in all.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            dir.refresh();
        const QString name = findNextFreeFilename(dir, baseName, extension, cs);
        const QString path = dir.absoluteFilePath(name);
        // Reserving leaves an empty file under the name, which the caller then fills. Without it,
        // this is just a last look.
        if (!entryExists(path) && (!reserve || reserveFile(path)))
            return name;
    }
    qCWarning(lcLibrary) << "FileUtils::uniqueFilename: no free name found in" << dir.absolutePath() << "for"
                         << baseName << extension;
    return QString();
}

QString uniqueFilePath(const QString &path, bool reserve, Qt::CaseSensitivity cs)
{
    if (!entryExists(path))
        return path;
    const QFileInfo info(path);
    const QDir folder(info.absolutePath());
    // The name is split at its last dot: "clip.v1.mov" has the base "clip.v1" and can become
    // "clip.v1-1.mov".
    const QString name = uniqueFilename(folder, info.completeBaseName(), info.suffix(), reserve, cs);
    return name.isEmpty() ? QString() : folder.absoluteFilePath(name);
}

bool touch(const QString &path)
{
    // Opening for append creates a missing file and leaves the content of an existing one as it
    // is.
    return touchOpen(path, QIODevice::Append);
}

bool touchMtime(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "touch failed - does not exist:" << path;
        return false;
    }
    // Null instead of times sets both access and modification time to now.
    const int result = ::utimes(encoded(path).constData(), nullptr);
    if (result != 0) {
        qCWarning(lcLibrary) << "touch failed with error" << result << path;
        return false;
    }
    return true;
}

bool atomicWrite(const QString &targetPath, const QByteArray &data)
{
    QString tempPath;
    const bool written = writeBeside(
        targetPath, [&data](int fd) { return writeAll(fd, data.constData(), data.size()); }, tempPath);
    if (!written) {
        qCWarning(lcLibrary) << "FileUtils::atomicWrite: failed to write new file data" << tempPath;
        return false;
    }
    if (!moveIntoPlace(tempPath, targetPath)) {
        // A failed move leaves the new file in place. Here it is a temporary that the caller knows
        // nothing about, so it is removed.
        QFile::remove(tempPath);
        return false;
    }
    return true;
}

bool atomicWrite(const QString &newFilePath, const QString &targetPath)
{
    // The new file belongs to the caller and is not cleaned up here when the move fails. After a
    // success it has become the target.
    return moveIntoPlace(newFilePath, targetPath);
}

bool commitWhole(QSaveFile &file)
{
    // What the buffer holds goes now, where a failure is seen; commit() then discards the temporary.
    if (!file.flush())
        file.cancelWriting();
    // After cancelWriting(), commit() returns false and leaves the old target as it was.
    return file.commit();
}

bool createDirectoryIfNecessary(const QDir &dir, const QString &subPath, int attempts, const Thread::Sleeper &sleeper)
{
    const auto exists = [&] { return QFileInfo(dir, subPath).isDir(); };
    // The folder is looked for again before each attempt and once more at the end, so one created
    // by another process counts as success. With 0 attempts this only checks. An empty sleeper
    // means no pause between attempts.
    for (int attempt = 0; !exists() && attempt < attempts; ++attempt) {
        qCInfo(lcLibrary).noquote() << "subdir" << subPath << "of" << dir.absolutePath()
                                    << "doesn't exist; creating it..." << attemptNote(attempt, attempts);
        if (dir.mkpath(subPath))
            break;
        if (sleeper)
            sleeper(10);
    }
    return exists();
}

bool createDirectoryIfNecessary(const QString &path, int attempts, const Thread::Sleeper &sleeper)
{
    const auto exists = [&] { return QFileInfo(path).isDir(); };
    for (int attempt = 0; !exists() && attempt < attempts; ++attempt) {
        qCDebug(lcLibrary) << "dir" << path << "doesn't exist; creating it..." << attemptNote(attempt, attempts);
        // A relative path is taken from the current working folder, as in the check above.
        if (QDir::current().mkpath(path))
            break;
        if (sleeper)
            sleeper(10);
    }
    return exists();
}

bool isValidFilename(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:~*|?<>\"");
    // Only the whole names "." and ".." are refused; a leading dot, as in ".hidden", is allowed.
    if (name.isEmpty() || isDotComponent(name) || hasControlCharacters(name))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return forbidden.contains(c); });
}

bool isValidFolderName(const QString &folder)
{
    static const QString forbidden = QStringLiteral(":~*|?<>\"");
    QString path = folder.trimmed();
    // Both kinds of slash separate components, so the ".." in "a\..\b" is found too. The checks
    // run on the trimmed text, and an empty name passes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || hasControlCharacters(path))
        return false;
    const QStringList components = path.split(QLatin1Char('/'));
    if (std::any_of(components.cbegin(), components.cend(), isDotComponent))
        return false;
    return std::none_of(path.cbegin(), path.cend(), [](QChar c) { return forbidden.contains(c); });
}

QString sanitizeFilename(const QString &name)
{
    static const char forbidden[] = {'/', '\\', ':', '*', '|', '?', '"', '<', '>'};
    QString result = name;
    for (char c : forbidden)
        result.replace(QLatin1Char(c), QLatin1Char('-'));
    result = replaceControlCharacters(result);
    // These three mean something special only as the whole name. "~a" is kept, while "~" alone
    // becomes "invalid". An empty name stays empty.
    if (result == QLatin1String("~") || isDotComponent(result))
        return QStringLiteral("invalid");
    return result;
}

// Drops the characters instead of replacing them, so "a", tab, "b" becomes "ab".
QString withoutControlCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            result += c;
    }
    return result;
}

QByteArray readAtMost(QIODevice &device, qint64 limit)
{
    QByteArray bytes;
    while (bytes.size() < limit) {
        // A device without a known size is read in pieces of 64 KiB, so a large limit does not
        // reserve its memory up front.
        qint64 want = qMin<qint64>(limit - bytes.size(), 1 << 16);
        // A file tells what is left; one byte more shows whether it grew.
        if (!device.isSequential())
            want = qMin(qMin<qint64>(limit - bytes.size(), 1 << 30), qMax<qint64>(device.size() - device.pos(), 0) + 1);
        const int had = bytes.size();
        bytes.resize(had + int(want));
        const qint64 got = device.read(bytes.data() + had, want);
        // Cuts the buffer back to what really arrived; a failed read adds nothing. For a 500-byte
        // file and a limit of 1000, the first round asks for 501 bytes and gets 500, the second
        // asks for 1, gets none and ends the loop. An error ends it the same way, with the bytes
        // read so far.
        bytes.resize(had + int(qMax<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    return bytes;
}

bool openRegularFile(QFile &file, const QString &path, QString *why)
{
    // Returns false so that a refusal is a single return statement. The reason is optional and is
    // left alone on success.
    const auto refuse = [why](const QString &words) {
        if (why)
            *why = words;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return refuse(qt_error_string(ENOENT));
    struct stat status;
    // Looked at first, so that no device is opened at all.
    if (::stat(name.constData(), &status) != 0)
        return refuse(qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    // Non-blocking, so that a FIFO put in the file's place meanwhile does not hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(qt_error_string(errno));
    // The path may lead to something else since the first look. This check is made on the
    // descriptor itself, which is what will be read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Waiting reads are switched back on above, since the flag was meant for the open alone. On
    // success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

QString fitFileNameStem(const QString &stem, int tailBytes)
{
    // tailBytes is what the caller will append to the stem, counted in bytes. If that already
    // fills the limit, nothing of the stem is left.
    const int room = MaxFileNameBytes - tailBytes;
    if (room <= 0)
        return QString();
    // Measured in UTF-8 bytes, as the limit is; QString's own size counts UTF-16 units, so "é" is
    // 1 there and 2 here.
    if (stem.toUtf8().size() <= room)
        return stem;
    // Cutting at grapheme boundaries keeps an accent with its letter and does not split a
    // surrogate pair. With room for 5 bytes, "caféx" becomes "café": three single bytes and one
    // pair.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    int fits = 0;
    int bytes = 0;
    int start = 0;
    for (int end = characters.toNextBoundary(); end > 0; start = end, end = characters.toNextBoundary()) {
        bytes += stem.midRef(start, end - start).toUtf8().size();
        if (bytes > room)
            break;
        fits = end;
    }
    return stem.left(fits);
}

// Gives a relative path that stays below the folder it is appended to. "/a:b\../~c" becomes
// "a-b/--/-c/". Backslashes are turned first, so that the later steps see the real components.
QString sanitizeFolder(const QString &folder)
{
    static const char forbidden[] = {':', '*', '|', '?', '"', '<', '>'};
    QString result = folder.trimmed();
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (char c : forbidden)
        result.replace(QLatin1Char(c), QLatin1Char('-'));
    result = replaceControlCharacters(result);
    for (int i = 0; i < result.size(); ++i) {
        // A tilde matters only at the start of a component: "a/~b~" becomes "a/-b~".
        if (result.at(i) == QLatin1Char('~') && (i == 0 || result.at(i - 1) == QLatin1Char('/')))
            result[i] = QLatin1Char('-');
    }
    result = cleanupFolderSeparators(result);
    // "." and ".." would lead out of the folder the path is meant to stay inside.
    QStringList components = result.split(QLatin1Char('/'));
    for (QString &component : components) {
        if (isDotComponent(component))
            component.fill(QLatin1Char('-'));
    }
    result = components.join(QLatin1Char('/'));
    // An empty result stays empty, since a lone slash would mean the root.
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString cleanupFolderSeparators(const QString &folder)
{
    QString result = folder;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the ends are stripped; doubled slashes inside remain, so "//a//b/" becomes "a//b".
    while (result.startsWith(QLatin1Char('/')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// The folder keeps its closing slash, so folder plus file name gives the path again: "/a/b.txt"
// splits into "/a/" and "b.txt". The path is taken by value, so a caller may pass the same string
// as an output.
void splitPath(QString path, QString &folder, QString &fileName)
{
    if (path.endsWith(QLatin1Char('/'))) {
        qCWarning(lcLibrary) << "splitPath used on a directory";
        folder = path;
        fileName = QLatin1String("");
        return;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    folder = slash < 0 ? QString(QLatin1String("")) : path.left(slash + 1);
    // Without a slash the position is -1, and the whole path becomes the file name.
    fileName = path.mid(slash + 1);
}

bool isAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

bool isRelativePath(const QString &path)
{
    return !isAbsolutePath(path);
}

void ensureEndsWithSeparator(QString &path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

// A folder counts as its own parent, since equal paths also match as a prefix. Links are followed
// on both sides, and the comparison heeds case.
bool isParentDirectory(QString path, QString candidateParent)
{
    ensureEndsWithSeparator(path);
    ensureEndsWithSeparator(candidateParent);
    return resolvedPath(path).startsWith(resolvedPath(candidateParent));
}

bool isSubDirectory(QString parent, QString candidateSub)
{
    return isParentDirectory(candidateSub, parent);
}

QString joinPath(const QStringList &parts)
{
    static const QRegularExpression leading(QStringLiteral("^[/\\\\]+"));
    static const QRegularExpression trailing(QStringLiteral("[/\\\\]+$"));
    QStringList kept;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (part.isEmpty())
            continue;
        // The first part keeps its leading slashes, so the result can be absolute: "/a/", "/b/"
        // and "c" give "/a/b/c". The position counts skipped empty parts too, so an empty first
        // part followed by "/b" gives "b".
        if (i > 0)
            part.remove(leading);
        part.remove(trailing);
        // A first part of "/" has been stripped to nothing but is still added, so that joining it
        // with "b" gives "/b".
        kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

QString joinPath(const QString &first, const QString &second)
{
    return joinPath(QStringList {first, second});
}

QStringList splitAndTrim(const QString &text, const QString &separator)
{
    // An empty separator leaves the text in one piece, which is then trimmed like the others.
    const QStringList pieces
        = separator.isEmpty() ? QStringList {text} : text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
    QStringList result;
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QStringList splitAndTrim(const QString &text, const QStringList &separators)
{
    QStringList best;
    for (int i = 0; i < separators.size(); ++i) {
        const QStringList pieces = splitAndTrim(text, separators.at(i));
        // The separator that yields the most pieces wins, and on a tie the earlier one. Without
        // separators the result is empty.
        if (i == 0 || pieces.size() > best.size())
            best = pieces;
    }
    return best;
}

QStringList fuzzySplitAndTrim(const QString &text)
{
    // The order settles ties: "a;b c" gives two pieces with the semicolon and two with the space,
    // so the result is "a" and "b c".
    static const QStringList separators {QStringLiteral(";"), QStringLiteral(","), QStringLiteral(" ")};
    return splitAndTrim(text, separators);
}

QStringList _tokeniseFileName(const QString &name, const QString &separator)
{
    if (separator.isEmpty())
        return QStringList {name};
    // Empty tokens are kept so that positions hold: "a__b" split at "_" gives three tokens, the
    // middle one empty.
    return name.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList tokeniseFilePath(const QString &path, const QString &separator)
{
    const QString baseName = QFileInfo(path).completeBaseName();
    if (!separator.isEmpty())
        return _tokeniseFileName(baseName, separator);
    const int dashes = baseName.count(defaultDashSeparator());
    const int underscores = baseName.count(defaultUnderscoreSeparator());
    // The dash needs a clear majority. "a-b-c_d" has two dashes to one underscore and splits into
    // "a", "b" and "c_d"; "a-b_c" is a tie and splits at the underscore.
    return _tokeniseFileName(
        baseName, dashes > 0 && underscores < dashes ? defaultDashSeparator() : defaultUnderscoreSeparator());
}

} // namespace FileUtils

// False for both infinities and for NaN, as in the overloads below.
bool isFinite(float value)
{
    return std::isfinite(value);
}

bool isFinite(double value)
{
    return std::isfinite(value);
}

// Kept apart from the double overload so that a value is not narrowed, which could turn a large
// finite number into infinity.
bool isFinite(long double value)
{
    return std::isfinite(value);
}
