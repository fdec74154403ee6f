/*
 * Holds the drag preferences as plain variables, packs id lists into mime bytes and unpacks them
 * again, and remembers the temporary files written for drags until cleanup() deletes them.
 * Preferences and file list are shared by the whole process without a lock, so the calls have to
 * stay on one thread.
 */
#include "model/dragexport/DragUtil.h"
#include "LibraryLogging.h"

#include "interchange/nle/Ale.h"
#include "interchange/nle/InterchangeFormat.h"
#include "model/aaf/AafFiles.h"
#include "util/locations/DragFolder.h"

#include <QDataStream>
#include <QFile>
#include <QMimeData>

namespace DragUtil {

namespace {

bool anamorphicDrags = true;
bool groupDrags = false;
bool externalDrags = true;

// Handed out by reference, so registering and cleaning up work on the same list; it is built on
// the first call.
QStringList &registeredFiles()
{
    static QStringList files;
    return files;
}

} // namespace

void setAlwaysDragAsAnamorphic(bool anamorphic)
{
    anamorphicDrags = anamorphic;
}

bool alwaysDragAsAnamorphic()
{
    return anamorphicDrags;
}

void setAlwaysDragAsGroup(bool group)
{
    groupDrags = group;
}

bool alwaysDragAsGroup()
{
    return groupDrags;
}

void setAllowExternalDrags(bool allow)
{
    externalDrags = allow;
}

bool allowExternalDrags()
{
    return externalDrags;
}

bool allowPlainTextDrags()
{
    return false;
}

QList<int> getIntListFromMimeData(const QMimeData *data, const QString &mimeType)
{
    QList<int> ids;
    if (!data || mimeType.isEmpty())
        return ids;
    const QByteArray bytes = data->data(mimeType);
    if (bytes.size() % 4 != 0)
        qCWarning(lcLibrary) << "getIntListFromMimeData:" << bytes.size() << "bytes under" << mimeType
                             << "are no whole list of ids; the last" << bytes.size() % 4 << "are left out";
    // Ten bytes hold two whole ids, as 10 / 4 is 2, and the last two bytes are not read.
    QDataStream stream(bytes);
    // A partial value at the end would read as a zero id.
    for (int whole = bytes.size() / 4; whole > 0; --whole) {
        qint32 id = 0;
        stream >> id;
        ids.append(id);
    }
    return ids;
}

void addIntListToMimeData(QMimeData *data, const QString &mimeType, const QList<int> &ids)
{
    if (!data || ids.isEmpty())
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The cast fixes the width at four bytes, by which the reader divides: three ids make 12
    // bytes.
    for (int id : ids)
        stream << qint32(id);
    data->setData(mimeType, bytes);
}

void registerTemporaryFile(const QString &path)
{
    if (!path.isEmpty() && !registeredFiles().contains(path))
        registeredFiles().append(path);
}

QStringList temporaryFiles()
{
    return registeredFiles();
}

void cleanup()
{
    // A file already gone is passed over and a failed delete is only logged, so one stubborn file
    // does not keep the others.
    for (const QString &path : qAsConst(registeredFiles())) {
        QFile file(path);
        if (file.exists() && !file.remove())
            qCWarning(lcLibrary).noquote() << "DragUtil: cannot delete" << path << "-" << file.errorString();
    }
    registeredFiles().clear();
    Qorm::Avid::Aaf::cleanup();
    NLE::Avid::Ale::cleanup();
    NLE::FCP::InterchangeFormat::cleanup();
    // The list exporter's pages and pictures, which no list names.
    DragFolder::remove();
}

} // namespace DragUtil
