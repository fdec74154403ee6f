#include "interchange/nle/FCPXFormatNames.h"

#include <QSet>
#include <QStringList>

namespace NLE::FCP::X {

namespace {

QSet<QString> knownNames()
{
    QSet<QString> names {QStringLiteral("FFVideoFormatRateUndefined")};
    const auto add = [&names](const QStringList &prefixes, const QStringList &suffixes) {
        for (const QString &prefix : prefixes) {
            for (const QString &suffix : suffixes)
                names.insert(prefix + suffix);
        }
    };
    const QStringList progressive {QStringLiteral("p2398"), QStringLiteral("p24"), QStringLiteral("p25"),
        QStringLiteral("p2997"), QStringLiteral("p30"), QStringLiteral("p50"), QStringLiteral("p5994"),
        QStringLiteral("p60")};
    add({QStringLiteral("FFVideoFormat1080"), QStringLiteral("FFVideoFormat1280x1080"),
            QStringLiteral("FFVideoFormat1440x1080")},
        QStringList {QStringLiteral("i50"), QStringLiteral("i5994")} + progressive);
    add({QStringLiteral("FFVideoFormat2048x1024"), QStringLiteral("FFVideoFormat2048x1080"),
            QStringLiteral("FFVideoFormat2048x1152"), QStringLiteral("FFVideoFormat2048x1536"),
            QStringLiteral("FFVideoFormat2048x1556"), QStringLiteral("FFVideoFormat3840x2160"),
            QStringLiteral("FFVideoFormat4096x2048"), QStringLiteral("FFVideoFormat4096x2160"),
            QStringLiteral("FFVideoFormat4096x2304"), QStringLiteral("FFVideoFormat4096x3112"),
            QStringLiteral("FFVideoFormat5120x2160"), QStringLiteral("FFVideoFormat5120x2560"),
            QStringLiteral("FFVideoFormat5120x2700"), QStringLiteral("FFVideoFormat720"),
            QStringLiteral("FFVideoFormat960x720")},
        progressive);
    add({QStringLiteral("FFVideoFormat640x360")}, {QStringLiteral("p2997")});
    add({QStringLiteral("FFVideoFormat640x480"), QStringLiteral("FFVideoFormat960x540")},
        {QStringLiteral("p2398"), QStringLiteral("p24"), QStringLiteral("p25"), QStringLiteral("p2997"),
            QStringLiteral("p30")});
    add({QStringLiteral("FFVideoFormat720x486"), QStringLiteral("FFVideoFormatDV720x480")},
        {QStringLiteral("i5994"), QStringLiteral("i5994_16x9"), QStringLiteral("p2398"), QStringLiteral("p2398_16x9"),
            QStringLiteral("p2997"), QStringLiteral("p2997_16x9")});
    add({QStringLiteral("FFVideoFormat720x576")},
        {QStringLiteral("i50"), QStringLiteral("i50_16x9"), QStringLiteral("p25"), QStringLiteral("p25_16x9")});
    add({QStringLiteral("FFVideoFormatDV720x576")}, {QStringLiteral("i50"), QStringLiteral("i50_16x9")});
    return names;
}

} // namespace

QString formatName(const InterchangeFormat::FCPClipData &clip)
{
    const Media::FrameFormat &format = clip.frameFormat;
    QString rate = format.frameRate().toFielddRateString(format.isProgressive());
    rate.remove(QLatin1Char('.'));
    const QString suffix = clip.anamorphic ? QStringLiteral("_16x9") : QString();
    const int width = format.width();
    const int height = format.height();
    if ((width == 1920 && height == 1080) || (width == 1280 && height == 720))
        return QStringLiteral("FFVideoFormat%1%2%3").arg(height).arg(rate, suffix);
    return QStringLiteral("FFVideoFormat%1x%2%3%4").arg(width).arg(height).arg(rate, suffix);
}

bool isKnownFormatName(const QString &name)
{
    static const QSet<QString> names = knownNames();
    return names.contains(name);
}

} // namespace NLE::FCP::X
