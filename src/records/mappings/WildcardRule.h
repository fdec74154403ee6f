#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace Qorm {

// A match rule as users type it for media space and sidecar file names: alternatives
// separated by ",", each a text in which "*" stands for any run of characters and every
// other character for itself. A name matches when all of it matches one alternative,
// without regard to case. The rule is split into its literal parts once, when it is set, so
// a "." or a bracket in a rule is never taken for an operator, and testing a name costs
// no allocation.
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
    bool matches(QStringView name) const;
    bool matches(const QString &name) const { return matches(QStringView(name)); }

private:
    // One alternative: the literal texts between its stars, in order.
    struct Alternative
    {
        QStringList parts;
        bool matches(QStringView name) const;
    };

    QString m_rule;
    QVector<Alternative> m_alternatives;
};

} // namespace Qorm
