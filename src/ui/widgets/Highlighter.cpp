#include "ui/widgets/Highlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Blocks whose marks change closer together than this are laid out again as one stretch: each
// stretch costs a walk of the layout over the rest of the document, each block inside it only
// its own line breaking, which is far cheaper.
constexpr int kBlocksJoinedIntoOneStretch = 512;

} // namespace

Highlighter::Highlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_format.setBackground(QBrush(Qt::green, Qt::SolidPattern));
}

QVector<QTextLayout::FormatRange> Highlighter::marksOf(const QString &text) const
{
    QVector<QTextLayout::FormatRange> marks;
    // An empty pattern matches only empty stretches, which mark nothing.
    if (m_pattern.pattern().isEmpty())
        return marks;
    QRegularExpressionMatchIterator matches = m_pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() == 0)
            continue;
        // Touching matches make one stretch, as the highlighter's own pass merges them.
        if (!marks.isEmpty() && marks.last().start + marks.last().length == match.capturedStart()) {
            marks.last().length += match.capturedLength();
            continue;
        }
        QTextLayout::FormatRange mark;
        mark.start = match.capturedStart();
        mark.length = match.capturedLength();
        mark.format = m_format;
        marks.append(mark);
    }
    return marks;
}

void Highlighter::highlightText(const QString &text)
{
    const QString pattern = QRegularExpression::escape(text);
    // The blocks keep their marks as they change; only a new pattern needs the whole pass.
    if (pattern == m_pattern.pattern())
        return;
    m_pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    m_pattern.optimize();

    // The whole document is marked again here rather than by rehighlight(), which has each
    // changed block laid out on its own: on a long text with many matches that held the
    // window for seconds on every keystroke of a search. Blocks whose marks stay are left
    // alone; the changed ones are laid out again in a few stretches.
    QTextDocument *const doc = document();
    if (!doc)
        return;
    int stretchStart = -1;
    int stretchEnd = -1;
    int lastChangedBlock = -1;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout *const layout = block.layout();
        if (!layout)
            continue;
        const QVector<QTextLayout::FormatRange> marks = marksOf(block.text());
        if (marks == layout->formats())
            continue;
        // The stretch before is laid out first: the document gathers every block given new
        // marks into the stretch it lays out next.
        if (stretchStart >= 0 && block.blockNumber() - lastChangedBlock > kBlocksJoinedIntoOneStretch) {
            doc->markContentsDirty(stretchStart, stretchEnd - stretchStart);
            stretchStart = -1;
        }
        layout->setFormats(marks);
        if (stretchStart < 0)
            stretchStart = block.position();
        stretchEnd = block.position() + block.length();
        lastChangedBlock = block.blockNumber();
    }
    if (stretchStart >= 0)
        doc->markContentsDirty(stretchStart, stretchEnd - stretchStart);
}

void Highlighter::highlightBlock(const QString &text)
{
    for (const QTextLayout::FormatRange &mark : marksOf(text))
        setFormat(mark.start, mark.length, mark.format);
}
