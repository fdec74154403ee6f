#pragma once

#include "util/core/Maybe.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace AssetIO {

// The formats in which asset, log-entry and marker metadata is exchanged with files. The
// numbers and the enumerators' names (the tokens) are stored in JSON and settings, so they
// never change; older data holds the number.
enum ImportExportFormat : int {
    ImportExportInvalid = 0,
    ImportExportHTML = 1,
    ImportExportXML = 2,
    ImportExportCSV = 3,
    ImportExportQormXML = 4,
    ImportExportFCPXML = 5,
    ImportExportCatDVXML = 6,
    ImportExportSportsCodeXML = 7,
    ImportExportDixonSportsXML = 8,
    ImportExportEVSXML = 9,
    ImportExportAAF = 10,
    ImportExportAvidSubtitle = 11,
    ImportExportTranscript = 12,
    ImportExportPDF = 13,
    ImportExportMXFContainer = 14,
    ImportExportR3DContainer = 15,
    ImportExportP2Device = 16,
    ImportExportCanonXFDevice = 17,
    ImportExportXDCAMDevice = 18,
    ImportExportARRIDevice = 19,
    ImportExportFilePath = 20,
    ImportExportQormJSON = 21,
    ImportExportAvidMarkers = 22,
    ImportExportR3DDevice = 23,
    ImportExportAvidLogExchange = 24,
    ImportExportEXIF = 25,
    ImportExportXMP = 26,
    ImportExportFileName = 27
};

// The token; a null text for a number outside the enumeration.
QString stringFromImportExportFormat(ImportExportFormat format);
// Exact, case-sensitive match of a token; absent for any other text.
Maybe<ImportExportFormat> stringToImportExportFormat(const QString &text);
// Absent for a number outside the enumeration.
Maybe<ImportExportFormat> intToImportExportFormat(int number);
// Every value in ascending order, the invalid one included.
QList<ImportExportFormat> allImportExportFormatTokens();
// The name shown to users (never translated); the token with a warning for a format that has
// none.
QString userNameFromImportExportFormat(ImportExportFormat format);
// The usual file suffix without the dot; empty for file names and paths, empty with a warning
// for a format that has none. Several formats share a suffix.
QString standardSuffixForType(ImportExportFormat format);

} // namespace AssetIO

Q_DECLARE_METATYPE(AssetIO::ImportExportFormat)
