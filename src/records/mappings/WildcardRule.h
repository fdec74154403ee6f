#pragma once

#include <QRegularExpression>
#include <QString>

namespace Qorm {

// A match rule as users type it for media space and sidecar file names: alternatives
// separated by ",", each a text in which "*" stands for any run of characters and every
// other character for itself. A name matches when all of it matches one alternative,
// without regard to case. The expression is built once, when the rule is set, from escaped
// literal parts, so a "." or a bracket in a rule is never taken for an expression operator.
class WildcardRule
{
public:
    // The empty rule: matches only the empty name.
    WildcardRule()
        : WildcardRule(QString())
    {
    }
    explicit WildcardRule(const QString &rule);

    QString rule() const { return m_rule; }
    bool matches(const QString &name) const;

    // The anchored expression of a rule; exposed for the rule's users that match many names.
    static QString toRegularExpressionPattern(const QString &rule);

private:
    QString m_rule;
    QRegularExpression m_expression;
};

} // namespace Qorm
