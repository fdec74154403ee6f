#include "interchange/nle/InterchangeFormat.h"

#include "LibraryLogging.h"

#include "interchange/nle/PremiereProGuard.h"
#include "util/files/FileUtils.h"
#include "util/locations/DragFolder.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <memory>

namespace NLE::FCP {

namespace {

std::unique_ptr<IInterchangeFormat> &writer()
{
    static std::unique_ptr<IInterchangeFormat> current;
    return current;
}

QStringList gFcpFiles;

// How many taken names one file tries before it gives up.
const int maxAttempts = 100;

} // namespace

IInterchangeFormat::~IInterchangeFormat() = default;

IInterchangeFormat *IInterchangeFormat::instance(const FCPVersion *version)
{
    std::unique_ptr<IInterchangeFormat> &current = writer();
    if (version) {
        // Emptied first: the old writer's destructor must not find itself still installed.
        std::unique_ptr<IInterchangeFormat> old = std::move(current);
        old.reset();
    }
    if (current)
        return current.get();
    const FCPVersion wanted = version ? *version : FCPX;
    if (NLE::preferredNLE() == PremiereNLE) {
        current.reset(InterchangeFormatPremiereFactory(wanted));
        return current.get();
    }
    current.reset(InterchangeFormat5to7Factory(wanted));
    if (!current)
        current.reset(InterchangeFormatXFactory(wanted));
    if (current)
        qCDebug(lcLibrary) << "IInterchangeFormat version now " << int(wanted);
    return current.get();
}

} // namespace NLE::FCP

namespace NLE::FCP::InterchangeFormat {

namespace {

template<typename Record, typename Write>
QByteArray fromWriter(const Record &record, Write write)
{
    IInterchangeFormat *current = IInterchangeFormat::instance();
    if (!current)
        return QByteArray();
    return (current->*write)(record);
}

template<typename Record, typename Write>
QString toFile(const Record &record, const QString &baseName, Write write)
{
    const PremiereProGuard guard(record);
    const QByteArray data = fromWriter(record, write);
    if (data.isEmpty())
        return QString();
    return createTemporaryFile(baseName, data);
}

} // namespace

int xmemlVersion()
{
    switch (static_cast<int>(preferredVersion())) {
    case FCP5:
        return 3;
    case FCP6:
        return 4;
    case FCP7:
    case FCPX:
        return 5;
    default:
        qCWarning(lcLibrary) << "FCP::xmemlVersion(): unknown version:" << int(preferredVersion());
        return 5;
    }
}

int xmemlVersionAsInt()
{
    return xmemlVersion();
}

QByteArray createXMLClipData(const FCPClipData &clip)
{
    return fromWriter(clip, &IInterchangeFormat::createXMLClipData);
}

QByteArray createXMLMultiClipData(const FCPMultiClipData &multiClip)
{
    return fromWriter(multiClip, &IInterchangeFormat::createXMLMultiClipData);
}

QByteArray createXMLSequenceData(const FCPSequenceData &sequence)
{
    return fromWriter(sequence, &IInterchangeFormat::createXMLSequenceData);
}

QByteArray createXMLProjectData(const FCPBinData &bin)
{
    return fromWriter(bin, &IInterchangeFormat::createXMLProjectData);
}

QByteArray createXMLMultiClipSequenceData(const FCPMultiClipSequenceData &sequence)
{
    return fromWriter(sequence, &IInterchangeFormat::createXMLMultiClipSequenceData);
}

QString createXMLClipFile(const FCPClipData &clip)
{
    return toFile(clip, clip.masterName, &IInterchangeFormat::createXMLClipData);
}

QString createXMLMultiClipFile(const FCPMultiClipData &multiClip)
{
    const PremiereProGuard guard(multiClip);
    if (multiClip.name.isEmpty() || multiClip.clips.isEmpty()) {
        qCWarning(lcLibrary) << "createXMLMultiClipFile - multiclip has no name or no clips, no file" << multiClip.name;
        return QString();
    }
    if (multiClip.clips.size() == 1)
        return createXMLClipFile(multiClip.clips.first());
    const QByteArray data = fromWriter(multiClip, &IInterchangeFormat::createXMLMultiClipData);
    if (data.isEmpty())
        return QString();
    return createTemporaryFile(multiClip.name, data);
}

QString createXMLSequenceFile(const FCPSequenceData &sequence)
{
    return toFile(sequence, sequence.name, &IInterchangeFormat::createXMLSequenceData);
}

QString createXMLProjectFile(const FCPBinData &bin)
{
    return toFile(bin, bin.name, &IInterchangeFormat::createXMLProjectData);
}

QString createXMLMultiClipSequenceFile(const FCPMultiClipSequenceData &sequence)
{
    return toFile(sequence, sequence.name, &IInterchangeFormat::createXMLMultiClipSequenceData);
}

QString createTemporaryFile(const QString &baseName, const QByteArray &data)
{
    const QString folderPath = DragFolder::path();
    if (folderPath.isEmpty()) {
        qCWarning(lcLibrary) << "FCP: could not locate temporary dir for clip data";
        return QString();
    }
    const QDir folder(folderPath);
    const QString suffix = preferredVersion() == FCPX ? QStringLiteral("fcpxml") : QStringLiteral("xml");
    // A long name is cut to what the file system takes with a "-N" number and the suffix,
    // between two characters.
    const int tail = QStringLiteral("-4294967295.").size() + suffix.size();
    const QString base = baseName.isEmpty() ? QStringLiteral("fcptmp")
                                            : FileUtils::fitFileNameStem(FileUtils::sanitizeFilename(baseName), tail);
    QFile file;
    // Created new, never opened over what is there: a name taken meanwhile gets the next one.
    for (int attempt = 0; !file.isOpen(); ++attempt) {
        file.setFileName(
            folder.absoluteFilePath(FileUtils::findNextFreeFilename(folder, base, suffix, Qt::CaseInsensitive)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!file.exists() || attempt == maxAttempts) {
            qCWarning(lcLibrary) << "FCP - could not create temporary file for clip data" << file.fileName();
            return QString();
        }
    }
    const QString path = file.fileName();
    qCDebug(lcLibrary) << "FCP - created temporary file for clip data" << path;
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A half document would open as a broken project: none is better.
        qCWarning(lcLibrary) << "FCP - could not write temporary file for clip data" << path << file.errorString();
        QFile::remove(path);
        return QString();
    }
    gFcpFiles.append(path);
    return path;
}

void cleanup()
{
    const QStringList files = gFcpFiles;
    for (const QString &path : files)
        QFile::remove(path);
    gFcpFiles.clear();
    DragFolder::release();
}

QStringList temporaryFiles()
{
    return gFcpFiles;
}

QString filePath(const FCPClipData &clip)
{
    QString url = QStringLiteral("file://localhost");
    if (!clip.forPremiere)
        return url + QString::fromLatin1(QUrl::toPercentEncoding(clip.path, "/:"));
    // Premiere Pro reads letters outside ASCII as they are; what a URL gives a meaning of its
    // own (the escape, the fragment, the query) and what ends a line must be escaped.
    for (const QChar c : clip.path) {
        const ushort u = c.unicode();
        if (u == ' ' || u == '%' || u == '#' || u == '?' || u < 0x20 || u == 0x7f)
            url += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            url += c;
    }
    return url;
}

} // namespace NLE::FCP::InterchangeFormat
