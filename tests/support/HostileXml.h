#pragma once

#include <QByteArray>
#include <QString>
#include <QSysInfo>
#include <QTextCodec>
#include <QVector>

#include <functional>

// XML documents that make Qt's reader read other characters than their first bytes say, or
// spend far more than their size: declarations that switch the encoding part way, namespace
// declarations stacked by nesting, document types declaring many attributes.
namespace HostileXml {

// The text in the codec named, without a byte-order mark.
inline QByteArray encoded(const char *codec, const QString &text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

// So many attributes, each the pattern with its number for "%1".
inline QString attributes(int count, const QString &pattern = QStringLiteral(" a%1=\"\""))
{
    QString written;
    for (int k = 0; k < count; ++k)
        written += QString(pattern).replace(QLatin1String("%1"), QString::number(k));
    return written;
}

// A character whose UTF-16 code unit, in the byte order named, holds the byte of ">": an
// attribute named with it ends the start tag for a reading of the bytes one at a time.
inline QChar hidingIn(const char *codec)
{
    return QByteArray(codec).endsWith("BE") ? QChar(0x3E4E) : QChar(0x4E3E);
}

struct Form
{
    QString name;
    QByteArray bytes;
    // What the refusal says.
    QString refusal;
};

// The document whose text after its declaration is what body makes (given the character that
// hides attributes in the order it is written in), in each way found that a declaration makes
// Qt's reader take another encoding than the bytes begin in and go on at the same character of
// the bytes read again: a UTF-16 declaration naming the other order, or a name ICU gives the
// other; a declaration naming its encoding twice (Qt takes the last); one writing it with a
// character reference. ("UTF-16" names either order: the bytes are read in the order they begin
// in, as every reader here is given them.)
inline QVector<Form> encodingSwitches(const std::function<QString(QChar hiding)> &body)
{
    const char *const host = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    const auto declaration
        = [](const QString &encodings) { return QStringLiteral("<?xml version=\"1.0\" %1?>").arg(encodings); };
    const auto named = [](const char *codec) { return QStringLiteral("encoding=\"%1\"").arg(QLatin1String(codec)); };
    // Wide: the declaration in one order, the body in the order it names.
    const auto wide = [&](const char *declared, const QString &encodings, const char *written) {
        return encoded(declared, declaration(encodings)) + encoded(written, body(hidingIn(written)));
    };
    // From bytes of one a character: the reader reads the declaration's bytes as characters and
    // goes on at that character of the text read again, past as many bytes again (or three
    // times as many for four-byte units).
    const auto narrow = [&](const QString &encodings, const char *written) {
        const QByteArray head = declaration(encodings).toLatin1();
        return head + QByteArray(head.size(), ' ') + encoded(written, body(hidingIn(written)));
    };
    const QString notWritten = QStringLiteral("not written in the encoding it declares");
    const QString twice = QStringLiteral("names its encoding more than once");
    const QString reference = QStringLiteral("writes its encoding with a reference");
    return {
        {"UTF-16LE declaring UTF-16BE", wide("UTF-16LE", named("UTF-16BE"), "UTF-16BE"), notWritten},
        {"UTF-16BE declaring UTF-16LE", wide("UTF-16BE", named("UTF-16LE"), "UTF-16LE"), notWritten},
        {"UTF-16LE declaring cp1200", wide("UTF-16LE", named("cp1200"), "UTF-16BE"), notWritten},
        {"UTF-16BE declaring windows-1200", wide("UTF-16BE", named("windows-1200"), "UTF-16LE"), notWritten},
        {"UTF-16LE declaring itself, then UTF-16BE",
            wide("UTF-16LE", named("UTF-16LE") + " " + named("UTF-16BE"), "UTF-16BE"), twice},
        {"8-bit declaring UTF-8, then UTF-16LE", narrow(named("UTF-8") + " " + named("UTF-16LE"), "UTF-16LE"), twice},
        {"8-bit declaring UTF-8, then UTF-16BE", narrow(named("UTF-8") + " " + named("UTF-16BE"), "UTF-16BE"), twice},
        {"8-bit declaring UTF-8, then UTF-16", narrow(named("UTF-8") + " " + named("UTF-16"), host), twice},
        {"8-bit declaring UTF&#45;16LE", narrow(QStringLiteral("encoding=\"UTF&#45;16LE\""), "UTF-16LE"), reference},
        {"8-bit declaring UTF&#x2D;16BE", narrow(QStringLiteral("encoding='UTF&#x2D;16BE'"), "UTF-16BE"), reference},
    };
}

// An element r of so many attributes, named with the character given and a number.
inline QString elementOf(int count, QChar name = QLatin1Char('a'))
{
    return "<r" + attributes(count, QStringLiteral(" ") + name + QStringLiteral("%1=\"\"")) + "/>";
}

// Elements nested so deep, each declaring so many namespace prefixes, around inner; the root
// declares the prefix "r".
inline QByteArray stackedNamespaces(int levels, int prefixes, const QByteArray &inner)
{
    const QByteArray level = "<a" + attributes(prefixes, QStringLiteral(" xmlns:p%1=\"urn:p\"")).toLatin1() + ">";
    return "<r:r xmlns:r=\"urn:r\">" + level.repeated(levels) + inner + QByteArray("</a>").repeated(levels) + "</r:r>";
}

// A document type giving the element e so many default namespace declarations, and e nested so
// deep around inner.
inline QByteArray defaultedNamespaces(int prefixes, int levels, const QByteArray &inner)
{
    return "<!DOCTYPE r [<!ATTLIST e" + attributes(prefixes, QStringLiteral(" xmlns:p%1 CDATA \"urn:p\"")).toLatin1()
        + ">]><r>" + QByteArray("<e>").repeated(levels) + inner + QByteArray("</e>").repeated(levels) + "</r>";
}

// The UTF-8 document (its declaration naming UTF-8 first) in each form the bounds refuse as a
// whole before any reader sees it, with the sentence the refusal says: its declaration naming
// the encoding twice, a byte that is no UTF-8 character, its root element (of the name given)
// with 513 attributes, or with 257 namespace declarations. What the document holds is left as
// it was: a reader past the bounds would read all of it.
inline QVector<Form> refusedWhole(const QByteArray &document, const QByteArray &root)
{
    const QByteArray declared = "encoding=\"UTF-8\"";
    const int declaration = document.indexOf("?>") + 2;
    const int start = document.indexOf("<" + root, declaration) + 1 + root.size();
    if (!document.startsWith("<?xml") || !document.contains(declared) || declaration < 2 || start <= root.size())
        return {};
    QByteArray twice = document;
    twice.replace(declared, declared + " " + declared);
    const QByteArray stray = document.left(declaration) + "<!--\xff-->" + document.mid(declaration);
    const auto onRoot
        = [&](const QString &added) { return document.left(start) + added.toUtf8() + document.mid(start); };
    return {
        {"encoding named twice", twice, "The XML document's declaration names its encoding more than once."},
        {"a byte no UTF-8 character", stray,
            "The XML document holds bytes that are no characters in its encoding (UTF-8)."},
        {"513 attributes", onRoot(attributes(513, QStringLiteral(" z%1=\"\""))),
            "The XML document has an element of more than 512 attributes."},
        {"257 namespaces in scope", onRoot(attributes(257, QStringLiteral(" xmlns:z%1=\"urn:z\""))),
            "The XML document has more than 256 namespace declarations in scope at once."},
    };
}

} // namespace HostileXml
