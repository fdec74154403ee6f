#pragma once

// A private home for the settings of the targets that read or write them.
#include "FuzzSupport.h"

#include "util/settings/Settings.h"

#include <QTemporaryDir>

namespace SessionFuzzing {

// The settings file and the configuration folder in a temporary folder of the run; the process
// ends when there is none.
inline void useTemporaryHome(const char *target)
{
    static QTemporaryDir home;
    if (!home.isValid())
        qFatal("%s: no temporary folder", target);
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("%1.conf").arg(QLatin1String(target))));
}

} // namespace SessionFuzzing
