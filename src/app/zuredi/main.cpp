#include "media/registration/MediaReading.h"
#include "services/iingest/IngestDirectoryClient.h"
#include "ui/resources/KitResources.h"
#include "util/http/EnvironmentCertificates.h"
#include "util/settings/Settings.h"
#include "util/startup/ApplicationMixin.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

int main(int argc, char *argv[])
{
    // Settings written by another release are cleared before anything reads them.
    Settings::setResetOnVersionChange(true);

    QCoreApplication app(argc, argv);
    Util::ApplicationMixin mixin(QStringLiteral("Zuredi"));

    // -help and -v end a run that did what was asked; a bad command line, a log file that
    // cannot be opened or an unusable settings file is a failure.
    if (mixin.parseArgs())
        return mixin.didError() ? 1 : 0;

    QCoreApplication::addLibraryPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins")));
    Media::registerMediaReading();
    KitResources::install();
    iingest::IngestDirectoryClient::install();
    const QStringList warnings = mixin.initSettings();
    for (const QString &warning : warnings)
        qWarning().noquote() << warning;
    const QString trust = Http::trustCertificatesFromEnvironment();
    if (!trust.isEmpty())
        qWarning().noquote() << trust;

    Settings::instance()->shutdown();
    return 0;
}
