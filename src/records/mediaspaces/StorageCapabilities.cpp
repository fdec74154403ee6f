#include "StorageCapabilities.h"

#include "util/documents/XmlUtils.h"

#include "LibraryLogging.h"

#include <QDomImplementation>

namespace Qorm {

namespace {

const QString kKebDisk = QStringLiteral("Keb Disk");
const QString kKebTape = QStringLiteral("Keb Tape");
const QString kNotSpecified = QStringLiteral("Not specified");

const QString kStyle = QStringLiteral("\n"
                                      "body        { background: #FFFFFF; font-family: Arial,Verdana,Helvetica; "
                                      "color:#666; }\n"
                                      "th,td,table { border: 1px solid #CCC; border-collapse: collapse; }\n"
                                      "th,tr,td    { padding: 2px 5px; }\n"
                                      "th          { background: #FAFAFB; font-weight: 700; }\n"
                                      "td[supported='true'] { background-color: #e6ffe6; }\n"
                                      "td[supported='false']{ background-color: #ffe6e6; }\n"
                                      "img         { vertical-align: middle; padding: 2px; }\n");

SpaceTypeRow kebRow(const QString &name, const QList<MediaSpaceType> &destinations)
{
    SpaceTypeRow row;
    row.sourceTypeName = name;
    row.destinations = destinations;
    return row;
}

// The fixed columns first, then the other types cared about in their order.
QList<MediaSpaceType> columnOrder(const StorageCapabilities &report)
{
    QList<MediaSpaceType> columns {SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeAzureSmb,
        SpaceTypeS3, SpaceTypeGenericS3, SpaceTypeFlashNet, SpaceTypeStorageDna, SpaceTypeMassStore,
        SpaceTypeStorIqOne};
    for (MediaSpaceType type : report.typesWeCareAbout()) {
        if (!columns.contains(type))
            columns << type;
    }
    return columns;
}

MediaSpaceType typeOf(const SpaceTypeCapability &row)
{
    return row.type;
}

MediaSpaceType typeOf(const SpaceTypeRow &row)
{
    return row.sourceType;
}

// Rows in column order (the last row of each type, a default row where a type has none), then
// the rows of no column type in their order.
template<typename Row>
QList<Row> sortedRows(QList<Row> working, const QList<MediaSpaceType> &columns)
{
    QList<Row> sorted;
    for (MediaSpaceType type : columns) {
        QList<Row> taken;
        for (auto it = working.begin(); it != working.end();) {
            if (typeOf(*it) == type) {
                taken << *it;
                it = working.erase(it);
            } else {
                ++it;
            }
        }
        sorted << (taken.isEmpty() ? Row() : taken.last());
    }
    return sorted + working;
}

QString notesCell(const SpaceTypeCapability &row)
{
    QString notes = row.notes.trimmed();
    if (!notes.isEmpty() && !notes.endsWith(QLatin1Char('.')))
        notes += QStringLiteral(". ");
    if (!row.productionReady)
        notes += QStringLiteral("Beta.");
    return notes;
}

QStringList typeHeadings(const QList<MediaSpaceType> &columns)
{
    QStringList headings {QStringLiteral("StorageType")};
    for (MediaSpaceType type : columns)
        headings << uiStringFromType(type, false);
    headings << kKebDisk << kKebTape << QStringLiteral("Notes");
    return headings;
}

void matrixTable(CapabilityReport::Doc *doc, const StorageCapabilities &report, const QString &title,
    const QList<SpaceTypeRow> &rows, const QList<MediaSpaceType> &columns, const QList<MediaSpaceType> &unspecified)
{
    using CapabilityReport::B;
    doc->beginTable(title, typeHeadings(columns));
    for (const SpaceTypeRow &row : sortedRows(rows, columns)) {
        if (!report.careAbout(row.sourceType, row.sourceTypeName))
            continue;
        const bool rowUnspecified = unspecified.contains(row.sourceType);
        QStringList cells {row.sourceTypeName};
        for (MediaSpaceType type : columns) {
            cells << (rowUnspecified || unspecified.contains(type) ? QStringLiteral("*")
                                                                   : B(row.destinations.contains(type)));
        }
        cells << (rowUnspecified ? QStringLiteral("*") : B(row.kebDisk));
        cells << (rowUnspecified ? QStringLiteral("*") : B(row.kebTape));
        cells << (rowUnspecified ? kNotSpecified : row.notes);
        doc->addRow(cells);
    }
    doc->endTable();
}

} // namespace

QList<MediaSpaceType> spaceTypeWeCareAbout()
{
    return productionReadySpaceTypes();
}

StorageCapabilities::StorageCapabilities()
    : m_typesWeCareAbout(productionReadySpaceTypes())
{
    init();
}

StorageCapabilities::StorageCapabilities(
    const QList<MediaSpaceType> &typesWeCareAbout, bool careAboutKebDisk, bool careAboutKebTape)
    : m_typesWeCareAbout(typesWeCareAbout)
    , m_careAboutKebDisk(careAboutKebDisk)
    , m_careAboutKebTape(careAboutKebTape)
{
    init();
}

void StorageCapabilities::init()
{
    const QList<MediaSpaceType> types = productionReadySpaceTypes();
    for (MediaSpaceType type : types)
        spaceCapabilityList << spaceTypeCapability(type);
    const QString note = QStringLiteral("Partial file transfer only with QormBrowse");
    spaceCapabilityList << SpaceTypeCapability(kKebDisk, CapabilityFullCopy | CapabilityPartialCopy, note, true);
    spaceCapabilityList << SpaceTypeCapability(kKebTape, CapabilityFullCopy, note, true);

    for (MediaSpaceType type : types)
        copyRows << spaceTypeCopyCapability(type);
    copyRows << kebRow(kKebDisk, {SpaceTypeVelmorant}) << kebRow(kKebTape, {SpaceTypeVelmorant});

    for (MediaSpaceType type : types)
        moveRows << spaceTypeMoveCapability(type);
    moveRows << kebRow(kKebDisk, {}) << kebRow(kKebTape, {});
}

bool StorageCapabilities::careAbout(MediaSpaceType type, const QString &name) const
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("disk")))
        return m_careAboutKebDisk;
    if (lower.contains(QLatin1String("tape")))
        return m_careAboutKebTape;
    return m_typesWeCareAbout.contains(type);
}

QVariant StorageCapabilities::toJSON() const
{
    QVariantList capabilities;
    for (const SpaceTypeCapability &row : spaceCapabilityList)
        capabilities << row.toJSON();
    QVariantList copies;
    for (const SpaceTypeRow &row : copyRows)
        copies << row.toJSON();
    QVariantList moves;
    for (const SpaceTypeRow &row : moveRows)
        moves << row.toJSON();
    return QVariantMap {{QStringLiteral("qorm_version"), version}, {QStringLiteral("qorm_build"), build},
        {QStringLiteral("space_capability_list"), capabilities}, {QStringLiteral("copy_table_row_list"), copies},
        {QStringLiteral("move_table_row_list"), moves}};
}

bool StorageCapabilities::fromJSON(const QVariant &value)
{
    if (value.toMap().isEmpty()) {
        qCWarning(lcLibrary) << "StorageCapabilities::fromJSON - invalid JSON";
        return false;
    }
    return true;
}

CsvUtils::CsvDocument StorageCapabilities::toCSV() const
{
    CapabilityReport::CsvDoc doc;
    CapabilityReport::create(&doc, *this);
    return doc.document;
}

QByteArray StorageCapabilities::toHTML() const
{
    CapabilityReport::HtmlDoc doc;
    CapabilityReport::create(&doc, *this);
    return XmlUtils::documentBytes(doc.document);
}

namespace CapabilityReport {

QString B(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void create(Doc *doc, const StorageCapabilities &report)
{
    doc->begin(report.version, report.build);
    const QList<MediaSpaceType> columns = columnOrder(report);

    doc->beginTable(QStringLiteral("Capabilities"),
        {QStringLiteral("StorageType"), QStringLiteral("Scan"), QStringLiteral("Ingest"), QStringLiteral("ZDW"),
            QStringLiteral("Full File Transfer"), QStringLiteral("Partial File Transfer"), QStringLiteral("Upload"),
            QStringLiteral("Download"), QStringLiteral("Delete"), QStringLiteral("Notes")});
    QList<MediaSpaceType> pending = columns;
    for (const SpaceTypeCapability &row : sortedRows(report.spaceCapabilityList, columns)) {
        if (report.careAbout(row.type, row.typeName)) {
            QStringList cells {row.typeName};
            for (Capability capability : {CapabilityScan, CapabilityIngest, CapabilityZdw, CapabilityFullCopy,
                     CapabilityPartialCopy, CapabilityUpload, CapabilityDownload, CapabilityDeleteFile})
                cells << B(row.capabilities.testFlag(capability));
            cells << notesCell(row);
            doc->addRow(cells);
        }
        pending.removeAll(row.type);
    }
    for (MediaSpaceType type : qAsConst(pending)) {
        if (!report.careAbout(type, QString()))
            continue;
        QStringList cells {uiStringFromType(type, false)};
        for (int i = 0; i < 8; ++i)
            cells << QStringLiteral("*");
        cells << kNotSpecified;
        doc->addRow(cells);
    }
    doc->endTable();

    matrixTable(doc, report, QStringLiteral("Copy Table"), report.copyRows, columns, pending);
    matrixTable(doc, report, QStringLiteral("Move Table"), report.moveRows, columns, pending);
}

void CsvDoc::begin(QString version, QString build)
{
    document.addLine(QStringList {QStringLiteral("Version"), version, QStringLiteral("Build"), build});
    document.addLine(QStringList());
}

void CsvDoc::beginTable(QString title, QStringList headings)
{
    document.addLine(QStringList {title});
    document.addLine(QStringList());
    document.addLine(headings);
}

void CsvDoc::addRow(QStringList cells)
{
    document.addLine(cells);
}

void CsvDoc::endTable()
{
    document.addLine(QStringList());
}

QByteArray CsvDoc::content()
{
    return CsvUtils::writeCsvDocument(document, false);
}

void HtmlDoc::begin(QString, QString)
{
    document = QDomDocument(QDomImplementation().createDocumentType(QStringLiteral("HTML"), QString(), QString()));
    QDomElement html = XmlUtils::createElement(document, document, QStringLiteral("html"));
    QDomElement head = XmlUtils::createElement(document, html, QStringLiteral("head"));
    XmlUtils::createAttributeElement(
        document, head, QStringLiteral("meta"), QStringLiteral("charset"), QStringLiteral("UTF-8"));
    XmlUtils::createTextContainingElement(
        document, head, QStringLiteral("title"), QStringLiteral("QORM Storage Capabilities"));
    QDomElement style = XmlUtils::createAttributeElement(
        document, head, QStringLiteral("style"), QStringLiteral("type"), QStringLiteral("text/css"));
    XmlUtils::appendText(document, style, kStyle);
    body = XmlUtils::createElement(document, html, QStringLiteral("body"));
    XmlUtils::createTextContainingElement(
        document, body, QStringLiteral("h3"), QStringLiteral("QORM Storage Capabilities"));
}

void HtmlDoc::beginTable(QString title, QStringList headings)
{
    if (!title.isEmpty())
        XmlUtils::createTextContainingElement(document, body, QStringLiteral("h4"), title);
    table = XmlUtils::createElement(document, body, QStringLiteral("table"));
    QDomElement row = XmlUtils::createElement(document, table, QStringLiteral("tr"));
    for (const QString &heading : headings)
        XmlUtils::createTextContainingElement(document, row, QStringLiteral("th"), heading);
}

void HtmlDoc::addRow(QStringList cells)
{
    QDomElement row = XmlUtils::createElement(document, table, QStringLiteral("tr"));
    for (const QString &cell : cells) {
        QDomElement element = XmlUtils::createTextContainingElement(document, row, QStringLiteral("td"), cell);
        if (cell == QLatin1String("True"))
            element.setAttribute(QStringLiteral("supported"), QStringLiteral("true"));
        else if (cell == QLatin1String("False"))
            element.setAttribute(QStringLiteral("supported"), QStringLiteral("false"));
    }
}

void HtmlDoc::endTable()
{
    table = QDomElement();
}

QByteArray HtmlDoc::content()
{
    return XmlUtils::documentBytes(document);
}

} // namespace CapabilityReport

} // namespace Qorm
