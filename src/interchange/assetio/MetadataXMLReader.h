#pragma once

#include "interchange/assetio/MetadataReader.h"

#include <QAbstractXmlReceiver>
#include <QHash>
#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>
#include <QXmlItem>
#include <QXmlNamePool>

#include <functional>

class QXmlQuery;

namespace AssetIO {

// The reader of XML sidecars: each field mapping's match rule becomes an XQuery over the document,
// with the namespaces the document declares. Queries read only the document the reader binds: other
// documents, files and URLs named in a rule are refused, and so are rules that could run without
// end (Qorm::XPathCheck::ruleError) and documents that break the XML bounds
// (XmlUtils::boundedBytes, which the engine reads). Each query text is compiled once per reader and
// run over every document the reader focuses, so one import compiles a mapping's queries once.
class MetadataXMLReader : public MetadataReader
{
public:
    // Collects what a query delivers: the text nodes of the selected elements (their whole
    // subtrees) and, apart, the attribute values. Atomic results are not received.
    class MetadataXmlReceiver : public QAbstractXmlReceiver
    {
    public:
        void startElement(const QXmlName &) override { }
        void endElement() override { }
        void attribute(const QXmlName &name, const QStringRef &value) override;
        void comment(const QString &) override { }
        void characters(const QStringRef &value) override;
        void startDocument() override { }
        void endDocument() override { }
        void processingInstruction(const QXmlName &, const QString &) override { }
        void atomicValue(const QVariant &) override { }
        void namespaceBinding(const QXmlName &) override { }
        void startOfSequence() override { }
        void endOfSequence() override { }

        // The element texts, else the attribute values.
        QStringList results() const { return elementTexts.isEmpty() ? attributeTexts : elementTexts; }

        QStringList elementTexts;
        QStringList attributeTexts;
    };

    using MetadataReader::MetadataReader;

    AssetMetaData scan(QIODevice *device, bool strict) override;
    // Not a source of XML: a default record.
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    // Whether the mapping's content match rule selects something in the document.
    bool isSidecar(QIODevice *device) override;
    // A query focused on the device's document (read from its position on), with the guards
    // every query of this reader runs under; null when the document cannot be focused. Made
    // with focusedQuery.
    virtual QSharedPointer<QXmlQuery> focus(QIODevice *device);

    // A narrower start for some of the queries: the document's namespaces (known, so the
    // document is not read for them) and, per converted expression, the nodes from which the
    // relative expression it sets gives, run from each in turn, what the expression gives over
    // the whole document; none where only the whole document can answer. Nodes of one group (a
    // name for the set) share their evaluations.
    struct PartFocus
    {
        QMap<QString, QString> namespaces;
        std::function<QVector<QXmlItem>(const QString &expression, QString *relative, QString *group)> nodesFor;
    };

    AssetMetaData scanFieldMappings(QIODevice *device, bool strict, AssetMetaData record,
        const Qorm::MetadataMapping &mapping, const PartFocus *part = nullptr);
    // Prefix to URI of every namespace the document declares (the default one under "").
    QMap<QString, QString> collectNamespaces(QIODevice *device);
    static QMap<QString, QString> collectNamespaces(const QByteArray &bytes);
    QString convertMatch(const QString &match);
    QString convertSimpleMatch(const QString &match);
    QString buildQuery(const QString &expression, const QMap<QString, QString> &namespaces);
    // One text of several results, as the rule's string() or string-join() asks; null when they
    // cannot be combined.
    QString combineMatches(const QStringList &values, const QString &match);

    // A query that resolves only the document it is focused on and makes no network or file
    // request of its own.
    static QSharedPointer<QXmlQuery> guardedQuery(const QXmlNamePool &namePool = QXmlNamePool());
    // A guarded query of the name pool focused on the document of the bytes (which it keeps);
    // null, with the reason when it is one of the bounds, when the document cannot be focused.
    static QSharedPointer<QXmlQuery> focusedQuery(
        const QXmlNamePool &namePool, const QByteArray &bytes, QString *error = nullptr);
    // The name pool of every query this reader makes: a compiled query runs over documents of
    // the same pool only.
    QXmlNamePool namePool() const { return m_namePool; }
    // The document node a query made by focusedQuery is focused on, and the namespaces its
    // document declares (as collectNamespaces has them).
    static QXmlItem focusItem(const QXmlQuery &focused);
    static QMap<QString, QString> documentNamespaces(const QXmlQuery &focused);

protected:
    // The query of the text compiled once (for the kind of node the focus is) and focused on it.
    QXmlQuery *compiled(const QXmlItem &focus, const QString &text);

private:
    struct PlannedField;
    // Runs the valid queries of each source as one evaluation, each field taking its own part.
    void evaluateTogether(QVector<PlannedField> &planned, const QMap<QString, QString> &namespaces);

    QXmlNamePool m_namePool;
    QHash<QString, QSharedPointer<QXmlQuery>> m_compiled;
    // Why the last focus failed, when a bound refused the document.
    QString m_focusError;
};

QStringList removeWhiteSpaceOnlyStrings(const QStringList &values);

// The derived XML readers of the format-specific mappings share this class.
class MetadataXMLExtendedReader : public MetadataXMLReader
{
public:
    using MetadataXMLReader::MetadataXMLReader;
};

} // namespace AssetIO
