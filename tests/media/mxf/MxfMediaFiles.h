#pragma once
// The files of the media_files fixture, for tests built with ZUREDI_MEDIA_FILES_DIR (and, to walk
// them apart from the parser, ZUREDI_KLV_WALKER).

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace MxfMediaFiles {

inline QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/") + name;
}

// Empty when the file cannot be read.
inline QByteArray bytes(const QString &name)
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JSON file of the fixture (what ffprobe or the KLV writer said of a file); empty when none.
inline QJsonObject json(const QString &name)
{
    return QJsonDocument::fromJson(bytes(name)).object();
}

#ifdef ZUREDI_KLV_WALKER
// The KLV writer's walker's account of a file, written apart from the parser.
inline QJsonObject walkerWalk(const QString &filePath)
{
    QProcess walker;
    walker.start(QStringLiteral(ZUREDI_KLV_WALKER), {QStringLiteral("walk"), filePath});
    if (!walker.waitForFinished(60000) || walker.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(walker.readAllStandardOutput()).object();
}
#endif

} // namespace MxfMediaFiles
