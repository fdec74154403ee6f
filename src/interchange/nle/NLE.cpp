#include "interchange/nle/NLE.h"

#include "interchange/nle/InterchangeFormat.h"

namespace NLE {

namespace {

NLEType preferred = NoNLE;
FCP::FCPVersion preferredFCPVersion = FCP::FCPX;

QList<QColor> palette(std::initializer_list<QColor> colours)
{
    return QList<QColor>(colours);
}

} // namespace

void setPreferredNLE(NLEType type)
{
    preferred = type;
}

NLEType preferredNLE()
{
    return preferred;
}

bool currentNLECouldOpen(const QStringList &suffixes)
{
    switch (static_cast<int>(preferred)) {
    case 0:
    case 4:
    case 8:
    case 16:
        return true;
    case AvidNLE:
        return suffixes.contains(QStringLiteral("mxf"));
    case FinalCutNLE:
        return suffixes.contains(QStringLiteral("mov")) || suffixes.contains(QStringLiteral("avi"));
    default:
        return false;
    }
}

QList<QColor> markerColours()
{
    return markerColours(preferredNLE());
}

QList<QColor> markerColours(NLEType type)
{
    switch (type) {
    case PremiereNLE:
        return PremierePro::markerColours();
    case FinalCutNLE:
        return FCP::markerColours();
    case AvidNLE:
        return Avid::markerColours();
    default:
        break;
    }
    const QList<QColor> fcp = FCP::markerColours();
    const QList<QColor> premiere = PremierePro::markerColours();
    QList<QColor> common;
    for (const QColor &colour : Avid::markerColours()) {
        if (fcp.contains(colour) && premiere.contains(colour))
            common.append(colour);
    }
    return common;
}

QList<QColor> allMarkerColours()
{
    QList<QColor> all = Avid::markerColours();
    for (const QList<QColor> &more : {FCP::markerColours(), PremierePro::markerColours()}) {
        for (const QColor &colour : more) {
            if (!all.contains(colour))
                all.append(colour);
        }
    }
    return all;
}

QList<QColor> Avid::markerColours()
{
    static const QList<QColor> colours = palette({QColor(Qt::white), QColor(Qt::red), QColor(Qt::yellow),
        QColor(Qt::green), QColor(Qt::cyan), QColor(Qt::blue), QColor(Qt::magenta), QColor(Qt::black)});
    return colours;
}

QList<QColor> FCP::markerColours()
{
    static const QList<QColor> colours = palette({QColor(Qt::red), QColor(QStringLiteral("orange")), QColor(Qt::yellow),
        QColor(Qt::green), QColor(Qt::cyan), QColor(Qt::blue), QColor(Qt::darkMagenta), QColor(Qt::magenta)});
    return colours;
}

FCP::FCPVersion FCP::preferredVersion()
{
    return preferredFCPVersion;
}

void FCP::setPreferredVersion(int version)
{
    preferredFCPVersion = static_cast<FCPVersion>(version);
    IInterchangeFormat::instance(&preferredFCPVersion);
}

QList<QColor> PremierePro::markerColours()
{
    static const QList<QColor> colours = palette({QColor(Qt::green), QColor(Qt::red), QColor(Qt::magenta),
        QColor(QStringLiteral("orange")), QColor(Qt::yellow), QColor(Qt::white), QColor(Qt::blue), QColor(Qt::cyan)});
    return colours;
}

namespace {

struct PProCode
{
    QColor colour;
    quint32 code;
};

const PProCode *pproCodes(int *count)
{
    static const PProCode codes[] = {
        {QColor(Qt::green), 0},
        {QColor(Qt::red), 0xFF362CD2},
        {QColor(Qt::magenta), 0xFFB18BAF},
        {QColor(QStringLiteral("orange")), 0xFF246FE9},
        {QColor(Qt::yellow), 0xFF2BA1D0},
        {QColor(Qt::white), 0xFFFFFFFF},
        {QColor(Qt::blue), 0xFFFC8D42},
        {QColor(Qt::cyan), 0xFFD6F419},
    };
    *count = int(sizeof(codes) / sizeof(codes[0]));
    return codes;
}

} // namespace

quint32 PremierePro::colorToPProColor(const QColor &colour)
{
    int count = 0;
    const PProCode *codes = pproCodes(&count);
    for (int i = 0; i < count; ++i) {
        if (codes[i].colour == colour)
            return codes[i].code;
    }
    return 0xFF000000u | (quint32(colour.blue()) << 16) | (quint32(colour.green()) << 8) | quint32(colour.red());
}

QColor PremierePro::pproColorToColor(quint32 code)
{
    int count = 0;
    const PProCode *codes = pproCodes(&count);
    for (int i = 0; i < count; ++i) {
        if (codes[i].code == code)
            return codes[i].colour;
    }
    return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
}

} // namespace NLE
