#include "util/documents/CsvUtils.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QtAlgorithms>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CsvUtils {

namespace {

// The parser logs every line it reads; testing the category first keeps that cheap
// when debug output is switched off.
const QLoggingCategory &csvLog()
{
    return *QLoggingCategory::defaultCategory();
}

const QChar quote = QLatin1Char('"');
const QChar alternativeSeparator = QLatin1Char(';');

// The parser walks the decoded text as UTF-16 code units: a record is a range of the text,
// so it is neither copied nor joined before its fields are cut out of it.
using Unit = ushort;
const Unit quoteUnit = '"';

// Large files are scanned eight units at a time. A mask has bit i set when the block's
// unit i matches.
constexpr int blockUnits = 8;

class Block
{
public:
    explicit Block(const Unit *units)
#if defined(__SSE2__)
        : m_units(_mm_loadu_si128(reinterpret_cast<const __m128i *>(units)))
#else
        : m_units(units)
#endif
    {
    }

    unsigned match(Unit unit) const
    {
#if defined(__SSE2__)
        const __m128i equal = _mm_cmpeq_epi16(m_units, _mm_set1_epi16(short(unit)));
        return unsigned(_mm_movemask_epi8(_mm_packs_epi16(equal, _mm_setzero_si128())));
#else
        unsigned mask = 0;
        for (int i = 0; i < blockUnits; ++i) {
            if (m_units[i] == unit)
                mask |= 1u << i;
        }
        return mask;
#endif
    }

private:
#if defined(__SSE2__)
    __m128i m_units;
#else
    const Unit *m_units;
#endif
};

int firstUnit(unsigned mask)
{
    return int(qCountTrailingZeroBits(mask));
}

// Without a popcount instruction, qPopulationCount() is a library call.
int unitCount(unsigned mask)
{
    mask -= (mask >> 1) & 0x55u;
    mask = (mask & 0x33u) + ((mask >> 2) & 0x33u);
    return int((mask + (mask >> 4)) & 0x0Fu);
}

// The bits of the units in front of the first match.
unsigned unitsBefore(unsigned mask)
{
    return mask ? (mask & (0u - mask)) - 1 : ~0u;
}

bool isEligible(const CsvLine &line)
{
    return line.comment.isNull() && !line.fields.isEmpty() && !line.heading;
}

// The characters that a reader with detection on may take as the separator.
bool isDetectable(QChar separator)
{
    return separator == QLatin1Char(',') || separator == alternativeSeparator;
}

// White space as QString::trimmed() sees it.
bool isBlank(Unit unit)
{
    return QChar::isSpace(unit);
}

// Never a null text, also for an empty range: callers take a null value for a missing field.
QString textOf(const Unit *begin, const Unit *end)
{
    return QString(reinterpret_cast<const QChar *>(begin), int(end - begin));
}

// A field without the blanks round it; a quoted one loses its outer quotes, and each pair of
// quotes inside it stands for one.
QString fieldOf(const Unit *begin, const Unit *end)
{
    while (begin != end && isBlank(*begin))
        ++begin;
    while (end != begin && isBlank(end[-1]))
        --end;
    if (end - begin < 2 || *begin != quoteUnit || end[-1] != quoteUnit)
        return textOf(begin, end);

    ++begin;
    --end;
    const Unit *pair = begin;
    while (pair != end && !(pair[0] == quoteUnit && pair + 1 != end && pair[1] == quoteUnit))
        ++pair;
    if (pair == end)
        return textOf(begin, end);

    QString field(int(end - begin), Qt::Uninitialized);
    Unit *out = reinterpret_cast<Unit *>(field.data());
    Unit *const first = out;
    for (const Unit *in = begin; in != end; ++in) {
        *out++ = *in;
        if (*in == quoteUnit && in + 1 != end && in[1] == quoteUnit)
            ++in;
    }
    field.resize(int(out - first));
    return field;
}

// The candidates for the separator while detection is on, counted outside quoted sections:
// a separator inside quotes belongs to a field and says nothing about the file's separator.
struct SeparatorCount
{
    explicit SeparatorCount(const CsvDocument &document)
        : candidates {document.separator(), alternativeSeparator}
    {
    }

    // The parser counts while it looks for the end of a line, which it cannot do when a
    // candidate could end a line or open a quote.
    bool countableWhileScanning() const
    {
        for (const QChar candidate : candidates) {
            if (candidate == QLatin1Char('\n') || candidate == quote)
                return false;
        }
        return true;
    }

    void add(Unit unit)
    {
        if (unit == quoteUnit) {
            quoted = !quoted;
        } else if (!quoted) {
            counts[0] += unit == candidates[0].unicode();
            counts[1] += unit == candidates[1].unicode();
        }
    }

    QChar candidates[2];
    int counts[2] = {0, 0};
    bool quoted = false;
};

// Finds the end of the line that starts at unit (its "\n", or the end of the text), adding
// its quotes to quotes and, given a count, its separators to the count.
const Unit *scanLine(const Unit *unit, const Unit *end, int &quotes, SeparatorCount *count)
{
    for (; end - unit >= blockUnits; unit += blockUnits) {
        const Block block(unit);
        const unsigned lineBreak = block.match('\n');
        const unsigned inLine = unitsBefore(lineBreak);
        const unsigned quoteUnits = block.match(quoteUnit) & inLine;
        if (quoteUnits)
            quotes += unitCount(quoteUnits);
        if (count) {
            if (quoteUnits) {
                const int length = lineBreak ? firstUnit(lineBreak) : blockUnits;
                for (int i = 0; i < length; ++i)
                    count->add(unit[i]);
            } else if (!count->quoted) {
                count->counts[0] += unitCount(block.match(count->candidates[0].unicode()) & inLine);
                count->counts[1] += unitCount(block.match(count->candidates[1].unicode()) & inLine);
            }
        }
        if (lineBreak)
            return unit + firstUnit(lineBreak);
    }
    for (; unit != end && *unit != '\n'; ++unit) {
        quotes += *unit == quoteUnit;
        if (count)
            count->add(*unit);
    }
    return unit;
}

// Splits one record; works on a view so that a record is not copied before it is split.
// sizeHint is the number of fields the caller expects (0: unknown); a given count holds the
// separators the caller has counted in the record already.
QStringList tokenizeRecord(
    const CsvDocument &document, const QStringRef &record, int sizeHint = 0, const SeparatorCount *given = nullptr)
{
    qCDebug(csvLog) << "tokenise:" << record;

    const Unit *const begin = reinterpret_cast<const Unit *>(record.unicode());
    const Unit *const end = begin + record.size();

    Unit separator = document.separator().unicode();
    if (document.detectSeperator()) {
        SeparatorCount count(document);
        if (given) {
            count = *given;
        } else {
            for (const Unit *unit = begin; unit != end; ++unit)
                count.add(*unit);
        }
        int best = 0;
        QChar chosen;
        for (int i = 0; i < 2; ++i) {
            if (count.counts[i] > best) {
                best = count.counts[i];
                chosen = count.candidates[i];
            }
        }
        if (chosen.isNull()) {
            qCWarning(lcLibrary) << "No separator found in: " << record << "options were:"
                                 << QStringList {QString(count.candidates[0]), QString(count.candidates[1])};
            return QStringList();
        }
        separator = chosen.unicode();
        sizeHint = best + 1;
        qCDebug(csvLog) << "separator chosen:" << chosen;
    }

    QStringList fields;
    if (sizeHint > 0)
        fields.reserve(sizeHint);
    // A field runs from fieldStart over one or more pieces between separators: while its
    // quotes are odd in number, the separator that ends a piece lies inside a quoted field.
    const Unit *fieldStart = begin;
    int quotes = 0;
    const auto separatorAt = [&](const Unit *unit) {
        if (quotes % 2 == 0) {
            fields.append(fieldOf(fieldStart, unit));
            fieldStart = unit + 1;
            quotes = 0;
        }
    };
    const Unit *unit = begin;
    for (; end - unit >= blockUnits; unit += blockUnits) {
        const Block block(unit);
        const unsigned separators = block.match(separator);
        const unsigned quoteUnits = block.match(quoteUnit);
        for (unsigned found = separators | quoteUnits; found; found &= found - 1) {
            const unsigned bit = found & (0u - found);
            // Separator first: a quote taken as the separator opens nothing.
            if (separators & bit)
                separatorAt(unit + firstUnit(bit));
            else
                ++quotes;
        }
    }
    for (; unit != end; ++unit) {
        if (*unit == separator)
            separatorAt(unit);
        else if (*unit == quoteUnit)
            ++quotes;
    }
    separatorAt(end);
    // A quoted field still open after the last piece is dropped.
    return fields;
}

} // namespace

CsvDocument::CsvDocument()
    : m_separator(QLatin1Char(','))
    , m_detectSeparator(true)
{
}

void CsvDocument::setSeparator(QChar separator)
{
    m_separator = separator;
    m_detectSeparator = false;
}

QChar CsvDocument::separator() const
{
    return m_separator;
}

bool CsvDocument::detectSeperator() const
{
    return m_detectSeparator;
}

void CsvDocument::addComment(const QString &comment)
{
    CsvLine line;
    // A null comment would turn the line into a data line.
    line.comment = comment.isNull() ? QStringLiteral("") : comment;
    addLine(line);
}

void CsvDocument::addLine(const QStringList &fields)
{
    CsvLine line;
    line.fields = fields;
    addLine(line);
}

void CsvDocument::addLine(const CsvLine &line)
{
    // Lines may also be appended or taken away through the list itself.
    if (m_countedLines > lines.size()) {
        m_dataLineCounts.clear();
        m_countedLines = 0;
    }
    for (; m_countedLines < lines.size(); ++m_countedLines) {
        const CsvLine &existing = lines.at(m_countedLines);
        if (existing.comment.isNull())
            ++m_dataLineCounts[existing.fields.size()];
    }
    if (line.comment.isNull()) {
        int mismatched = 0;
        for (auto it = m_dataLineCounts.cbegin(); it != m_dataLineCounts.cend(); ++it) {
            if (it.key() != line.fields.size())
                mismatched += it.value();
        }
        for (int i = 0; i < mismatched; ++i)
            qCWarning(lcLibrary) << "field count mismatch when adding new line:" << line.fields;
    }
    lines.append(line);
}

bool CsvDocument::hasHeading(const QString &heading) const
{
    const QString wanted = heading.trimmed();
    for (const CsvLine &line : lines) {
        if (!isEligible(line))
            continue;
        for (const QString &field : line.fields) {
            if (wanted.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool CsvDocument::setExpectedHeadings(const QStringList &expectedHeadings)
{
    m_headingPositions.clear();
    m_extraHeadings.clear();

    int index = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isEligible(lines.at(i))) {
            index = i;
            break;
        }
    }

    if (index >= 0) {
        CsvLine &line = lines[index];
        bool matched = false;
        for (const QString &expected : expectedHeadings) {
            const QString trimmed = expected.trimmed();
            for (int column = 0; column < line.fields.size(); ++column) {
                if (trimmed.compare(line.fields.at(column).trimmed(), Qt::CaseInsensitive) == 0) {
                    m_headingPositions[expected.toLower()] = column;
                    matched = true;
                }
            }
        }
        if (matched) {
            qCDebug(csvLog) << "matched headings on line" << line.lineNumber;
            line.heading = true;
            for (int column = 0; column < line.fields.size(); ++column) {
                const QString key = line.fields.at(column).trimmed();
                if (!m_headingPositions.contains(key.toLower())) {
                    m_headingPositions[key] = column;
                    m_extraHeadings.append(key);
                }
            }
            qCDebug(csvLog) << "extra headings:" << m_extraHeadings;
            return true;
        }
    }

    qCDebug(csvLog) << "no headings matched.  using default positions";
    for (int i = 0; i < expectedHeadings.size(); ++i)
        m_headingPositions[expectedHeadings.at(i).toLower()] = i;
    return false;
}

QStringList CsvDocument::extraHeadings() const
{
    return m_extraHeadings;
}

QString CsvDocument::lineValue(const QString &heading, const CsvLine &line) const
{
    auto it = m_headingPositions.constFind(heading);
    if (it == m_headingPositions.constEnd())
        it = m_headingPositions.constFind(heading.toLower());
    if (it == m_headingPositions.constEnd() || it.value() < 0) {
        qCDebug(csvLog) << "unknown heading:" << heading;
        return QString();
    }
    if (it.value() < line.fields.size())
        return line.fields.at(it.value());
    qCDebug(csvLog) << "heading is outside range of line fields:" << heading << it.value();
    return QString();
}

CsvDocument parseCsvDocument(const QByteArray &bytes, QChar separator)
{
    CsvDocument document;
    if (!separator.isNull())
        document.setSeparator(separator);

    const char *data = bytes.constData();
    int size = bytes.size();
    if (const void *zero = std::memchr(data, '\0', size_t(size)))
        size = int(static_cast<const char *>(zero) - data);
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }

    QString text = QString::fromUtf8(data, size);
    // "\r\n" and a lone "\r" both end a line; after this a record that spans lines is one
    // range of the text.
    int carriageReturn = text.indexOf(QLatin1Char('\r'));
    if (carriageReturn >= 0) {
        Unit *const units = reinterpret_cast<Unit *>(text.data());
        const int length = text.size();
        int out = carriageReturn;
        for (int in = carriageReturn; in < length; ++in) {
            if (units[in] == '\r') {
                if (in + 1 < length && units[in + 1] == '\n')
                    continue;
                units[out++] = '\n';
            } else {
                units[out++] = units[in];
            }
        }
        text.truncate(out);
    }

    const Unit *const textBegin = reinterpret_cast<const Unit *>(text.constData());
    const Unit *const textEnd = textBegin + text.size();

    qint32 counter = 0;
    int fieldCount = -1; // of the first line stored
    const Unit *recordStart = nullptr; // the start of a record whose quoted field goes on
    int recordQuotes = 0;
    // Where reading goes on when the record's quote never closes: its first line is refused
    // and the line after it read afresh. Every later line then holds an even number of
    // quotes (the record's count was odd at each of their ends), so this happens at most
    // once per record and never swallows the rest of the file.
    qint32 recordLine = 0;
    const Unit *afterRecordLine = nullptr;
    // With detection on, the separators of a record are counted as its lines are read.
    SeparatorCount count(document);
    const bool countWhileScanning = document.detectSeperator() && count.countableWhileScanning();
    // A final line break ends the last line; it does not start another.
    for (const Unit *lineStart = textBegin;;) {
        if (lineStart == textEnd) {
            if (!recordStart)
                break;
            document.errors.append(QStringLiteral("Line: %1. Quoted field not closed").arg(recordLine));
            lineStart = afterRecordLine;
            counter = recordLine;
            recordStart = nullptr;
            recordQuotes = 0;
            continue;
        }
        if (countWhileScanning && !recordStart)
            count = SeparatorCount(document);
        int quotes = 0;
        const Unit *const lineEnd = scanLine(lineStart, textEnd, quotes, countWhileScanning ? &count : nullptr);
        const Unit *const next = lineEnd == textEnd ? textEnd : lineEnd + 1;
        const int lineLength = int(lineEnd - lineStart);
        ++counter;

        // Only an unquoted "#" at the start of a line begins a comment: inside a quoted field,
        // and as the start of a quoted first field ("#tag",x), it is data.
        if (!recordStart && lineLength > 0 && lineStart[0] == '#') {
            lineStart = next;
            continue;
        }

        qCDebug(csvLog) << "line:" << counter << QStringRef(&text, int(lineStart - textBegin), lineLength);
        if (!recordStart) {
            recordStart = lineStart;
            recordLine = counter;
            afterRecordLine = next;
        }
        recordQuotes += quotes;
        if (recordQuotes % 2 == 1) {
            qCDebug(csvLog) << "wrapped line:" << counter;
            lineStart = next;
            continue;
        }

        const QStringRef record(&text, int(recordStart - textBegin), int(lineEnd - recordStart));
        const bool quoted = recordQuotes > 0;
        recordStart = nullptr;
        recordQuotes = 0;
        lineStart = next;

        const Unit *visible = reinterpret_cast<const Unit *>(record.unicode());
        const Unit *const recordEnd = visible + record.size();
        while (visible != recordEnd && isBlank(*visible))
            ++visible;
        if (visible == recordEnd) {
            qCDebug(csvLog) << "ignoring empty line";
            continue;
        }

        QStringList fields
            = tokenizeRecord(document, record, qMax(fieldCount, 0), countWhileScanning ? &count : nullptr);
        qCDebug(csvLog) << "fields:" << fields.size();
        qCDebug(csvLog) << "fields:" << fields;

        // A record of only separators carries nothing; one whose empty fields are quoted
        // was written that way on purpose and is kept.
        if (fields.isEmpty() || (!quoted && allEmpty(fields))) {
            qCDebug(csvLog) << "ignoring empty line";
            continue;
        }

        if (fieldCount < 0 || fields.size() == fieldCount) {
            fieldCount = fields.size();
            CsvLine csvLine;
            csvLine.lineNumber = counter;
            csvLine.fields = std::move(fields);
            document.lines.append(csvLine);
        } else {
            document.errors.append(QStringLiteral("Line: %1. Fields count mismatch").arg(counter));
        }
    }
    return document;
}

QByteArray writeCsvDocument(const CsvDocument &document, bool byteOrderMark)
{
    const QString separator(document.separator());
    QString text;
    for (const CsvLine &line : document.lines) {
        if (!line.comment.isNull()) {
            // One "# " line per line of the comment, so that no part of it reads as data.
            const QStringList parts = QString(line.comment)
                                          .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                          .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                          .split(QLatin1Char('\n'));
            for (const QString &part : parts) {
                text += QLatin1String("# ");
                text += part;
                text += QLatin1Char('\n');
            }
            continue;
        }

        // A line of empty fields is written with quoted fields, since the reader skips a
        // line that holds only separators.
        const bool onlyEmpty = !line.fields.isEmpty() && allEmpty(line.fields);
        for (int i = 0; i < line.fields.size(); ++i) {
            if (i > 0)
                text += separator;
            QString field = onlyEmpty ? QStringLiteral("\"\"") : escapeForCsv(document, line.fields.at(i));
            // Quoted, a leading "#" is data to every reader; unquoted it would begin a comment.
            if (i == 0 && field.startsWith(QLatin1Char('#')))
                field = quote + field + quote;
            text += field;
        }
        text += QLatin1Char('\n');
    }

    QByteArray bytes;
    if (byteOrderMark)
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    return bytes;
}

QStringList tokenize(const CsvDocument &document, const QString &record)
{
    return tokenizeRecord(document, QStringRef(&record));
}

QStringList tokenize(const QString &record)
{
    return tokenize(CsvDocument(), record);
}

QString escapeForCsv(const CsvDocument &document, QString text)
{
    const QChar separator = document.separator();
    bool quoted = text.contains(separator) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    // A reader that detects the separator must not find one in a field.
    if (isDetectable(separator))
        quoted = quoted || text.contains(QLatin1Char(',')) || text.contains(alternativeSeparator);
    // The reader trims unquoted fields.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        quoted = true;
    if (text.contains(quote)) {
        text.replace(quote, QLatin1String("\"\""));
        quoted = true;
    }
    if (quoted)
        return quote + text + quote;
    return text;
}

QString escapeForCsv(QString text)
{
    return escapeForCsv(CsvDocument(), std::move(text));
}

bool isWrappedLine(const QString &line)
{
    return line.count(quote) % 2 == 1;
}

bool allEmpty(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return false;
    }
    return true;
}

} // namespace CsvUtils
