#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QVariant>

// Conversion between Qt variants (maps, lists, strings, numbers, booleans) and JSON text.
namespace JSON {

// Compact JSON text; an invalid value gives "null", a scalar comes out bare (a string quoted).
QByteArray VariantToJSON(const QVariant &value);

// Indented JSON text; a scalar comes out followed by a line feed.
QString prettyPrint(const QVariant &value);

// The parsed value, or an invalid value (with a warning when the text does not parse).
// Bare scalars ("42", "true", "\"word\"") are accepted as well as objects and arrays.
QVariant JSONToVariant(const QByteArray &text);
QVariant JSONToVariant(const QString &text);

// Qt's JSON document reader, for every document that comes from outside. A document in
// which an object repeats a key is refused before Qt's reader sees it: Qt 5.15 leaks memory
// on those. A null document on failure, with the reason in errorText when one is given.
QJsonDocument readDocument(const QByteArray &text, QString *errorText = nullptr);

// Whether some object of the JSON text repeats a key (keys compared as unescaped text).
// Text that is no JSON is scanned as far as its structure can be followed.
bool repeatsKey(const QByteArray &text);

// Whether the value converts to JSON without loss; warns about what does not.
bool checkVariantTypes(const QVariant &value);
bool canConvertToJSON(const QVariant &value);

// The text with the values of secret keys (Util::isSecretKey) replaced by "******", for
// logging. A JSON document is masked key by key as it parses; other text (JSON cut short, a bare
// string, an error page, a form) pair by pair, "\"key\": value", "key=value" and "key: value",
// in time linear in its size. In an object whose "password" is true or whose "key" names a
// secret, "value" and "default_value" are secrets too. Text without secrets comes back unchanged.
QByteArray maskSecrets(const QByteArray &text);

// How much of a body a log line shows: its first loggedBytes bytes and its size.
inline constexpr int loggedBytes = 1024;
// The text cut to loggedBytes (never inside a character), followed by its size when cut.
QByteArray cutForLog(const QByteArray &text);
// The log form of a body: cut to loggedBytes, then masked (maskSecrets), with the body's size
// when cut. Only the part that is shown is masked, so the work is bounded whatever the size.
QByteArray maskedForLog(const QByteArray &text);
// The size of the largest text maskSecrets was handed since the last reset, for tests that
// check what logging a large body costs.
qint64 largestMaskedText();
void resetLargestMaskedText();
// A value stored under a key, as a log line shows it: masked whole when the key names a secret,
// else as JSON with the secrets inside masked.
QString valueForLog(const QString &key, const QVariant &value);

// "value" and "default_value": the keys of a described setting's values, secret in a map whose
// "password" is true.
bool isPropertyValueKey(const QString &key);

} // namespace JSON
