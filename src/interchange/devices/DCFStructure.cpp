/*
 * Detects cards by matching the sub-folders of DCIM against a table of name patterns, and
 * describes the cards found. Each device type fills its table in its constructor; tryTypeForDir
 * runs findMatch over it and passes the matched description to subclassCreateStructure, which
 * picks the structure class. From then on the structure carries the real folder name in place of
 * the pattern, and that name is what hasMediaFiles looks for and toJSON saves. The structure
 * classes differ mainly in container type and type name, while GoPro also reads its model from a
 * file on the card.
 */
#include "interchange/devices/DCFStructure.h"

#include "LibraryLogging.h"
#include "util/files/FileUtils.h"
#include "util/json/JSON.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QVariantMap>

DCFStructure::DCFStructure() = default;

DCFStructure::DCFStructure(const DCFDescription &description, const QDir &root)
    : SimpleDeviceStructure(root)
    , m_dirName(description.dirName)
    , m_modelName(description.modelName)
    , m_isRegExp(description.isRegExp)
{
}

DCFStructure::~DCFStructure() = default;

bool DCFStructure::nameMatches(const QString &folderName, const QString &dirName, bool isRegExp)
{
    // Only the folder's name is put in upper case, so a literal dirName must be stored in upper
    // case to match at all.
    if (!isRegExp)
        return folderName.toUpper() == dirName;
    // Anchoring makes the pattern cover the whole name: "[0-9]{3}CANON" takes 100CANON but not
    // 100CANON_OLD. An invalid pattern matches nothing.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(dirName));
    return pattern.isValid() && pattern.match(folderName).hasMatch();
}

QStringList DCFStructure::subFolders(const QDir &dcim)
{
    return dcim.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

bool DCFStructure::hasMediaFiles() const
{
    // A default-built structure has no folder name yet, so it reports no media without touching
    // the disk.
    if (m_dirName.isEmpty())
        return false;
    const QDir video = videoDir();
    if (!video.exists())
        return false;
    for (const QString &folder : subFolders(video)) {
        // After detection m_dirName is a real name such as 100CANON with the pattern flag still
        // set. Used as a pattern it matches itself, but not 101CANON.
        if (!nameMatches(folder, m_dirName, m_isRegExp))
            continue;
        QDir inside(video);
        if (inside.cd(folder) && !inside.entryList(QDir::Files).isEmpty())
            return true;
    }
    return false;
}

DeviceInfo DCFStructure::deviceInfo() const
{
    DeviceInfo info;
    // An empty folder name marks a structure that was never matched or restored, and it gets the
    // general name.
    info.name = m_dirName.isEmpty() ? QCoreApplication::translate("Device", "DCF") : m_modelName;
    return info;
}

QString DCFStructure::metaDataFile(const QString &) const
{
    return QString();
}

QVariant DCFStructure::toJSON() const
{
    // Starts from the base class's map so that its keys are kept. Empty strings are left out,
    // while the flag is written in either state.
    QVariantMap map = LeafStructure::toJSON().toMap();
    if (!m_dirName.isEmpty())
        map.insert(QStringLiteral("dir_name"), m_dirName);
    if (!m_modelName.isEmpty())
        map.insert(QStringLiteral("model_name"), m_modelName);
    map.insert(QStringLiteral("is_reg_exp"), m_isRegExp);
    return map;
}

bool DCFStructure::fromJSON(const QVariant &json)
{
    // The base part is read first; if it fails, the members of this class stay untouched.
    if (!LeafStructure::fromJSON(json))
        return false;
    const QVariantMap map = json.toMap();
    // An absent key leaves the member as it was. This is the counterpart of toJSON leaving out
    // empty strings: a freshly built structure ends up with the same empty value.
    if (map.contains(QStringLiteral("dir_name")))
        m_dirName = map.value(QStringLiteral("dir_name")).toString();
    if (map.contains(QStringLiteral("model_name")))
        m_modelName = map.value(QStringLiteral("model_name")).toString();
    if (map.contains(QStringLiteral("is_reg_exp")))
        m_isRegExp = map.value(QStringLiteral("is_reg_exp")).toBool();
    return true;
}

QString DCFStructure::getTypeName() const
{
    return typeName();
}

QString DCFStructure::typeName()
{
    return QStringLiteral("DCFStructure");
}

QDir DCFStructure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, QStringLiteral("DCIM"));
    return dir;
}

QStringList DCFStructure::videoExts() const
{
    return {QStringLiteral("*.*")};
}

Util::FileType CanonStructure::containerType() const
{
    return Util::FileType::mov();
}

QString CanonStructure::getTypeName() const
{
    return typeName();
}

QString CanonStructure::typeName()
{
    return QStringLiteral("CanonStructure");
}

Util::FileType FlipStructure::containerType() const
{
    return Util::FileType::mov();
}

QString FlipStructure::getTypeName() const
{
    return typeName();
}

QString FlipStructure::typeName()
{
    return QStringLiteral("FlipStructure");
}

// Turns the "camera type" entry into a display name: HD2 becomes "GoPro HD HERO2", another value
// such as HD3 becomes "GoPro HD3", and content without the entry gives plain "GoPro".
QString GoProStructure::nameFromVersionFile(const QByteArray &content)
{
    const QVariantMap map = JSON::JSONToVariant(content).toMap();
    const QString cameraType = map.value(QStringLiteral("camera type")).toString();
    if (cameraType.isEmpty())
        return QCoreApplication::translate("Device", "GoPro");
    if (cameraType == QLatin1String("HD2"))
        return QCoreApplication::translate("Device", "GoPro HD HERO2");
    return QCoreApplication::translate("Device", "GoPro %1").arg(cameraType);
}

DeviceInfo GoProStructure::deviceInfo() const
{
    DeviceInfo info;
    // Set before anything is read, so each early return below still reports a usable name.
    info.name = QCoreApplication::translate("Device", "GoPro");
    // MISC lies beside DCIM, so the search starts at the card's root and not at videoDir.
    QDir misc = rootDir();
    if (!enterDir(misc, QStringLiteral("MISC")))
        return info;
    const QString path = misc.filePath(QStringLiteral("version.txt"));
    // Only a regular file: a FIFO or a device in its place would hold the reader for good.
    QFile file;
    if (!FileUtils::openRegularFile(file, path))
        return info;
    // The limit itself is accepted: 65536 bytes are read, 65537 are refused.
    if (file.size() > MaxVersionFileBytes) {
        qCWarning(lcLibrary) << "GoProStructure: version file too large:" << path << file.size();
        return info;
    }
    // Read no more than the limit, should the file grow after its size was asked.
    info.name = nameFromVersionFile(file.read(MaxVersionFileBytes));
    return info;
}

Util::FileType GoProStructure::containerType() const
{
    return Util::FileType::mp4();
}

QString GoProStructure::getTypeName() const
{
    return typeName();
}

QString GoProStructure::typeName()
{
    return QStringLiteral("GoProStructure");
}

Util::FileType GenericDCFStructure::containerType() const
{
    // The generic patterns fit cameras of many makes, so no particular container is named here.
    return Util::FileType();
}

QString GenericDCFStructure::getTypeName() const
{
    return typeName();
}

QString GenericDCFStructure::typeName()
{
    return QStringLiteral("GenericDCFStructure");
}

DCFDeviceType::~DCFDeviceType() = default;

// The order of calls is the order of priority in findMatch. Each entry added here is a regular
// expression, never a literal name.
void DCFDeviceType::addDescription(const QString &pattern, const QString &modelName)
{
    m_descriptions << DCFStructure::DCFDescription {pattern, modelName, true};
}

DCFStructure::DCFDescription DCFDeviceType::findMatch(QDir &dir) const
{
    // A description with an empty dirName is the sign for "no match", which tryTypeForDir tests.
    if (!LeafStructure::enterDir(dir, QStringLiteral("DCIM")))
        return DCFStructure::DCFDescription();
    const QStringList folders = DCFStructure::subFolders(dir);
    // The table is the outer loop, so its order beats the folder order. With 100EOS5D and 101CANON
    // on one card, the Canon table yields 101CANON and the model "Canon", because the CANON
    // pattern comes first.
    for (const DCFStructure::DCFDescription &description : m_descriptions) {
        for (const QString &folder : folders) {
            if (!DCFStructure::nameMatches(folder, description.dirName, description.isRegExp))
                continue;
            dir.cd(folder);
            // Changes a copy, as the table is shared by all detections of this type and must keep
            // its patterns.
            DCFStructure::DCFDescription matched = description;
            matched.dirName = folder;
            return matched;
        }
    }
    return DCFStructure::DCFDescription();
}

Structure *DCFDeviceType::tryTypeForDir(const QDir &dir) const
{
    // findMatch moves the folder it is given, so it works on a copy; the structure needs the
    // unmoved card root.
    QDir probe(dir);
    const DCFStructure::DCFDescription description = findMatch(probe);
    if (description.dirName.isEmpty())
        return nullptr;
    return subclassCreateStructure(description, dir);
}

// The base class cannot tell which structure class to build from JSON, so it declines; the
// concrete types override this.
Structure *DCFDeviceType::tryTypeForJSON(const QVariant &) const
{
    return nullptr;
}

const CanonDeviceType CanonDeviceType::s_instance;

CanonDeviceType::CanonDeviceType()
{
    addDescription(QStringLiteral("[0-9]{3}CANON"), QStringLiteral("Canon"));
    addDescription(QStringLiteral("[0-9]{3}EOS5D"), QStringLiteral("Canon 5D"));
    addDescription(QStringLiteral("[0-9]{3}EOS7D"), QStringLiteral("Canon 7D"));
    // Also matches 100EOS5D and 100EOS7D, so it must stay below their entries or both would be
    // named just "Canon". It serves other names such as 100EOS60.
    addDescription(QStringLiteral("[0-9]{3}EOS.*"), QStringLiteral("Canon"));
}

const CanonDeviceType *CanonDeviceType::instance()
{
    return &s_instance;
}

Structure *CanonDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<CanonStructure>(json);
}

DCFStructure *CanonDeviceType::subclassCreateStructure(
    const DCFStructure::DCFDescription &description, const QDir &root) const
{
    return new CanonStructure(description, root);
}

const FlipDeviceType FlipDeviceType::s_instance;

FlipDeviceType::FlipDeviceType()
{
    addDescription(QStringLiteral("[0-9]{3}VIDEO"), QStringLiteral("Flip Video"));
}

const FlipDeviceType *FlipDeviceType::instance()
{
    return &s_instance;
}

Structure *FlipDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<FlipStructure>(json);
}

DCFStructure *FlipDeviceType::subclassCreateStructure(
    const DCFStructure::DCFDescription &description, const QDir &root) const
{
    return new FlipStructure(description, root);
}

const GoProDeviceType GoProDeviceType::s_instance;

GoProDeviceType::GoProDeviceType()
{
    addDescription(QStringLiteral("[0-9]{3}GOPRO"), QStringLiteral("GoPro"));
}

const GoProDeviceType *GoProDeviceType::instance()
{
    return &s_instance;
}

Structure *GoProDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<GoProStructure>(json);
}

DCFStructure *GoProDeviceType::subclassCreateStructure(
    const DCFStructure::DCFDescription &description, const QDir &root) const
{
    return new GoProStructure(description, root);
}

const GenericDCFDeviceType GenericDCFDeviceType::s_instance;

GenericDCFDeviceType::GenericDCFDeviceType()
{
    addDescription(QStringLiteral("^Camera$"), QStringLiteral("Camera"));
    addDescription(QStringLiteral("^[0-9]{3}ANDRO$"), QStringLiteral("Android Device"));
    // Three digits and five characters also describe 100ANDRO and 100CANON. The Android entry must
    // therefore come before this one, and this device type after the specific ones in
    // getDeviceTypes.
    addDescription(QStringLiteral("^[0-9]{3}[A-Za-z0-9_]{5}$"), QStringLiteral("Camera"));
}

const GenericDCFDeviceType *GenericDCFDeviceType::instance()
{
    return &s_instance;
}

Structure *GenericDCFDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<GenericDCFStructure>(json);
}

DCFStructure *GenericDCFDeviceType::subclassCreateStructure(
    const DCFStructure::DCFDescription &description, const QDir &root) const
{
    return new GenericDCFStructure(description, root);
}
