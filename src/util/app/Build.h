#pragma once

#include "util/app/Version.h"

class QDate;
class QDateTime;
class QString;

// What the build fixed: release version and date, build identifier, time and type.
class Build
{
public:
    Build() = delete;

    static Version releaseID();
    static QDate releaseDate();
    static QString buildID();
    static QDateTime buildTime();
    static QString buildType();
    // The text the application object carries as its version: release and build time.
    static QString applicationVersion();
};
