/*
 * Measures volumes through statvfs and answers yes-or-no questions about folders from QFileInfo
 * flags, a listing or a real write. Usage is logged beside some of the checks for the reader of
 * the log and does not change their answer. The volume list works from a mount table instead:
 * entries are filtered by path and type first, and what remains is measured. No state is kept
 * between calls, so an answer describes the moment it was taken.
 */
#include "util/files/DiskInfoService.h"
#include "LibraryLogging.h"

#include "util/files/MountTable.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace {

// Compared with "greater than", so 90 percent used is still quiet and 91 gives the warning.
const int fullPercent = 90;

void logStatus(const QFileInfo &info)
{
    qCDebug(lcLibrary) << "   exists?  " << info.exists();
    qCDebug(lcLibrary) << "   readable?" << info.isReadable();
    qCDebug(lcLibrary) << "   writable?" << info.isWritable();
}

// When the volume cannot be measured, query() returns a default DiskInfo with 0 percent, so the
// full-disk warning stays silent.
void logUsage(const QDir &dir)
{
    const DiskInfo info = DiskInfoService::query(dir);
    qCDebug(lcLibrary) << "" << info;
    if (info.usagePercent > fullPercent)
        qCWarning(lcLibrary) << " -- Disk is getting full -- ";
}

// The added slash keeps the match to whole path components: "/dev/shm" is under "/dev", "/device"
// is not.
bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Kernel interfaces rather than storage, left out of the volume list as the platform's
// own volume listing does.
bool isPseudoFileSystem(const MountEntry &entry)
{
    return isUnder(entry.mountPoint, QStringLiteral("/dev")) || isUnder(entry.mountPoint, QStringLiteral("/proc"))
        || isUnder(entry.mountPoint, QStringLiteral("/sys")) || entry.fsType == QLatin1String("rootfs");
}

} // namespace

DiskInfo DiskInfoService::query(const QDir &dir)
{
    struct statvfs volume;
    if (::statvfs(QFile::encodeName(dir.absolutePath()).constData(), &volume) != 0) {
        qCWarning(lcLibrary) << "DiskInfoService::query: failed to call statvfs for" << dir;
        return DiskInfo();
    }
    // statvfs counts its blocks in units of f_frsize. The values are widened to 64 bits here,
    // before the multiplications below.
    const quint64 blockSize = volume.f_frsize;
    const quint64 blocks = volume.f_blocks;
    const quint64 available = volume.f_bavail;
    // Blocks kept for the superuser count as used.
    DiskInfo info(blocks * blockSize, (blocks >= available ? blocks - available : 0) * blockSize);
    // Replaces the value derived by the constructor with the measured one. With 100 blocks, 35
    // free and 30 of them open to ordinary users, used is 70 blocks and available 30.
    info.available = available * blockSize;
    return info;
}

bool DiskInfoService::verifyWritable(const QDir &dir)
{
    qCDebug(lcLibrary) << "Verifying directory writable:" << dir.absolutePath();
    const QFileInfo info(dir.absolutePath());
    logStatus(info);
    logUsage(dir);
    // A QFileInfo keeps what it has read, so a new one is asked for the state after the measuring
    // above.
    const QFileInfo now(dir.absolutePath());
    return now.exists() && now.isReadable() && now.isWritable();
}

bool DiskInfoService::verifyReadable(const QDir &dir)
{
    qCDebug(lcLibrary) << "Verifying directory:" << dir.absolutePath();
    const QFileInfo info(dir.absolutePath());
    logStatus(info);
    logUsage(dir);
    const QFileInfo now(dir.absolutePath());
    return now.exists() && now.isReadable();
}

bool DiskInfoService::verifyTouchable(const QDir &dir)
{
    qCDebug(lcLibrary) << "Verifying directory touchable:" << dir.absolutePath();
    // QFileInfo reads the file system at the first question, and that comes after the probe is
    // gone.
    const QFileInfo info(dir.absolutePath());

    const QString uuid = uuidToStrippedString(createRandomUuid());
    const QString probePath = dir.absolutePath() + QDir::separator() + uuid;
    qCDebug(lcLibrary) << "touchable zero byte file:" << probePath;

    QFile probe(probePath);
    if (probe.exists()) {
        qCDebug(lcLibrary) << "touchable zero byte file already exists at:" << probePath << "size:" << probe.size();
        return false;
    }
    // Never opens a file someone else created in the meantime.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcLibrary) << "Failed to open test file" << probe.errorString();
        return false;
    }
    // write() may only fill QFile's buffer. The flush hands the bytes to the system, so a full
    // disk shows up here and not at closing time.
    const QByteArray content = uuid.toLatin1();
    if (probe.write(content) != content.size() || !probe.flush()) {
        qCWarning(lcLibrary) << "Failed to write test file" << probe.errorString();
        // Leaves no probe behind.
        probe.remove();
        return false;
    }
    // A probe that cannot be removed is logged, but the result still rests on the folder's own
    // flags.
    if (!probe.remove())
        qCWarning(lcLibrary) << "Failed to remove test file" << probe.errorString();

    qCDebug(lcLibrary) << "   exists?   " << info.exists();
    qCDebug(lcLibrary) << "   readable? " << info.isReadable();
    qCDebug(lcLibrary) << "   writable? " << info.isWritable();
    qCDebug(lcLibrary) << "   touchable?" << true;
    return info.exists() && info.isReadable() && info.isWritable();
}

bool DiskInfoService::verifyEmpty(const QDir &dir)
{
    qCDebug(lcLibrary) << "Verifying directory is empty:" << dir.absolutePath();
    // Listing through a new QDir keeps name filters set on the caller's handle from narrowing the
    // result.
    return QDir(dir.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
}

bool DiskInfoService::verifyWritableAvidMXF(const QDir &root)
{
    qCDebug(lcLibrary) << "Verifying root directory:" << root.absolutePath();
    const QFileInfo rootInfo(root.absolutePath());
    logStatus(rootInfo);
    // The root needs no write permission; that is asked of the media folder alone.
    if (!rootInfo.exists() || !rootInfo.isReadable())
        return false;

    const QString mediaPath = root.absolutePath() + QStringLiteral("/Avid MediaFiles/MXF");
    qCDebug(lcLibrary) << "Verifying Avid directory:" << mediaPath;
    const QFileInfo mediaInfo(mediaPath);
    logStatus(mediaInfo);
    if (!mediaInfo.exists() || !mediaInfo.isReadable() || !mediaInfo.isWritable())
        return false;
    logUsage(root);
    return true;
}

QList<DiskInfo> DiskInfoService::mounted(const QStringList &fsTypes)
{
    return mounted(fsTypes, MountTable::defaultPath());
}

QList<DiskInfo> DiskInfoService::mounted(const QStringList &fsTypes, const QString &mountTablePath)
{
    QList<DiskInfo> result;
    for (const MountEntry &entry : MountTable::read(mountTablePath)) {
        if (isPseudoFileSystem(entry))
            continue;
        // Filtered before measuring, so a hung network volume of another type is never asked.
        if (!fsTypes.isEmpty() && !fsTypes.contains(entry.fsType, Qt::CaseSensitive))
            continue;
        // A mount point that is gone or cannot be measured is not ready.
        struct statvfs volume;
        if (!QFileInfo(entry.mountPoint).isDir()
            || ::statvfs(QFile::encodeName(entry.mountPoint).constData(), &volume) != 0)
            continue;
        const quint64 total = static_cast<quint64>(volume.f_blocks) * volume.f_frsize;
        // Counts all free blocks, including those kept for the superuser, unlike query(). With 100
        // blocks, 35 free and 30 available, this reports 65 used where query() reports 70.
        const quint64 free = static_cast<quint64>(volume.f_bfree) * volume.f_frsize;
        DiskInfo info(total, total >= free ? total - free : 0);
        info.fsType = entry.fsType;
        info.path = entry.mountPoint;
        result.append(info);
    }
    return result;
}
