#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// What a reply held, in words for people: for a read that got something other than it asked
// for, and for a service's words on a failure.
namespace Util {

// Whether a decoded reply is an error object in place of what was asked: an object whose
// "error" holds an object, or that holds nothing but a non-null "error" (as
// JSONClient::isErrorReply tells of the bytes).
bool isErrorObject(const QVariant &value);

// A few words for what the body holds, value being the body decoded (invalid when it did not
// decode): "an empty reply", "a web page titled "Sign in"", "a web page", "markup", "JSON cut
// short", "broken JSON", "a reply that does not read", "an error object ("session expired")",
// "a single record", "a list", "a text", "a number", "true or false", "null". A body that did not
// decode as the form asked for (a data stream) but is JSON is "an error object (...)" when it is
// one, else "JSON". Outside words in it (a page's title, an error's text) stand on one line, cut
// short.
QString replyShape(const QByteArray &body, const QVariant &value);

// "<who> answered with <shape>, not <what>": the words of a read whose reply is not what it asked.
QString otherAnswer(const QString &who, const QByteArray &body, const QVariant &value, const QString &what);

// The standard reason phrase of an HTTP status ("Bad Gateway"); empty for one it does not know.
QString statusReason(int status);

// Whether text is markup (an error page, an XML document): it begins with "<" once a byte-order
// mark and blanks are passed.
bool isMarkup(const QString &text);

// A service's words on a failed request as people are shown them: on one line and at most 200
// characters. Markup (a gateway's error page, which is no words for people) gives way to the
// status's reason phrase, or "an error page".
QString failureWords(int status, const QString &details);

} // namespace Util
