/*
 * Checks that a metadata file can be read as a sidecar, works out which format takes it, and
 * answers with a text. Both import forms begin with readImportFile, which either fills the byte
 * buffer or gives the reason it did not. The list form then hands path, bytes and mappings to
 * chooseImport, where user mappings come before the built-in table. No state is kept between
 * calls, and the caller's records, custom fields and mappings are not touched.
 */
#include "interchange/assetio/MetaDataImport.h"
#include "LibraryLogging.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QXmlStreamReader>

namespace AssetIO {

namespace {

// Only the part after the last dot counts, in lower case: "game.v2.XML" gives "xml". A name
// without a dot gives an empty suffix, which matches no built-in format.
QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

QString tooLargeError(const QString &path)
{
    return QObject::tr("The file %1 is too large to be a sidecar (max=%2).\n\nTry splitting the content.")
        .arg(path)
        .arg(MaxSidecarSize);
}

// A mapping whose base format is not a sidecar format ends the search in chooseImport, so mappings
// after it in the list are not reached.
bool mappingTakes(const Qorm::MetadataMapping &mapping, const QString &path)
{
    // Mappings of formats not read from a sidecar take every file.
    if (!mapping.isSidecarBaseFormat())
        return true;
    // The content rule of the sidecar readers joins with them; the file-name rule decides now.
    return mapping.isSidecar(path);
}

} // namespace

QString unsupportedFormatError()
{
    return QObject::tr("Unsupported metadata format");
}

QString readerMissingError(ImportExportFormat format)
{
    return QObject::tr("Metadata files of the format %1 cannot be read by this version.")
        .arg(userNameFromImportExportFormat(format));
}

QString readImportFile(const QString &path, QByteArray &bytes)
{
    // Cleared before the first check, so that a failing return cannot leave bytes of an earlier
    // file in the caller's buffer.
    bytes.clear();
    if (path.isEmpty())
        return QObject::tr("No import file specified.");
    const QFileInfo info(path);
    if (!info.exists())
        return QObject::tr("The file %1 does not exist.").arg(path);
    // A file of exactly 250000000 bytes passes; one byte more is refused before anything is read.
    if (info.size() > MaxSidecarSize)
        return tooLargeError(path);
    const QString suffix = lowerSuffix(path);
    // Compared with a lower-case suffix, so entries added here must be lower case too.
    static const QStringList documents {"doc", "docx", "pdf", "rtf", "odf"};
    static const QStringList spreadsheets {"xls", "xlsx", "ods"};
    if (documents.contains(suffix))
        return QObject::tr("The file %1 looks like a document.\n\nTry putting the document contents into a txt file "
                           "and re-importing.")
            .arg(path);
    if (spreadsheets.contains(suffix))
        return QObject::tr(
            "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and re-importing.")
            .arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QObject::tr("The file %1 could not be opened.").arg(path);
    // Read at most one byte past the limit: the file may have grown since it was looked at.
    QByteArray read = file.read(MaxSidecarSize + 1);
    // The one extra byte tells a file that outgrew the limit from one that just fills it.
    if (read.size() > MaxSidecarSize)
        return tooLargeError(path);
    if (read.isEmpty())
        return QObject::tr("The file %1 was empty.").arg(path);
    bytes = read;
    return QString();
}

// The comparison is by local name and case, so "CLIP" and "clip" are different elements. Reading
// stops at the first hit; an XML error makes atEnd() true and ends the loop with false.
bool hasXMLElement(const QByteArray &bytes, const QString &name)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return true;
    }
    return false;
}

ImportChoice chooseImport(const QString &path, const QByteArray &bytes, const QList<Qorm::MetadataMapping> &mappings)
{
    ImportChoice choice;
    // The list order is the priority: the first mapping that takes the path wins, without a look
    // at the bytes.
    for (const Qorm::MetadataMapping &mapping : mappings) {
        if (mappingTakes(mapping, path)) {
            choice.format = mapping.baseFormat();
            choice.byMapping = true;
            choice.mapping = mapping;
            return choice;
        }
    }
    const QString suffix = lowerSuffix(path);
    struct BuiltIn
    {
        ImportExportFormat format;
        const char *suffix;
        const char *element;
    };
    // Row order decides when a document holds several of these elements: one with both "xmeml" and
    // "clip" becomes ImportExportFCPXML. A null element means that the suffix alone is enough.
    static const BuiltIn builtIns[] = {
        {ImportExportFCPXML, "xml", "xmeml"},
        {ImportExportCatDVXML, "xml", "CLIP"},
        {ImportExportSportsCodeXML, "xml", "ALL_INSTANCES"},
        {ImportExportAAF, "aaf", nullptr},
        {ImportExportEVSXML, "xml", "EVS_Metadatas"},
        {ImportExportQormXML, "xml", "clip"},
    };
    for (const BuiltIn &builtIn : builtIns) {
        if (suffix != QLatin1String(builtIn.suffix))
            continue;
        // Each "xml" row reads the document again, so an XML file that matches none of them is
        // passed over five times.
        if (builtIn.element && !hasXMLElement(bytes, QLatin1String(builtIn.element)))
            continue;
        choice.format = builtIn.format;
        return choice;
    }
    return choice;
}

QString importAssetMetaData(const QString &path, QList<AssetMetaData> &assets,
    QList<Qorm::CustomMetaDataFieldData> &customFields, QList<Qorm::MetadataMapping> &mappings,
    MatchFunction matchFunction)
{
    QByteArray bytes;
    const QString error = readImportFile(path, bytes);
    if (!error.isEmpty())
        return error;
    const ImportChoice choice = chooseImport(path, bytes, mappings);
    // A mapping counts as a choice even if its base format is ImportExportInvalid, hence the
    // second test.
    if (choice.format == ImportExportInvalid && !choice.byMapping)
        return unsupportedFormatError();
    // No reader of any format is built yet: nothing is parsed, merged or handed back.
    qCWarning(lcLibrary) << "importAssetMetaData: no reader for" << userNameFromImportExportFormat(choice.format)
                         << (choice.byMapping ? "mapping" : "file") << path;
    return readerMissingError(choice.format);
}

// chooseImport is skipped here, but the checks of readImportFile still hold: an empty file or a
// "docx" fails whatever the mapping.
QString importAssetMetaData(const QString &path, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping)
{
    QByteArray bytes;
    const QString error = readImportFile(path, bytes);
    if (!error.isEmpty())
        return error;
    // The mapping's reader takes the file whatever its name and content.
    qCWarning(lcLibrary) << "importAssetMetaData: no reader for" << userNameFromImportExportFormat(mapping.baseFormat())
                         << "mapping" << path;
    return readerMissingError(mapping.baseFormat());
}

} // namespace AssetIO
