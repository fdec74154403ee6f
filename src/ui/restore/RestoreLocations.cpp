/*
 * Builds the location string a restore job stores from a media space, a choice and a typed folder,
 * and reads a stored location back into a choice or display text. The structure type of the space
 * decides each result: which prefix goes in front, whether an MXF directory is on offer and which
 * folder completes it. For a typed folder, restoreLocation() trims the text,
 * validateUserLocationForSpace() tidies and completes it, and addPrefixForSpace() puts the prefix
 * in front last. The functions keep no state, so the same space and names give the same location
 * again, and choiceForLocation() relies on that.
 */
#include "ui/restore/RestoreLocations.h"

#include "LibraryLogging.h"

#include "util/files/FileUtils.h"

#include <QCoreApplication>
#include <QStringList>

namespace Keb::Locations {

namespace {

// Relative to the prefix of the space. The closing slash matters: validateUserLocationForSpace()
// recognises a location without a folder of its own by its "/MXF/" ending.
const QString mxfPrefix = QStringLiteral("Avid MediaFiles/MXF/");
const QString contentPrefix = QStringLiteral("Content/");

int typeOf(const Qorm::MediaSpaceData &space)
{
    return int(space.spaceStructureType());
}

bool isUserStructure(const Qorm::MediaSpaceData &space)
{
    const int type = typeOf(space);
    return type == Qorm::MediaSpaceData::StructureAvidMxf || type == Qorm::MediaSpaceData::StructureUniversal;
}

bool isAvidStyle(const Qorm::MediaSpaceData &space)
{
    return typeOf(space) == Qorm::MediaSpaceData::StructureAvidStyle;
}

// User "anna" on share "media" gives "anna_media/". Both values go into one arg() call, so a "%2"
// inside a user name is not taken for a placeholder.
QString userPrefix(const Qorm::MediaSpaceData &space, const Names &names)
{
    return QStringLiteral("%1_%2/").arg(safeName(names.user), safeName(space.velmorantCredentials().smbShare));
}

// A segment that would leave the folder it is in, or name a root of its own.
bool isUnsafeSegment(const QString &segment)
{
    // Only whole segments count: ".." is unsafe, while "..a" or "a..b" are ordinary folder names.
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return true;
    // "C:" and the like.
    return segment.size() == 2 && segment.at(1) == QLatin1Char(':') && segment.at(0).isLetter();
}

} // namespace

QString computerName(const QString &systemName)
{
    QString name = systemName;
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    name.remove(QLatin1Char('\''));
    return name;
}

QString safeName(const QString &name)
{
    // The dot names are handled after sanitizing, so a name that only becomes ".." through it is
    // caught too; ".." turns into "--", keeping its length.
    QString safe = FileUtils::sanitizeFilename(name);
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.fill(QLatin1Char('-'));
    return safe;
}

bool offersMxfDirectory(const Qorm::MediaSpaceData &space)
{
    return isUserStructure(space) || isAvidStyle(space);
}

QString mxfDirectoryText(const Qorm::MediaSpaceData &space, const Names &names)
{
    // The context is spelled out because translations are looked up by it. The names are shown as
    // they are, without safeName(), since this text is a label and not a path.
    return QCoreApplication::translate("Keb::KebItem", "%1's MXF Directory")
        .arg(isAvidStyle(space) ? names.computer : names.user);
}

QString prefixForSpace(const Qorm::MediaSpaceData &space, const Names &names)
{
    return isUserStructure(space) ? userPrefix(space, names) : contentPrefix;
}

// Empty for a space without an MXF directory. The two forms differ at the end: "anna_media/Avid
// MediaFiles/MXF/1" has no closing slash, "Content/Avid MediaFiles/MXF/PC.1/" has one.
// choiceForLocation() compares the whole string, so these endings must stay equal to what
// validateUserLocationForSpace() appends.
QString defaultUserLocationForSpace(const Qorm::MediaSpaceData &space, const Names &names)
{
    qCDebug(lcLibrary) << "defaultUserLocationForSpace:" << typeOf(space) << space.name();
    QString location;
    if (isUserStructure(space))
        location = userPrefix(space, names) + QStringLiteral("Avid MediaFiles/MXF/1");
    else if (isAvidStyle(space))
        location = QStringLiteral("Content/Avid MediaFiles/MXF/%1.1/").arg(safeName(names.computer));
    qCDebug(lcLibrary) << "  default location:" << location;
    return location;
}

QString addPrefixForSpace(const QString &userLocation, const Qorm::MediaSpaceData &space, const Names &names)
{
    qCDebug(lcLibrary) << "addPrefixForSpace:" << userLocation << typeOf(space) << space.name();
    const QString location = prefixForSpace(space, names) + userLocation;
    qCDebug(lcLibrary) << "  full location:" << location;
    return location;
}

QString stripPrefixForSpaceType(const QString &location, const Qorm::MediaSpaceData &space, const Names &names)
{
    qCDebug(lcLibrary) << "stripPrefixForSpaceType:" << location << typeOf(space) << space.name();
    // The prefix is made from the names passed now, so a location stored for another user or share
    // does not match on a user-structured space and gives an empty text.
    const QString prefix = prefixForSpace(space, names);
    QString userLocation;
    if (location.startsWith(prefix))
        userLocation = location.mid(prefix.size());
    qCDebug(lcLibrary) << "  user location:" << userLocation;
    return userLocation;
}

QString tidyUserLocationForSpace(const QString &userLocation, const Qorm::MediaSpaceData &space)
{
    qCDebug(lcLibrary) << "validateUserLocationForSpace:" << userLocation << typeOf(space) << space.name();
    // A NUL, tab or line break typed or pasted into the folder would end up in the stored
    // location: control characters are dropped, as file names never hold them.
    QString location = FileUtils::withoutControlCharacters(userLocation);
    location.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Segment by segment: one slash between folders, none in front, and nothing that climbs out
    // of the space or names a root. A trailing slash is kept, as the user typed it.
    const bool trailingSlash = location.endsWith(QLatin1Char('/'));
    QStringList segments;
    for (const QString &segment : location.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!isUnsafeSegment(segment))
            segments << segment;
    }
    location = segments.join(QLatin1Char('/'));
    if (trailingSlash && !location.isEmpty())
        location += QLatin1Char('/');
    // On an MXF space "Avid MediaFiles/foo" matches one prefix folder and becomes "Avid
    // MediaFiles/MXF/foo", without doubling the first folder. "foo/" matches none and becomes
    // "Avid MediaFiles/MXF/foo/". Empty text gives the bare prefix.
    if (offersMxfDirectory(space) && !location.startsWith(mxfPrefix)) {
        // Leading folders that are the prefix's own, in its order, are the prefix.
        const QStringList prefixFolders = mxfPrefix.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        int matched = 0;
        while (matched < prefixFolders.size() && matched < segments.size()
            && segments.at(matched) == prefixFolders.at(matched))
            ++matched;
        QString rest = segments.mid(matched).join(QLatin1Char('/'));
        if (trailingSlash && !rest.isEmpty())
            rest += QLatin1Char('/');
        location = mxfPrefix + rest;
    }
    qCDebug(lcLibrary) << "  validated users location:" << location;
    return location;
}

QString validateUserLocationForSpace(const QString &userLocation, const Qorm::MediaSpaceData &space, const Names &names)
{
    qCDebug(lcLibrary) << "validateUserLocationForSpace:" << userLocation << typeOf(space) << space.name();
    QString location = tidyUserLocationForSpace(userLocation, space);
    // Empty text on a user-structured space arrives here as "Avid MediaFiles/MXF/" and leaves as
    // "Avid MediaFiles/MXF/1"; with the prefix added that equals the default location, so it later
    // shows as ChoiceMxf. Other spaces keep the ending as typed.
    if (location.endsWith(QLatin1String("/MXF/"))) {
        if (isUserStructure(space))
            location += QLatin1Char('1');
        else if (isAvidStyle(space))
            location += QStringLiteral("%1.1/").arg(safeName(names.computer));
    }
    qCDebug(lcLibrary) << "  validated users location:" << location;
    return location;
}

QString restoreLocation(int choice, const QString &text, const Qorm::MediaSpaceData &space, const Names &names)
{
    switch (choice) {
    case ChoiceMxf:
        return defaultUserLocationForSpace(space, names);
    case ChoiceOther:
        return addPrefixForSpace(validateUserLocationForSpace(text.trimmed(), space, names), space, names);
    // ChoiceNone and unknown values give an empty location, which KebJob::start() refuses as a
    // missing target.
    default:
        return QString();
    }
}

int choiceForLocation(const QString &location, const Qorm::MediaSpaceData &space, const Names &names)
{
    if (!offersMxfDirectory(space))
        return ChoiceOther;
    // Nothing stored yet preselects the MXF directory, but only on spaces that offer one, hence
    // the order of these checks.
    if (location.isEmpty())
        return ChoiceMxf;
    return location == defaultUserLocationForSpace(space, names) ? ChoiceMxf : ChoiceOther;
}

} // namespace Keb::Locations
