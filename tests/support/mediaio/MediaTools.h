#pragma once

// Media files made at test time with the ffmpeg and ffprobe programs the build found.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestMedia {

// Runs a tool to its end; false when it fails or takes longer than a minute.
inline bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = process.readAllStandardOutput();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// ffmpeg, quiet and overwriting, with a lavfi test source (video "testsrc=size=64x48:rate=25",
// audio "sine") and the output options and path.
inline bool makeMedia(
    const QString &ffmpeg, const QStringList &inputs, const QStringList &outputOptions, const QString &path)
{
    QStringList arguments {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    for (const QString &input : inputs)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << input;
    arguments << outputOptions << path;
    return runTool(ffmpeg, arguments);
}

} // namespace TestMedia
