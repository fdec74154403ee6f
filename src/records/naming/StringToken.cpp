/*
 * Builds names from typed tokens and carries the tokens through JSON. A token's type decides which
 * members matter: value() picks the source of its text by type, and toJSON and fromJSON handle
 * only the keys that type uses, plus the default and the value. StringTokenList joins the texts in
 * list order. Reading a name leaves the counters alone, so the caller moves them with
 * incrementCounter between names.
 */
#include "records/naming/StringToken.h"
#include "LibraryLogging.h"

#include "records/searchfields/SearchVocabulary.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace {

// JSON names of the types 0 to 8.
const char *const typeNames[]
    = {"invalid", "free_text", "fixed_text", "list", "number", "time", "metadata", "auto_increment", "channel"};

const QString typeKey = QStringLiteral("type");
const QString formatKey = QStringLiteral("format");
const QString valuesKey = QStringLiteral("values");
const QString defaultValueKey = QStringLiteral("default_value");
const QString valueKey = QStringLiteral("value");
const QString minimumKey = QStringLiteral("minimum");
const QString maximumKey = QStringLiteral("maximum");
const QString paddingKey = QStringLiteral("padding");
const QString counterKey = QStringLiteral("counter");
const QString startKey = QStringLiteral("start");

// Decides for both toJSON and fromJSON whether the format key is used, which keeps the two in
// step. The format is the text itself for fixed text, a date pattern for time and a field name for
// metadata.
bool hasFormat(StringToken::TokenType type)
{
    return type == StringToken::FixedText || type == StringToken::Time || type == StringToken::Metadata
        || type == StringToken::Channel;
}

} // namespace

StringToken::StringToken(
    TokenType type, const QString &format, const QStringList &allowedValues, const QString &defaultValue)
    : m_type(type)
    , m_format(format)
    , m_userFormat(format)
    , m_allowedValues(allowedValues)
    , m_defaultValue(defaultValue)
{
    // Runs in the body because it reads m_type and m_format, which must be set by then.
    updateCustomMetadata();
}

// The default is kept as text, so it is never empty here: a default of 0 becomes "0" and is
// written to JSON. The limits are stored for callers; setValue does not compare with them.
StringToken::StringToken(TokenType type, int minimum, int maximum, int padding, int defaultValue)
    : m_type(type)
    , m_defaultValue(QString::number(defaultValue))
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_padding(padding)
{
}

// The counter begins at the start value, so the first name uses start itself and not the number
// after it.
StringToken::StringToken(TokenType type, int start, int padding)
    : m_type(type)
    , m_padding(padding)
    , m_counter(start)
    , m_start(start)
{
}

StringToken StringToken::freeText(const QString &defaultValue)
{
    return StringToken(FreeText, QString(), QStringList(), defaultValue);
}

StringToken StringToken::fixedText(const QString &text)
{
    return StringToken(FixedText, text, QStringList(), QString());
}

StringToken StringToken::allowedValues(const QStringList &values, const QString &defaultValue)
{
    return StringToken(AllowedValues, QString(), values, defaultValue);
}

StringToken StringToken::number(int minimum, int maximum, int padding, int defaultValue)
{
    return StringToken(Number, minimum, maximum, padding, defaultValue);
}

StringToken StringToken::time(const QString &format)
{
    return StringToken(Time, format, QStringList(), QString());
}

StringToken StringToken::metadata(const QString &fieldName)
{
    return StringToken(Metadata, fieldName, QStringList(), QString());
}

StringToken StringToken::autoIncrement(int start, int padding)
{
    return StringToken(AutoIncrement, start, padding);
}

QList<StringToken::TokenType> StringToken::allTokenTypes()
{
    // Invalid is left out: it marks a token whose type is not known and is no choice to offer.
    return {FreeText, FixedText, AllowedValues, Number, Time, Metadata, AutoIncrement, Channel};
}

void StringToken::warnIfNotAllowed(const char *operation, const QString &value) const
{
    // Only warns, and only for list tokens; the setters store the value either way. The comparison
    // is exact, so an empty text also warns unless the list holds one.
    if (m_type == AllowedValues && !m_allowedValues.contains(value))
        qCWarning(lcLibrary) << operation << value << "is not one of the allowed values" << m_allowedValues;
}

void StringToken::setValue(const QString &value)
{
    warnIfNotAllowed("StringToken::setValue", value);
    m_value = value;
}

void StringToken::setDefaultValue(const QString &value)
{
    warnIfNotAllowed("StringToken::setDefaultValue", value);
    m_defaultValue = value;
}

QString StringToken::value() const
{
    switch (m_type) {
    case FixedText:
        return m_format;
    case Time:
        // A stored value freezes the time. Without one, each call reads the clock again, so two
        // calls may give different texts; a caller that needs the same text twice should keep the
        // first.
        if (m_value.isEmpty() && !m_format.isEmpty())
            return QDateTime::currentDateTime().toString(m_format);
        return m_value;
    case AutoIncrement:
        // The text comes from the counter alone; a value set on such a token is kept and written
        // to JSON but does not show here.
        return counterString();
    default:
        return m_value;
    }
}

QString StringToken::counterString() const
{
    const QString text = QString::number(m_counter);
    // Padding is a minimum width and never cuts: with padding 3, counter 7 gives "007" and 1234
    // stays "1234".
    return m_padding > 0 ? text.rightJustified(m_padding, QLatin1Char('0')) : text;
}

void StringToken::incrementCounter() const
{
    ++m_counter;
}

// Returns the counter after the step and does not stop at the start value: from a start of 5, the
// first call gives 4.
int StringToken::decrementCounter() const
{
    return --m_counter;
}

void StringToken::resetAutoIncrementCounter() const
{
    m_counter = m_start;
}

// Looks at m_format and not at the user format, so setUserFormat leaves the flag as it is. An
// empty field name does not count as custom.
void StringToken::updateCustomMetadata()
{
    m_customMetadata
        = m_type == Metadata && !m_format.isEmpty() && Search::fieldFromString(m_format, false) == Search::NO_FIELD;
}

bool StringToken::operator==(const StringToken &other) const
{
    // The running counter takes part, so two equal auto-increment tokens become unequal once one
    // of them is incremented.
    return m_type == other.m_type && m_format == other.m_format && m_allowedValues == other.m_allowedValues
        && m_value == other.m_value && m_defaultValue == other.m_defaultValue && m_minimum == other.m_minimum
        && m_maximum == other.m_maximum && m_padding == other.m_padding && m_counter == other.m_counter
        && m_start == other.m_start;
}

QVariant StringToken::toJSON() const
{
    QVariantMap map;
    // Keeps the table index in range: a type outside 1 to 8 is written as "invalid". For example,
    // number(1, 50, 2, 1) gives type "number", minimum 1, maximum 50, padding 2 and default_value
    // "1", with no value key.
    const bool known = m_type >= FreeText && m_type <= Channel;
    map.insert(typeKey, QLatin1String(typeNames[known ? int(m_type) : int(Invalid)]));
    if (hasFormat(m_type))
        map.insert(formatKey, m_format);
    if (m_type == AllowedValues)
        map.insert(valuesKey, m_allowedValues);
    if (m_type == Number) {
        map.insert(minimumKey, m_minimum);
        map.insert(maximumKey, m_maximum);
        map.insert(paddingKey, m_padding);
    }
    if (m_type == AutoIncrement) {
        map.insert(startKey, m_start);
        map.insert(counterKey, m_counter);
        map.insert(paddingKey, m_padding);
    }
    // Empty texts can be left out because fromJSON reads a missing key as an empty string.
    if (!m_defaultValue.isEmpty())
        map.insert(defaultValueKey, m_defaultValue);
    if (!m_value.isEmpty())
        map.insert(valueKey, m_value);
    return map;
}

bool StringToken::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Stays in force when the name is missing or matches none of the types; the call still returns
    // true, so callers must check insertType().
    m_type = Invalid;
    const QString typeName = map.value(typeKey).toString();
    for (int type = FreeText; type <= Channel; ++type) {
        if (typeName == QLatin1String(typeNames[type]))
            m_type = TokenType(type);
    }
    // Only the members of the type read are assigned; the others keep what the token held, which
    // is why the list reads each element into a new token.
    if (hasFormat(m_type)) {
        m_format = map.value(formatKey).toString();
        m_userFormat = m_format;
        if (m_type == Metadata)
            updateCustomMetadata();
    } else if (m_type == AllowedValues) {
        m_allowedValues = map.value(valuesKey).toStringList();
    } else if (m_type == Number) {
        m_minimum = map.value(minimumKey).toInt();
        m_maximum = map.value(maximumKey).toInt();
        m_padding = map.value(paddingKey).toInt();
    } else if (m_type == AutoIncrement) {
        m_start = map.value(startKey).toInt();
        // Start and counter are read separately, so a template resumes at its saved number while a
        // reset still goes back to the start.
        m_counter = map.value(counterKey).toInt();
        m_padding = map.value(paddingKey).toInt();
    }
    m_defaultValue = map.value(defaultValueKey).toString();
    m_value = map.value(valueKey).toString();
    return true;
}

QVariant StringTokenList::toJSON() const
{
    QVariantList list;
    for (const StringToken &token : *this)
        list << token.toJSON();
    return list;
}

bool StringTokenList::fromJSON(const QVariant &value)
{
    clear();
    // A value that is no list gives no elements and leaves the template empty.
    for (const QVariant &element : value.toList()) {
        StringToken token;
        token.fromJSON(element);
        append(token);
    }
    return true;
}

QString StringTokenList::text() const
{
    // For example, fixedText("Cam_") followed by autoIncrement(7, 3) gives "Cam_007", and gives it
    // again until the counter is moved.
    return values().join(QString());
}

QStringList StringTokenList::values() const
{
    QStringList texts;
    // Empty texts are kept, so an index in the result matches the token at the same index.
    for (const StringToken &token : *this)
        texts << token.value();
    return texts;
}
