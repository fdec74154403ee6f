#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QString>

// The rules that turn a restore target (a media space), a location choice and a typed folder into
// the location a restore job stores, and a stored location back into the text shown. They depend
// on the space's folder-structure type: Avid MXF and universal spaces (1, 4) keep each user's
// media under "<user>_<share>/", Avid-style spaces (5) under "Content/" with a folder per
// computer, every other space under "Content/".
namespace Keb::Locations {

enum Choice : int {
    ChoiceNone = 0,
    ChoiceOther = 1, // the typed folder
    ChoiceMxf = 2, // the user's own MXF directory
};

// Who the locations are for. The names are made safe for a path when they are used.
struct Names
{
    QString user;
    QString computer; // as made by computerName()
};

// The system's computer name with each " " made "-" and each "'" removed.
QString computerName(const QString &systemName);
// A user, share or computer name as one safe path segment.
QString safeName(const QString &name);

// Structure types 1, 4 and 5 offer the MXF directory.
bool offersMxfDirectory(const Qorm::MediaSpaceData &space);
// "%1's MXF Directory" with the user or (type 5) the computer name.
QString mxfDirectoryText(const Qorm::MediaSpaceData &space, const Names &names);

QString prefixForSpace(const Qorm::MediaSpaceData &space, const Names &names);
QString defaultUserLocationForSpace(const Qorm::MediaSpaceData &space, const Names &names);
QString addPrefixForSpace(const QString &userLocation, const Qorm::MediaSpaceData &space, const Names &names);
// Empty when the location does not begin with the prefix.
QString stripPrefixForSpaceType(const QString &location, const Qorm::MediaSpaceData &space, const Names &names);
// Control characters dropped, slashes made forward and single, no leading slash, "." and ".."
// segments and drive names dropped; for types 1, 4 and 5 under "Avid MediaFiles/MXF/", leading
// folders of the text that already name that prefix's folders taken as them.
QString tidyUserLocationForSpace(const QString &userLocation, const Qorm::MediaSpaceData &space);
// The tidied location, completed with the MXF folder of the user or computer when it ends in
// "/MXF/".
QString validateUserLocationForSpace(
    const QString &userLocation, const Qorm::MediaSpaceData &space, const Names &names);
// The location stored for a choice and the text typed.
QString restoreLocation(int choice, const QString &text, const Qorm::MediaSpaceData &space, const Names &names);
// The choice that shows a stored location.
int choiceForLocation(const QString &location, const Qorm::MediaSpaceData &space, const Names &names);

} // namespace Keb::Locations
