/*
 * Turns path texts of several forms into a space name, an owner and a user path, and builds path
 * texts from those again. Parsing goes in stages: a storage server's path is cut down to the top
 * level path, which is then matched against the "Content/" form or the user folder form. Parsed
 * results are built by the three-argument constructor, which holds the check on ".." and absolute
 * paths, so JSON and stream input pass through it too. Input that does not fit raises no error: it
 * ends in the empty location or in a location without an owner, in several cases with a warning.
 */
#include "MediaSpaceLocation.h"

#include "records/assets/LocationData.h"
#include "util/files/FileUtils.h"

#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

namespace Qorm {

namespace {

const QString kContent = QStringLiteral("Content/");
const QString kAvidMxf = QStringLiteral("Avid MediaFiles/MXF/");

// "Content/" and at least one more character: the rest.
bool contentForm(const QString &topLevelPath, QString &rest)
{
    // The size test turns away "Content/" on its own, since a location needs something below the
    // folder. "Content/a.mov" gives "a.mov"; on failure rest keeps its old value.
    if (!topLevelPath.startsWith(kContent) || topLevelPath.size() <= kContent.size())
        return false;
    rest = topLevelPath.mid(kContent.size());
    return true;
}

// user "_" space "_" digit "/" rest; the user part is as long as the rest allows.
bool userFolderForm(const QString &spaceName, const QString &topLevelPath, QString &user, QString &rest)
{
    // The space's name is escaped because it may hold characters with a meaning in a pattern, such
    // as "." or "+". For space "News", "anna_News_1/Clips/a.mov" gives user "anna" and rest
    // "Clips/a.mov", while "anna_News_12/a.mov" does not match, as just one digit may stand before
    // the slash.
    const QRegularExpression form(QStringLiteral("\\A(.+)_%1_[0-9]/(.+)\\z").arg(QRegularExpression::escape(spaceName)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(topLevelPath);
    if (!match.hasMatch())
        return false;
    user = match.captured(1);
    rest = match.captured(2);
    return true;
}

bool hasParentComponent(const QString &path)
{
    // Compares whole components, so "a/../b" is caught while a name such as "a..b" is allowed.
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

// Storing "" for a missing owner matters to toJSON, which tests for null and not for emptiness: an
// ownerless location built here still writes "user_name" when flags are set.
MediaSpaceLocationData::MediaSpaceLocationData(QString mediaSpaceName, QString userName, QString userPath)
    : mediaSpaceName(std::move(mediaSpaceName))
    , userName(userName.isNull() ? QStringLiteral("") : std::move(userName))
    , userPath(std::move(userPath))
{
}

QVariant MediaSpaceLocationData::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("mediaspace_name"), mediaSpaceName);
    map.insert(QStringLiteral("user_path"), userPath);
    if (flags != 0 && !userName.isNull())
        map.insert(QStringLiteral("user_name"), userName);
    return map;
}

void MediaSpaceLocationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    auto read = [&map](const char *key, QString &field) {
        const auto it = map.constFind(QString::fromLatin1(key));
        // A missing key leaves the field as it was, but a key holding a null value overwrites it
        // with a null string. That way userName can become null again, and toJSON then leaves it
        // out.
        if (it != map.constEnd())
            field = it.value().toString();
    };
    read("mediaspace_name", mediaSpaceName);
    read("user_name", userName);
    read("user_path", userPath);
}

// Delegates instead of copying data into m_data, so that a record filled by fromJSON, which checks
// nothing, still goes through the path check.
MediaSpaceLocation::MediaSpaceLocation(const MediaSpaceLocationData &data)
    : MediaSpaceLocation(data.mediaSpaceName, data.userName, data.userPath)
{
}

MediaSpaceLocation::MediaSpaceLocation(QString mediaSpaceName, QString userName, QString userPath)
{
    // Returning here leaves m_data as default-constructed, so the space's name is dropped along
    // with the paths. "Clips/../../a.mov" and "/a.mov" both end this way.
    if (hasParentComponent(userName) || hasParentComponent(userPath) || userPath.startsWith(QLatin1Char('/'))) {
        qCWarning(lcLibrary) << "MediaSpaceLocation: path leaves the media space's folder:" << userName << userPath;
        return;
    }
    // The moves give the texts away, so the check and its warning, which read them, have to come
    // first.
    m_data = MediaSpaceLocationData(std::move(mediaSpaceName), std::move(userName), std::move(userPath));
}

MediaSpaceLocation MediaSpaceLocation::fromLocation(const LocationData &location)
{
    return MediaSpaceLocation(location.mediaSpaceName(), location.userName(), location.userFullPath());
}

MediaSpaceLocation MediaSpaceLocation::fromUsernameAndUserPath(
    QString mediaSpaceName, QString userName, QString userPath)
{
    return MediaSpaceLocation(std::move(mediaSpaceName), std::move(userName), std::move(userPath));
}

MediaSpaceLocation MediaSpaceLocation::fromSpaceNameAndTopLevelPath(QString mediaSpaceName, QString topLevelPath)
{
    QString user;
    QString rest;
    // With no structure type to go by, the text alone decides, and the content form is tried
    // first. For space "News", "Content/a_News_1/b.mov" fits both forms and becomes an ownerless
    // "a_News_1/b.mov"; fromSpaceTypeAndTopLevelPath tries the forms in the opposite order for
    // structures with user folders.
    if (contentForm(topLevelPath, rest))
        return MediaSpaceLocation(mediaSpaceName, QString(), rest);
    if (userFolderForm(mediaSpaceName, topLevelPath, user, rest))
        return MediaSpaceLocation(mediaSpaceName, user, rest);
    qCWarning(lcLibrary) << "MediaSpaceLocation: unexpected structure of top level path" << topLevelPath;
    // An unrecognised path is kept whole as the user path, unless the constructor's check rejects
    // it.
    return MediaSpaceLocation(mediaSpaceName, QString(), topLevelPath);
}

MediaSpaceLocation MediaSpaceLocation::fromSpaceTypeAndTopLevelPath(
    const MediaSpaceData::MediaSpaceStructureType &structureType, const QString &mediaSpaceName,
    const QString &topLevelPath)
{
    using S = MediaSpaceData;
    // These structures put no folder around the user path, so the text is taken as it is, matching
    // the default case of toTopLevelPath.
    if (structureType == S::StructureNone || structureType == S::StructureAvidIsis)
        return MediaSpaceLocation(mediaSpaceName, QString(), topLevelPath);
    QString user;
    QString rest;
    const bool userFolders = structureType == S::StructureAvidMxf || structureType == S::StructureUniversal;
    if (userFolders && userFolderForm(mediaSpaceName, topLevelPath, user, rest))
        return MediaSpaceLocation(mediaSpaceName, user, rest);
    // Depends on the numeric order of the enum: moving or inserting a value between these bounds
    // changes which structures accept "Content/". A StructureAvidMxf path that failed the user
    // folder form gets its second chance here.
    if (structureType >= S::StructureAvidMxf && structureType <= S::StructureAcl && contentForm(topLevelPath, rest))
        return MediaSpaceLocation(mediaSpaceName, QString(), rest);
    qCWarning(lcLibrary) << "MediaSpaceLocation: unexpected type of top level path" << topLevelPath;
    return MediaSpaceLocation(mediaSpaceName, QString(), topLevelPath);
}

QString MediaSpaceLocation::topLevelPathFromStorageLocalPath(
    const QString &mediaSpaceName, const QString &storageLocalPath)
{
    // The folder with "_1" is preferred to the bare name. For space "News",
    // "/RAIDS/x/y/News_1/Content/a.mov" gives "Content/a.mov".
    int start = storageLocalPath.indexOf(QLatin1Char('/') + mediaSpaceName + QStringLiteral("_1/"));
    // A match at position 0 counts as not found, so the space's folder must lie below at least one
    // other folder.
    if (start <= 0)
        start = storageLocalPath.indexOf(QLatin1Char('/') + mediaSpaceName + QLatin1Char('/'));
    if (start <= 0) {
        qCWarning(lcLibrary) << "MediaSpaceLocation: unexpected storage local path" << storageLocalPath;
        return QString();
    }
    // Starting one past the leading slash finds the slash that closes the folder's name, whichever
    // of the two searches matched.
    const int folderEnd = storageLocalPath.indexOf(QLatin1Char('/'), start + 1);
    return storageLocalPath.mid(folderEnd + 1);
}

MediaSpaceLocation MediaSpaceLocation::fromSpaceTypeAndStorageLocalPath(
    const MediaSpaceData::MediaSpaceStructureType &structureType, const QString &mediaSpaceName,
    const QString &storageLocalPath)
{
    const QString topLevelPath = topLevelPathFromStorageLocalPath(mediaSpaceName, storageLocalPath);
    // Covers both the null string for a folder that was not found and the empty rest of a path
    // that ends with the space's folder.
    if (topLevelPath.isEmpty())
        return MediaSpaceLocation();
    return fromSpaceTypeAndTopLevelPath(structureType, mediaSpaceName, topLevelPath);
}

MediaSpaceLocation MediaSpaceLocation::fromStorageLocalPath(const QString &storageLocalPath)
{
    // The flag decides just whether a Keb path is logged; the parsed result is the same as from
    // fromKebLocalPath.
    return fromStorageLocalPath(storageLocalPath, true);
}

MediaSpaceLocation MediaSpaceLocation::fromKebLocalPath(const QString &storageLocalPath)
{
    return fromStorageLocalPath(storageLocalPath, false);
}

MediaSpaceLocation MediaSpaceLocation::fromStorageLocalPath(const QString &storageLocalPath, bool warnAboutKeb)
{
    if (!storageLocalPath.startsWith(QLatin1String("/RAIDS/")) && !storageLocalPath.startsWith(QLatin1String("/zrt/")))
        return MediaSpaceLocation();
    // Skipping empty parts keeps doubled slashes from shifting the fixed positions read below:
    // piece 2 is the structure's folder or "Keb", piece 3 the space's folder outside Keb paths.
    const QStringList pieces = storageLocalPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 5)
        return MediaSpaceLocation();

    MediaSpaceData::MediaSpaceStructureType structureType;
    QString spaceName;
    if (pieces.at(2) == QLatin1String("Keb")) {
        if (warnAboutKeb)
            qCWarning(lcLibrary) << "Looks like an Keb path = use fromKebLocalPath instead";
        // The space's name is piece 6 here, so the earlier minimum of five pieces is not enough
        // for the access below.
        if (pieces.size() < 7)
            return MediaSpaceLocation();
        structureType = MediaSpaceData::StructureAvidMxf;
        spaceName = pieces.at(6);
    } else {
        // Lowering the text makes the folder's case irrelevant to this lookup, whereas the "Keb"
        // comparison above is case-sensitive.
        structureType = MediaSpaceData::structureTypeFromInternalString(pieces.at(2).toLower());
        spaceName = pieces.at(3);
        // "News_1" becomes "News", and topLevelPathFromStorageLocalPath puts the suffix back when
        // it searches. A folder called just "_1" leaves an empty name, which the next test
        // rejects.
        if (spaceName.endsWith(QLatin1String("_1")))
            spaceName.chop(2);
    }
    if (structureType == MediaSpaceData::StructureInvalid || spaceName.isEmpty())
        return MediaSpaceLocation();
    const QString topLevelPath = topLevelPathFromStorageLocalPath(spaceName, storageLocalPath);
    if (topLevelPath.isEmpty())
        return MediaSpaceLocation();
    return fromSpaceTypeAndTopLevelPath(structureType, spaceName, topLevelPath);
}

MediaSpaceLocation MediaSpaceLocation::fromSpaceTypeAndUserViewOfPath(
    const MediaSpaceData::MediaSpaceStructureType &structureType, const QString &mediaSpaceName,
    const QString &userName, const QString &userView)
{
    if (structureType == MediaSpaceData::StructureAvidMxf) {
        // The pattern does not depend on the arguments, so it is built once, unlike the one in
        // userFolderForm, which contains the space's name.
        static const QRegularExpression view(QStringLiteral("\\AAvid MediaFiles/MXF/(.+)_([0-9])/(.*)\\z"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = view.match(userView);
        // The owner found in the path wins over the userName argument: "Avid
        // MediaFiles/MXF/anna_1/a.mxf" becomes owner "anna" with path "Avid
        // MediaFiles/MXF/1/a.mxf". userFullPath(viewer) does the reverse.
        if (match.hasMatch())
            return MediaSpaceLocation(
                mediaSpaceName, match.captured(1), kAvidMxf + match.captured(2) + QLatin1Char('/') + match.captured(3));
    }
    return MediaSpaceLocation(mediaSpaceName, userName, userView);
}

Maybe<QString> MediaSpaceLocation::username() const
{
    if (m_data.userName.isEmpty())
        return Maybe<QString>();
    return Maybe<QString>(m_data.userName);
}

QString MediaSpaceLocation::userFullPath(const QString &viewer) const
{
    const QString &owner = m_data.userName;
    // Owners see their own folders without a prefix. For another viewer, "Avid
    // MediaFiles/MXF/1/a.mxf" owned by "anna" turns into "Avid MediaFiles/MXF/anna_1/a.mxf".
    if (owner.isEmpty() || owner == viewer || !m_data.userPath.startsWith(kAvidMxf))
        return m_data.userPath;
    // A copy is needed because replace changes the string in place.
    QString path = m_data.userPath;
    return path.replace(kAvidMxf, kAvidMxf + owner + QLatin1Char('_'));
}

QString MediaSpaceLocation::userDirPath() const
{
    QString folder;
    QString fileName;
    FileUtils::splitPath(m_data.userPath, folder, fileName);
    return folder;
}

QString MediaSpaceLocation::baseName() const
{
    QString folder;
    QString fileName;
    FileUtils::splitPath(m_data.userPath, folder, fileName);
    return fileName;
}

QString MediaSpaceLocation::toTopLevelPath(const MediaSpaceData::MediaSpaceStructureType &structureType) const
{
    switch (structureType) {
    case MediaSpaceData::StructureManaged:
    case MediaSpaceData::StructureUnmanaged:
    case MediaSpaceData::StructureAvidStyle:
    case MediaSpaceData::StructureAcl:
        return kContent + m_data.userPath;
    case MediaSpaceData::StructureAvidMxf:
    case MediaSpaceData::StructureUniversal:
        // The folder's digit is not part of a location, so 1 is written here. Passing all three
        // texts to one arg call keeps a "%1" inside a user name from being replaced in a later
        // pass.
        return QStringLiteral("%1_%2_1/%3").arg(m_data.userName, m_data.mediaSpaceName, m_data.userPath);
    default:
        return m_data.userPath;
    }
}

bool MediaSpaceLocation::operator==(const MediaSpaceLocation &other) const
{
    return m_data.mediaSpaceName == other.m_data.mediaSpaceName && m_data.userName == other.m_data.userName
        && m_data.userPath == other.m_data.userPath;
}

bool MediaSpaceLocation::operator<(const MediaSpaceLocation &other) const
{
    // Operands are swapped to get the descending order. The fields are the same three as in
    // operator==, so two locations of which neither comes first are equal, as sorted containers
    // expect.
    if (m_data.mediaSpaceName != other.m_data.mediaSpaceName)
        return other.m_data.mediaSpaceName < m_data.mediaSpaceName;
    if (m_data.userName != other.m_data.userName)
        return other.m_data.userName < m_data.userName;
    return other.m_data.userPath < m_data.userPath;
}

uint MediaSpaceLocation::hash() const
{
    // Equal locations still hash alike, because both fields take part in operator==. The same
    // owner and path in two spaces share a hash and are told apart by that comparison.
    return ::qHash(m_data.userName, 0) ^ ::qHash(m_data.userPath, 0);
}

// QHash and QSet find this through the argument's namespace, so it has to stay in Qorm.
uint qHash(const MediaSpaceLocation &location)
{
    return location.hash();
}

QDebug operator<<(QDebug debug, const MediaSpaceLocation &location)
{
    debug << location.username() << ":" << location.userFullPath();
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const MediaSpaceLocation &location)
{
    // The order of the three texts is the stream format and must match operator>>.
    stream << location.mediaSpaceName() << location.usernameForDatabase() << location.userFullPath();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MediaSpaceLocation &location)
{
    QString spaceName;
    QString userName;
    QString userPath;
    stream >> spaceName >> userName >> userPath;
    // Location is replaced even when reading failed, so a caller has to look at the stream's
    // status to notice.
    location = MediaSpaceLocation::fromUsernameAndUserPath(spaceName, userName, userPath);
    return stream;
}

} // namespace Qorm
