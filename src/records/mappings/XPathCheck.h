#pragma once

#include <QString>

namespace Qorm {

// Whether a field mapping's match is an XPath expression that the XML import can run. The
// prefixes it uses are declared with a stand-in namespace first, so that a match written for
// a document with namespaces is judged by its syntax alone. The query is compiled, never run.
namespace XPathCheck {

// The query text that is compiled: one declaration per distinct prefix, then the match.
QString queryText(const QString &match);
bool isValidXPath(const QString &match);

} // namespace XPathCheck

} // namespace Qorm
