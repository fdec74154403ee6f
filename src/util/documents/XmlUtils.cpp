#include "util/documents/XmlUtils.h"
#include "LibraryLogging.h"

#include "util/documents/DomWriter.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QTextCodec>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <unicode/ucnv.h>

namespace XmlUtils {

namespace {

bool isDeclaration(const QDomNode &node)
{
    return node.isProcessingInstruction() && node.toProcessingInstruction().target() == QLatin1String("xml");
}

// The document serialised as UTF-8 with an indentation of 4, without an XML declaration
// the document may hold from parsing: the callers write their own, and a second one would
// make the output ill-formed. Written through a UTF-8 stream: QDom otherwise asks the codec
// the document declares, once per character, whether it encodes it, which takes tens of
// seconds for a document of millions of characters declared UTF-7. QDom writing through a
// stream's own codec leaves the document type out, and every node before an XML declaration
// that is not the first node: the type is written here, and such a document (which no reader
// made) the slow way. The nodes are written as QDom writes them, in time linear in their text.
QByteArray serialise(const QDomDocument &document)
{
    bool declarationFirst = true;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node != document.firstChild() && isDeclaration(node))
            declarationFirst = false;
    }
    if (declarationFirst && DomWriter::writes(document)) {
        QByteArray bytes;
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        document.doctype().save(stream, 4);
        const QDomNode first = document.firstChild();
        DomWriter::writeFrom(stream, isDeclaration(first) ? first.nextSibling() : first);
        stream.flush();
        return bytes;
    }
    if (declarationFirst) {
        QByteArray bytes;
        {
            QTextStream stream(&bytes, QIODevice::WriteOnly);
            stream.setCodec("UTF-8");
            document.doctype().save(stream, 4);
        }
        QByteArray body;
        {
            QTextStream stream(&body, QIODevice::WriteOnly);
            stream.setCodec("UTF-8");
            document.save(stream, 4, QDomNode::EncodingFromTextStream);
        }
        const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        if (body.startsWith(declaration))
            body.remove(0, declaration.size());
        return bytes + body;
    }
    QByteArray bytes = document.toByteArray(4);
    const QDomNode first = document.firstChild();
    if (isDeclaration(first) && bytes.startsWith("<?xml")) {
        const int end = bytes.indexOf("?>");
        if (end >= 0) {
            int cut = end + 2;
            if (cut < bytes.size() && bytes.at(cut) == '\n')
                ++cut;
            bytes.remove(0, cut);
        }
    }
    return bytes;
}

// Index of the ">" closing a document-type declaration at the start of the bytes; an
// internal subset in brackets and quoted identifiers may hold ">" of their own.
int doctypeEnd(const QByteArray &bytes)
{
    char quoteChar = 0;
    int depth = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoteChar) {
            if (c == quoteChar)
                quoteChar = 0;
        } else if (c == '"' || c == '\'') {
            quoteChar = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth > 0)
                --depth;
        } else if (c == '>' && depth == 0) {
            return i;
        }
    }
    return -1;
}

QString expansionError()
{
    return QObject::tr("The XML document's entities would expand to more than %1 MiB of text.")
        .arg(MaximumEntityText / (1024 * 1024));
}

QString attributesError()
{
    return QObject::tr("The XML document has an element of more than %1 attributes.").arg(MaximumAttributes);
}

QString namespacesError()
{
    return QObject::tr("The XML document has more than %1 namespace declarations in scope at once.")
        .arg(MaximumNamespaces);
}

QString encodingError(const QString &encoding)
{
    return QObject::tr("The XML document is not written in the encoding it declares (%1).").arg(encoding);
}

bool isSpace(uint c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What reading makes of an attribute a default adds, counted as characters of text: making one
// costs Qt's reader about what 32 characters of an entity's text do.
constexpr qint64 DefaultAttributeText = 32;

// The end (at ";") of the reference whose name starts at from; -1 when it is none. A name is
// read to its end however long it is: a reference cut short would go uncounted.
qsizetype referenceEnd(const ushort *d, qsizetype from, qsizetype limit)
{
    for (qsizetype k = from; k < limit; ++k) {
        if (d[k] == ';')
            return k;
        if (isSpace(d[k]) || d[k] == '<' || d[k] == '&')
            return -1;
    }
    return -1;
}

// Whether the name is "xmlns" or has the prefix "xmlns": a namespace declaration.
bool isNamespaceName(const ushort *name, qsizetype length)
{
    static const char xmlns[] = "xmlns:";
    if (length < 5)
        return false;
    for (int k = 0; k < 5; ++k) {
        if (name[k] != ushort(xmlns[k]))
            return false;
    }
    return length == 5 || name[5] == ':';
}

// The XML declaration at the start of a text (after a byte-order mark: three bytes of UTF-8, or
// U+FEFF), read as pairs of a name and a quoted value up to its "?>". Qt's reader takes the same
// pairs from it, or refuses it before it names an encoding: a name is no more than what stops
// at white space, "=", "?", ">" or a quote, and a value runs to its closing quote.
struct Declaration
{
    bool wellFormed = false; // read to its "?>"
    QStringList encodings; // the values named "encoding", as written
    bool reference = false; // an encoding written with "&"
    // Where each encoding's value is, inside its quotes.
    QVector<QPair<qsizetype, qsizetype>> encodingValues;
};

template<typename Char>
Declaration readDeclaration(const Char *d, qsizetype n)
{
    Declaration declaration;
    qsizetype k = 0;
    if (sizeof(Char) == 1 && n >= 3 && uint(d[0]) == 0xEF && uint(d[1]) == 0xBB && uint(d[2]) == 0xBF)
        k = 3;
    else if (sizeof(Char) > 1 && n >= 1 && uint(d[0]) == 0xFEFF)
        k = 1;
    static const char open[] = "<?xml";
    for (int m = 0; m < 5; ++m) {
        if (k + m >= n || uint(d[k + m]) != uint(uchar(open[m])))
            return declaration;
    }
    k += 5;
    if (k >= n || !isSpace(uint(d[k])))
        return declaration;
    const auto skipSpace = [&] {
        while (k < n && isSpace(uint(d[k])))
            ++k;
    };
    const auto isQuote = [&] { return k < n && (d[k] == Char('"') || d[k] == Char('\'')); };
    while (k < n) {
        skipSpace();
        if (k + 1 < n && d[k] == Char('?') && d[k + 1] == Char('>')) {
            declaration.wellFormed = true;
            return declaration;
        }
        const qsizetype name = k;
        while (
            k < n && !isSpace(uint(d[k])) && d[k] != Char('=') && d[k] != Char('?') && d[k] != Char('>') && !isQuote())
            ++k;
        const qsizetype nameEnd = k;
        skipSpace();
        if (nameEnd == name || k >= n || d[k] != Char('='))
            return declaration;
        ++k;
        skipSpace();
        if (!isQuote())
            return declaration;
        const Char quote = d[k];
        const qsizetype value = ++k;
        while (k < n && d[k] != quote)
            ++k;
        if (k >= n)
            return declaration;
        ++k;
        static const char encoding[] = "encoding";
        bool isEncoding = nameEnd - name == 8;
        for (int m = 0; isEncoding && m < 8; ++m)
            isEncoding = uint(d[name + m]) == uint(uchar(encoding[m]));
        if (isEncoding) {
            QString text;
            text.reserve(int(k - 1 - value));
            for (qsizetype m = value; m < k - 1; ++m)
                text += QChar(ushort(d[m]));
            declaration.reference = declaration.reference || text.contains(QLatin1Char('&'));
            declaration.encodings.append(text);
            declaration.encodingValues.append({value, k - 1});
        }
    }
    return declaration;
}

// Whether the name is one an XML declaration may give an encoding: a letter, then letters,
// digits, ".", "_" and "-". Qt's reader refuses any other.
bool isEncodingName(const QString &name)
{
    for (int k = 0; k < name.size(); ++k) {
        const ushort c = name.at(k).unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (k == 0 || !((c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')))
            return false;
    }
    return !name.isEmpty();
}

// The codec of an encoding named by a declaration; null when the name is none or not known.
QTextCodec *codecNamed(const QString &name)
{
    return isEncodingName(name) ? QTextCodec::codecForName(name.toLatin1()) : nullptr;
}

QString unknownEncodingError(const QString &name)
{
    return QObject::tr("The XML document is written in an encoding this program does not read (%1).").arg(name);
}

// Whether the codec's decoder reads the bytes as characters to the last. Qt decodes UTF-8,
// UTF-16, UTF-32, ISO-8859-1 and ISO-8859-15 itself and counts what it cannot decode; every
// other encoding it leaves to ICU, which puts U+FFFD (or U+001A) in place of bytes that are no
// characters and keeps a character cut off at the end to itself, telling neither. ICU is asked
// again here, told to stop at such bytes.
bool decodesWhole(const QTextCodec *codec, const QByteArray &bytes)
{
    switch (codec->mibEnum()) {
    case 4:
    case 106:
    case 111:
    case 1013:
    case 1014:
    case 1015:
    case 1017:
    case 1018:
    case 1019:
        return true;
    default:
        break;
    }
    UErrorCode error = U_ZERO_ERROR;
    const icu::LocalUConverterPointer converter(ucnv_open(codec->name().constData(), &error));
    if (U_FAILURE(error))
        return true; // a decoder of Qt's own
    ucnv_setToUCallBack(converter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error))
        return false;
    UChar units[4096];
    const char *source = bytes.constData();
    const char *const end = source + bytes.size();
    do {
        error = U_ZERO_ERROR;
        UChar *target = units;
        ucnv_toUnicode(converter.getAlias(), &target, units + 4096, &source, end, nullptr, true, &error);
    } while (error == U_BUFFER_OVERFLOW_ERROR);
    return U_SUCCESS(error);
}

// The codec Qt's reader takes from the first four bytes: UTF-32 or UTF-16 by a byte-order mark or
// by a "<" and the zero bytes beside it; null for the rest, which it starts reading as UTF-8.
QTextCodec *wideCodec(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return nullptr;
    const auto c = [&bytes](int k) { return uchar(bytes.at(k)); };
    int mib = 0;
    if ((c(0) == 0 && c(1) == 0 && c(2) == 0xFE && c(3) == 0xFF)
        || (c(0) == 0xFF && c(1) == 0xFE && c(2) == 0 && c(3) == 0))
        mib = 1017; // UTF-32, by its byte-order mark
    else if (c(0) == '<' && c(1) == 0 && c(2) == 0 && c(3) == 0)
        mib = 1019; // UTF-32LE
    else if (c(0) == 0 && c(1) == 0 && c(2) == 0 && c(3) == '<')
        mib = 1018; // UTF-32BE
    else if ((c(0) == 0xFE && c(1) == 0xFF) || (c(0) == 0xFF && c(1) == 0xFE))
        mib = 1015; // UTF-16, by its byte-order mark
    else if (c(0) == '<' && c(1) == 0)
        mib = 1014; // UTF-16LE
    else if (c(0) == 0 && c(1) == '<')
        mib = 1013; // UTF-16BE
    return mib ? QTextCodec::codecForMib(mib) : nullptr;
}

// The width of the code units of UTF-16 and UTF-32 codecs of Qt's own, either order; 0 for others.
int unitWidth(const QTextCodec *codec)
{
    switch (codec->mibEnum()) {
    case 1013:
    case 1014:
    case 1015:
        return 2;
    case 1017:
    case 1018:
    case 1019:
        return 4;
    default:
        return 0;
    }
}

// Whether bytes read in UTF-32 hold a unit of a surrogate's value, which is no character. Qt's
// decoder gives each as that code unit, so that two in a row would read as the character they
// stand for in UTF-16.
bool holdsSurrogateUnits(const QTextCodec *codec, const QByteArray &bytes)
{
    if (unitWidth(codec) != 4)
        return false;
    const uchar *const d = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype units = bytes.size() / 4;
    bool bigEndian = codec->mibEnum() == 1018;
    if (codec->mibEnum() == 1017) {
        const bool markedBig = units > 0 && d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF;
        const bool markedLittle = units > 0 && d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0;
        bigEndian = markedBig || (!markedLittle && QSysInfo::ByteOrder == QSysInfo::BigEndian);
    }
    for (qsizetype k = 0; k < units; ++k) {
        const uchar *const u = d + 4 * k;
        const uint value = bigEndian ? uint(u[0]) << 24 | uint(u[1]) << 16 | uint(u[2]) << 8 | u[3]
                                     : uint(u[3]) << 24 | uint(u[2]) << 16 | uint(u[1]) << 8 | u[0];
        if (value >= 0xD800 && value <= 0xDFFF)
            return true;
    }
    return false;
}

// A start tag as MarkupWalk reads it.
struct StartTag
{
    const ushort *name = nullptr;
    qsizetype nameLength = 0;
    int attributes = 0; // each "=" outside a quoted value
    int namespaces = 0; // of those, the ones named "xmlns" or with the prefix "xmlns"
    bool empty = false; // closed by "/>": it opens no element
};

// The markup of a text read once, without an XML reader: its start tags, end tags and the
// entity references of its character data go to the visitor (startTag(const StartTag &),
// endTag(), reference(name, length)). Markup is told by its opening alone: comments, CDATA
// sections, processing instructions and a document type (internal subset included) are passed
// whole, and an attribute is a "=" outside a quoted value. Each code unit is looked at a bounded
// number of times.
template<typename Visitor>
class MarkupWalk
{
public:
    MarkupWalk(const ushort *data, qsizetype size, Visitor &visitor)
        : d(data)
        , n(size)
        , v(visitor)
    {
    }

    void run()
    {
        while (i < n) {
            if (d[i] == '&') {
                reference();
            } else if (d[i] != '<') {
                ++i;
            } else if (at("<!--")) {
                skipPast("-->", 4);
            } else if (at("<![CDATA[")) {
                skipPast("]]>", 9);
            } else if (at("<?")) {
                skipPast("?>", 2);
            } else if (at("<!DOCTYPE")) {
                skipDoctype();
            } else if (at("</")) {
                // End tags hold no quotes.
                skipPast(">", 2);
                v.endTag();
            } else if (at("<!")) {
                // Any other declaration here is refused by the reader.
                skipPast(">", 2);
            } else {
                startTag();
            }
        }
    }

private:
    bool at(const char *literal) const
    {
        for (qsizetype k = 0; literal[k]; ++k) {
            if (i + k >= n || d[i + k] != ushort(uchar(literal[k])))
                return false;
        }
        return true;
    }

    // Past the next literal from the opening at i, which is `from` long; to the end when none.
    void skipPast(const char *literal, qsizetype from)
    {
        const qsizetype length = qsizetype(qstrlen(literal));
        for (i += from; i < n; ++i) {
            if (at(literal)) {
                i += length;
                return;
            }
        }
    }

    bool isQuote() const { return d[i] == '"' || d[i] == '\''; }

    void skipQuoted()
    {
        const ushort quote = d[i++];
        while (i < n && d[i] != quote)
            ++i;
        if (i < n)
            ++i;
    }

    void skipDoctype()
    {
        for (i += 9; i < n;) {
            if (isQuote()) {
                skipQuoted();
            } else if (d[i] == '[') {
                ++i;
                skipSubset();
            } else if (d[i++] == '>') {
                return;
            }
        }
    }

    // Past the "]" closing the internal subset; quotes inside its comments and processing
    // instructions open no literal.
    void skipSubset()
    {
        while (i < n) {
            if (at("<!--")) {
                skipPast("-->", 4);
            } else if (at("<?")) {
                skipPast("?>", 2);
            } else if (isQuote()) {
                skipQuoted();
            } else if (d[i++] == ']') {
                return;
            }
        }
    }

    void reference()
    {
        const qsizetype from = i + 1;
        const qsizetype end = referenceEnd(d, from, n);
        if (end < 0) {
            ++i;
            return;
        }
        i = end + 1;
        if (end > from && d[from] != '#')
            v.reference(d + from, end - from);
    }

    void startTag()
    {
        StartTag tag;
        const qsizetype name = ++i;
        while (i < n && !isSpace(d[i]) && d[i] != '>' && d[i] != '/' && d[i] != '=' && !isQuote())
            ++i;
        tag.name = d + name;
        tag.nameLength = i - name;
        // The name read last, which an "=" after it gives a value.
        qsizetype token = -1;
        qsizetype tokenEnd = -1;
        ushort last = 0;
        while (i < n) {
            if (isQuote()) {
                last = d[i];
                skipQuoted();
                token = -1;
            } else if (d[i] == '>') {
                ++i;
                tag.empty = last == '/';
                v.startTag(tag);
                return;
            } else if (d[i] == '=') {
                ++i;
                ++tag.attributes;
                if (token >= 0 && isNamespaceName(d + token, tokenEnd - token))
                    ++tag.namespaces;
                token = -1;
                last = '=';
            } else if (isSpace(d[i])) {
                ++i;
            } else {
                token = i;
                while (i < n && !isSpace(d[i]) && d[i] != '=' && d[i] != '>' && !isQuote())
                    ++i;
                tokenEnd = i;
                last = d[i - 1];
            }
        }
    }

    const ushort *d;
    qsizetype n;
    Visitor &v;
    qsizetype i = 0;
};

// The namespace declarations in scope: the open elements that declare some, by their depth.
class Scopes
{
public:
    int inScope() const { return m_inScope; }

    void start(const StartTag &tag, int declarations)
    {
        if (tag.empty)
            return;
        ++m_depth;
        if (declarations > 0) {
            m_open.append({m_depth, declarations});
            m_inScope += declarations;
        }
    }

    void end()
    {
        if (!m_open.isEmpty() && m_open.constLast().first == m_depth) {
            m_inScope -= m_open.constLast().second;
            m_open.removeLast();
        }
        if (m_depth > 0)
            --m_depth;
    }

private:
    qint64 m_depth = 0;
    int m_inScope = 0;
    QVector<QPair<qint64, int>> m_open;
};

// What a document's text makes its reader do, read without an XML reader: the internal DTD
// subset (the value of every general entity, and what the attribute-list declarations give each
// element), then the elements (their attributes, with the defaults they get, and the namespace
// declarations in scope) and the text the entity references and attribute defaults make. Code
// units are compared as they are, so a name reads the same in a declaration and where it is used.
class BoundsScan
{
public:
    explicit BoundsScan(const QString &text)
        : d(text.utf16())
        , n(text.size())
    {
        const bool subset = findSubset();
        if (subset && !readSubset())
            entities = m_error;
        const qsizetype subsetEnd = i;
        if (entities.isEmpty()) {
            const QStringList names = m_entities.keys();
            for (const QString &name : names)
                costOf(name);
            if (m_entityAttributes)
                entities = attributesError();
            else if (m_entityNamespaces)
                entities = namespacesError();
        }

        BodyVisitor body(*this);
        MarkupWalk<BodyVisitor>(d, n, body).run();
        attributes = body.attributes;
        namespaces = body.namespaces;

        if (!entities.isEmpty() || !subset)
            return;
        qint64 total = body.weight;
        for (qsizetype k = subsetEnd; k < n && total <= MaximumEntityText && !m_entities.isEmpty(); ++k) {
            if (d[k] != '&')
                continue;
            const qsizetype end = referenceEnd(d, k + 1, n);
            if (end < 0)
                continue;
            if (const QString name = nameAt(d + k + 1, end - k - 1); m_entities.contains(name))
                total += costOf(name).length;
            k = end;
        }
        if (m_tooDeep)
            entities
                = QObject::tr("The XML document's entities are nested more than %1 levels deep.").arg(MaximumDepth);
        else if (total > MaximumEntityText)
            entities = expansionError();
    }

    // Why each bound is broken; empty when it is not. The elements as written: more attributes
    // than MaximumAttributes on one, more namespace declarations in scope than
    // MaximumNamespaces. The document type: what it declares, and the text it makes.
    QString attributes;
    QString namespaces;
    QString entities;

private:
    struct Range
    {
        qsizetype from = 0;
        qsizetype to = 0;
    };

    // What the document type gives each element of one name.
    struct Declared
    {
        int defaults = 0; // attributes with a default value: each start tag without them gets them
        int namespaces = 0; // of them, namespace declarations, in scope in each such element
        QVector<QString> values; // the defaults as written
        qint64 weight = -1; // what the defaults make at each start tag, as text; -1 until counted
    };

    struct Entity
    {
        QString text;
        qint64 length = -1; // what a reference makes, as text (characters and defaults); -1 until counted
        int peak = 0; // the most namespace declarations it puts in scope at once
        int levels = 0; // itself and the references nested in it
    };

    struct Cost
    {
        qint64 length;
        int peak;
        int levels;
    };

    static QString nameAt(const ushort *name, qsizetype length)
    {
        return QString::fromRawData(reinterpret_cast<const QChar *>(name), int(length));
    }

    // What the start tag gets from the document type; null when nothing.
    Declared *declaredFor(const StartTag &tag)
    {
        if (m_declared.isEmpty())
            return nullptr;
        const auto found = m_declared.find(nameAt(tag.name, tag.nameLength));
        return found == m_declared.end() ? nullptr : &found.value();
    }

    qint64 weightOf(Declared &declared)
    {
        if (declared.weight < 0) {
            qint64 weight = 0;
            for (const QString &value : qAsConst(declared.values))
                weight = qMin(weight + expandedLength(value) + DefaultAttributeText, MaximumEntityText + 1);
            declared.weight = weight;
        }
        return declared.weight;
    }

    // A start tag's attributes, with the defaults it gets, and the namespace declarations it adds.
    struct Tag
    {
        int attributes;
        int namespaces;
        qint64 weight;
    };

    Tag tagOf(const StartTag &tag)
    {
        Declared *declared = declaredFor(tag);
        if (!declared)
            return {tag.attributes, tag.namespaces, 0};
        return {tag.attributes + declared->defaults, tag.namespaces + declared->namespaces, weightOf(*declared)};
    }

    // The elements as written, and the namespaces the entities they reference bring into scope.
    struct BodyVisitor
    {
        explicit BodyVisitor(BoundsScan &scan)
            : scan(scan)
        {
        }

        BoundsScan &scan;
        QString attributes;
        QString namespaces;
        qint64 weight = 0;
        Scopes scopes;

        void startTag(const StartTag &start)
        {
            const Tag tag = scan.tagOf(start);
            if (tag.attributes > MaximumAttributes && attributes.isEmpty())
                attributes = attributesError();
            if (scopes.inScope() + tag.namespaces > MaximumNamespaces && namespaces.isEmpty())
                namespaces = namespacesError();
            weight = qMin(weight + tag.weight, MaximumEntityText + 1);
            scopes.start(start, tag.namespaces);
        }
        void endTag() { scopes.end(); }
        void reference(const ushort *name, qsizetype length)
        {
            const QString entity = nameAt(name, length);
            if (namespaces.isEmpty() && scan.m_entities.contains(entity)
                && scopes.inScope() + scan.costOf(entity).peak > MaximumNamespaces)
                namespaces = namespacesError();
        }
    };

    // The markup of an entity's text, as it is read where the entity is referenced.
    struct EntityVisitor
    {
        explicit EntityVisitor(BoundsScan &scan)
            : scan(scan)
        {
        }

        BoundsScan &scan;
        qint64 weight = 0;
        int peak = 0;
        bool tooManyAttributes = false;
        Scopes scopes;

        void startTag(const StartTag &start)
        {
            const Tag tag = scan.tagOf(start);
            tooManyAttributes = tooManyAttributes || tag.attributes > MaximumAttributes;
            peak = qMax(peak, qMin(scopes.inScope() + tag.namespaces, MaximumNamespaces + 1));
            weight = qMin(weight + tag.weight, MaximumEntityText + 1);
            scopes.start(start, tag.namespaces);
        }
        void endTag() { scopes.end(); }
        void reference(const ushort *name, qsizetype length)
        {
            const QString entity = nameAt(name, length);
            if (scan.m_entities.contains(entity))
                peak = qMax(peak, qMin(scopes.inScope() + scan.costOf(entity).peak, MaximumNamespaces + 1));
        }
    };

    // What a reference to the (declared) entity makes, counted once.
    Cost costOf(const QString &name)
    {
        const auto known = m_entities.constFind(name);
        if (known.value().length >= 0)
            return {known.value().length, known.value().peak, known.value().levels};
        // An entity that refers to itself is not well-formed; it counts as past the bound.
        if (m_visiting.contains(name))
            return {MaximumEntityText + 1, 0, 0};
        // The count recurses once per level, on whatever thread reads.
        if (m_visiting.size() >= MaximumDepth) {
            m_tooDeep = true;
            return {MaximumEntityText + 1, 0, 0};
        }
        const QString key = known.key();
        const QString text = known.value().text;
        m_visiting.insert(key);
        int nested = 0;
        const qint64 length = expandedLength(text, &nested);
        EntityVisitor markup(*this);
        MarkupWalk<EntityVisitor>(text.utf16(), text.size(), markup).run();
        m_visiting.remove(key);
        m_entityAttributes = m_entityAttributes || markup.tooManyAttributes;
        m_entityNamespaces = m_entityNamespaces || markup.peak > MaximumNamespaces;
        Entity &entity = m_entities[key];
        entity.length = qMin(length + markup.weight, MaximumEntityText + 1);
        entity.peak = markup.peak;
        // Counted once, a level is not met again: the levels below it are added up here.
        entity.levels = nested + 1;
        m_tooDeep = m_tooDeep || entity.levels > MaximumDepth;
        return {entity.length, entity.peak, entity.levels};
    }

    // The characters the text becomes with every reference expanded, up to one past the bound;
    // the most levels of the entities it references in *levels.
    qint64 expandedLength(const QString &text, int *levels = nullptr)
    {
        const ushort *t = text.utf16();
        const qsizetype size = text.size();
        qint64 length = 0;
        for (qsizetype k = 0; k < size && length <= MaximumEntityText; ++k) {
            ++length;
            if (t[k] != '&')
                continue;
            const qsizetype end = referenceEnd(t, k + 1, size);
            if (end < 0)
                continue;
            const QString name = text.mid(int(k + 1), int(end - k - 1));
            if (m_entities.contains(name)) {
                const Cost cost = costOf(name);
                length += cost.length - 1;
                if (levels)
                    *levels = qMax(*levels, cost.levels);
            }
            k = end;
        }
        return qMin(length, MaximumEntityText + 1);
    }

    bool at(const char *literal) const
    {
        for (qsizetype k = 0; literal[k]; ++k) {
            if (i + k >= n || d[i + k] != ushort(uchar(literal[k])))
                return false;
        }
        return true;
    }

    bool isSpaceAt(qsizetype k) const { return k < n && isSpace(d[k]); }

    void skipSpace()
    {
        while (isSpaceAt(i))
            ++i;
    }

    bool skipPast(const char *literal)
    {
        const qsizetype length = qsizetype(qstrlen(literal));
        for (; i < n; ++i) {
            if (at(literal)) {
                i += length;
                return true;
            }
        }
        return false;
    }

    bool isQuote() const { return i < n && (d[i] == '"' || d[i] == '\''); }

    // Past the quoted literal at i; false when it does not end.
    bool skipLiteral(Range *range)
    {
        const ushort quote = d[i];
        const qsizetype from = ++i;
        while (i < n && d[i] != quote)
            ++i;
        if (i >= n)
            return false;
        if (range)
            *range = {from, i};
        ++i;
        return true;
    }

    // Past the ">" of the declaration at i, quoted literals taken whole (and collected).
    bool skipDeclaration(QVector<QString> *literals)
    {
        while (i < n) {
            if (isQuote()) {
                Range range;
                if (!skipLiteral(&range))
                    return false;
                if (literals)
                    literals->append(textOf(range.from, range.to));
                continue;
            }
            if (d[i++] == '>')
                return true;
        }
        return false;
    }

    // Leaves i inside the internal subset; false when the prologue has none.
    bool findSubset()
    {
        if (n > 0 && d[0] == 0xFEFF)
            ++i;
        while (i < n) {
            skipSpace();
            if (at("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (at("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (at("<!DOCTYPE")) {
                i += 9;
                while (i < n) {
                    if (isQuote()) {
                        if (!skipLiteral(nullptr))
                            return false;
                    } else if (d[i] == '>') {
                        return false;
                    } else if (d[i++] == '[') {
                        return true;
                    }
                }
                return false;
            } else {
                return false;
            }
        }
        return false;
    }

    qsizetype nameEnd(qsizetype from) const
    {
        qsizetype k = from;
        while (k < n && !isSpace(d[k]) && d[k] != '>' && d[k] != '"' && d[k] != '\'' && d[k] != '(')
            ++k;
        return k;
    }

    bool isWord(qsizetype from, qsizetype to, const char *word) const
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (to - from != length)
            return false;
        for (qsizetype k = 0; k < length; ++k) {
            if (d[from + k] != ushort(uchar(word[k])))
                return false;
        }
        return true;
    }

    // False with m_error set when the subset declares what is not read, or more than is read;
    // a subset that breaks off is left to the parser.
    bool readSubset()
    {
        while (i < n) {
            skipSpace();
            if (i >= n || d[i] == ']') {
                ++i;
                return true;
            }
            if (d[i] == '%') {
                m_error = QObject::tr("The XML document uses parameter entities, which are not read.");
                return false;
            }
            if (at("<!--")) {
                if (!skipPast("-->"))
                    return true;
            } else if (at("<?")) {
                if (!skipPast("?>"))
                    return true;
            } else if (at("<!ENTITY")) {
                i += 8;
                skipSpace();
                if (i < n && d[i] == '%') {
                    m_error = QObject::tr("The XML document declares parameter entities, which are not read.");
                    return false;
                }
                const qsizetype from = i;
                i = nameEnd(i);
                const QString name = textOf(from, i);
                skipSpace();
                Range value;
                if (isQuote() && !skipLiteral(&value))
                    return true;
                // An external entity is never fetched: it stands for no text. The first
                // declaration of a name holds.
                if (!m_entities.contains(name))
                    m_entities.insert(name, Entity {replacementText(value)});
                if (!skipDeclaration(nullptr))
                    return true;
            } else if (at("<!ATTLIST")) {
                if (!readAttributeList())
                    return true;
                // The reader goes through every declared attribute at every start tag, and for
                // every attribute written.
                if (m_declaredAttributes > MaximumDeclaredAttributes) {
                    m_error = QObject::tr("The XML document's type declares more than %1 attributes.")
                                  .arg(MaximumDeclaredAttributes);
                    return false;
                }
            } else if (at("<!")) {
                if (!skipDeclaration(nullptr))
                    return true;
            } else {
                return true;
            }
        }
        return true;
    }

    // The attribute-list declaration at i: each definition a name, a type and a default, which
    // the elements of the list's name get when it has a value. One that does not read so makes
    // the reader refuse the document; what it holds is counted all the same, each quoted
    // literal a default and a namespace declaration, each "#REQUIRED" or "#IMPLIED" an attribute.
    // False when the declaration does not end.
    bool readAttributeList()
    {
        const qsizetype start = i;
        i += 9;
        skipSpace();
        const qsizetype element = i;
        i = nameEnd(i);
        Declared &declared = m_declared[textOf(element, i)];
        while (i < n) {
            skipSpace();
            if (i < n && d[i] == '>') {
                ++i;
                return true;
            }
            const qsizetype name = i;
            i = nameEnd(i);
            bool read = i > name;
            const bool isNamespace = isNamespaceName(d + name, i - name);
            skipSpace();
            if (i < n && d[i] == '(') {
                while (i < n && d[i] != ')' && d[i] != '>')
                    ++i;
                if (i < n && d[i] == ')')
                    ++i;
            } else {
                const qsizetype type = i;
                i = nameEnd(i);
                if (isWord(type, i, "NOTATION")) {
                    skipSpace();
                    while (i < n && d[i] != ')' && d[i] != '>')
                        ++i;
                    if (i < n && d[i] == ')')
                        ++i;
                }
            }
            skipSpace();
            Range value;
            bool hasValue = false;
            if (i < n && d[i] == '#') {
                const qsizetype keyword = i;
                i = nameEnd(i);
                if (isWord(keyword, i, "#FIXED")) {
                    skipSpace();
                    read = read && isQuote() && skipLiteral(&value);
                    hasValue = read;
                } else {
                    read = read && (isWord(keyword, i, "#REQUIRED") || isWord(keyword, i, "#IMPLIED"));
                }
            } else if (isQuote()) {
                read = read && skipLiteral(&value);
                hasValue = read;
            } else {
                read = false;
            }
            if (!read) {
                i = start;
                return readAttributeListAsLiterals(declared);
            }
            ++m_declaredAttributes;
            if (hasValue) {
                ++declared.defaults;
                declared.namespaces += isNamespace;
                declared.values.append(textOf(value.from, value.to));
            }
        }
        return false;
    }

    bool readAttributeListAsLiterals(Declared &declared)
    {
        QVector<QString> literals;
        const qsizetype from = i;
        if (!skipDeclaration(&literals))
            return false;
        int keywords = 0;
        for (qsizetype k = from; k < i; ++k) {
            if (d[k] == '"' || d[k] == '\'') {
                const ushort quote = d[k];
                for (++k; k < i && d[k] != quote;)
                    ++k;
            } else if (d[k] == '#' && k + 1 < i && (d[k + 1] == 'R' || d[k + 1] == 'I')) {
                ++keywords;
            }
        }
        m_declaredAttributes += literals.size() + keywords;
        declared.defaults += literals.size();
        declared.namespaces += literals.size();
        declared.values += literals;
        return true;
    }

    QString textOf(qsizetype from, qsizetype to) const
    {
        return QString(reinterpret_cast<const QChar *>(d + from), int(to - from));
    }

    // The entity's value as the parser keeps it: character references are replaced when the
    // declaration is read, so "&#38;a;" stands for a reference to a where the entity is used.
    // A reference that is not one is kept as it is written (the parser refuses it).
    QString replacementText(const Range &range) const
    {
        QString text;
        text.reserve(int(range.to - range.from));
        for (qsizetype k = range.from; k < range.to; ++k) {
            if (d[k] == '&' && k + 2 < range.to && d[k + 1] == '#') {
                const bool hex = d[k + 2] == 'x';
                qsizetype j = k + (hex ? 3 : 2);
                const qsizetype digits = j;
                uint code = 0;
                for (; j < range.to && code <= 0x10FFFF; ++j) {
                    const uint c = d[j];
                    uint digit;
                    if (c >= '0' && c <= '9')
                        digit = c - '0';
                    else if (hex && c >= 'a' && c <= 'f')
                        digit = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F')
                        digit = c - 'A' + 10;
                    else
                        break;
                    code = code * (hex ? 16 : 10) + digit;
                }
                if (j > digits && j < range.to && d[j] == ';' && code <= 0x10FFFF) {
                    if (QChar::requiresSurrogates(code)) {
                        text += QChar(QChar::highSurrogate(code));
                        text += QChar(QChar::lowSurrogate(code));
                    } else {
                        text += QChar(ushort(code));
                    }
                    k = j;
                    continue;
                }
            }
            text += QChar(d[k]);
        }
        return text;
    }

    const ushort *d;
    qsizetype n;
    qsizetype i = 0;
    QHash<QString, Entity> m_entities;
    QHash<QString, Declared> m_declared;
    QSet<QString> m_visiting;
    bool m_tooDeep = false;
    bool m_entityAttributes = false;
    bool m_entityNamespaces = false;
    int m_declaredAttributes = 0;
    QString m_error;
};

} // namespace

QString nestingError()
{
    return QObject::tr("The XML document is too deeply nested (more than %1 levels).").arg(MaximumDepth);
}

QString readerError(const QXmlStreamReader &reader)
{
    if (!reader.hasError())
        return QString();
    // A document refused before it was read has no place to name.
    if (reader.characterOffset() == 0)
        return reader.errorString();
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(reader.errorString())
        .arg(reader.lineNumber())
        .arg(reader.columnNumber());
}

namespace {

// documentText; *asUtf8 says whether the bytes are UTF-8 that declare no other encoding, which
// read as the text's characters as they are.
QString decoded(const QByteArray &bytes, QString *refused, bool *asUtf8)
{
    const auto refuse = [refused](const QString &why) {
        if (refused)
            *refused = why;
        return QString();
    };
    if (refused)
        refused->clear();
    QTextCodec *const wide = wideCodec(bytes);
    QTextCodec *codec = wide;
    QString named;
    if (!wide) {
        // Read as UTF-8 up to the declaration, as the parser starts; it names what follows.
        const Declaration written
            = readDeclaration(reinterpret_cast<const uchar *>(bytes.constData()), qsizetype(bytes.size()));
        if (written.wellFormed && written.encodings.size() > 1)
            return refuse(QObject::tr("The XML document's declaration names its encoding more than once."));
        if (written.wellFormed && written.reference)
            return refuse(QObject::tr("The XML document's declaration writes its encoding with a reference."));
        if (written.wellFormed && written.encodings.size() == 1)
            named = written.encodings.constFirst();
        codec = named.isEmpty() ? QTextCodec::codecForMib(106) : codecNamed(named);
        if (!codec)
            return refuse(unknownEncodingError(named));
    }
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Read in the encoding the text is read in, the declaration names that encoding (or none).
    const Declaration declaration = readDeclaration(text.utf16(), qsizetype(text.size()));
    const QString names = declaration.wellFormed ? declaration.encodings.value(0) : QString();
    if (declaration.wellFormed && declaration.encodings.size() > 1)
        return refuse(QObject::tr("The XML document's declaration names its encoding more than once."));
    if (declaration.wellFormed && declaration.reference)
        return refuse(QObject::tr("The XML document's declaration writes its encoding with a reference."));
    if (wide && !names.isEmpty()) {
        QTextCodec *const declared = codecNamed(names);
        if (!declared)
            return refuse(unknownEncodingError(names));
        // "UTF-16" and "UTF-32" name either byte order (Qt's codec of the name reads this
        // machine's without a byte-order mark): the text is read in the one its first bytes say.
        const bool eitherOrder
            = (declared->mibEnum() == 1015 || declared->mibEnum() == 1017) && unitWidth(declared) == unitWidth(wide);
        if (declared != wide && !eitherOrder && declared->toUnicode(bytes) != text)
            return refuse(encodingError(names));
    } else if (!wide && names != named) {
        return refuse(encodingError(named.isEmpty() ? names : named));
    }
    if (state.invalidChars > 0 || state.remainingChars > 0 || !decodesWhole(codec, bytes)) {
        return refuse(QObject::tr("The XML document holds bytes that are no characters in its encoding (%1).")
                          .arg(QString::fromLatin1(codec->name())));
    }
    if (text.contains(QChar(0)))
        return refuse(QObject::tr("The XML document holds a character no XML document may hold (U+0000)."));
    // Code units that are no characters (Qt's decoders give halves of characters for them) are
    // written as "?" when a reader is given the text: the reader would read other characters.
    // Units of UTF-32 of a surrogate's value are none either, also two that make a pair.
    if (!QStringView(text).isValidUtf16() || holdsSurrogateUnits(codec, bytes))
        return refuse(QObject::tr("The XML document holds code units that are no Unicode characters."));
    if (asUtf8)
        *asUtf8 = codec->mibEnum() == 106 && !wide;
    return text;
}

// The text as UTF-8, its declaration naming UTF-8: the encoding named becomes the one the bytes
// are, so that a reader keeps to it and reads the rest of the declaration as before.
QByteArray readableBytes(const QString &text)
{
    const Declaration declaration = readDeclaration(text.utf16(), qsizetype(text.size()));
    if (!declaration.wellFormed || declaration.encodingValues.isEmpty())
        return text.toUtf8();
    QString readable;
    readable.reserve(text.size());
    qsizetype from = 0;
    for (const auto &value : declaration.encodingValues) {
        readable += text.midRef(int(from), int(value.first - from));
        readable += QLatin1String("UTF-8");
        from = value.second;
    }
    readable += text.midRef(int(from));
    return readable.toUtf8();
}

QString textBoundsError(const QString &text)
{
    const BoundsScan scan(text);
    if (!scan.attributes.isEmpty())
        return scan.attributes;
    return scan.namespaces.isEmpty() ? scan.entities : scan.namespaces;
}

} // namespace

QString documentText(const QByteArray &bytes, QString *refused)
{
    return decoded(bytes, refused, nullptr);
}

bool readsAsUtf8(const QByteArray &bytes)
{
    if (wideCodec(bytes))
        return false;
    const Declaration declaration
        = readDeclaration(reinterpret_cast<const uchar *>(bytes.constData()), qsizetype(bytes.size()));
    if (!declaration.wellFormed || declaration.encodings.isEmpty())
        return true;
    const QTextCodec *const codec = declaration.encodings.size() == 1 && !declaration.reference
        ? codecNamed(declaration.encodings.constFirst())
        : nullptr;
    return codec && codec->mibEnum() == 106;
}

QString entityBoundsError(const QByteArray &bytes)
{
    QString refused;
    const QString text = documentText(bytes, &refused);
    return refused.isEmpty() ? BoundsScan(text).entities : refused;
}

QString attributeBoundsError(const QByteArray &bytes)
{
    QString refused;
    const QString text = documentText(bytes, &refused);
    if (!refused.isEmpty())
        return refused;
    const BoundsScan scan(text);
    return scan.attributes.isEmpty() ? scan.namespaces : scan.attributes;
}

QString scanBoundsError(const QByteArray &bytes)
{
    QString refused;
    boundedText(bytes, &refused);
    return refused;
}

QString boundedText(const QByteArray &bytes, QString *refused)
{
    QString why;
    QString text = documentText(bytes, &why);
    if (why.isEmpty())
        why = textBoundsError(text);
    if (refused)
        *refused = why;
    return why.isEmpty() ? text : QString();
}

QByteArray boundedBytes(const QByteArray &bytes, QString *refused)
{
    QString why;
    bool asUtf8 = false;
    QString text = decoded(bytes, &why, &asUtf8);
    if (why.isEmpty())
        why = textBoundsError(text);
    QByteArray readable;
    if (why.isEmpty()) {
        readable = asUtf8 ? bytes : readableBytes(text);
        // The text is let go before a reader makes its own of it.
        text = QString();
        QXmlStreamReader reader(readable);
        int depth = 0;
        while (!reader.atEnd() && why.isEmpty()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement && ++depth > MaximumDepth)
                why = nestingError();
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }
    if (refused)
        *refused = why;
    return why.isEmpty() ? readable : QByteArray();
}

QString boundsError(const QByteArray &bytes)
{
    QString refused;
    boundedBytes(bytes, &refused);
    return refused;
}

void addBoundedData(QXmlStreamReader &reader, const QByteArray &bytes)
{
    QString refused;
    const QString text = boundedText(bytes, &refused);
    if (refused.isEmpty())
        reader.addData(text);
    else
        reader.raiseError(refused);
}

void appendText(QDomDocument &document, QDomNode &node, const QString &text)
{
    node.appendChild(document.createTextNode(text));
}

QDomElement createElement(QDomDocument &document, QDomNode &parent, const QString &tagName)
{
    QDomElement element = document.createElement(tagName);
    parent.appendChild(element);
    return element;
}

QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QString &text)
{
    QDomElement element = createElement(document, parent, tagName);
    appendText(document, element, text);
    return element;
}

QDomElement createTextContainingElement(QDomDocument &document, QDomNode &parent, const QString &tagName, int value)
{
    return createTextContainingElement(document, parent, tagName, QString::number(value));
}

QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QDateTime &dateTime)
{
    const QString text = dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODate) : QString();
    return createTextContainingElement(document, parent, tagName, text);
}

QDomElement createAttributeElement(QDomDocument &document, QDomNode &parent, const QString &tagName,
    const QString &attributeName, const QString &attributeValue)
{
    QDomElement element = createElement(document, parent, tagName);
    element.setAttribute(attributeName, attributeValue);
    return element;
}

QString readNodeText(const QDomNode &node)
{
    // QDomNode::isCharacterData() is false for CDATA sections, so each kind is named.
    const QDomNode child = node.firstChild();
    if (child.isText() || child.isCDATASection() || child.isComment() || child.isCharacterData())
        return child.nodeValue();
    return QString();
}

QString readTextContainingElement(const QDomElement &element, const QString &tagName)
{
    const QDomNodeList found = element.elementsByTagName(tagName);
    if (found.isEmpty())
        return QString();
    return readNodeText(found.at(0));
}

QString textOutside(const QDomElement &element, const QString &tagName)
{
    QString text(QLatin1String(""));
    QDomNode node = element.firstChild();
    while (!node.isNull()) {
        if (node.isText()) {
            text += node.nodeValue();
        } else if (node.isElement() && node.nodeName() != tagName && node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (node.nextSibling().isNull() && node.parentNode() != element)
            node = node.parentNode();
        node = node.nextSibling();
    }
    return text;
}

QDomElement findImmediateChildElement(const QDomElement &element, const QString &name)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.nodeName() == name)
            return child.toElement();
    }
    return QDomElement();
}

bool loadDomDocument(QDomDocument &document, const QByteArray &bytes)
{
    return loadDomDocument(document, bytes, nullptr);
}

bool loadDomDocument(QDomDocument &document, const QByteArray &bytes, QString *message)
{
    document = QDomDocument();
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    addBoundedData(reader, bytes);

    // What comes before the document type or the root is kept until the document exists: the
    // type can only be given to it when it is made.
    struct Held
    {
        QXmlStreamReader::TokenType type;
        QString target;
        QString data;
    };
    QVector<Held> held;
    bool made = false;
    const auto make = [&](const QDomDocumentType &type) {
        // A document made without a type has no node until something is created in it.
        document = type.isNull() ? QDomDocument(QString()) : QDomDocument(type);
        made = true;
        for (const Held &item : qAsConst(held)) {
            if (item.type == QXmlStreamReader::Comment)
                document.appendChild(document.createComment(item.data));
            else
                document.appendChild(document.createProcessingInstruction(item.target, item.data));
        }
        held.clear();
    };
    const auto add = [&](QXmlStreamReader::TokenType type, const QString &target, const QString &data) {
        if (made)
            return false;
        held.append({type, target, data});
        return true;
    };

    QDomNode parent = document;
    int depth = 0;
    // Character data up to the next markup is one text node, however the parser hands it over.
    QString text;
    const auto flush = [&] {
        if (text.isEmpty())
            return;
        for (const QChar c : qAsConst(text)) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
                parent.appendChild(document.createTextNode(text));
                break;
            }
        }
        text.clear();
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters && !reader.isCDATA()) {
            text += reader.text();
            continue;
        }
        flush();
        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                QString declaration = QStringLiteral("version='%1'").arg(reader.documentVersion().toString());
                if (!reader.documentEncoding().isEmpty())
                    declaration += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding().toString());
                if (reader.isStandaloneDocument())
                    declaration += QStringLiteral(" standalone='yes'");
                add(token, QStringLiteral("xml"), declaration);
            }
            break;
        case QXmlStreamReader::DTD:
            if (!made) {
                make(QDomImplementation().createDocumentType(
                    reader.dtdName().toString(), reader.dtdPublicId().toString(), reader.dtdSystemId().toString()));
                parent = document;
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (!made) {
                make(QDomDocumentType());
                parent = document;
            }
            if (++depth > MaximumDepth) {
                reader.raiseError(nestingError());
                break;
            }
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (!attribute.isDefault())
                    element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            parent.appendChild(element);
            parent = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            parent = parent.parentNode();
            break;
        case QXmlStreamReader::Characters:
            parent.appendChild(document.createCDATASection(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            if (!add(token, QString(), reader.text().toString()))
                parent.appendChild(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!add(token, reader.processingInstructionTarget().toString(),
                    reader.processingInstructionData().toString()))
                parent.appendChild(document.createProcessingInstruction(
                    reader.processingInstructionTarget().toString(), reader.processingInstructionData().toString()));
            break;
        default:
            // Entities the document uses but does not declare read as nothing.
            break;
        }
    }
    flush();
    if (!reader.hasError() && made)
        return true;
    if (!made)
        make(QDomDocumentType());
    const QString error = reader.hasError() ? reader.errorString() : QObject::tr("The document holds no element.");
    if (message) {
        *message = reader.hasError()
            ? readerError(reader)
            : QStringLiteral("%1 (line %2, column %3)").arg(error).arg(reader.lineNumber()).arg(reader.columnNumber());
        return false;
    }
    qCWarning(lcLibrary) << "readXMLFile:" << error << "(" << reader.lineNumber() << "," << reader.columnNumber()
                         << ")";
    return false;
}

QByteArray documentBytes(const QDomDocument &document)
{
    // QDom writes the document type before the first node that is no XML declaration, and none
    // without a node.
    bool declared = false;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        declared = declared || isDeclaration(node);
    if (declared || !document.hasChildNodes() || !DomWriter::writes(document))
        return document.toByteArray(4);
    QString text;
    {
        QTextStream stream(&text, QIODevice::WriteOnly);
        document.doctype().save(stream, 4);
        DomWriter::writeFrom(stream, document.firstChild());
    }
    return text.toUtf8();
}

QByteArray docToXMLData(const QDomDocument &document)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + serialise(document);
}

QByteArray docToXMLDataWithoutDOCTYPE(const QDomDocument &document, const QString &encoding)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"" + encoding.toLatin1() + "\"?>";
    QByteArray body = serialise(document);
    if (body.startsWith("<!DOCTYPE")) {
        const int end = doctypeEnd(body);
        body.remove(0, end >= 0 ? end + 1 : body.size());
    }
    return header + body;
}

} // namespace XmlUtils
