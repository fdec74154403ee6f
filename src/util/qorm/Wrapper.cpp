/*
 * Translates container kinds to display names, internal names and file extensions, and turns names
 * back into kinds. The functions keep no state and report no errors: whatever they do not
 * recognise ends in a fallback value. A new enumerator needs an entry in each switch and, to be
 * readable from text, a test in wrapperFromInternalName().
 */
#include "util/qorm/Wrapper.h"

namespace Qorm {

QString wrapperToName(Wrapper wrapper)
{
    // There is no default label, so compilers that check switches over enums can point out a
    // missing enumerator.
    switch (wrapper) {
    case AVI:
        return QStringLiteral("AVI");
    case MXFOpAtom:
        return QStringLiteral("MXF OpAtom");
    case QuickTime:
        return QStringLiteral("QuickTime");
    case MP4:
        return QStringLiteral("MP4");
    case Universal:
        return QStringLiteral("Universal");
    case MTS:
        return QStringLiteral("MTS");
    case NoWrapper:
        return QStringLiteral("NoWrapper");
    case MXFOp1a:
        return QStringLiteral("MXF Op1a");
    case MXF:
        return QStringLiteral("MXF");
    case WAV:
        return QStringLiteral("WAV");
    case MatroxOutput:
        return QStringLiteral("MatroxOutput");
    case R3D:
        return QStringLiteral("R3D");
    case Other:
        break;
    }
    // Reached for Other and for a number cast to Wrapper that matches no enumerator.
    return QStringLiteral("Other");
}

QString wrapperToInternalName(Wrapper wrapper)
{
    switch (wrapper) {
    case Other:
        return QStringLiteral("unknown");
    case AVI:
        return QStringLiteral("avi");
    case MXFOpAtom:
        return QStringLiteral("mxfopatom");
    case QuickTime:
        return QStringLiteral("mov");
    case MP4:
        return QStringLiteral("mp4");
    case Universal:
        return QStringLiteral("universal");
    case MTS:
        return QStringLiteral("mts");
    case NoWrapper:
        return QStringLiteral("nowrapper");
    case MXFOp1a:
        return QStringLiteral("mxfop1a");
    // The one internal name that reads back as a different kind: wrapperFromInternalName() gives
    // MXFOpAtom for it. Where MXF must stay distinct, the number has to be kept.
    case MXF:
        return QStringLiteral("mxf");
    case WAV:
        return QStringLiteral("wav");
    case MatroxOutput:
        return QStringLiteral("matroxoutput");
    case R3D:
        return QStringLiteral("r3d");
    }
    // Only a value outside the enum gets here. Both "other" and the "unknown" used for Other read
    // back as Other.
    return QStringLiteral("other");
}

Wrapper wrapperFromInternalName(const QString &name)
{
    const QString n = name.toLower();
    // The order matters: "mxf" alone means OP-Atom, and "opatom" wins over "op1a".
    if (n == QLatin1String("avi"))
        return AVI;
    if (n == QLatin1String("mxf") || n == QLatin1String("avid") || n == QLatin1String("mc"))
        return MXFOpAtom;
    // A substring test, so that the internal "mxfopatom" and the display name "MXF OpAtom" both
    // match; the "op1a" test below works the same way.
    if (n.contains(QLatin1String("opatom")))
        return MXFOpAtom;
    if (n == QLatin1String("mp4"))
        return MP4;
    if (n == QLatin1String("quicktime") || n == QLatin1String("fcp") || n == QLatin1String("mov"))
        return QuickTime;
    if (n == QLatin1String("universal") || n == QLatin1String("uni"))
        return Universal;
    if (n == QLatin1String("mts"))
        return MTS;
    if (n == QLatin1String("no") || n == QLatin1String("nowrapper"))
        return NoWrapper;
    if (n == QLatin1String("other"))
        return Other;
    if (n.contains(QLatin1String("op1a")))
        return MXFOp1a;
    if (n == QLatin1String("wav"))
        return WAV;
    if (n == QLatin1String("matroxoutput"))
        return MatroxOutput;
    if (n == QLatin1String("r3d"))
        return R3D;
    // An empty or unrecognised name gives the same result as a literal "other", so a caller that
    // must tell them apart has to check the text first.
    return Other;
}

QString extension(Wrapper wrapper)
{
    switch (wrapper) {
    case AVI:
        return QStringLiteral("avi");
    // Three kinds share one extension, so the kind cannot be recovered from it.
    case MXFOpAtom:
    case MXFOp1a:
    case MXF:
        return QStringLiteral("mxf");
    case QuickTime:
        return QStringLiteral("mov");
    case MP4:
        return QStringLiteral("mp4");
    case MTS:
        return QStringLiteral("mts");
    case WAV:
        return QStringLiteral("wav");
    case R3D:
        return QStringLiteral("r3d");
    case Other:
    case Universal:
    case NoWrapper:
    case MatroxOutput:
        break;
    }
    // A placeholder for kinds without an extension of their own here, not a real one; callers that
    // build file names or filters must expect it.
    return QStringLiteral("unknown");
}

QStringList extensions(const QSet<Wrapper> &wrappers)
{
    QStringList result;
    result.reserve(wrappers.size());
    // QSet has no defined order, so sort the result where a stable order matters. A set of MXF and
    // MXFOp1a gives "mxf" twice.
    for (Wrapper wrapper : wrappers)
        result.append(extension(wrapper));
    return result;
}

} // namespace Qorm
