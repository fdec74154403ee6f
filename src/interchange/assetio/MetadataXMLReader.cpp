/*
 * Runs the match rules of a metadata mapping as XQuery over an XML document and stores the values
 * found in an AssetMetaData record. A scan bounds the bytes, loads them into a FocusedQuery, and
 * turns each rule into an expression with convertMatch and into a full query text with buildQuery.
 * Fields that read the same nodes are first tried as one evaluation by evaluateTogether and
 * otherwise run singly; combineMatches then reduces several results to one text. Scans and
 * isSidecar share one name pool and one cache of compiled queries, and a cached query has one
 * focus at a time, so it is focused again before it runs.
 */
#include "interchange/assetio/MetadataXMLReader.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MappingValues.h"
#include "records/mappings/XPathCheck.h"
#include "util/documents/XmlUtils.h"

#include <QAbstractMessageHandler>
#include <QAbstractUriResolver>
#include <QAbstractXmlNodeModel>
#include <QBuffer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlQuery>
#include <QXmlResultItems>
#include <QXmlStreamReader>

namespace AssetIO {

namespace {

// The URI under which a query focused on a device holds that device's document.
const QString boundDocumentPrefix = QStringLiteral("tag:trolltech.com,2007:QtXmlPatterns:QIODeviceVariable:");

// Match rules come from mappings stored on the server and run over every candidate file, and
// XQuery's doc(), doc-available() and collection() would read any local file or URL they name:
// only the document the reader bound itself is resolved.
class BoundDocumentResolver : public QAbstractUriResolver
{
public:
    QUrl resolve(const QUrl &relative, const QUrl &baseURI) const override
    {
        Q_UNUSED(baseURI)
        if (relative.toString().startsWith(boundDocumentPrefix))
            return relative;
        qCWarning(lcLibrary).noquote() << "MetadataXMLReader: refused to read" << relative.toString();
        // A default-constructed URL tells the engine that the URI was not accepted, so the load
        // fails inside the query instead of falling back to the relative URI.
        return QUrl();
    }
};

// Whatever a query still asks of the network (or of files through it) is refused without a
// request being made.
class RefusingNetworkAccess : public QNetworkAccessManager
{
protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        Q_UNUSED(data)
        qCWarning(lcLibrary).noquote() << "MetadataXMLReader: refused request for" << request.url().toString();
        // The base class is still called so that the engine gets a real reply object, which fails
        // because no handler knows the scheme. The requested URL and the body are dropped here.
        return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl(QStringLiteral("refused:"))));
    }
};

// The query engine's own messages go to this library's log rather than straight to stderr.
class QueryMessages : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
        const QSourceLocation &sourceLocation) override
    {
        Q_UNUSED(sourceLocation)
        QString text = description;
        // The engine words its messages as XHTML; with the tags removed, "<p>Unknown <b>x</b></p>"
        // is logged as "Unknown x".
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        if (type == QtDebugMsg)
            qCDebug(lcLibrary).noquote() << "MetadataXMLReader query:" << text << identifier.fragment();
        else
            qCWarning(lcLibrary).noquote() << "MetadataXMLReader query:" << text << identifier.fragment();
    }
};

class GuardedQuery : public QXmlQuery
{
public:
    explicit GuardedQuery(const QXmlNamePool &namePool)
        : QXmlQuery(namePool)
    {
        // The setters keep plain pointers and take no ownership, so the three helpers are members
        // and live as long as the query that uses them.
        setUriResolver(&m_resolver);
        setNetworkAccessManager(&m_network);
        setMessageHandler(&m_messages);
    }

private:
    BoundDocumentResolver m_resolver;
    RefusingNetworkAccess m_network;
    QueryMessages m_messages;
};

// A guarded query focused on a document it holds: the bytes, the device the engine read them
// from, and the document node that queries of the same name pool take as their focus.
class FocusedQuery : public GuardedQuery
{
public:
    // The bytes are loaded through a bound variable, which the engine gives a URI under
    // boundDocumentPrefix, the one prefix BoundDocumentResolver lets through. The buffer has to be
    // open before it is bound. If loading fails, item_ stays null, and focusedQuery tests that.
    FocusedQuery(const QXmlNamePool &namePool, const QByteArray &bytes, const QMap<QString, QString> &namespaces)
        : GuardedQuery(namePool)
        , namespaces_(namespaces)
        , m_bytes(bytes)
    {
        m_buffer.setData(m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        bindVariable(QStringLiteral("document"), &m_buffer);
        setQuery(QStringLiteral("doc($document)"));
        QXmlResultItems items;
        if (isValid())
            evaluateTo(&items);
        // Evaluation is lazy, so an XML error may only show once the first item is pulled;
        // hasError is therefore asked after next().
        const QXmlItem item = items.next();
        if (!item.isNull() && !items.hasError()) {
            item_ = item;
            setFocus(item_);
        }
    }

    // The node belongs to the document this query has loaded, so the query must stay alive for as
    // long as the node serves as a focus elsewhere.
    QXmlItem item_;
    QMap<QString, QString> namespaces_;

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
};

// The text of an XQuery string literal (in double quotes) that holds the text.
QString stringLiteralContent(QString text)
{
    // In an XQuery literal an ampersand starts a reference and a quote ends the text, so a&b"c
    // becomes a&amp;b""c.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return text;
}

// Thrown and caught within scanFieldMappings, where the text becomes a warning of the returned
// record.
struct ScanFailure
{
    QString text;
};

// The target of the processing instructions that part what one evaluation of several queries
// delivers: sent between them, at the top of the result, never inside a node.
const QString boundaryTarget = QStringLiteral("zuredi-field-boundary");

// What MetadataXmlReceiver collects, for each query of a joint evaluation.
class JointReceiver : public QAbstractXmlReceiver
{
public:
    // Starting with one part means parts.last() is valid before any boundary arrives, and that n
    // queries parted by n - 1 boundaries end as n parts.
    explicit JointReceiver(const QXmlNamePool &namePool)
        : parts(1)
        , m_namePool(namePool)
    {
    }

    // The depth counts open elements and documents, so that a processing instruction copied from
    // inside a selected node is not taken for a boundary.
    void startElement(const QXmlName &) override { ++m_depth; }
    void endElement() override { --m_depth; }
    void attribute(const QXmlName &, const QStringRef &value) override { parts.last().second.append(value.toString()); }
    void comment(const QString &) override { }
    void characters(const QStringRef &value) override { parts.last().first.append(value.toString()); }
    void startDocument() override { ++m_depth; }
    void endDocument() override { --m_depth; }
    void processingInstruction(const QXmlName &target, const QString &) override
    {
        // A rule that itself delivers such an instruction at the top level adds a part too many;
        // evaluateTogether sees the wrong count and gives up the joint run.
        if (m_depth == 0 && target.localName(m_namePool) == boundaryTarget)
            parts.append(QPair<QStringList, QStringList>());
    }
    // Ignored as in MetadataXmlReceiver, so a field gets the same results from a joint run as from
    // a run of its own.
    void atomicValue(const QVariant &) override { }
    void namespaceBinding(const QXmlName &) override { }
    void startOfSequence() override { }
    void endOfSequence() override { }

    // Element texts and attribute values per query.
    QVector<QPair<QStringList, QStringList>> parts;

private:
    QXmlNamePool m_namePool;
    int m_depth = 0;
};

} // namespace

// What one field mapping will run, kept at the same index as the mapping in its list. The query is
// owned by m_compiled and may be shared by fields with the same text; it stays null for a field
// without a mapping or with a refused rule.
struct MetadataXMLReader::PlannedField
{
    QString refused;
    QXmlQuery *query = nullptr;
    QString expression;
    // The nodes the query runs from (the document alone, or the part's), and their group.
    QVector<QXmlItem> focus;
    // An empty group means the whole document.
    QString group;
    bool evaluated = false;
    QStringList results;
};

// The cast is unchecked: the argument must come from focusedQuery. A query from guardedQuery or
// compiled has no such member, and reading it would be undefined behaviour.
QXmlItem MetadataXMLReader::focusItem(const QXmlQuery &focused)
{
    return static_cast<const FocusedQuery &>(focused).item_;
}

QMap<QString, QString> MetadataXMLReader::documentNamespaces(const QXmlQuery &focused)
{
    return static_cast<const FocusedQuery &>(focused).namespaces_;
}

// Purely a shortcut: a field it cannot answer keeps evaluated false and is run alone by
// scanFieldMappings, which also reports its failure. Fields of a group must have the same focus
// nodes, as only those of the first field are used.
void MetadataXMLReader::evaluateTogether(QVector<PlannedField> &planned, const QMap<QString, QString> &namespaces)
{
    QHash<QString, QVector<int>> byGroup;
    QStringList groups;
    for (int i = 0; i < planned.size(); ++i) {
        const PlannedField &plan = planned.at(i);
        // One query that does not compile would make the joint text invalid for its whole group,
        // so it is left out.
        if (!plan.query || !plan.query->isValid())
            continue;
        if (!byGroup.contains(plan.group))
            groups.append(plan.group);
        byGroup[plan.group].append(i);
    }
    // Two fields //a and //b become (//a), the boundary instruction, (//b), as one comma sequence.
    // The parentheses keep each rule a single operand even if it contains commas.
    const QString separator = QStringLiteral(",\nprocessing-instruction %1 {\"\"},\n").arg(boundaryTarget);
    for (const QString &group : qAsConst(groups)) {
        const QVector<int> &fields = byGroup.value(group);
        const QVector<QXmlItem> &focus = planned.at(fields.constFirst()).focus;
        // A single field gains nothing from a joint text, which would only be compiled in addition
        // to its own.
        if (fields.size() < 2 || focus.isEmpty())
            continue;
        QStringList parts;
        for (const int field : fields)
            parts << QLatin1Char('(') + planned.at(field).expression + QStringLiteral("\n)");
        const QString text = buildQuery(parts.join(separator), namespaces);
        QVector<QPair<QStringList, QStringList>> joined(fields.size());
        bool done = true;
        for (const QXmlItem &item : focus) {
            QXmlQuery *const joint = compiled(item, text);
            JointReceiver receiver(m_namePool);
            // One bad node or part count discards the group's results from every node; a partly
            // filled set must not reach the fields, since they would then not be run again.
            if (!joint->isValid() || !joint->evaluateTo(&receiver) || receiver.parts.size() != fields.size()) {
                done = false;
                break;
            }
            for (int k = 0; k < fields.size(); ++k) {
                joined[k].first += receiver.parts.at(k).first;
                joined[k].second += receiver.parts.at(k).second;
            }
        }
        if (!done)
            continue;
        for (int k = 0; k < fields.size(); ++k) {
            planned[fields.at(k)].evaluated = true;
            // The choice between texts and attributes is made after the results of all nodes are
            // merged, just as one MetadataXmlReceiver filled from several nodes would make it.
            planned[fields.at(k)].results = joined.at(k).first.isEmpty() ? joined.at(k).second : joined.at(k).first;
        }
    }
}

// Also called for the attributes of a selected element and its descendants. For a selected <clip
// id="7"/>, which has no text, results() therefore gives "7"; with any text inside, the attributes
// are passed over.
void MetadataXMLReader::MetadataXmlReceiver::attribute(const QXmlName &name, const QStringRef &value)
{
    Q_UNUSED(name)
    attributeTexts.append(value.toString());
}

// Each text node is an entry of its own: selecting a in <a>x<b>y</b></a> gives "x" and "y", which
// combineMatches must then join.
void MetadataXMLReader::MetadataXmlReceiver::characters(const QStringRef &value)
{
    elementTexts.append(value.toString());
}

QSharedPointer<QXmlQuery> MetadataXMLReader::guardedQuery(const QXmlNamePool &namePool)
{
    // The shared pointer is built from a GuardedQuery pointer and so deletes it as that type,
    // which matters because QXmlQuery has no virtual destructor.
    return QSharedPointer<QXmlQuery>(new GuardedQuery(namePool));
}

QSharedPointer<QXmlQuery> MetadataXMLReader::focusedQuery(
    const QXmlNamePool &namePool, const QByteArray &bytes, QString *error)
{
    // The engine recurses per level (building, and handing a matched node over) and expands
    // entities without a limit of its own, and its reader compares the attributes of an element
    // pairwise. The engine reads only bytes: it is given those that read as the characters the
    // bounds were taken on. A pass over them takes the namespaces.
    QString bounds;
    const QByteArray readable = XmlUtils::boundedBytes(bytes, &bounds);
    QMap<QString, QString> namespaces;
    if (bounds.isEmpty()) {
        QXmlStreamReader reader(readable);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            // A prefix declared more than once keeps its last URI: with a default namespace urn:a
            // on the root and urn:b on a later child, rules see urn:b. Malformed XML ends the loop
            // early, and the engine's own load then fails below.
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations())
                namespaces.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
        }
    }
    if (!bounds.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "MetadataXMLReader: the document is not read:" << bounds;
        if (error)
            *error = bounds;
        return {};
    }
    QSharedPointer<FocusedQuery> query(new FocusedQuery(namePool, readable, namespaces));
    // No reason is set here, so a null result with an empty error means that the engine could not
    // load the document rather than that a bound was broken.
    if (query->item_.isNull())
        return {};
    return query;
}

// The returned pointer is owned by the cache and is valid while the entry exists. Asking for the
// same text again moves the focus of that same object, so callers call this right before
// evaluating instead of relying on an earlier focus.
QXmlQuery *MetadataXMLReader::compiled(const QXmlItem &focus, const QString &text)
{
    // The focus is given before the text: its kind is part of the compiled query.
    const QXmlNodeModelIndex node = focus.toNodeModelIndex();
    const bool document = node.model() && node.model()->kind(node) == QXmlNodeModelIndex::Document;
    // The leading letter keeps apart two compilations of one text, one for a document node and one
    // for any other node. A text that does not compile is cached too and stays invalid.
    QSharedPointer<QXmlQuery> &query = m_compiled[(document ? QLatin1Char('d') : QLatin1Char('e')) + text];
    if (!query) {
        query = guardedQuery(m_namePool);
        query->setFocus(focus);
        query->setQuery(text, QUrl());
    } else {
        query->setFocus(focus);
    }
    return query.data();
}

AssetMetaData MetadataXMLReader::scan(QIODevice *device, bool strict)
{
    // The record is passed by value, so the fields are stored into a copy of assetMetaData.
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataXMLReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    Q_UNUSED(values)
    Q_UNUSED(strict)
    return AssetMetaData();
}

QSharedPointer<QXmlQuery> MetadataXMLReader::focus(QIODevice *device)
{
    // Cleared first, so that a failure without a reason does not report the one from an earlier
    // document.
    m_focusError.clear();
    if (!device)
        return {};
    return focusedQuery(m_namePool, device->readAll(), &m_focusError);
}

QMap<QString, QString> MetadataXMLReader::collectNamespaces(QIODevice *device)
{
    if (!device)
        return {};
    return collectNamespaces(device->readAll());
}

QMap<QString, QString> MetadataXMLReader::collectNamespaces(const QByteArray &bytes)
{
    QMap<QString, QString> namespaces;
    QXmlStreamReader reader;
    // The same bounds as in focusedQuery apply; on an error the loop ends and the namespaces seen
    // so far are returned.
    XmlUtils::addBoundedData(reader, bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations())
                namespaces.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
        }
    }
    return namespaces;
}

// Strips string() and string-join() down to their path, because they would deliver atomic values,
// which the receivers ignore; combineMatches reads the original rule again to do the joining.
QString MetadataXMLReader::convertMatch(const QString &match)
{
    const QString rule = match.trimmed();
    // Tested before "string", which is a prefix of it. From string-join(//Note, "; ") the text
    // before the first comma is string-join(//Note, and what follows its last parenthesis is
    // //Note.
    if (rule.startsWith(QLatin1String("string-join"))) {
        const QString head = rule.section(QLatin1Char(','), 0, 0);
        return head.mid(head.lastIndexOf(QLatin1Char('(')) + 1);
    }
    // string(//Title) gives //Title.
    if (rule.startsWith(QLatin1String("string"))) {
        const QString tail = rule.mid(rule.lastIndexOf(QLatin1Char('(')) + 1);
        return tail.section(QLatin1Char(')'), 0, 0);
    }
    if (rule.startsWith(QLatin1Char('/')))
        return rule;
    return convertSimpleMatch(rule);
}

// Builds a path from the short form, in which colon, equals sign and space all separate parts and
// repeated separators count once. The number of parts alone decides the meaning.
QString MetadataXMLReader::convertSimpleMatch(const QString &match)
{
    QString spaced = match;
    spaced.replace(QLatin1Char(':'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('='), QLatin1Char(' '));
    const QStringList t = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    switch (t.size()) {
    case 1:
        return QStringLiteral("//%1").arg(t.at(0));
    case 2:
        // Clip:Name gives //Clip/@Name.
        return QStringLiteral("//%1/@%2").arg(t.at(0), t.at(1));
    case 3:
        // Clip Kind=2 gives //Clip[@Kind=2]. The value is inserted as written, so a text value
        // needs its quotes in the rule.
        return QStringLiteral("//%1[@%2=%3]").arg(t.at(0), t.at(1), t.at(2));
    case 4:
        // The wanted attribute comes second and the condition last: Clip:Name Kind=2 gives
        // //Clip[@Kind=2]/@Name.
        return QStringLiteral("//%1[@%2=%3]/@%4").arg(t.at(0), t.at(2), t.at(3), t.at(1));
    case 5:
        return QStringLiteral("//%1[@%2=%3]/@%4").arg(t.at(0), t.at(1), t.at(2), t.at(3));
    default:
        return spaced;
    }
}

QString MetadataXMLReader::buildQuery(const QString &expression, const QMap<QString, QString> &namespaces)
{
    QString prologue;
    // The map is sorted by prefix, so documents with equal declarations get the same text and
    // reuse the compiled query.
    for (auto it = namespaces.constBegin(); it != namespaces.constEnd(); ++it) {
        const QString uri = stringLiteralContent(it.value());
        // With this declaration an unprefixed element name such as Clip matches in the document's
        // default namespace; unprefixed attribute names stay in no namespace.
        if (it.key().isEmpty())
            prologue += QStringLiteral("declare default element namespace \"%1\";\n").arg(uri);
        else
            prologue += QStringLiteral("declare namespace %1 = \"%2\";\n").arg(it.key(), uri);
    }
    return prologue + expression;
}

// A null result means that the values cannot be combined, and scanFieldMappings then skips the
// field. A single value is returned untouched, whatever the rule says.
QString MetadataXMLReader::combineMatches(const QStringList &values, const QString &match)
{
    if (values.isEmpty())
        return QString();
    if (values.size() == 1)
        return values.constFirst();
    const QString rule = match.trimmed();
    // Indented markup delivers the line breaks between child elements as texts, which would
    // otherwise be joined in as values.
    const QStringList remaining = removeWhiteSpaceOnlyStrings(values);
    const auto joined = [&remaining](const QString &separator) {
        return remaining.isEmpty() ? QString() : remaining.join(separator);
    };
    if (rule.startsWith(QLatin1String("string-join"))) {
        const QStringList pieces = rule.split(QLatin1Char('"'));
        // Splitting string-join(//Note, "; ") at the quotes gives three pieces with the separator
        // last but one, so "A" and "B" become "A; B". Two pieces or fewer mean no quoted
        // separator.
        if (pieces.size() <= 2)
            return QString();
        return joined(pieces.at(pieces.size() - 2));
    }
    // string() joins with nothing between: "x" and "y" give "xy".
    if (rule.startsWith(QLatin1String("string")))
        return joined(QString());
    return QString();
}

// Works in two passes: the first plans and compiles each field's query, the second fetches,
// combines and stores the values in mapping order. A field without a match is skipped, but a
// refused, invalid or failing query or a value that cannot be stored ends the scan.
AssetMetaData MetadataXMLReader::scanFieldMappings(
    QIODevice *device, bool strict, AssetMetaData record, const Qorm::MetadataMapping &mapping, const PartFocus *part)
{
    if (mapping.fieldMappingList().isEmpty()) {
        qCDebug(lcLibrary) << "MetadataXMLReader - no field mappings defined";
        return record;
    }
    if (!device) {
        qCWarning(lcLibrary) << "MetadataXMLReader::focus failed";
        record.warnings.append(QObject::tr("Unable to parse file"));
        return record;
    }
    // The whole document is focused only when some rule needs more than the narrower source; its
    // namespaces come with the focus.
    QSharedPointer<QXmlQuery> query;
    const auto wholeDocument = [&]() -> bool {
        if (!query) {
            // An earlier reader may have left the device at its end, and focus reads from the
            // current position.
            device->seek(0);
            query = focus(device);
        }
        return bool(query);
    };
    const auto unfocused = [&]() {
        qCWarning(lcLibrary) << "MetadataXMLReader::focus failed";
        AssetMetaData start = record;
        start.warnings.append(m_focusError.isEmpty() ? QObject::tr("Unable to parse file")
                                                     : QObject::tr("Unable to parse file: %1").arg(m_focusError));
        refused = m_focusError;
        return start;
    };
    // With a part, loading waits until some rule has no nodes in it; without one, the namespaces
    // are already needed from the document here.
    if (!part && !wholeDocument())
        return unfocused();
    const QMap<QString, QString> namespaces = part ? part->namespaces : documentNamespaces(*query);
    qCDebug(lcLibrary) << "MetadataXMLReader - namespace:" << namespaces;

    // Each field's query and the source it runs over; the queries over one source then run as
    // one evaluation (the engine's set-up per evaluation outweighs a path's own work), and a field
    // runs alone when that fails.
    const QList<Qorm::MetadataFieldMapping> fieldMappings = mapping.fieldMappingList();
    QVector<PlannedField> planned(fieldMappings.size());
    for (int i = 0; i < fieldMappings.size(); ++i) {
        PlannedField &plan = planned[i];
        if (!fieldMappings.at(i).hasMapping())
            continue;
        const QString expression = convertMatch(fieldMappings.at(i).match());
        // Checked before compiling, but only recorded, so that the warning comes from the first
        // failing field in mapping order.
        plan.refused = Qorm::XPathCheck::ruleError(expression);
        if (!plan.refused.isEmpty())
            continue;
        if (part && part->nodesFor)
            plan.focus = part->nodesFor(expression, &plan.expression, &plan.group);
        // Overwrites whatever nodesFor set. The whole document takes the empty group, so a part's
        // groups need names that are not empty, or fields with different nodes would be evaluated
        // together.
        if (plan.focus.isEmpty()) {
            if (!wholeDocument())
                return unfocused();
            plan.expression = expression;
            plan.focus = {focusItem(*query)};
            plan.group.clear();
        }
        plan.query = compiled(plan.focus.constFirst(), buildQuery(plan.expression, namespaces));
    }
    evaluateTogether(planned, namespaces);

    QList<Qorm::MetadataFieldMapping> scanned;
    bool failed = false;
    try {
        for (int i = 0; i < fieldMappings.size(); ++i) {
            const Qorm::MetadataFieldMapping &fieldMapping = fieldMappings.at(i);
            const QString match = fieldMapping.match();
            qCDebug(lcLibrary) << "MetadataXMLReader: field mapping:" << match << fieldMapping.customField()
                               << int(fieldMapping.fixedField());
            if (!fieldMapping.hasMapping())
                continue;
            const PlannedField &plan = planned.at(i);
            if (!plan.refused.isEmpty())
                throw ScanFailure {
                    QObject::tr("Unable to perform query for ") + match + QStringLiteral(": ") + plan.refused};
            qCDebug(lcLibrary) << "MetadataXMLReader converted match:" << plan.expression;
            // The pointer is set here: the fields for which it stays null were skipped or have
            // thrown above.
            if (!plan.query->isValid())
                throw ScanFailure {QObject::tr("Unable to perform query for ") + match};
            MetadataXmlReceiver receiver;
            for (int k = 0; !plan.evaluated && k < plan.focus.size(); ++k) {
                // Fetched again for every node because a later field with the same text, or the
                // joint run, may have moved the focus since planning. One receiver gathers the
                // results of all nodes.
                QXmlQuery *const query = compiled(plan.focus.at(k), buildQuery(plan.expression, namespaces));
                if (!query->evaluateTo(&receiver))
                    throw ScanFailure {QObject::tr("Failed to evaluate Xml Query for ") + match};
            }
            const QStringList results = plan.evaluated ? plan.results : receiver.results();
            if (results.isEmpty()) {
                qCDebug(lcLibrary) << "MetadataXMLReader failed to find match for" << match;
                continue;
            }
            const QString value = combineMatches(results, match);
            if (value.isNull()) {
                qCWarning(lcLibrary) << "MetadataXMLReader failed to combine matches for" << match << results;
                continue;
            }
            qCDebug(lcLibrary) << "MetadataXMLReader: setting value of " << match << "to" << value;
            if (!storeValue(fieldMapping, value, record, strict)) {
                throw ScanFailure {
                    QObject::tr("Incorrect sample value (%1) for %2 - expected value of type %3")
                        .arg(value, match,
                            fieldMapping.type() ? QString::fromLatin1(QMetaType::typeName(fieldMapping.type()))
                                                : QString())};
            }
            // Only a stored value gets this far; the copy carries it as the sample value, and the
            // mapping itself is unchanged.
            Qorm::MetadataFieldMapping found = fieldMapping;
            found.setSampleValueAsString(value, true);
            scanned.append(found);
        }
    } catch (const ScanFailure &failure) {
        record.warnings.append(failure.text);
        failed = true;
    }
    if (!record.warnings.isEmpty())
        qCDebug(lcLibrary) << "MetadataXMLReader warnings:" << record.warnings.join(QLatin1Char('\n'));
    if (failed) {
        // Values stored before the failure are discarded, so the caller never gets a half-filled
        // record, and scannedFieldMappings keeps its previous content.
        AssetMetaData failedRecord;
        failedRecord.warnings = record.warnings;
        return failedRecord;
    }
    scannedFieldMappings = scanned;
    return record;
}

bool MetadataXMLReader::isSidecar(QIODevice *device)
{
    if (!device)
        return false;
    const QByteArray bytes = device->readAll();
    // Rewound before any of the early returns, so that a scan can read the same device next.
    device->seek(0);
    const QString rule = mapping.contentMatchRule();
    if (rule.trimmed().isEmpty())
        return false;
    const QString refused = Qorm::XPathCheck::ruleError(rule);
    if (!refused.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "MetadataXMLReader: the content rule of" << mapping.name()
                                       << "is not run:" << refused;
        return false;
    }
    const QSharedPointer<QXmlQuery> focused = focusedQuery(m_namePool, bytes);
    if (!focused)
        return false;
    // The rule is run as written, without convertMatch, so the short form is not expanded here.
    // The focused query must outlive this evaluation, as it holds the document.
    QXmlQuery *const query = compiled(focusItem(*focused), buildQuery(rule, documentNamespaces(*focused)));
    if (!query->isValid())
        return false;
    QXmlResultItems items;
    query->evaluateTo(&items);
    // One delivered item is enough, and a path without a match delivers none. The item is pulled
    // first because a lazy evaluation may only fail then.
    return !items.next().isNull() && !items.hasError();
}

// Kept values stay in order and untrimmed: "A", "\n " and " B" give "A" and " B".
QStringList removeWhiteSpaceOnlyStrings(const QStringList &values)
{
    QStringList kept;
    for (const QString &value : values) {
        if (!value.trimmed().isEmpty())
            kept.append(value);
    }
    return kept;
}

} // namespace AssetIO
