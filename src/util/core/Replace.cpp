#include "util/core/Replace.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace Replace {

namespace {

// Padding beyond this is no use to anyone and a typed-in width must not exhaust memory.
constexpr int maxWidth = 4096;

QString numberText(const QString &group, int number)
{
    int width = 1;
    int offset = 0;
    if (!group.isEmpty()) {
        if (!group.contains(QLatin1Char(','))) {
            width = group.toInt();
        } else {
            const QStringList parts = group.split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (parts.size() == 2) {
                width = parts.at(0).toInt();
                offset = parts.at(1).toInt();
            }
        }
    }
    const qint64 value = qint64(offset) + number; // no 32-bit wrap-around
    return QString::number(value).rightJustified(qBound(0, width, maxWidth), QLatin1Char('0'));
}

} // namespace

QString substituteNumber(QString text, int number)
{
    if (!text.contains(QLatin1String("%n"), Qt::CaseInsensitive))
        return text;

    static const QRegularExpression placeholder(
        QStringLiteral("(%n)(\\([0-9,]+\\))*"), QRegularExpression::CaseInsensitiveOption);

    // One pass over the original text: each placeholder is replaced as a whole, so a "%n" that
    // begins a longer placeholder keeps that placeholder's width, and nothing inserted is
    // looked at again.
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.midRef(last, match.capturedStart() - last);
        // The last repetition of a repeated group is what the expression captures.
        QString group = match.captured(2);
        if (!group.isEmpty())
            group = group.mid(1, group.size() - 2);
        result += numberText(group, number);
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

QString substituteDateTime(QString text, const QDateTime &dateTime)
{
    if (!text.contains(QLatin1Char('%')))
        return text;

    const QString both = dateTime.toString(Qt::ISODate);
    const QString date = dateTime.date().toString(Qt::ISODate);
    const QString time = dateTime.time().toString(Qt::ISODate);

    // Left to right in one pass, trying "%dt" before "%d" so it is never split.
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('%')) {
            const QStringRef rest = text.midRef(i + 1);
            if (rest.startsWith(QLatin1String("dt"))) {
                result += both;
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1Char('d'))) {
                result += date;
                i += 2;
                continue;
            }
            if (rest.startsWith(QLatin1Char('t'))) {
                result += time;
                i += 2;
                continue;
            }
        }
        result += text.at(i);
        ++i;
    }
    return result;
}

QString substituteDateTime(QString text)
{
    return substituteDateTime(std::move(text), QDateTime::currentDateTime());
}

} // namespace Replace
