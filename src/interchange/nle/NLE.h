#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

// The editing application that drags and exports are written for, and the marker colours that
// each application knows.
namespace NLE {

// A fixed type: the unnamed kinds 4 and 16 are stored too.
enum NLEType : int {
    NoNLE = 0,
    AvidNLE = 1,
    FinalCutNLE = 2,
    PremiereNLE = 8,
};

// Never stored: every start of the program begins with NoNLE.
void setPreferredNLE(NLEType type);
NLEType preferredNLE();
// Whether the preferred application could open files with these suffixes (without the dot).
bool currentNLECouldOpen(const QStringList &suffixes);

// The palette of the preferred application; without one, the colours all three share.
QList<QColor> markerColours();
QList<QColor> markerColours(NLEType type);
// Every colour of the three palettes once.
QList<QColor> allMarkerColours();

namespace Avid {
QList<QColor> markerColours();
}

namespace FCP {
QList<QColor> markerColours();

// The Final Cut Pro interchange versions: 5 to 7 write FCP 7 XML, 10 Final Cut Pro X XML.
enum FCPVersion : int { FCP5 = 5, FCP6 = 6, FCP7 = 7, FCPX = 10 };

// Process-wide; FCPX until set.
FCPVersion preferredVersion();
// Stores the version, then has the writer factory make its writer anew for it.
void setPreferredVersion(int version);
} // namespace FCP

namespace PremierePro {
QList<QColor> markerColours();
// The colour code of Premiere Pro's XML markers.
quint32 colorToPProColor(const QColor &colour);
// The colour a code stands for: a palette colour for the palette's codes, else the colour the
// code's low three bytes (red, green, blue from the lowest) give.
QColor pproColorToColor(quint32 code);
} // namespace PremierePro

} // namespace NLE
