#pragma once

#include "media/core/FrameRate.h"
#include "util/core/Maybe.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Readers of the XML sidecars that camera cards keep beside their clips. Free of state; any
// thread may call them on documents it owns.
namespace DeviceXML {

// Card XML files above this size are refused: a sidecar is a few kilobytes, and a huge file is
// no card's and would only be read whole into memory.
constexpr qint64 MaxClipDataBytes = 16 * 1024 * 1024;
// A channel count read from card XML makes one audio track per channel; no card records more
// than this, and a larger count in a broken file would only exhaust memory.
constexpr int MaxAudioTracks = 64;

class Elements;

class Element
{
public:
    Element() = default;
    explicit Element(const QDomElement &element)
        : m_element(element)
    {
    }

    bool isValid() const { return !m_element.isNull(); }
    QDomElement element() const { return m_element; }
    // Absent when the first child is neither text nor other character data.
    Maybe<QString> text() const;
    Maybe<QString> attribute(const QString &name) const;
    // Direct children of the tag.
    Elements all(const QString &tag) const;
    // The single descendant of the tag; null when none or several.
    Element only(const QString &tag) const;
    // The first direct child of the tag.
    Element first(const QString &tag) const;

private:
    QDomElement m_element;
};

// A set of elements; an invalid set is a failed query that every later query carries on.
class Elements
{
public:
    Elements() = default;
    explicit Elements(const QList<QDomElement> &elements)
        : m_valid(true)
        , m_elements(elements)
    {
    }

    bool isValid() const { return m_valid; }
    int count() const { return m_valid ? m_elements.size() : 0; }
    Elements all(const QString &tag) const;
    Elements only(const QString &tag) const;
    Elements withoutAttribute(const QString &name) const;
    Maybe<QStringList> text() const;
    Maybe<QStringList> attribute(const QString &name) const;
    Maybe<QList<Element>> toList() const;

private:
    bool m_valid = false;
    QList<QDomElement> m_elements;
};

// One parsed element path: "name", "name:attr", "name key='value' attr".
struct ElementMatch
{
    QString element;
    QString attributeName;
    QString attributeValue;
    QString valueAttribute;

    bool isValid() const { return !element.isEmpty(); }
    bool matchingOnAttribute() const { return !attributeName.isEmpty(); }
    bool operator==(const ElementMatch &other) const;
    bool operator!=(const ElementMatch &other) const { return !(*this == other); }
    QString toString() const;
};

Element document(const QDomDocument &document, const QString &rootTag);
// Null when the file is missing, unreadable, no regular file or larger than MaxClipDataBytes; a
// file that does not parse keeps what parsed before the fault, with a warning.
QDomDocument readClipData(const QString &path);
QString readNodeText(const QDomNode &node);
QString readElementTextNode(const QDomDocument &document, const QString &tag);
QString readElementAttribute(
    const QDomDocument &document, const QString &tag, const QString &attribute, bool quiet = false);
QString readElementTextValue(const QDomDocument &document, const QString &tag);
int countNodes(const QDomDocument &document, const QString &tag);

ElementMatch extractElementMatch(const QString &path);
QString extractXMLValue(const QDomDocument &document, const QString &path);
QString extractXMLValue(const QDomDocument &document, const ElementMatch &match);
QVariant extractXMLValue(const QDomDocument &document, const ElementMatch &match, QVariant::Type type);
QVariant extractXMLValue(const QDomDocument &document, const QString &path, QVariant::Type type);

// ISO 8601; a time without zone is local. Returned in UTC.
QDateTime parseDateTime(const QString &text);
// The rate texts cards write ("25p", "59.94i"); null for any other.
Media::FrameRate parseFrameRate(const QString &text, bool dropFrame);

} // namespace DeviceXML
