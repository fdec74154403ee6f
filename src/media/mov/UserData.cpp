/*
 * Collects the text atoms of a user data atom into a map while the object is constructed; after
 * that the map is only looked up. The records of each such atom are first walked to learn what
 * their size fields count, then read in order until one decodes. A null string reports failure all
 * the way up, so a text that decoded to nothing has to stay distinct from it.
 */
#include "media/mov/UserData.h"

#include "media/mov/Parser.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QTextCodec>

namespace Mov {

namespace {

const char TextAtomMark = '\xa9';
const int RecordHeaderSize = 4;
// Language codes from this one on are packed ISO codes, whose text is Unicode.
const quint16 FirstIsoLanguage = 0x400;

// Decoded text is never the null string, which means "no text": an empty text is a text.
QString decoded(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

UserData::UserData(Binary::Reader reader)
{
    Parser parser(reader);
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (!atom.type().bytes().startsWith(TextAtomMark))
            continue;
        QString text = readInternational(parser.contentsReader(atom));
        // The UTF-8 path ends at the first NUL, but the Mac Roman and UTF-16 paths keep trailing
        // ones, so they are removed here.
        while (text.endsWith(QChar(0)))
            text.chop(1);
        // A later atom of the same type replaces the earlier text, but only if it decodes.
        if (!text.isNull())
            m_values.insert(atom.type(), text);
    }
}

UserData::~UserData() = default;

bool UserData::recordsEndTogether(Binary::Reader reader, SizeCounts counts)
{
    for (;;) {
        const qint64 left = reader.size() - reader.posInSection();
        if (left == 0)
            return true;
        if (left < RecordHeaderSize)
            return false;
        const qint16 size = reader.readInt16().value();
        reader.readUint16();
        // A text of 8 bytes has size 8 when the size counts the text, and 12 when it counts the
        // header too; both give length 8.
        const qint64 length = counts == SizeCounts::Text ? size : qint64(size) - RecordHeaderSize;
        if (size <= 0 || length < 0 || length > left - RecordHeaderSize)
            return false;
        reader.seekInSection(reader.posInSection() + length);
    }
}

QString UserData::readInternational(Binary::Reader reader)
{
    SizeCounts counts = SizeCounts::ByRecord;
    // Text is tried first and wins if both layouts fit. With 12 bytes of contents, a size of 8
    // ends exactly under Text (4 + 8), while a size of 12 ends exactly only under TextAndHeader.
    if (recordsEndTogether(reader, SizeCounts::Text))
        counts = SizeCounts::Text;
    else if (recordsEndTogether(reader, SizeCounts::TextAndHeader))
        counts = SizeCounts::TextAndHeader;
    while (!reader.atEnd()) {
        const QString text = readOneInternational(reader, counts);
        if (!text.isNull())
            return text;
    }
    return QString();
}

QString UserData::readOneInternational(Binary::Reader &reader, SizeCounts counts)
{
    const Maybe<qint16> size = reader.readInt16();
    const Maybe<quint16> language = size ? reader.readUint16() : Maybe<quint16>();
    if (!language) {
        qCWarning(lcLibrary) << "Mov::UserData: bad string header";
        // Fewer than 4 bytes may be left here; moving to the end is what stops the loop in
        // readInternational().
        reader.seekInSection(reader.size());
        return QString();
    }
    if (size.value() <= 0) {
        reader.seekInSection(reader.size());
        qCWarning(lcLibrary) << "Mov::UserData: bad string size";
        return QString();
    }
    const qint64 remaining = reader.size() - reader.posInSection();
    qint64 length = size.value();
    // When judged alone, a size equal to all that follows the header counts the text only. With 20
    // bytes remaining, size 20 reads 20 bytes, but size 14 reads 10. A size below 4 can then make
    // the length negative, which ends as an unreadable string.
    if (counts == SizeCounts::TextAndHeader || (counts == SizeCounts::ByRecord && size.value() != remaining))
        length -= RecordHeaderSize;
    const QByteArray bytes = length >= 0 ? reader.readBytes(length) : QByteArray();
    if (bytes.isNull()) {
        qCWarning(lcLibrary) << "Mov::UserData: could not read string";
        return QString();
    }
    return decodeString(language.value(), bytes);
}

QString UserData::decodeString(quint16 language, const QByteArray &bytes)
{
    return language >= FirstIsoLanguage ? decodeUnicode(bytes) : decodeMac(language, bytes);
}

QString UserData::decodeMac(quint16 language, const QByteArray &bytes)
{
    if (language != 0) {
        qCWarning(lcLibrary) << "Mov::UserData: don't handle language code" << language
                             << "only mac roman, data:" << bytes;
        // Null rather than empty, so that the caller goes on to the next record.
        return QString();
    }
    QTextCodec *codec = QTextCodec::codecForName("Apple Roman");
    if (!codec) {
        qCWarning(lcLibrary) << "Mov::UserData: can't handle language code Apple Roman - no codec" << bytes;
        return QString();
    }
    return decoded(codec->toUnicode(bytes));
}

QString UserData::decodeUnicode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xfe\xff")) {
        QTextCodec *codec = QTextCodec::codecForName("UTF-16BE");
        return codec ? decoded(codec->toUnicode(bytes.mid(2))) : QString();
    }
    // Has to come before decoded(), which would turn missing bytes into an empty text.
    if (bytes.isNull())
        return QString();
    const int end = bytes.indexOf('\0');
    return decoded(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
}

} // namespace Mov
