/*
 * Reads a card with clips under BPAV/CLPR and works out which files form one recording. The
 * directory constructor settles container type, extension and folder layout, and the later steps
 * build on these. assetForLocation asks relatedLists, which has readRelatedLists parse
 * BPAV/MEDIAPRO.XML on first use and keeps the file names; videoLocationForName turns such a name
 * back into a path. toJSON and fromJSON carry this state. As const methods fill the stored lists,
 * the structure's lock matters for queries too.
 */
#include "interchange/devices/XDCamEXStructure.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "interchange/devices/XDCamXml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QVariantMap>

namespace {

// Lists the folder and compares, so that mediapro.xml is found on a case-sensitive file system as
// well. The path keeps the spelling on disk and is empty without a match.
QString entryPath(const QDir &dir, const QString &name)
{
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    }
    return QString();
}

// Returns a folder even when BPAV or CLPR cannot be entered, so a caller that depends on it has to
// pass entered and test it.
QDir clipsDir(const QDir &root, bool *entered = nullptr)
{
    QDir dir(root);
    const bool ok
        = LeafStructure::enterDir(dir, QStringLiteral("BPAV")) && LeafStructure::enterDir(dir, QStringLiteral("CLPR"));
    if (entered)
        *entered = ok;
    return dir;
}

} // namespace

XDCamEXStructure::XDCamEXStructure() = default;

XDCamEXStructure::XDCamEXStructure(const QDir &root)
    : LeafStructure(root)
    , m_containerType(Util::FileType::mp4())
    , m_extension(QStringLiteral(".MP4"))
{
    // Uses the free function because a virtual call to videoDir() in a constructor would not reach
    // an override.
    bool entered = false;
    const QDir clips = clipsDir(root, &entered);
    if (entered) {
        // MP4 is tested second so that it wins when both kinds lie loose in CLPR. With neither,
        // the initial values stay: MP4 clips in folders of their own.
        if (!clips.entryList({QStringLiteral("*.AVI")}).isEmpty()) {
            m_containerType = Util::FileType::avi();
            m_extension = QStringLiteral(".AVI");
            m_inClipFolders = false;
        }
        if (!clips.entryList({QStringLiteral("*.MP4")}).isEmpty()) {
            m_containerType = Util::FileType::mp4();
            m_extension = QStringLiteral(".MP4");
            m_inClipFolders = false;
        }
    }
}

XDCamEXStructure::~XDCamEXStructure() = default;

// An override changes where hasMediaFiles looks, but not the paths from videoLocationForName,
// which start at the root through clipsDir.
QDir XDCamEXStructure::videoDir() const
{
    QDir dir = rootDir();
    if (enterDir(dir, QStringLiteral("BPAV")))
        enterDir(dir, QStringLiteral("CLPR"));
    return dir;
}

Util::FileType XDCamEXStructure::containerType() const
{
    return m_containerType;
}

bool XDCamEXStructure::hasMediaFiles() const
{
    const QDir dir = videoDir();
    if (!dir.exists())
        return false;
    const QStringList patterns {QStringLiteral("*.MP4"), QStringLiteral("*.AVI")};
    if (!m_inClipFolders)
        return !dir.entryList(patterns, QDir::Files).isEmpty();
    // Looks exactly one level down; one matching file in one clip folder is enough.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir sub(dir);
        if (sub.cd(name) && !sub.entryList(patterns, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// Both sources are optional: a file that is missing or cannot be parsed leaves its field empty,
// and the other is still read.
DeviceInfo XDCamEXStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "XDCam EX");
    const QString discMeta = entryPath(rootDir(), QStringLiteral("DISCMETA.XML"));
    if (!discMeta.isEmpty()) {
        const QDomDocument document = DeviceXML::readClipData(discMeta);
        if (!document.isNull())
            info.disc
                = DeviceXML::readElementAttribute(document, QStringLiteral("UserDiscId"), QStringLiteral("value"));
    }
    QDir bpav = rootDir();
    if (enterDir(bpav, QStringLiteral("BPAV"))) {
        const QString mediaPro = entryPath(bpav, QStringLiteral("MEDIAPRO.XML"));
        if (!mediaPro.isEmpty()) {
            const QDomDocument document = DeviceXML::readClipData(mediaPro);
            if (!document.isNull())
                info.model
                    = DeviceXML::readElementAttribute(document, QStringLiteral("System"), QStringLiteral("systemKind"));
        }
    }
    return info;
}

QString XDCamEXStructure::metaDataFile(const QString &videoFile) const
{
    qCDebug(lcLibrary) << "XDCamEXStructure::metaDataFile" << videoFile;
    // The metadata file is recognised by being the only XML file beside the video, not by its
    // name. None or several give an empty path.
    const QDir folder = QFileInfo(videoFile).absoluteDir();
    const QStringList files = folder.entryList({QStringLiteral("*.XML")});
    if (files.size() == 1)
        return folder.absoluteFilePath(files.first());
    qCWarning(lcLibrary) << "XDCamEXStructure: unexpected number of XML files:" << files;
    return QString();
}

QString XDCamEXStructure::clipNameForVideoFile(const QString &videoFile) const
{
    const QDomDocument document = DeviceXML::readClipData(metaDataFile(videoFile));
    if (document.isNull())
        return QString();
    return DeviceXML::readElementAttribute(document, QStringLiteral("Title"), QStringLiteral("usAscii"));
}

Media::FileDataResult XDCamEXStructure::clipData(const QString &videoFile) const
{
    const QString xml = metaDataFile(videoFile);
    if (xml.isEmpty()) {
        qCDebug(lcLibrary) << "XDCAM EX - no meta data file for" << videoFile;
        return Media::FileDataResult();
    }
    return XDCamXml::clipData(xml, videoFile);
}

Maybe<AssetIO::ImportExportFormat> XDCamEXStructure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportXDCAMDevice);
}

// Goes over the Material elements twice: first to map each umid to a file name, then to form
// groups from their Component elements. Names left over become lists of one. If u1, u2 and u3
// stand for A.MP4, B.MP4 and C.MP4 and one material consists of u1 and u2, the result is (A.MP4,
// B.MP4) and (C.MP4).
void XDCamEXStructure::readRelatedLists() const
{
    QDir bpav = rootDir();
    QDomDocument document;
    if (enterDir(bpav, QStringLiteral("BPAV"))) {
        const QString mediaPro = entryPath(bpav, QStringLiteral("MEDIAPRO.XML"));
        document
            = DeviceXML::readClipData(mediaPro.isEmpty() ? bpav.filePath(QStringLiteral("MEDIAPRO.XML")) : mediaPro);
    }
    const Maybe<QList<DeviceXML::Element>> materials = DeviceXML::document(document, QStringLiteral("MediaProfile"))
                                                           .only(QStringLiteral("Contents"))
                                                           .all(QStringLiteral("Material"))
                                                           .toList();
    // Stores an empty list instead of no value: relatedLists reads the value right after this
    // call, and the file is not parsed again for each location.
    if (!materials) {
        qCWarning(lcLibrary) << "XDCamEXStructure: unexpected MEDIAPRO.XML structure";
        m_relatedLists = QList<QStringList>();
        return;
    }
    QMap<QString, QString> names;
    for (const DeviceXML::Element &material : materials.value()) {
        const QString umid = material.attribute(QStringLiteral("umid")).valueOr(QString());
        if (umid.isEmpty())
            continue;
        // MP4 and AVI materials carry the uri themselves, while a PD-EDL material has it on its
        // single Component. Other types name no video and are skipped.
        const QString type = material.attribute(QStringLiteral("type")).valueOr(QString());
        QString address;
        if (type == QLatin1String("MP4") || type == QLatin1String("AVI"))
            address = material.attribute(QStringLiteral("uri")).valueOr(QString());
        else if (type == QLatin1String("PD-EDL"))
            address = material.only(QStringLiteral("Component")).attribute(QStringLiteral("uri")).valueOr(QString());
        else
            continue;
        // Only the last component names the file: an address never leads out of the card.
        if (address.endsWith(m_extension))
            names.insert(umid, QFileInfo(address).fileName());
    }
    QList<QStringList> result;
    for (const DeviceXML::Element &material : materials.value()) {
        const QStringList umids = material.all(QStringLiteral("Component"))
                                      .withoutAttribute(QStringLiteral("mediaId"))
                                      .attribute(QStringLiteral("umid"))
                                      .valueOr(QStringList());
        // One part or none makes no span; such a file is picked up by the last loop.
        if (umids.size() <= 1)
            continue;
        QStringList group;
        for (const QString &umid : umids) {
            if (names.contains(umid))
                group << names.value(umid);
            else
                qCWarning(lcLibrary) << "XDCamEXStructure: no name for umid" << umid;
        }
        // Only complete groups count: with three umids and two known names the group is dropped
        // and both files stay single clips. Removing the umids of an accepted group keeps them out
        // of the last loop, and also makes a later group that shares one of them incomplete.
        if (group.size() == umids.size()) {
            result << group;
            for (const QString &umid : umids)
                names.remove(umid);
        }
    }
    // The map is sorted by umid, so single clips come after the spans and not necessarily in card
    // order.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        result << QStringList {it.value()};
    m_relatedLists = result;
}

// Parses once and then answers from the stored value; lists restored by fromJSON count as parsed.
QList<QStringList> XDCamEXStructure::relatedLists() const
{
    if (!m_relatedLists)
        readRelatedLists();
    return m_relatedLists.value();
}

// Turns CLIP1.MP4 into CLPR/CLIP1/CLIP1.MP4 with clip folders, or CLPR/CLIP1.MP4 when clips are
// loose. Names can also come from restored JSON, so they are checked here, and a refused one gives
// a null location.
StructureLocation XDCamEXStructure::videoLocationForName(const QString &name) const
{
    // A clip folder named "." or ".." (a name such as "...MP4") would lead out of CLPR.
    const QString stem = name.left(name.size() - 4);
    // The stem drops four characters, the length of .MP4 and .AVI alike. Refusing a slash keeps
    // the name a single path component.
    if (m_extension.isEmpty() || !name.endsWith(m_extension) || name.contains(QLatin1Char('/'))
        || (m_inClipFolders && (stem == QLatin1String(".") || stem == QLatin1String("..")))) {
        qCWarning(lcLibrary) << "XDCamEXStructure::videoLocationForName: bad video name" << name;
        return StructureLocation();
    }
    const QDir clips = clipsDir(rootDir());
    const QString path
        = m_inClipFolders ? clips.absoluteFilePath(stem + QLatin1Char('/') + name) : clips.absoluteFilePath(name);
    return StructureLocation(sharedFromThis(), path);
}

StructureAssetPtr XDCamEXStructure::assetForLocation(const StructureLocation &location) const
{
    const QString name = location.fileInfo().fileName();
    // Matches by file name alone, so any part leads to the whole span: B.MP4 in (A.MP4, B.MP4)
    // gives an asset with both files. A new asset is built on each call.
    for (const QStringList &list : relatedLists()) {
        if (!list.contains(name))
            continue;
        QList<StructureAssetPtr> clips;
        for (const QString &part : list)
            clips << StructureAssetPtr(new SingleClipStructureAsset(videoLocationForName(part), {}, m_containerType));
        if (clips.size() == 1)
            return clips.first();
        return StructureAssetPtr(new SpannedClipStructureAsset(clips, {}, m_containerType));
    }
    // A file that no list names stands alone, as does each file when MEDIAPRO.XML could not be
    // used.
    return StructureAssetPtr(new SingleFileStructureAsset(location));
}

QVariant XDCamEXStructure::toJSON() const
{
    QVariantMap map = LeafStructure::toJSON().toMap();
    // Written only when already parsed, so saving does not read MEDIAPRO.XML; a structure restored
    // without the key parses on demand.
    if (m_relatedLists) {
        QVariantList lists;
        for (const QStringList &list : m_relatedLists.value())
            lists << list;
        map.insert(QStringLiteral("related_lists"), lists);
    }
    map.insert(QStringLiteral("container_type"), m_containerType.standardSuffix());
    if (!m_extension.isEmpty())
        map.insert(QStringLiteral("extension"), m_extension);
    map.insert(QStringLiteral("in_clip_folders"), m_inClipFolders);
    return map;
}

// A failure of the base class returns before any member of this class changes. An absent key
// leaves its member as it was.
bool XDCamEXStructure::fromJSON(const QVariant &json)
{
    if (!LeafStructure::fromJSON(json))
        return false;
    const QVariantMap map = json.toMap();
    if (map.contains(QStringLiteral("related_lists"))) {
        QList<QStringList> lists;
        for (const QVariant &list : map.value(QStringLiteral("related_lists")).toList())
            lists << list.toStringList();
        m_relatedLists = lists;
    }
    if (map.contains(QStringLiteral("container_type")))
        m_containerType = Util::FileType::fromSuffix(map.value(QStringLiteral("container_type")).toString());
    if (map.contains(QStringLiteral("extension")))
        m_extension = map.value(QStringLiteral("extension")).toString();
    if (map.contains(QStringLiteral("in_clip_folders")))
        m_inClipFolders = map.value(QStringLiteral("in_clip_folders")).toBool();
    return true;
}

QString XDCamEXStructure::getTypeName() const
{
    return typeName();
}

QString XDCamEXStructure::typeName()
{
    return QStringLiteral("XDCamEXStructure");
}

const XDCamEXDeviceType XDCamEXDeviceType::s_instance;

const XDCamEXDeviceType *XDCamEXDeviceType::instance()
{
    return &s_instance;
}

// The two folders alone decide, so a card without clips is recognised too; hasMediaFiles tells the
// difference.
Structure *XDCamEXDeviceType::tryTypeForDir(const QDir &dir) const
{
    bool entered = false;
    clipsDir(dir, &entered);
    return entered ? new XDCamEXStructure(dir) : nullptr;
}

Structure *XDCamEXDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<XDCamEXStructure>(json);
}
