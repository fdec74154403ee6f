#pragma once

#include "records/mediaspaces/Capability.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "util/documents/CsvUtils.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace Qorm {

// The capability matrix of every production-ready storage kind as one document: what each
// kind offers and between which kinds files can be copied and moved, with rows for the disk
// and tape stores of the Keb archive. The CSV and HTML forms show only the kinds a site cares
// about; the JSON form shows every row.
class StorageCapabilities
{
public:
    StorageCapabilities();
    StorageCapabilities(const QList<MediaSpaceType> &typesWeCareAbout, bool careAboutKebDisk, bool careAboutKebTape);

    // Appends the built-in rows.
    void init();
    // Rows named after the Keb stores follow their flags, every other row its type.
    bool careAbout(MediaSpaceType type, const QString &name) const;
    QList<MediaSpaceType> typesWeCareAbout() const { return m_typesWeCareAbout; }
    bool isValid() const { return true; }

    QVariant toJSON() const;
    // Accepts any non-empty map and reads nothing from it.
    bool fromJSON(const QVariant &value);
    CsvUtils::CsvDocument toCSV() const;
    QByteArray toHTML() const;

    QString version = QStringLiteral("Unknown");
    QString build;
    QList<SpaceTypeCapability> spaceCapabilityList;
    QList<SpaceTypeRow> copyRows;
    QList<SpaceTypeRow> moveRows;

private:
    QList<MediaSpaceType> m_typesWeCareAbout;
    bool m_careAboutKebDisk = true;
    bool m_careAboutKebTape = true;
};

QList<MediaSpaceType> spaceTypeWeCareAbout();

// The writer of the report's CSV and HTML forms and the documents it writes into.
namespace CapabilityReport {

// A document made of titled tables. Implementations are held by value.
class Doc
{
public:
    virtual void begin(QString version, QString build) = 0;
    virtual void beginTable(QString title, QStringList headings) = 0;
    virtual void addRow(QStringList cells) = 0;
    virtual void endTable() = 0;
    virtual QByteArray content() = 0;

protected:
    ~Doc() = default;
};

class CsvDoc : public Doc
{
public:
    void begin(QString version, QString build) override;
    void beginTable(QString title, QStringList headings) override;
    void addRow(QStringList cells) override;
    void endTable() override;
    // UTF-8 without a byte-order mark.
    QByteArray content() override;

    CsvUtils::CsvDocument document;
};

class HtmlDoc : public Doc
{
public:
    void begin(QString version, QString build) override;
    void beginTable(QString title, QStringList headings) override;
    void addRow(QStringList cells) override;
    void endTable() override;
    QByteArray content() override;

    QDomDocument document;
    QDomElement body;
    QDomElement table;
};

// "True" or "False".
QString B(bool value);
void create(Doc *doc, const StorageCapabilities &report);

} // namespace CapabilityReport

} // namespace Qorm
