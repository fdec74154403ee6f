#include "records/mappings/WildcardRule.h"

namespace Qorm {

WildcardRule::WildcardRule(const QString &rule)
    : m_rule(rule)
{
    const QStringList texts = rule.split(QLatin1Char(','));
    m_alternatives.reserve(texts.size());
    for (const QString &text : texts)
        m_alternatives.append(Alternative {text.split(QLatin1Char('*'))});
}

bool WildcardRule::matches(QStringView name) const
{
    for (const Alternative &alternative : m_alternatives) {
        if (alternative.matches(name))
            return true;
    }
    return false;
}

bool WildcardRule::Alternative::matches(QStringView name) const
{
    // parts has one element more than the alternative has stars: the first is anchored at the
    // start, the last at the end, and with stars only between them the leftmost place of
    // each middle part leaves the most room for the rest.
    const QString &first = parts.first();
    if (parts.size() == 1)
        return name.compare(first, Qt::CaseInsensitive) == 0;
    const QString &last = parts.last();
    if (name.size() < first.size() + last.size() || !name.startsWith(first, Qt::CaseInsensitive)
        || !name.endsWith(last, Qt::CaseInsensitive))
        return false;
    const QStringView middle = name.mid(first.size(), name.size() - first.size() - last.size());
    qsizetype from = 0;
    for (int i = 1; i < parts.size() - 1; ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty())
            continue;
        const qsizetype at = middle.indexOf(part, from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

} // namespace Qorm
