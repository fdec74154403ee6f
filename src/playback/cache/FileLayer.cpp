/*
 * Keeps each block in a file of its own whose name carries its time, file id, offset, size and
 * version, so that the folder itself is the index between runs. The constructor scans the folder
 * and enters what fits into the base's time records and into m_fileNames, the map from block to
 * file name that reads, writes and drops go through. The base decides what to evict; the methods
 * here do the file work. A block whose file could not be written has times in the base but no
 * entry in m_fileNames.
 */
#include "playback/cache/FileLayer.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

#include <sys/stat.h>

namespace Cache {

namespace {

// Pads with zeros to at least that many digits and never cuts: hex(255, 8) gives "000000ff".
QString hex(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Each x in the text becomes a class of one hexadecimal digit, so the fixed part of the name must
// not contain an x itself. Anchoring makes the pattern fit the whole name, not a part of it.
QRegularExpression blockNamePattern(const QString &end)
{
    QString text = QStringLiteral("dududerir-(x{8})-(\\{x{8}-x{4}-x{4}-x{4}-x{12}\\})-(x{16})-(x{8})") + end;
    text.replace(QLatin1Char('x'), QStringLiteral("[0-9A-Fa-f]"));
    return QRegularExpression(QRegularExpression::anchoredPattern(text));
}

const QRegularExpression &namePattern()
{
    static const QRegularExpression pattern = blockNamePattern(QStringLiteral("-(x{16})"));
    return pattern;
}

const QRegularExpression &unversionedNamePattern()
{
    static const QRegularExpression pattern = blockNamePattern(QString());
    return pattern;
}

} // namespace

FileLayer::FileLayer(const QDir &dir, int blockSize, int maxBlocks)
    : AbstractLRULayer(blockSize, maxBlocks)
    , m_dir(dir)
{
    if (!m_dir.exists()) {
        // One level only, readable by its owner alone, as the cache's own folders are.
        QDir parent(m_dir.absolutePath());
        const QString name = QFileInfo(m_dir.absolutePath()).fileName();
        // The mode goes straight to the system call, so that the folder is at no moment open to
        // others. On failure the scan is skipped and the layer starts empty.
        if (!parent.cdUp() || ::mkdir(QFile::encodeName(parent.filePath(name)).constData(), 0700) != 0) {
            qCWarning(lcLibrary) << "Cache::FileLayer - could not make cache dir" << m_dir.absolutePath();
            return;
        }
    }
    if (!QFileInfo(m_dir.absolutePath()).isReadable()) {
        qCWarning(lcLibrary) << "Cache::FileLayer - cache dir is not readable" << m_dir.absolutePath();
        return;
    }
    initFromExistingFiles();
}

// With blocks of 65536 bytes, block 2 starts at 131072, written as 0000000000020000, and a full
// size is written as 00010000. The version does not go through hex(), which takes a signed value.
// Order and widths must stay those of namePattern(), or the next scan would not know the files
// again.
QString FileLayer::filenameFor(qint64 time, const QUuid &fileId, qint64 offset, int size, FileVersion version)
{
    return QStringLiteral("dududerir-") + hex(time, 8) + QLatin1Char('-') + fileId.toString() + QLatin1Char('-')
        + hex(offset, 16) + QLatin1Char('-') + hex(size, 8) + QLatin1Char('-')
        + QStringLiteral("%1").arg(version, 16, 16, QLatin1Char('0'));
}

QString FileLayer::filenameForBlock(qint64 time, const FileBlock &block)
{
    return filenameFor(time, block.fileId, startOfBlock(block.index), sizeOfBlock(block), block.version);
}

bool FileLayer::isUnversionedFilename(const QString &name)
{
    return unversionedNamePattern().match(name).hasMatch();
}

bool FileLayer::parseFilename(
    const QString &name, qint64 &time, QUuid &fileId, qint64 &offset, int &size, FileVersion &version)
{
    // A name that does not match leaves all the outputs untouched.
    const QRegularExpressionMatch match = namePattern().match(name);
    if (!match.hasMatch())
        return false;
    // Eight and sixteen digits always read; values beyond the signed ranges are kept at their
    // largest, which no block file of this layer has, so such a file goes at the size checks.
    time = match.capturedRef(1).toLongLong(nullptr, 16);
    fileId = QUuid(match.captured(2));
    offset = qint64(qMin<quint64>(match.capturedRef(3).toULongLong(nullptr, 16), std::numeric_limits<qint64>::max()));
    size = int(qMin<quint64>(match.capturedRef(4).toULongLong(nullptr, 16), std::numeric_limits<int>::max()));
    version = match.capturedRef(5).toULongLong(nullptr, 16);
    return true;
}

bool FileLayer::fileLooksOk(QFile *file, qint64 offset, int size)
{
    const QString name = QFileInfo(file->fileName()).fileName();
    if (file->size() != size) {
        qCWarning(lcLibrary) << "Cache::FileLayer: size didn't match size in name" << name;
        return false;
    }
    if (size > blockSize()) {
        qCWarning(lcLibrary) << "Cache::FileLayer: size too big - removing" << name;
        return false;
    }
    // A file written under another block size can fail here: with blocks of 65536 bytes, the
    // offset 98304 leaves a remainder of 32768.
    if (offset % blockSize() != 0) {
        qCWarning(lcLibrary) << "Cache::FileLayer: does not start on a block boundary" << name;
        return false;
    }
    // Lets the scan turn the quotient into an int block index without loss.
    if (offset / blockSize() > std::numeric_limits<int>::max()) {
        qCWarning(lcLibrary) << "Cache::FileLayer: starts beyond the last block" << name;
        return false;
    }
    return true;
}

void FileLayer::initFromExistingFiles()
{
    // The listing needs no sorting, since the times in the names give the order of use.
    const QStringList names = m_dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        qint64 time = 0;
        QUuid fileId;
        qint64 offset = 0;
        int size = 0;
        FileVersion version = 0;
        if (!parseFilename(name, time, fileId, offset, size, version)) {
            if (isUnversionedFilename(name)) {
                // Of an earlier release: its proxy may have been replaced since.
                qCWarning(lcLibrary) << "Cache::FileLayer: block without a version - removing" << name;
                QFile::remove(m_dir.filePath(name));
            } else {
                qCWarning(lcLibrary) << "Cache::FileLayer: ignoring file" << name;
            }
            continue;
        }
        QFile file(m_dir.filePath(name));
        if (!fileLooksOk(&file, offset, size)) {
            qCWarning(lcLibrary) << "Cache::FileLayer: removing file" << name;
            file.remove();
            continue;
        }
        const FileBlock block(fileId, int(offset / blockSize()), version);
        // Making room may evict a block recorded earlier in this scan. The name is entered only
        // once the base has accepted the block, so a refused file, such as a second one for the
        // same block, is deleted while the first keeps its entry.
        if (lruInitInsert(time, block)) {
            m_fileNames[block] = name;
        } else {
            qCWarning(lcLibrary).nospace() << "Cache::FileLayer: block not accepted - removing " << name;
            file.remove();
        }
    }
}

QByteArray FileLayer::lruGetBlock(const FileBlock &block)
{
    const auto recorded = m_fileNames.find(block);
    if (recorded == m_fileNames.end())
        return QByteArray();
    const QString name = recorded->second;
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "Cache::FileLayer - couldn't open file for reading" << name << file.errorString();
        return QByteArray();
    }
    // A negative answer leaves no length to check the file against, so the block is not served,
    // but its file stays.
    const int expected = knownSizeOfBlock(block);
    if (expected < 0)
        return QByteArray();
    // Told by the file's length first, so that a file grown behind the layer's back is not read.
    QByteArray bytes;
    if (file.size() == expected) {
        bytes = file.readAll();
        // Nothing read at all counts as a read error and keeps the file; a wrong length, checked
        // below, drops the block together with its file.
        if (bytes.isEmpty()) {
            qCWarning(lcLibrary) << "Cache::FileLayer - error reading file" << name << file.errorString();
            return QByteArray();
        }
    }
    if (bytes.size() != expected) {
        qCWarning(lcLibrary) << "Cache::FileLayer - got wrong amount from file" << name << file.errorString();
        lruDropBlock(block);
        return QByteArray();
    }
    return bytes;
}

void FileLayer::lruInsertBlock(qint64 time, const FileBlock &block, const QByteArray &bytes)
{
    // Named by the bytes it holds, so that the file always fits its name.
    const QString name = filenameFor(time, block.fileId, startOfBlock(block.index), bytes.size(), block.version);
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcLibrary) << "Cache::FileLayer - couldn't open file for writing" << name << file.errorString();
        return;
    }
    // write() may only fill the buffer of QFile; flush() hands the bytes to the system, so that a
    // full disk shows here. A partly written file is removed at once and never entered in
    // m_fileNames.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        qCWarning(lcLibrary) << "Cache::FileLayer - failed to write to file" << name << file.errorString();
        file.close();
        file.remove();
        return;
    }
    file.close();
    // Reached only once the new file is complete. An entry with the same name means that the file
    // was overwritten in place and must not be removed.
    const auto recorded = m_fileNames.find(block);
    if (recorded != m_fileNames.end()) {
        // The block's earlier file (one that could not be read) would otherwise stay behind.
        if (recorded->second != name)
            QFile::remove(m_dir.filePath(recorded->second));
        recorded->second = name;
    } else {
        m_fileNames.emplace(block, name);
    }
}

void FileLayer::lruDropBlock(const FileBlock &block)
{
    AbstractLRULayer::lruDropBlock(block);
    const auto recorded = m_fileNames.find(block);
    if (recorded == m_fileNames.end()) {
        qCWarning(lcLibrary) << "Cache::FileBlock - unexpectedly missing file" << block.fileId.toString()
                             << block.index;
        return;
    }
    QFile file(m_dir.filePath(recorded->second));
    if (!file.remove())
        qCWarning(lcLibrary) << "Cache::FileBlock - failed to remove file" << recorded->second << file.errorString();
    // The entry goes even when the file could not be removed, so the block no longer counts as
    // stored; a file left behind is met again by the next start-up scan.
    m_fileNames.erase(recorded);
}

void FileLayer::clear(const QUuid &fileId)
{
    QMutexLocker locker(&m_mutex);
    dropFileBlocks(fileId, nullptr);
}

void FileLayer::clearOtherVersions(const QUuid &fileId, FileVersion version)
{
    QMutexLocker locker(&m_mutex);
    dropFileBlocks(fileId, &version);
}

void FileLayer::dropFileBlocks(const QUuid &fileId, const FileVersion *kept)
{
    // The list is a copy, so blocks can be dropped while it is walked. Both callers hold m_mutex
    // already, hence the variant that does not lock.
    for (const FileBlock &block : heldBlocksLocked()) {
        if (block.fileId != fileId || (kept && block.version == *kept))
            continue;
        if (m_fileNames.count(block))
            lruDropBlock(block);
        else
            AbstractLRULayer::lruDropBlock(block); // its file could not be written: only its times go
    }
}

} // namespace Cache
