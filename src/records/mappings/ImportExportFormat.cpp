/*
 * One constant table holds the token, user name and suffix of each format, and the functions here
 * are lookups in it. The row number is the enumeration's number, so the rows must stay in the
 * enumeration's order. Numbers from outside pass a range check before they touch the table. Null
 * pointers in a row mark a name or suffix that the format lacks, which leads to a logged warning
 * rather than a failure.
 */
#include "records/mappings/ImportExportFormat.h"
#include "LibraryLogging.h"

namespace AssetIO {

namespace {

// Registered before main, so that values travel in variants and queued signals.
const int importExportFormatMetaTypeId = qRegisterMetaType<ImportExportFormat>("AssetIO::ImportExportFormat");

struct FormatNames
{
    // Set in every row; the token search compares it without a null check.
    const char *token;
    // Null where the format has no name for users.
    const char *userName;
    // Null where the format has no suffix, empty where it needs none.
    const char *suffix;
};

// Indexed by the enumeration's numbers.
constexpr FormatNames formatNames[] = {
    {"ImportExportInvalid", nullptr, nullptr},
    {"ImportExportHTML", "HTML", "html"},
    {"ImportExportXML", "XML", "xml"},
    {"ImportExportCSV", "CSV", "csv"},
    {"ImportExportQormXML", "QORM XML", "xml"},
    {"ImportExportFCPXML", "FCP XML", "xml"},
    {"ImportExportCatDVXML", "CatDV XML", "xml"},
    {"ImportExportSportsCodeXML", "Sports Code XML", "xml"},
    {"ImportExportDixonSportsXML", "Dixon Sports XML", "xml"},
    {"ImportExportEVSXML", "EVS XML", "xml"},
    {"ImportExportAAF", "AAF", "aaf"},
    {"ImportExportAvidSubtitle", "Avid Subtitle", "txt"},
    {"ImportExportTranscript", "Transcript", "txt"},
    {"ImportExportPDF", "PDF", nullptr},
    {"ImportExportMXFContainer", "MXF", "mxf"},
    {"ImportExportR3DContainer", "R3D", "r3d"},
    {"ImportExportP2Device", "P2 Device", "xml"},
    {"ImportExportCanonXFDevice", "CanonXF Device", "xml"},
    {"ImportExportXDCAMDevice", "XDCAM EX/HD Device", "xml"},
    {"ImportExportARRIDevice", "ARRI Device", "xml"},
    {"ImportExportFilePath", "File Path", ""},
    {"ImportExportQormJSON", "QORM JSON", "json"},
    {"ImportExportAvidMarkers", "Avid Markers", "txt"},
    {"ImportExportR3DDevice", nullptr, nullptr},
    {"ImportExportAvidLogExchange", "Avid Log Exchange (ALE)", "ale"},
    {"ImportExportEXIF", "EXIF", "jpg"},
    {"ImportExportXMP", "XMP", "jpg"},
    {"ImportExportFileName", "File Name", ""},
};

constexpr int formatCount = int(sizeof(formatNames) / sizeof(formatNames[0]));
// Catches a format appended without a row, or a row without a format. It compares the count only,
// so two swapped rows would still compile and exchange their names.
static_assert(formatCount == ImportExportFileName + 1, "every format has its names");

// Takes a plain int so that enumeration values cast from stored numbers are checked too; null
// means out of range.
const FormatNames *namesOf(int number)
{
    return number >= 0 && number < formatCount ? &formatNames[number] : nullptr;
}

} // namespace

QString stringFromImportExportFormat(ImportExportFormat format)
{
    const FormatNames *names = namesOf(format);
    return names ? QString::fromLatin1(names->token) : QString();
}

Maybe<ImportExportFormat> stringToImportExportFormat(const QString &text)
{
    // A linear search over the rows, where the index of the matching row is the format itself.
    for (int number = 0; number < formatCount; ++number) {
        if (text == QLatin1String(formatNames[number].token))
            return ImportExportFormat(number);
    }
    return {};
}

Maybe<ImportExportFormat> intToImportExportFormat(int number)
{
    if (!namesOf(number))
        return {};
    return ImportExportFormat(number);
}

QList<ImportExportFormat> allImportExportFormatTokens()
{
    QList<ImportExportFormat> formats;
    for (int number = 0; number < formatCount; ++number)
        formats << ImportExportFormat(number);
    return formats;
}

QString userNameFromImportExportFormat(ImportExportFormat format)
{
    const FormatNames *names = namesOf(format);
    if (names && names->userName)
        return QString::fromLatin1(names->userName);
    // Reached for the invalid format and the R3D device, which return their tokens, and for
    // numbers outside the table, which return a null text.
    const QString token = stringFromImportExportFormat(format);
    qCWarning(lcLibrary) << "No username for" << int(format) << token;
    return token;
}

QString standardSuffixForType(ImportExportFormat format)
{
    // The test is on the pointer, not the text: a file name's empty suffix is returned silently,
    // while PDF has a null one and logs the warning.
    const FormatNames *names = namesOf(format);
    if (names && names->suffix)
        return QString::fromLatin1(names->suffix);
    qCWarning(lcLibrary) << "no standard suffix for" << int(format);
    return QString();
}

} // namespace AssetIO
