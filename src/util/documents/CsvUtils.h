#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLoggingCategory;

// The CSV files the importers read and the exporters write.
namespace CsvUtils {

struct CsvLine
{
    // For a parsed line, the physical line (from 1) on which the record ended; -1 for
    // lines built by the program.
    qint32 lineNumber = -1;
    QStringList fields;
    // Null for a data line; a comment line has a non-null comment and no fields.
    QString comment;
    // Set by setExpectedHeadings on the line it took as the heading line.
    bool heading = false;
};

class CsvDocument
{
public:
    CsvDocument();

    // Also turns separator detection off.
    void setSeparator(QChar separator);
    QChar separator() const;
    bool detectSeperator() const;

    void addComment(const QString &comment);
    void addLine(const QStringList &fields);
    // Warns about every data line whose field count differs, then appends the line anyway.
    void addLine(const CsvLine &line);

    // Whether a data line not yet marked as heading holds the heading (case and blanks ignored).
    bool hasHeading(const QString &heading) const;
    // Maps the expected headings to the columns of the first data line. False when that
    // line holds none of them: then each heading maps to its index in the list.
    bool setExpectedHeadings(const QStringList &expectedHeadings);
    QStringList extraHeadings() const;
    // The line's field under the heading; a null text when there is none.
    QString lineValue(const QString &heading, const CsvLine &line) const;
    // The column lineValue reads for the heading; -1 when the heading has none.
    int headingColumn(const QString &heading) const;

    QList<CsvLine> lines;
    QStringList errors;

private:
    QChar m_separator;
    bool m_detectSeparator;
    QMap<QString, qint32> m_headingPositions;
    QStringList m_extraHeadings;
    // How many data lines of the first m_countedLines lines have each field count: addLine's
    // check without a walk over every line (a walk per line made building a document quadratic).
    QMap<int, int> m_dataLineCounts;
    int m_countedLines = 0;
};

// What a reader says about the lines it cannot take: the first few in a warning each, the
// rest counted in one warning when the reader is done. A large file of bad lines would
// otherwise write a log line for every one of them.
class LineLog
{
public:
    static constexpr int LoggedLines = 10;

    // what names the kind of line in the closing count ("refused lines"), told at the level of
    // the lines themselves.
    LineLog(const QLoggingCategory &category, const char *what, QtMsgType type = QtWarningMsg);
    ~LineLog();

    LineLog(const LineLog &) = delete;
    LineLog &operator=(const LineLog &) = delete;

    // Whether the next line is one to tell in full; counts it either way.
    bool add();
    int count() const { return m_count; }

private:
    const QLoggingCategory &m_category;
    const char *m_what;
    QtMsgType m_type;
    int m_count = 0;
};

// Reads a CSV text record by record by parseCsvDocument's rules, holding only the record at
// hand: the reader of files too large to hold as a document. The bytes are shared, not copied.
// It logs each refused record (its field count differs from the first record's, its quote never
// closes, or it has no separator), the first few in full and the rest as a count, and one
// line for the whole text.
class CsvReader
{
public:
    explicit CsvReader(const QByteArray &bytes, QChar separator = QChar());
    ~CsvReader();

    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // The next record kept, as a data line; false at the end of the text.
    bool next(CsvLine &line);
    // Receives the message of each refused record that the document form lists among its
    // errors ("Line: 4. Fields count mismatch"), in order.
    void setErrorHandler(std::function<void(const QString &)> handler);
    int refusedCount() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

// Writes CSV lines as parseCsvDocument reads them back: fields escaped, UTF-8 text.
class CsvWriter
{
public:
    explicit CsvWriter(QChar separator = QLatin1Char(','), bool byteOrderMark = false);

    // One "# " line per line of the comment, so that no part of it reads as data.
    void addComment(const QString &comment);
    void addLine(const QStringList &fields);
    QByteArray bytes() const { return m_bytes; }

private:
    QChar m_separator;
    QByteArray m_separatorBytes;
    QByteArray m_bytes;
};

// A null separator means: detect it on each line. A line that begins with "#" is a comment.
// A record whose field count differs from the first line's, and one whose quoted field never
// closes, go to the errors with their line number; reading goes on after them.
CsvDocument parseCsvDocument(const QByteArray &bytes, QChar separator = QChar());
QByteArray writeCsvDocument(const CsvDocument &document, bool byteOrderMark);

// Splits one record (which may span lines) into its fields.
QStringList tokenize(const CsvDocument &document, const QString &record);
QStringList tokenize(const QString &record);

// With "," or ";" as separator, a text field that a spreadsheet would take for a formula (one
// that begins with "=", "+", "-", "@", a tab or a carriage return, and is no number or timecode) is
// written quoted behind a "'", as OWASP advises; the reader takes that mark off again.
QString escapeForCsv(const CsvDocument &document, QString text);
QString escapeForCsv(QString text);

// An odd number of double quotes: a quoted field goes on past the end of the line.
bool isWrappedLine(const QString &line);
bool allEmpty(const QStringList &texts);

} // namespace CsvUtils
