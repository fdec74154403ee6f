#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "records/servicedata/TimeInterval.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QString>
#include <QVariant>

// The base of records that write themselves as one XML element of typed value nodes
// (<value key="..." type="...">text</value>) and child elements, and read themselves back.
class XmlReaderWriter
{
public:
    // The largest variant a value node may hold once decoded; anything larger is no value.
    static constexpr int maxVariantBytes = 1 << 20;

    explicit XmlReaderWriter(int version);
    virtual ~XmlReaderWriter();

    virtual void toXML(QDomDocument &document, QDomNode &parent) const = 0;
    // Hands each value node to readValue and each other child element to readElement.
    virtual bool fromXML(QDomDocument &document, QDomNode &element);
    virtual bool readValue(const QString &key, const QString &type, const QString &value) = 0;
    virtual bool readElement(QDomElement &element) = 0;

    int version() const { return m_version; }

    void writeValueNode(
        QDomDocument &document, QDomNode &parent, const QString &key, const QString &type, const QString &value) const;
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, const QString &value) const;
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, int value) const;
    void writeValueNode(
        QDomDocument &document, QDomNode &parent, const QString &key, const Media::Timecode &value) const;
    void writeValueNode(
        QDomDocument &document, QDomNode &parent, const QString &key, const Media::FrameRate &value) const;
    // Nothing for an invalid date.
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, const QDate &value) const;
    // Nothing for a null interval.
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, const TimeInterval &value) const;
    // Nothing for a null variant.
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, const QVariant &value) const;
    void writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, const QList<int> &value) const;

    int readInt(const QString &text) const;
    Media::Timecode readTimecode(const QString &text, const Media::FrameRate &rate) const;
    Media::FrameRate readFrameRate(const QString &text) const;
    QDate readDate(const QString &text) const;
    TimeInterval readDateTime(const QString &text) const;
    // Only the types given (none: any checked type); an invalid variant for anything else, for
    // a variant that does not decode, or for one beyond maxVariantBytes.
    QVariant readVariant(const QString &text, const QList<int> &types = {}) const;
    QList<int> readIntList(const QString &text) const;

    // Light scrambling that keeps a text from plain reading; UTF-8 both ways.
    QString obf(const QString &text) const;
    QString unobf(const QString &text) const;

private:
    int m_version;
};
