#include "util/documents/XmlUtils.h"
#include "LibraryLogging.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace XmlUtils {

namespace {

// The document serialised as UTF-8 with an indentation of 4, without an XML declaration
// the document may hold from parsing: the callers write their own, and a second one would
// make the output ill-formed. Written through a UTF-8 stream: QDom otherwise asks the codec
// the document declares, once per character, whether it encodes it, which takes tens of
// seconds for a document of millions of characters declared UTF-7. QDom writing through a
// stream's own codec leaves the document type out, and every node before an XML declaration
// that is not the first node: the type is written here, and such a document (which no reader
// made) the slow way.
QByteArray serialise(const QDomDocument &document)
{
    bool declarationFirst = true;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node != document.firstChild() && node.isProcessingInstruction()
            && node.toProcessingInstruction().target() == QLatin1String("xml"))
            declarationFirst = false;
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
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml")
        && bytes.startsWith("<?xml")) {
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

// The end (at ";") of the reference whose name starts at from; -1 when it is none. A name is
// read to its end however long it is: a reference cut short would go uncounted.
template<typename Char>
qsizetype referenceEnd(const Char *d, qsizetype from, qsizetype limit)
{
    for (qsizetype k = from; k < limit; ++k) {
        if (d[k] == Char(';'))
            return k;
        if (d[k] == Char(' ') || d[k] == Char('\t') || d[k] == Char('\n') || d[k] == Char('\r') || d[k] == Char('<')
            || d[k] == Char('&'))
            return -1;
    }
    return -1;
}

QString attributesError()
{
    return QObject::tr("The XML document has an element of more than %1 attributes.").arg(MaximumAttributes);
}

// The start tags of a text counted for their attributes without an XML reader, which compares
// each attribute of an element with all before it. Markup is told by its opening alone:
// comments, CDATA sections, processing instructions and the document type (internal subset
// included) are passed whole, and an attribute is a "=" outside a quoted value. Each code unit is
// looked at a bounded number of times.
template<typename Char>
class AttributeScan
{
public:
    AttributeScan(const Char *data, qsizetype size)
        : d(data)
        , n(size)
    {
    }

    // False when a start tag holds more than MaximumAttributes attributes.
    bool withinBound()
    {
        while (i < n) {
            if (d[i] != Char('<')) {
                ++i;
            } else if (at("<!--")) {
                skipPast("-->", 4);
            } else if (at("<![CDATA[")) {
                skipPast("]]>", 9);
            } else if (at("<?")) {
                skipPast("?>", 2);
            } else if (at("<!DOCTYPE")) {
                skipDoctype();
            } else if (at("</") || at("<!")) {
                // End tags hold no quotes; any other declaration here is refused by the reader.
                skipPast(">", 2);
            } else if (!startTagWithinBound()) {
                return false;
            }
        }
        return true;
    }

private:
    bool at(const char *literal) const
    {
        for (qsizetype k = 0; literal[k]; ++k) {
            if (i + k >= n || d[i + k] != Char(uchar(literal[k])))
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

    bool isQuote() const { return d[i] == Char('"') || d[i] == Char('\''); }

    void skipQuoted()
    {
        const Char quote = d[i++];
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
            } else if (d[i] == Char('[')) {
                ++i;
                skipSubset();
            } else if (d[i++] == Char('>')) {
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
            } else if (d[i++] == Char(']')) {
                return;
            }
        }
    }

    bool startTagWithinBound()
    {
        int attributes = 0;
        for (++i; i < n;) {
            if (isQuote()) {
                skipQuoted();
            } else if (d[i] == Char('>')) {
                ++i;
                return true;
            } else if (d[i++] == Char('=') && ++attributes > MaximumAttributes) {
                return false;
            }
        }
        return true;
    }

    const Char *d;
    qsizetype n;
    qsizetype i = 0;
};

template<typename Char>
bool attributesWithinBound(const Char *data, qsizetype size)
{
    return AttributeScan<Char>(data, size).withinBound();
}

// The internal DTD subset read far enough to bound what the parser will make of it: the value
// of every general entity, and the quoted texts of the attribute list declarations (their
// defaults go onto every element of the type). Code units are compared as they are, so a name
// reads the same in a declaration and in a reference whatever the encoding's bytes.
template<typename Char>
class SubsetScan
{
public:
    SubsetScan(const Char *data, qsizetype size)
        : d(data)
        , n(size)
    {
    }

    QString error()
    {
        if (!findSubset())
            return QString();
        if (!readSubset())
            return m_error;
        if (m_entities.isEmpty() && m_defaults.isEmpty())
            return QString();
        qint64 total = 0;
        qint64 defaults = 0;
        for (const QString &value : qAsConst(m_defaults))
            defaults = qMin(defaults + expandedLength(value), MaximumEntityText + 1);
        if (defaults > 0) {
            // Every start tag may take every default.
            qint64 tags = 0;
            for (qsizetype k = i; k < n; ++k)
                tags += d[k] == Char('<');
            total = qMin(tags * defaults, MaximumEntityText + 1);
        }
        for (qsizetype k = i; k < n && total <= MaximumEntityText; ++k) {
            if (d[k] != Char('&'))
                continue;
            const qsizetype end = referenceEnd(d, k + 1, n);
            if (end < 0)
                continue;
            const auto entity = m_entities.constFind(textOf(k + 1, end));
            if (entity != m_entities.constEnd())
                total += lengthOf(entity.key());
            k = end;
        }
        if (m_tooDeep)
            return QObject::tr("The XML document's entities are nested more than %1 levels deep.").arg(MaximumDepth);
        return total > MaximumEntityText ? expansionError() : QString();
    }

private:
    struct Range
    {
        qsizetype from = 0;
        qsizetype to = 0;
    };

    bool at(const char *literal) const
    {
        for (qsizetype k = 0; literal[k]; ++k) {
            if (i + k >= n || d[i + k] != Char(uchar(literal[k])))
                return false;
        }
        return true;
    }

    bool isSpace(qsizetype k) const
    {
        return k < n && (d[k] == Char(' ') || d[k] == Char('\t') || d[k] == Char('\n') || d[k] == Char('\r'));
    }

    void skipSpace()
    {
        while (isSpace(i))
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

    // Past the quoted literal at i; false when it does not end.
    bool skipLiteral(Range *range)
    {
        const Char quote = d[i];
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
            if (d[i] == Char('"') || d[i] == Char('\'')) {
                Range range;
                if (!skipLiteral(&range))
                    return false;
                if (literals)
                    literals->append(textOf(range.from, range.to));
                continue;
            }
            if (d[i++] == Char('>'))
                return true;
        }
        return false;
    }

    // Leaves i inside the internal subset; false when the prologue has none.
    bool findSubset()
    {
        if (sizeof(Char) > 1 && n > 0 && d[0] == Char(0xFEFF))
            ++i;
        else if (sizeof(Char) == 1 && at("\xEF\xBB\xBF"))
            i += 3;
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
                    if (d[i] == Char('"') || d[i] == Char('\'')) {
                        if (!skipLiteral(nullptr))
                            return false;
                    } else if (d[i] == Char('>')) {
                        return false;
                    } else if (d[i++] == Char('[')) {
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
        while (k < n && !isSpace(k) && d[k] != Char('>') && d[k] != Char('"') && d[k] != Char('\''))
            ++k;
        return k;
    }

    // False with m_error set when the subset declares what is not read; a subset that breaks
    // off is left to the parser.
    bool readSubset()
    {
        while (i < n) {
            skipSpace();
            if (i >= n || d[i] == Char(']')) {
                ++i;
                return true;
            }
            if (d[i] == Char('%')) {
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
                if (i < n && d[i] == Char('%')) {
                    m_error = QObject::tr("The XML document declares parameter entities, which are not read.");
                    return false;
                }
                const qsizetype from = i;
                i = nameEnd(i);
                const QString name = textOf(from, i);
                skipSpace();
                Range value;
                if (i < n && (d[i] == Char('"') || d[i] == Char('\''))) {
                    if (!skipLiteral(&value))
                        return true;
                }
                // An external entity is never fetched: it stands for no text.
                if (!m_entities.contains(name)) {
                    const QString text = replacementText(value);
                    // Markup in the text is read where the entity is used.
                    if (!attributesWithinBound(text.utf16(), text.size())) {
                        m_error = attributesError();
                        return false;
                    }
                    m_entities.insert(name, text);
                }
                if (!skipDeclaration(nullptr))
                    return true;
            } else if (at("<!ATTLIST")) {
                const qsizetype from = i;
                const int defaults = m_defaults.size();
                if (!skipDeclaration(&m_defaults))
                    return true;
                // The reader goes through every declared attribute at every start tag.
                m_declaredAttributes += m_defaults.size() - defaults + keywordDefaults(from, i);
                if (m_declaredAttributes > MaximumAttributes) {
                    m_error = QObject::tr("The XML document's type declares more than %1 attributes.")
                                  .arg(MaximumAttributes);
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

    // The "#REQUIRED" and "#IMPLIED" in the declaration: with its quoted defaults, one for each
    // attribute it declares.
    int keywordDefaults(qsizetype from, qsizetype to) const
    {
        int count = 0;
        for (qsizetype k = from; k < to; ++k) {
            if (d[k] == Char('"') || d[k] == Char('\'')) {
                const Char quote = d[k];
                for (++k; k < to && d[k] != quote;)
                    ++k;
            } else if (d[k] == Char('#') && k + 1 < to && (d[k + 1] == Char('R') || d[k + 1] == Char('I'))) {
                ++count;
            }
        }
        return count;
    }

    QString textOf(qsizetype from, qsizetype to) const
    {
        QString text;
        text.reserve(int(to - from));
        for (qsizetype k = from; k < to; ++k)
            text += QChar(ushort(d[k]));
        return text;
    }

    // The entity's value as the parser keeps it: character references are replaced when the
    // declaration is read, so "&#38;a;" stands for a reference to a where the entity is used.
    // A reference that is not one is kept as it is written (the parser refuses it).
    QString replacementText(const Range &range) const
    {
        QString text;
        text.reserve(int(range.to - range.from));
        for (qsizetype k = range.from; k < range.to; ++k) {
            if (d[k] == Char('&') && k + 2 < range.to && d[k + 1] == Char('#')) {
                const bool hex = d[k + 2] == Char('x');
                qsizetype j = k + (hex ? 3 : 2);
                const qsizetype digits = j;
                uint code = 0;
                for (; j < range.to && code <= 0x10FFFF; ++j) {
                    const uint c = uint(d[j]);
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
                if (j > digits && j < range.to && d[j] == Char(';') && code <= 0x10FFFF) {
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
            text += QChar(ushort(d[k]));
        }
        return text;
    }

    // The characters the text becomes with every reference expanded, up to one past the bound.
    qint64 expandedLength(const QString &text)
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
            if (m_entities.contains(name))
                length += lengthOf(name) - 1;
            k = end;
        }
        return qMin(length, MaximumEntityText + 1);
    }

    qint64 lengthOf(const QString &name)
    {
        const auto known = m_lengths.constFind(name);
        if (known != m_lengths.constEnd())
            return known.value();
        // An entity that refers to itself is not well-formed; it counts as past the bound.
        if (m_visiting.contains(name))
            return MaximumEntityText + 1;
        // The count recurses once per level, on whatever thread reads.
        if (m_visiting.size() >= MaximumDepth) {
            m_tooDeep = true;
            return MaximumEntityText + 1;
        }
        m_visiting.insert(name);
        const qint64 length = expandedLength(m_entities.value(name));
        m_visiting.remove(name);
        m_lengths.insert(name, length);
        return length;
    }

    const Char *d;
    qsizetype n;
    qsizetype i = 0;
    QHash<QString, QString> m_entities;
    QVector<QString> m_defaults;
    QHash<QString, qint64> m_lengths;
    QSet<QString> m_visiting;
    bool m_tooDeep = false;
    int m_declaredAttributes = 0;
    QString m_error;
};

template<typename Char>
QString scanError(const Char *data, qsizetype size)
{
    return SubsetScan<Char>(data, size).error();
}

// The codec of a document in UTF-16 or UTF-32 (by its byte-order mark or its first "<");
// null for UTF-8, which the parser takes otherwise.
QTextCodec *wideCodec(const QByteArray &bytes)
{
    const auto starts = [&bytes](const char *prefix, int size) {
        return bytes.size() >= size && memcmp(bytes.constData(), prefix, size_t(size)) == 0;
    };
    const char *name = nullptr;
    if (starts("\xFF\xFE\0\0", 4) || starts("<\0\0\0", 4))
        name = "UTF-32LE";
    else if (starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4))
        name = "UTF-32BE";
    else if (starts("\xFF\xFE", 2) || starts("<\0", 2))
        name = "UTF-16LE";
    else if (starts("\xFE\xFF", 2) || starts("\0<", 2))
        name = "UTF-16BE";
    return name ? QTextCodec::codecForName(name) : nullptr;
}

bool isWide(const QTextCodec *codec)
{
    static const int wide[] = {1000, 1013, 1014, 1015, 1017, 1018, 1019};
    return std::find(std::begin(wide), std::end(wide), codec->mibEnum()) != std::end(wide);
}

// UTF-8, and the encodings of one byte a character in which ASCII reads as ASCII (ISO 8859,
// Windows, KOI8): their bytes scan as their characters would, with no need to decode them.
bool isAsciiBytes(const QTextCodec *codec)
{
    const int mib = codec->mibEnum();
    return mib == 106 || (mib >= 4 && mib <= 13) || (mib >= 109 && mib <= 112) || (mib >= 2250 && mib <= 2258)
        || mib == 2084 || mib == 2088;
}

// The XML declaration at the start of the text (after a byte-order mark) up to its "?>"; empty
// when there is none.
QString declarationOf(const QString &text)
{
    const int from = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    if (text.midRef(from, 5) != QLatin1String("<?xml") || from + 5 >= text.size() || !text.at(from + 5).isSpace())
        return QString();
    const int end = text.indexOf(QLatin1String("?>"), from);
    return end < 0 ? QString() : text.mid(from, end + 2 - from);
}

QString declarationOf(const QByteArray &bytes)
{
    const int from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.mid(from, 6) != "<?xml " && bytes.mid(from, 6) != "<?xml\t" && bytes.mid(from, 6) != "<?xml\n"
        && bytes.mid(from, 6) != "<?xml\r")
        return QString();
    const int end = bytes.indexOf("?>", from);
    return end < 0 ? QString() : QString::fromUtf8(bytes.mid(from, end + 2 - from));
}

// The value of the declaration's encoding pseudo-attribute; empty when it names none.
QString declaredEncoding(const QString &declaration)
{
    int k = 5;
    const int end = declaration.size() - 2;
    const auto skipSpace = [&] {
        while (k < end && declaration.at(k).isSpace())
            ++k;
    };
    while (k < end) {
        skipSpace();
        const int name = k;
        while (k < end && !declaration.at(k).isSpace() && declaration.at(k) != QLatin1Char('='))
            ++k;
        const QStringRef key = declaration.midRef(name, k - name);
        skipSpace();
        if (k >= end || declaration.at(k) != QLatin1Char('='))
            return QString();
        ++k;
        skipSpace();
        if (k >= end || (declaration.at(k) != QLatin1Char('"') && declaration.at(k) != QLatin1Char('\'')))
            return QString();
        const int close = declaration.indexOf(declaration.at(k), k + 1);
        if (close < 0 || close > end)
            return QString();
        if (key == QLatin1String("encoding"))
            return declaration.mid(k + 1, close - k - 1);
        k = close + 1;
    }
    return QString();
}

QString encodingError(const QString &encoding)
{
    return QObject::tr("The XML document is not written in the encoding it declares (%1).").arg(encoding);
}

} // namespace

QString nestingError()
{
    return QObject::tr("The XML document is too deeply nested (more than %1 levels).").arg(MaximumDepth);
}

namespace {

// The scan run over the text as the parser will read it: in UTF-16 or UTF-32 when its first
// bytes say so, else in UTF-8 up to the declaration and in the encoding that names after it.
// The scan is given code units (bytes, or UTF-16) and their count, and returns the error.
template<typename Scan>
QString scanAsRead(const QByteArray &bytes, const Scan &scan)
{
    QTextCodec *const wide = wideCodec(bytes);
    const QString wideText = wide ? wide->toUnicode(bytes) : QString();
    const QString declaration = wide ? declarationOf(wideText) : declarationOf(bytes);
    const QString encoding = declaredEncoding(declaration);
    QTextCodec *const named = encoding.isEmpty() ? nullptr : QTextCodec::codecForName(encoding.toLatin1());
    if (!encoding.isEmpty() && !named)
        return QString(); // the parser refuses an encoding it does not know
    if (wide) {
        if (named && !isWide(named))
            return encodingError(encoding);
        return scan(wideText.utf16(), qsizetype(wideText.size()));
    }
    // The byte-order mark of UTF-8 reads as characters of any other encoding.
    if (named && named->mibEnum() != 106 && bytes.startsWith("\xEF\xBB\xBF"))
        return encodingError(encoding);
    if (!named || isAsciiBytes(named))
        return scan(reinterpret_cast<const uchar *>(bytes.constData()), qsizetype(bytes.size()));
    if (isWide(named))
        return encodingError(encoding);
    // The parser goes on in the encoding named from where the declaration ends; unless the
    // declaration reads the same in it, the two readings part there.
    const QString text = named->toUnicode(bytes);
    if (!text.startsWith(declaration))
        return encodingError(encoding);
    return scan(text.utf16(), qsizetype(text.size()));
}

template<typename Char>
QString attributeScanError(const Char *data, qsizetype size)
{
    return attributesWithinBound(data, size) ? QString() : attributesError();
}

} // namespace

QString entityBoundsError(const QByteArray &bytes)
{
    return scanAsRead(bytes, [](const auto *data, qsizetype size) { return scanError(data, size); });
}

QString attributeBoundsError(const QByteArray &bytes)
{
    return scanAsRead(bytes, [](const auto *data, qsizetype size) { return attributeScanError(data, size); });
}

QString scanBoundsError(const QByteArray &bytes)
{
    return scanAsRead(bytes, [](const auto *data, qsizetype size) {
        const QString attributes = attributeScanError(data, size);
        return attributes.isEmpty() ? scanError(data, size) : attributes;
    });
}

QString boundsError(const QByteArray &bytes)
{
    const QString scanned = scanBoundsError(bytes);
    if (!scanned.isEmpty())
        return scanned;
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MaximumDepth)
                return nestingError();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return QString();
}

void applyEntityBounds(QXmlStreamReader &reader, const QByteArray &bytes)
{
    const QString error = scanBoundsError(bytes);
    if (!error.isEmpty())
        reader.raiseError(error);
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
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    applyEntityBounds(reader, bytes);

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
        *message
            = QStringLiteral("%1 (line %2, column %3)").arg(error).arg(reader.lineNumber()).arg(reader.columnNumber());
        return false;
    }
    qCWarning(lcLibrary) << "readXMLFile:" << error << "(" << reader.lineNumber() << "," << reader.columnNumber()
                         << ")";
    return false;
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
