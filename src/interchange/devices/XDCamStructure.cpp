/*
 * Recognises a card by an index file in the root together with a Clip folder, and finds the files
 * that accompany a video by its name. Clip data comes from the metadata file beside the video,
 * while single values are looked up in the card's planning file first. This class stores no
 * results, so its queries go back to the disk.
 */
#include "interchange/devices/XDCamStructure.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "interchange/devices/XDCamXml.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The path of the root's entry of that name, matched ignoring case; empty when there is none.
QString entryPath(const QDir &dir, const QString &name)
{
    // Compares listed names because an exact lookup would miss another spelling on a
    // case-sensitive file system. Hidden entries are included.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    }
    return QString();
}

} // namespace

XDCamStructure::XDCamStructure() = default;

XDCamStructure::XDCamStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

XDCamStructure::~XDCamStructure() = default;

// The files are read in a fixed order, as a later one can replace what an earlier one gave. One
// that is missing or cannot be parsed is passed over and leaves the fields as they are.
DeviceInfo XDCamStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "XDCam");
    const QDir root = rootDir();
    const QString discMeta = entryPath(root, QStringLiteral("DISCMETA.XML"));
    if (!discMeta.isEmpty()) {
        const QDomDocument document = DeviceXML::readClipData(discMeta);
        if (!document.isNull())
            info.disc
                = DeviceXML::readElementAttribute(document, QStringLiteral("UserDiscId"), QStringLiteral("value"));
    }
    const QString mediaPro = entryPath(root, QStringLiteral("MEDIAPRO.XML"));
    if (!mediaPro.isEmpty()) {
        const QDomDocument document = DeviceXML::readClipData(mediaPro);
        if (!document.isNull())
            info.model
                = DeviceXML::readElementAttribute(document, QStringLiteral("System"), QStringLiteral("systemKind"));
    }
    // Read after MEDIAPRO.XML so that the modelName found here replaces the systemKind.
    const QString sysPro = entryPath(root, QStringLiteral("SYSPRO.XML"));
    if (!sysPro.isEmpty()) {
        const QDomDocument document = DeviceXML::readClipData(sysPro);
        if (!document.isNull()) {
            info.model
                = DeviceXML::readElementAttribute(document, QStringLiteral("Device"), QStringLiteral("modelName"));
            info.serial
                = DeviceXML::readElementAttribute(document, QStringLiteral("Device"), QStringLiteral("serialNo"));
        }
    }
    // Discs are slow to search in full; FS5 and FS7 cards are not.
    info.noFullSearch
        = !info.model.contains(QLatin1String("PXW-FS5")) && !info.model.contains(QLatin1String("PXW-FS7"));
    // The search flag depends on the final model, so it is set last. An empty model contains
    // neither name and therefore turns the full search off.
    return info;
}

QString XDCamStructure::metaDataFile(const QString &videoFile) const
{
    const QFileInfo info(videoFile);
    // C0001.MXF gives C0001M01.XML in the same folder. Only the last suffix is dropped, so A.B.MXF
    // gives A.BM01.XML.
    const QString name = info.completeBaseName() + QStringLiteral("M01.XML");
    const QDir folder = info.absoluteDir();
    if (folder.exists(name))
        return folder.absoluteFilePath(name);
    qCWarning(lcLibrary) << "XDCamStructure: missing xml file:" << name;
    return QString();
}

QString XDCamStructure::proxyFileForVideoFile(const QString &videoFile) const
{
    QDir sub = rootDir();
    if (!enterDir(sub, QStringLiteral("Sub")))
        return QString();
    const QFileInfo info(videoFile);
    // C0001.MXF gives Sub/C0001S01.MXF. Both arguments go into one arg() call, so a percent sign
    // and digit within the file name are not taken for a placeholder.
    const QString name = QStringLiteral("%1S01.%2").arg(info.completeBaseName(), info.suffix());
    return sub.exists(name) ? sub.absoluteFilePath(name) : QString();
}

// Descends General, Sony and Planning in turn. A missing folder is normal and returns quietly;
// once inside, anything but exactly one XML file is logged and gives an empty path, since nothing
// tells which of several applies.
QString XDCamStructure::planningMetaDataFile() const
{
    QDir planning = rootDir();
    for (const char *name : {"General", "Sony", "Planning"}) {
        if (!enterDir(planning, QString::fromLatin1(name)))
            return QString();
    }
    const QStringList files = planning.entryList({QStringLiteral("*.XML")}, QDir::Files);
    if (files.isEmpty()) {
        qCWarning(lcLibrary) << "XDCamStructure: have Planning dir but no XML files";
        return QString();
    }
    if (files.size() > 1) {
        qCWarning(lcLibrary) << "XDCamStructure: unexpected number of planning XML files:" << files;
        return QString();
    }
    return planning.absoluteFilePath(files.first());
}

QVariant XDCamStructure::metaDataForVideoFile(
    const QString &videoFile, const QString &elementPath, QVariant::Type type) const
{
    // The planning file belongs to the card, so a value found there is the same for each of its
    // videos and takes precedence. With no file, an invalid element path or a null value, the base
    // class answers from the video's side.
    const QString planning = planningMetaDataFile();
    if (!planning.isEmpty()) {
        const QDomDocument document = DeviceXML::readClipData(planning);
        const DeviceXML::ElementMatch match = DeviceXML::extractElementMatch(elementPath);
        if (!document.isNull() && match.isValid()) {
            const QVariant value = DeviceXML::extractXMLValue(document, match, type);
            if (!value.isNull())
                return value;
        }
    }
    return Structure::metaDataForVideoFile(videoFile, elementPath, type);
}

Media::FileDataResult XDCamStructure::clipData(const QString &videoFile) const
{
    const QString xml = metaDataFile(videoFile);
    if (xml.isEmpty()) {
        qCDebug(lcLibrary) << "XDCAM HD - no meta data file for" << videoFile;
        return Media::FileDataResult();
    }
    return XDCamXml::clipData(xml, videoFile);
}

Maybe<AssetIO::ImportExportFormat> XDCamStructure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportXDCAMDevice);
}

QString XDCamStructure::getTypeName() const
{
    return typeName();
}

QString XDCamStructure::typeName()
{
    return QStringLiteral("XDCamStructure");
}

Util::FileType XDCamStructure::containerType() const
{
    return Util::FileType::mxfop1a();
}

QDir XDCamStructure::videoDir() const
{
    QDir dir = rootDir();
    // The result of entering is not looked at: tryTypeForDir has already required the folder for a
    // card it recognised.
    enterDir(dir, QStringLiteral("Clip"));
    return dir;
}

QStringList XDCamStructure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

const XDCamDeviceType XDCamDeviceType::s_instance;

const XDCamDeviceType *XDCamDeviceType::instance()
{
    return &s_instance;
}

Structure *XDCamDeviceType::tryTypeForDir(const QDir &dir) const
{
    bool disc = false;
    // One of these names is enough, in any mix of capitals and small letters.
    for (const char *name : {"ALIAS.XML", "DISKMETA.XML", "INDEX.XML", "MEDIAPRO.XML", "SYSPRO.XML"}) {
        if (!entryPath(dir, QString::fromLatin1(name)).isEmpty()) {
            disc = true;
            break;
        }
    }
    if (!disc)
        return nullptr;
    // Works on a copy because enterDir moves the directory it is given, and the structure must be
    // created with the card's root, not with Clip.
    QDir probe(dir);
    if (!LeafStructure::enterDir(probe, QStringLiteral("Clip")))
        return nullptr;
    return new XDCamStructure(dir);
}

Structure *XDCamDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<XDCamStructure>(json);
}
