#include "records/mappings/WildcardRule.h"

#include <QStringList>

namespace Qorm {

WildcardRule::WildcardRule(const QString &rule)
    : m_rule(rule)
    , m_expression(toRegularExpressionPattern(rule), QRegularExpression::CaseInsensitiveOption)
{
    // Matched against many names; an escaped pattern is always valid.
    m_expression.optimize();
}

bool WildcardRule::matches(const QString &name) const
{
    return m_expression.match(name).hasMatch();
}

QString WildcardRule::toRegularExpressionPattern(const QString &rule)
{
    QStringList alternatives;
    const QStringList texts = rule.split(QLatin1Char(','));
    alternatives.reserve(texts.size());
    for (const QString &text : texts) {
        QStringList parts = text.split(QLatin1Char('*'));
        for (QString &part : parts)
            part = QRegularExpression::escape(part);
        alternatives << parts.join(QLatin1String(".*"));
    }
    return QRegularExpression::anchoredPattern(alternatives.join(QLatin1Char('|')));
}

} // namespace Qorm
