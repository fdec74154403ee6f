#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One token of a naming template (a capture's clip name, for example): fixed text, typed
// text, a choice from a list, a number, the current date and time, a metadata field, an
// auto-increment counter or a channel field. Templates travel as JSON in configurations and
// job records, so the JSON names and keys never change.
class StringToken
{
public:
    enum TokenType : int {
        Invalid = 0,
        FreeText = 1,
        FixedText = 2,
        AllowedValues = 3,
        Number = 4,
        Time = 5,
        Metadata = 6,
        AutoIncrement = 7,
        Channel = 8
    };

    StringToken() = default;
    StringToken(TokenType type, const QString &format, const QStringList &allowedValues, const QString &defaultValue);
    StringToken(TokenType type, int minimum, int maximum, int padding, int defaultValue);
    StringToken(TokenType type, int start, int padding);

    static StringToken freeText(const QString &defaultValue);
    static StringToken fixedText(const QString &text);
    static StringToken allowedValues(const QStringList &values, const QString &defaultValue);
    static StringToken number(int minimum, int maximum, int padding, int defaultValue);
    static StringToken time(const QString &format);
    static StringToken metadata(const QString &fieldName);
    static StringToken autoIncrement(int start, int padding);
    static QList<TokenType> allTokenTypes();

    TokenType insertType() const { return m_type; }
    QString format() const { return m_format; }
    QString userFormat() const { return m_userFormat; }
    void setUserFormat(const QString &format) { m_userFormat = format; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int padding() const { return m_padding; }
    int counter() const { return m_counter; }
    int start() const { return m_start; }
    QString defaultValue() const { return m_defaultValue; }
    QStringList allowedValues() const { return m_allowedValues; }

    // Both store the text; a choice outside a list token's values is stored with a warning.
    void setValue(const QString &value);
    void setDefaultValue(const QString &value);
    // The token's text; never falls back to the default value.
    QString value() const;

    QString counterString() const;
    // The counter may move on an otherwise constant token.
    void incrementCounter() const;
    int decrementCounter() const;
    void resetAutoIncrementCounter() const;

    // A metadata token whose field is no built-in search field.
    bool isCustomMetadata() const { return m_type == Metadata && m_customMetadata; }

    // The user format and the custom-metadata flag take no part.
    bool operator==(const StringToken &other) const;
    bool operator!=(const StringToken &other) const { return !(*this == other); }

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

private:
    void updateCustomMetadata();
    void warnIfNotAllowed(const char *operation, const QString &value) const;

    TokenType m_type = Invalid;
    QString m_format;
    QString m_userFormat;
    QString m_value;
    QStringList m_allowedValues;
    QString m_defaultValue;
    int m_minimum = 0;
    int m_maximum = 9999;
    int m_padding = 0;
    mutable int m_counter = 1;
    int m_start = 1;
    bool m_customMetadata = false;
};

// A naming template: its tokens' texts joined make the name.
class StringTokenList : public QList<StringToken>
{
public:
    using QList<StringToken>::QList;

    QVariant toJSON() const;
    // Replaces the list; every element is appended, whatever it holds.
    bool fromJSON(const QVariant &value);
    QString text() const;
    QStringList values() const;
};
