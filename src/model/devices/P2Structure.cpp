/*
 * Reads a P2 card, where video, audio and clip XML lie in folders under CONTENTS and share a file
 * stem. A media path leads to its clip by that stem, and clips lead to one another by the
 * relations in their XML, which is how a recording made of several clips becomes one asset. Ids,
 * the name-to-file map and parsed documents are gathered on first need and kept in the structure.
 * gatherClipIds() reads through domForClip(), so domForClip() must not ask for the ids in turn.
 */
#include "model/devices/P2Structure.h"

#include "LibraryLogging.h"
#include "model/devices/DeviceXML.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString contentsName = QStringLiteral("CONTENTS");

// The card's own P2 side of a clip's structure; null for a structure of another kind.
const P2Structure *p2Of(const StructurePtr &structure)
{
    return dynamic_cast<const P2Structure *>(structure.data());
}

// The channel is padded to two digits: stem 0001AB and channel 3 give 0001AB03.MXF.
// clipForLocation() relies on that width when it cuts the channel off again.
QString channelName(const QString &stem, int channel)
{
    return QStringLiteral("%1%2.MXF").arg(stem).arg(channel, 2, 10, QLatin1Char('0'));
}

DeviceXML::Element clipContent(const QDomDocument &document)
{
    return DeviceXML::document(document, QStringLiteral("P2Main")).only(QStringLiteral("ClipContent"));
}

} // namespace

P2Structure::Clip::Clip(const QString &fileName, const QString &rootPath, const StructurePtr &structure)
    : fileName(fileName)
    , rootPath(rootPath)
    , structure(structure)
{
    // The closing slash lets the path methods append folder names directly, and makes /media/card
    // and /media/card/ compare equal. The parameter hides the member of the same name, hence
    // this->.
    if (!this->rootPath.isEmpty() && !this->rootPath.endsWith(QLatin1Char('/')))
        this->rootPath += QLatin1Char('/');
}

// The structure is compared by object, not by content: clips of two structures made for the same
// folder differ. The cycle checks in assetForLocation() depend on this comparison.
bool P2Structure::Clip::operator==(const Clip &other) const
{
    return fileName == other.fileName && rootPath == other.rootPath && structure.data() == other.structure.data();
}

// With a P2Structure behind the clip the folder comes from contentsFolder(), otherwise from fixed
// names under rootPath: 0001AB on /card gives /card/CONTENTS/VIDEO/0001AB.MXF. The file need not
// exist.
QString P2Structure::Clip::videoPath() const
{
    if (!isValid())
        return QString();
    const P2Structure *card = p2Of(structure);
    return (card ? card->contentsFolder(QStringLiteral("VIDEO")) : rootPath + QStringLiteral("CONTENTS/VIDEO/"))
        + fileName + QStringLiteral(".MXF");
}

// Channels count from 0, so the first one of 0001AB is 0001AB00.MXF.
QString P2Structure::Clip::audioPath(int channel) const
{
    if (!isValid())
        return QString();
    const P2Structure *card = p2Of(structure);
    return (card ? card->contentsFolder(QStringLiteral("AUDIO")) : rootPath + QStringLiteral("CONTENTS/AUDIO/"))
        + channelName(fileName, channel);
}

QString P2Structure::Clip::xmlPath() const
{
    if (!isValid())
        return QString();
    const P2Structure *card = p2Of(structure);
    return (card ? card->contentsFolder(QStringLiteral("CLIP")) : rootPath + QStringLiteral("CONTENTS/CLIP/"))
        + fileName + QStringLiteral(".XML");
}

P2Structure::P2Structure() = default;

P2Structure::P2Structure(const QDir &root)
    : LeafStructure(root)
{
}

P2Structure::~P2Structure() = default;

// Answers a path that ends in a slash, whether or not the folder exists: where CONTENTS or the
// named folder is not found, the path is put together from the standard names. The slash matters
// to clipForLocation(), which tests prefixes and would otherwise take a folder like VIDEO2 for
// VIDEO.
QString P2Structure::contentsFolder(const QString &name) const
{
    QString root = rootDir().absolutePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString contents = childDirPath(rootDir(), contentsName);
    if (!contents.isEmpty()) {
        const QString folder = childDirPath(QDir(contents), name);
        if (!folder.isEmpty())
            return folder + QLatin1Char('/');
    }
    return root + contentsName + QLatin1Char('/') + name + QLatin1Char('/');
}

bool P2Structure::hasMediaFiles() const
{
    return hasVideoFiles();
}

QDir P2Structure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, contentsName);
    enterDir(dir, QStringLiteral("VIDEO"));
    return dir;
}

QStringList P2Structure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

Util::FileType P2Structure::containerType() const
{
    return Util::FileType::mxfopatom();
}

// Fills the two id sets and the map from clip name to file stem in one pass over CONTENTS/CLIP.
// Once an id has been found the pass is not repeated, so files added to the card later go
// unnoticed by this structure; a card that gave no id is listed again on the next call.
void P2Structure::gatherClipIds() const
{
    if (!m_internalClipIds.isEmpty() || !m_externalClipIds.isEmpty())
        return;
    QDir dir = rootDir();
    if (enterDir(dir, contentsName) && enterDir(dir, QStringLiteral("CLIP"))) {
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.XML")}, QDir::Files);
        for (const QFileInfo &file : files) {
            const Clip clip(
                file.fileName().section(QLatin1Char('.'), 0, 0), rootDir().absolutePath(), sharedFromThis());
            const QDomDocument document = P2Structure::domForClip(clip);
            if (document.isNull())
                continue;
            const QDomNodeList ids = document.elementsByTagName(QStringLiteral("GlobalClipID"));
            for (int i = 0; i < ids.size(); ++i) {
                const QString id = ids.at(i).toElement().text();
                if (id.isEmpty())
                    continue;
                // The first GlobalClipID in the document counts as the clip's own, later ones as
                // those of clips it refers to. Ids A, B, C make A internal and B and C external.
                if (i == 0)
                    m_internalClipIds.insert(id);
                else
                    m_externalClipIds.insert(id);
            }
            // The ids are already recorded here: a clip without a name still counts as present on
            // the card, but getClip() cannot find it.
            const Maybe<QString> name = clipContent(document).first(QStringLiteral("ClipName")).text();
            if (!name) {
                qCWarning(lcLibrary) << "P2Structure::getClipIds: no ClipName element in " << file.absoluteFilePath();
                continue;
            }
            if (m_clipFileByName.contains(name.value())) {
                qCWarning(lcLibrary) << "P2Structure::getClipIds: already have a ClipName mapping for " << name.value();
                qCWarning(lcLibrary) << "  current:" << m_clipFileByName.value(name.value());
                qCWarning(lcLibrary) << "  new:    " << file.completeBaseName();
            }
            // On a duplicate name the later file replaces the earlier one.
            m_clipFileByName.insert(name.value(), file.completeBaseName());
        }
    }
    // An id referred to by one clip may be another clip's own on this same card. With A and B on
    // the card and references to B and C, just C stays external. This has to wait until the files
    // are read, since B may come after A.
    m_externalClipIds.subtract(m_internalClipIds);
    qCDebug(lcLibrary) << "P2Structure::getClipIds():"
                       << "\n internalClipIds:" << m_internalClipIds << "\n externalClipIds:" << m_externalClipIds;
}

QSet<QString> P2Structure::getInternalClipIds() const
{
    gatherClipIds();
    return m_internalClipIds;
}

QSet<QString> P2Structure::getExternalClipIds() const
{
    gatherClipIds();
    return m_externalClipIds;
}

// Gives the clip's parsed XML, or a null document for an invalid clip or one outside this card's
// root. Results are kept by file stem, null ones included, so a file that could not be read is not
// tried again by this structure.
QDomDocument P2Structure::domForClip(const Clip &clip) const
{
    if (!clip.isValid())
        return QDomDocument();
    if (!clip.rootPath.startsWith(rootDir().absolutePath()))
        return QDomDocument();
    auto found = m_clipDocuments.find(clip.fileName);
    if (found == m_clipDocuments.end())
        found = m_clipDocuments.insert(clip.fileName, DeviceXML::readClipData(clip.xmlPath()));
    return found.value();
}

// Finds a clip by its name and checks that the id is among the card's own. Either one unknown
// gives an invalid clip.
P2Structure::Clip P2Structure::getClip(const QString &clipName, const QString &globalClipId) const
{
    gatherClipIds();
    const QString file = m_clipFileByName.value(clipName);
    if (file.isEmpty()) {
        qCWarning(lcLibrary) << "P2Structure::getClip: no file name for clip" << clipName;
        return Clip();
    }
    // An id that is merely referred to, such as that of a next part on a second card, fails here,
    // and a walk along the relations ends at the card's edge.
    if (getInternalClipIds().contains(globalClipId))
        return Clip(file, rootDir().absolutePath(), sharedFromThis());
    return Clip();
}

// Follows one named link, such as Top, Previous or Next, from the clip's XML. A missing document,
// a link without name or id, and a target not on this card give the same invalid clip, which is
// what ends the loops in assetForLocation().
P2Structure::Clip P2Structure::getClipRelation(const Clip &clip, const QString &relation) const
{
    const QDomDocument document = domForClip(clip);
    if (document.isNull())
        return Clip();
    const DeviceXML::Element related
        = clipContent(document).only(QStringLiteral("Relation")).only(QStringLiteral("Connection")).only(relation);
    const Maybe<QString> name = related.only(QStringLiteral("ClipName")).text();
    const Maybe<QString> id = related.only(QStringLiteral("GlobalClipID")).text();
    if (!name || !id)
        return Clip();
    return getClip(name.value(), id.value());
}

// Finds the clip a media file belongs to, by folder and file name alone; its XML is not looked at.
// Files outside VIDEO and AUDIO give an invalid clip.
P2Structure::Clip P2Structure::clipForLocation(const StructureLocation &location) const
{
    const QFileInfo info = location.fileInfo();
    const QString base = info.completeBaseName();
    const QString path = location.absolutePath();
    QString stem;
    if (path.startsWith(contentsFolder(QStringLiteral("VIDEO"))))
        stem = base;
    else if (path.startsWith(contentsFolder(QStringLiteral("AUDIO"))))
        stem = base.left(base.size() - 2);
    if (stem.isEmpty())
        return Clip();
    return Clip(stem, rootDir().absolutePath(), sharedFromThis());
}

// Lists audio files by the count given, without looking at the disk: 4 channels give the endings
// 00 to 03.
StructureAssetPtr P2Structure::assetForClip(const Clip &clip, int audioChannels) const
{
    if (!clip.isValid())
        return StructureAssetPtr();
    QList<StructureLocation> audios;
    for (int i = 0; i < audioChannels; ++i)
        audios << StructureLocation(clip.structure, clip.audioPath(i));
    return StructureAssetPtr(
        new SingleClipStructureAsset(StructureLocation(clip.structure, clip.videoPath()), audios, containerType()));
}

// Builds the asset a file belongs to. A file that is no MXF, or lies outside the card's media
// folders, stands for itself. For others the first clip of the recording is sought, then the Next
// links are followed from there and each clip becomes a part. No part gives a single-file asset,
// one part that clip's asset, several a spanned asset in recording order.
StructureAssetPtr P2Structure::assetForLocation(const StructureLocation &location) const
{
    const QFileInfo info = location.fileInfo();
    const QString base = info.completeBaseName();
    if (info.suffix().toLower() != QLatin1String("mxf"))
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    const Clip clip = clipForLocation(location);
    if (!clip.isValid())
        return StructureAssetPtr(new SingleFileStructureAsset(location));

    // The relations of a corrupt or crafted card may form a cycle: every walk stops at a clip it
    // has seen.
    auto warnCycle
        = [this] { qCWarning(lcLibrary) << "P2Structure: clip relations form a cycle on" << rootDir().absolutePath(); };
    Clip first = getClipRelation(clip, QStringLiteral("Top"));
    if (!first.isValid()) {
        qCWarning(lcLibrary) << "P2Structure: no Top metadata file for" << clip.fileName << "Rewinding to start";
        QList<Clip> seen;
        // The walk starts at the clip itself, so first is valid afterwards even when there is no
        // Previous link. With A, B, C linked backwards from C, first moves from C to B to A.
        for (Clip at = clip; at.isValid(); at = getClipRelation(at, QStringLiteral("Previous"))) {
            if (seen.contains(at)) {
                warnCycle();
                break;
            }
            seen << at;
            first = at;
        }
    }

    QList<StructureAssetPtr> parts;
    QList<Clip> seen;
    bool reached = false;
    for (Clip at = first; at.isValid(); at = getClipRelation(at, QStringLiteral("Next"))) {
        if (seen.contains(at)) {
            warnCycle();
            break;
        }
        seen << at;
        const QDomDocument document = domForClip(at);
        if (document.isNull()) {
            qCWarning(lcLibrary) << "P2Structure: no metadata xml for" << clip.fileName;
            // Parts gathered before a clip named like the asked file came up are dropped, and the
            // empty list then gives a single-file asset; from that clip on, the parts so far are
            // kept. A clip with no XML of its own ends here in the first round.
            if (!reached)
                parts.clear();
            break;
        }
        if (!reached && at.fileName == base)
            reached = true;
        // The number of audio files is taken from the clip's XML, one for each Audio element.
        const int channels
            = clipContent(document).only(QStringLiteral("EssenceList")).all(QStringLiteral("Audio")).count();
        parts << assetForClip(at, channels);
    }
    if (parts.isEmpty()) {
        qCWarning(lcLibrary) << "P2Structure: no clips for" << location.absolutePath();
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    }
    if (parts.size() == 1)
        return parts.first();
    return StructureAssetPtr(new SpannedClipStructureAsset(parts, {}, containerType()));
}

// Finds a folder beside VIDEO from the file's own path, not from rootDir(): for
// /card/CONTENTS/VIDEO/0001AB.MXF and AUDIO it is /card/CONTENTS/AUDIO. A file not directly in
// CONTENTS/VIDEO, in whatever letter case, gives the warning and an empty string.
QString P2Structure::siblingOfVideoDir(const QString &videoFile, const QString &name, const char *warning) const
{
    const QFileInfo info(videoFile);
    QDir folder = info.absoluteDir();
    QDir parent = folder;
    // The order counts: cdUp() moves parent from VIDEO to its parent before the name is compared
    // with CONTENTS, and enterDir() below goes on from there.
    const bool inVideo = folder.dirName().compare(QLatin1String("VIDEO"), Qt::CaseInsensitive) == 0 && parent.cdUp()
        && parent.dirName().compare(contentsName, Qt::CaseInsensitive) == 0;
    if (inVideo && enterDir(parent, name))
        return parent.absolutePath();
    qCWarning(lcLibrary) << warning;
    return QString();
}

QStringList P2Structure::audioFilesForVideoFile(const QString &videoFile) const
{
    const QString audio = siblingOfVideoDir(videoFile, QStringLiteral("AUDIO"), "P2Structure: didn't find audio dir");
    if (audio.isEmpty())
        return {};
    const QString base = QFileInfo(videoFile).completeBaseName();
    const QDir dir(audio);
    QStringList files;
    // Ends at the first missing number: with 00, 01 and 03 on the disk, two files are listed.
    for (int i = 0;; ++i) {
        const QString name = channelName(base, i);
        if (!dir.exists(name))
            break;
        files << dir.absoluteFilePath(name);
    }
    return files;
}

QString P2Structure::proxyFileForVideoFile(const QString &videoFile) const
{
    // Called for its warning; the folder found is not used.
    siblingOfVideoDir(videoFile, QStringLiteral("PROXY"), "P2Structure: didn't find proxy dir");
    // P2 proxies are no files the system plays.
    return QString();
}

// The XML path is derived from the video's stem and not checked for existence.
QString P2Structure::metaDataFile(const QString &videoFile) const
{
    const QString clips = siblingOfVideoDir(videoFile, QStringLiteral("CLIP"), "P2Structure: didn't find clips dir");
    if (clips.isEmpty())
        return QString();
    return QDir(clips).absoluteFilePath(QFileInfo(videoFile).completeBaseName() + QStringLiteral(".XML"));
}

Maybe<AssetIO::ImportExportFormat> P2Structure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportP2Device);
}

QString P2Structure::clipNameForVideoFile(const QString &videoFile) const
{
    const QDomDocument document = DeviceXML::readClipData(metaDataFile(videoFile));
    if (document.isNull())
        return QString();
    const QString clipName = DeviceXML::readElementTextNode(document, QStringLiteral("ClipName"));
    const QString userClipName = DeviceXML::readElementTextNode(document, QStringLiteral("UserClipName"));
    const QString globalClipId = DeviceXML::readElementTextNode(document, QStringLiteral("GlobalClipID"));
    // A user name equal to the global id is no name a person gave, so the clip's own name is shown
    // instead.
    return userClipName == globalClipId ? clipName : userClipName;
}

DeviceInfo P2Structure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "P2");
    QDir dir = rootDir();
    if (enterDir(dir, contentsName) && enterDir(dir, QStringLiteral("CLIP"))) {
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.XML")}, QDir::Files);
        if (!files.isEmpty()) {
            // The model is taken from the first XML file listed, standing for the whole card.
            const QDomDocument document = DeviceXML::readClipData(files.first().absoluteFilePath());
            if (!document.isNull())
                info.model = DeviceXML::readElementTextNode(document, QStringLiteral("ModelName"));
        }
    }
    const QList<StructurePtr> cards = leaves();
    QStringList roots;
    for (const StructurePtr &card : cards)
        roots << card->rootDir().absolutePath();
    // Taken before the sort, which may move it. The number is the place of this root among the
    // sorted ones: with leaves /b, /a the own root is /b and the card is number 2. Without leaves
    // indexOf() gives -1 and the number is 0.
    const QString own = roots.value(0);
    std::sort(roots.begin(), roots.end());
    info.cardNumber = 1 + roots.indexOf(own);
    // External ids left over mean that some clip refers to one on a card that is not here, so the
    // total is not known and stays 0.
    info.cardCount = getExternalClipIds().isEmpty() ? cards.size() : 0;
    return info;
}

QString P2Structure::getTypeName() const
{
    return typeName();
}

QString P2Structure::typeName()
{
    return QStringLiteral("P2Structure");
}

const P2DeviceType P2DeviceType::s_instance;

const P2DeviceType *P2DeviceType::instance()
{
    return &s_instance;
}

// Knows a P2 card by a VIDEO folder inside CONTENTS and answers a new structure, or null for
// another folder. The probe is a copy because enterDir() moves it; the structure needs the card's
// root.
Structure *P2DeviceType::tryTypeForDir(const QDir &dir) const
{
    QDir probe(dir);
    if (LeafStructure::enterDir(probe, QStringLiteral("CONTENTS"))
        && LeafStructure::enterDir(probe, QStringLiteral("VIDEO")))
        return new P2Structure(dir);
    return nullptr;
}

Structure *P2DeviceType::tryTypeForJSON(const QVariant &json) const
{
    // The spanned form joins the order with the structure that spans cards.
    return importJSON<P2Structure>(json);
}
