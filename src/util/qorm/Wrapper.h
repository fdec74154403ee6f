#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace Qorm {

// The container kind in which a clip's media is stored. The numbers travel in records
// and settings, so they never change.
enum Wrapper : int {
    Other = 0,
    AVI = 1,
    MXFOpAtom = 2,
    QuickTime = 3,
    MP4 = 4,
    Universal = 5,
    MTS = 6,
    NoWrapper = 7,
    MXFOp1a = 8,
    MXF = 9,
    WAV = 10,
    MatroxOutput = 11,
    R3D = 12,
};

QString wrapperToName(Wrapper wrapper);
QString wrapperToInternalName(Wrapper wrapper);
// Accepts the internal and display names in any case, and a few loose names.
Wrapper wrapperFromInternalName(const QString &name);
// The file extension without a dot.
QString extension(Wrapper wrapper);
// One extension per member, in the set's order; equal extensions are not merged.
QStringList extensions(const QSet<Wrapper> &wrappers);

} // namespace Qorm
