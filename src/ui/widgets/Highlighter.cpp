#include "ui/widgets/Highlighter.h"

Highlighter::Highlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_format.setBackground(QBrush(Qt::green, Qt::SolidPattern));
}

void Highlighter::highlightText(const QString &text)
{
    const QString pattern = QRegularExpression::escape(text);
    // The blocks keep their marks as they change; only a new pattern needs the whole pass.
    if (pattern == m_pattern.pattern())
        return;
    m_pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    m_pattern.optimize();
    rehighlight();
}

void Highlighter::highlightBlock(const QString &text)
{
    // An empty pattern matches only empty stretches, which mark nothing.
    if (m_pattern.pattern().isEmpty())
        return;
    QRegularExpressionMatchIterator matches = m_pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        setFormat(match.capturedStart(), match.capturedLength(), m_format);
    }
}
