#pragma once

#include <QString>

namespace Qorm {

// The match paths that the XML mapping readers make from sample values. Values are pasted
// between double quotes of an XPath string literal which the XML import later runs as an
// XQuery, so they are escaped as XQuery reads its literals: a double quote doubled, and an
// ampersand written as an entity reference (XQuery would read "&amp;" in a literal as "&").
// Each template is filled in one substitution, so a "%1" inside a value is never filled
// again.
namespace XPathTemplates {

// The text of a value inside a double-quoted XQuery string literal.
QString escapeStringLiteral(const QString &value);

// "/P[@N="V"]/@A": the value attribute A of the element at P whose attribute N holds V.
QString qualifiedAttributePath(const QString &elementPath, const QString &qualifierName, const QString &qualifierValue,
    const QString &valueAttribute);
// "/P[@username="U"]": the custom field of the own XML format with the user name U.
QString customFieldPath(const QString &elementPath, const QString &userName);
// "*[@name="N"]": the path segment of a CatDV user field named N.
QString userFieldSegment(const QString &fieldName);

} // namespace XPathTemplates

} // namespace Qorm
