#pragma once

// Ten seconds of 1080p25 test pictures as ProRes 422 HQ in MOV, H.264 in MOV and DNxHD 145 in
// MXF, made by ffmpeg in a folder: what the whole-clip decoding and playing benchmarks take.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Bench {

struct HdClips
{
    QString prores;
    QString h264;
    QString dnxhd;
};

// False when ffmpeg could not make one of them.
inline bool makeHdClips(const QString &folder, HdClips &clips, const QString &ffmpeg = QStringLiteral("ffmpeg"))
{
    const QDir dir(folder);
    clips.prores = dir.filePath(QStringLiteral("prores.mov"));
    clips.h264 = dir.filePath(QStringLiteral("h264.mov"));
    clips.dnxhd = dir.filePath(QStringLiteral("dnxhd.mxf"));
    const auto make = [&ffmpeg](const QString &path, const QStringList &encoding) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(ffmpeg,
            QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10"}
                + encoding + QStringList {path});
        return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    };
    return make(clips.prores, {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"})
        && make(clips.h264, {"-c:v", "libx264", "-preset", "fast", "-b:v", "20M", "-pix_fmt", "yuv420p"})
        && make(clips.dnxhd, {"-c:v", "dnxhd", "-b:v", "145M", "-pix_fmt", "yuv422p"});
}

} // namespace Bench
