#pragma once

#include "interchange/assetio/SubtreeWalk.h"
#include "records/logentries/LogEntryData.h"

#include <QDomElement>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVector>

#include <array>

// The own XML's entry elements as the readers over a tree read them, from the texts of their
// fields: a reader of many entries finds those texts in one walk (SubtreeWalk), where a lookup
// per entry would walk each entry's whole subtree, the entries inside it included.
namespace AssetIO::QormXMLEntries {

// The first descendant of each name below an entry, entries inside it included.
enum Field { In, Out, Name, Comment, Rating, Color, Time, FieldCount };
const QVector<QLatin1String> &fieldNames();

// The texts of the fields as written (escaped), in the order of Field; null for none.
using Texts = std::array<QString, FieldCount>;
// Of one element, by a lookup per field.
Texts textsOf(const QDomElement &element);

// What logEntryFromXML and markerFromXML make of the element whose fields hold the texts.
bool logEntryFromTexts(const QDomElement &element, const Texts &texts, Qorm::LogEntryData &entry);
bool markerFromTexts(
    const QDomElement &element, const Texts &texts, int version, Qorm::LogEntryData &entry, bool &capture);

// Every element of the name in the subtree, in document order, with the texts of its fields.
class EntryWalk : public SubtreeWalk
{
public:
    explicit EntryWalk(const QString &name);

    struct Found
    {
        QDomElement element;
        int target = -1;
    };
    QList<Found> entries;
    Texts texts(const Found &entry) const;

private:
    void startElement(const QDomElement &element) override;

    const QString m_name;
};

} // namespace AssetIO::QormXMLEntries
