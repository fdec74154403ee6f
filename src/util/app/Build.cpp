#include "util/app/Build.h"

#include "util/app/BuildInfo.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The values come from constants, so each cached result is the same whichever thread computes it;
// function-local statics make the first computation happen once.

Version Build::releaseID()
{
    static const Version release(ZUREDI_RELEASE_MAJOR, ZUREDI_RELEASE_MINOR);
    return release;
}

QDate Build::releaseDate()
{
    static const QDate date = QDate::fromString(QStringLiteral(ZUREDI_RELEASE_DATE), QStringLiteral("yyyy.MM.dd"));
    return date;
}

QString Build::buildID()
{
    static const QString id = QStringLiteral(ZUREDI_BUILD_ID);
    return id;
}

QDateTime Build::buildTime()
{
    static const QDateTime time
        = QDateTime::fromString(QStringLiteral(ZUREDI_BUILD_TIME), QStringLiteral("dd/MM/yyyy-hh:mm"));
    return time;
}

QString Build::buildType()
{
    return QStringLiteral(ZUREDI_BUILD_TYPE).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString Build::applicationVersion()
{
    return QStringLiteral("%1 - %2").arg(releaseID().toString(Version::All), buildTime().toString(Qt::TextDate));
}
