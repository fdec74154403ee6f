#pragma once

// Where the time display puts its texts, worked out from the font as the widget's layout does,
// and the same texts drawn by QPainter::drawText one character centred in each cell: the oracle
// the display's glyph copies are compared with.

#include "ui/time/TimeDisplayWidget.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace TimeTest {

struct DisplayLayout
{
    DisplayLayout(const QFont &font, const QSize &size, TimeDisplayWidget::Mode mode, int arrowWidth = 100)
    {
        const QFontMetrics metrics(font);
        timecodeWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00:00"));
        textHeight = metrics.height();
        const int x0 = (size.width() - 3 * arrowWidth - 4 * timecodeWidth - 6 * 8) / 2;
        in = QRect(x0, 23 - textHeight / 2, timecodeWidth, textHeight);
        const int step = arrowWidth + timecodeWidth + 16;
        duration = in.translated(step, 0);
        out = in.translated(2 * step, 0);
        current = in.translated(3 * step, 0);
        if (mode == TimeDisplayWidget::DISPLAY) {
            current = QRect(size.width() / 2 - (timecodeWidth - 1) / 2, size.height() / 2 - (textHeight - 1) / 2 - 3,
                timecodeWidth, textHeight);
        }
    }

    int timecodeWidth;
    int textHeight;
    QRect in;
    QRect duration;
    QRect out;
    QRect current;
};

// Each character centred in its cell: digits and '-' as wide as "0", separators as ":".
inline void drawOracleText(QPainter *painter, const QRect &rect, const QString &text)
{
    const QFontMetrics metrics(painter->font(), painter->device());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int separator = metrics.horizontalAdvance(QLatin1Char(':'));
    int x = rect.left();
    for (const QChar c : text) {
        int width = 0;
        if (c.isDigit() || c == QLatin1Char('-'))
            width = digit;
        else if (QStringLiteral(":;.,").contains(c))
            width = separator;
        else
            continue;
        painter->drawText(QRect(x, rect.top(), width, metrics.height()), Qt::AlignCenter, QString(c));
        x += width;
    }
}

} // namespace TimeTest
