#pragma once

#include "records/mappings/MetadataMapping.h"

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

namespace Qorm {

// A mapping filled from a sample XML file: every element text and attribute becomes a field
// mapping whose match is an XPath to it and whose sample value is its text. A path met more
// than once gets the ambiguous sample text. The handlers are virtual so that the readers of
// other parties' formats can shape the paths. Entity expansion is bounded by the reader.
class XMLMetadataMapping : public MetadataMapping
{
public:
    XMLMetadataMapping();
    ~XMLMetadataMapping() override;

    // The field mappings of the sample, or the reader's error with the list unchanged.
    QString import(const QStringList &customFieldNames) override;

protected:
    virtual void handleStartElement();
    virtual void handleEndElement();
    virtual void handleTextElement();
    // The reader's error with its line and column, for the user.
    virtual QString getError();
    virtual void mapInsert(const QString &key, const QVariant &value);

    // The open elements joined with "/", outermost first.
    QString elementPath() const { return m_elementPath.join(QLatin1Char('/')); }
    // Counts a key made from the element path: each repeats the path, which the sample writes
    // once for all the values below it, so the keys a sample makes are held to a multiple of its
    // size. False, with the reader stopped at the refusal, once they pass it.
    bool countKey(const QString &key);

    QXmlStreamReader m_reader;
    QStringList m_elementPath;
    QMap<QString, QVariant> m_values;

private:
    qint64 m_keyCharacters = 0;
    qint64 m_keyBudget = 0;
};

// The own XML format: custom fields become field mappings by user name, aimed at the custom
// field of that name when it exists.
class QormXMLMetadataMapping : public XMLMetadataMapping
{
public:
    QormXMLMetadataMapping();
    void setDefaultFields(const QStringList &customFieldNames) override;
    QMap<QString, QString> defaultFieldsMap() const override;

protected:
    void handleEndElement() override;
    void handleTextElement() override;

private:
    // The text, or list of texts, of the open custom field.
    QVariant m_pendingCustomValue;
};

// CatDV: element text only, user fields by their name, the last clip's values.
class CatDVXMLMetadataMapping : public XMLMetadataMapping
{
public:
    CatDVXMLMetadataMapping();
    QMap<QString, QString> defaultFieldsMap() const override { return m_defaultFields; }

protected:
    void handleStartElement() override;
    void mapInsert(const QString &key, const QVariant &value) override;

private:
    QMap<QString, QString> m_defaultFields;
};

class FCPXMLMetadataMapping : public XMLMetadataMapping
{
public:
    FCPXMLMetadataMapping();
    QMap<QString, QString> defaultFieldsMap() const override;
};

class EVSXMLMetadataMapping : public XMLMetadataMapping
{
public:
    EVSXMLMetadataMapping();
    QMap<QString, QString> defaultFieldsMap() const override;
};

// The XML formats read with the generic rules under a base format of their own.
template<AssetIO::ImportExportFormat Format>
class PlainXMLMetadataMapping : public XMLMetadataMapping
{
public:
    PlainXMLMetadataMapping() { setBaseFormat(Format); }
};

using SportsCodeXMLMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportSportsCodeXML>;
using DixonSportsXMLMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportDixonSportsXML>;
using P2DeviceMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportP2Device>;
using CanonXFDeviceMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportCanonXFDevice>;
using XDCAMDeviceMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportXDCAMDevice>;
using ARRIDeviceMetadataMapping = PlainXMLMetadataMapping<AssetIO::ImportExportARRIDevice>;

} // namespace Qorm
