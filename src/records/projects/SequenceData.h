#pragma once

#include "media/core/FrameRate.h"
#include "media/core/TimecodePeriod.h"
#include "records/assets/AssetData.h"
#include "records/base/OwnerData.h"
#include "records/base/SystemData.h"
#include "records/projects/SequenceEntryData.h"

#include <QDateTime>
#include <QList>

namespace Qorm {

// Field numbers of a sequence; the database layer names columns by them. 2 is free.
enum SequenceField {
    SequenceFieldName = 1,
    SequenceFieldOwner = 3,
    SequenceFieldVideoFrameRate = 4,
    SequenceFieldTimecodePeriod = 5,
    SequenceFieldProjectID = 6,
    SequenceFieldAaf = 7,
    SequenceFieldAafWriteTime = 8,
    SequenceFieldVrokEdit = 9,
    SequenceFieldVrokEditWriteTime = 10,
    SequenceFieldProxyFile = 11,
    SequenceFieldProxyWriteTime = 12,
    SequenceFieldXml = 13,
    SequenceFieldXmlWriteTime = 14
};

// An edited timeline of clip ranges (its entries, in timeline order) with its rate, period,
// owner, project and the references to its stored AAF, XML and Vrok edit documents and its
// proxy, each with the time it was last set. The sequence is also an asset: the embedded
// asset lists it in the catalogue, keeps its own marks and travels under "asset". The id and
// the entries carry no field number: they are written whatever the marks.
class SequenceData : public SystemData, public AssetSystemData
{
public:
    // The embedded asset is typed as a sequence, which marks the asset's type.
    SequenceData();

    int sequenceID() const { return m_sequenceID; }
    void setSequenceID(int id) { m_sequenceID = id; }
    // Older names of the two above; they warn on every call.
    int databaseEntryID() const;
    void setDatabaseEntryID(int id);
    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, SequenceFieldName); }
    const QList<SequenceEntryData> &entries() const { return m_entries; }
    // Marks nothing.
    void setEntries(const QList<SequenceEntryData> &entries) { m_entries = entries; }
    Media::FrameRate videoFrameRate() const { return m_videoFrameRate; }
    void setVideoFrameRate(const Media::FrameRate &rate)
    {
        setField(m_videoFrameRate, rate, SequenceFieldVideoFrameRate);
    }
    const Media::TimecodePeriod &timecodePeriod() const { return m_timecodePeriod; }
    void setTimecodePeriod(const Media::TimecodePeriod &period)
    {
        setField(m_timecodePeriod, period, SequenceFieldTimecodePeriod);
    }
    int projectID() const { return m_projectID; }
    void setProjectID(int id) { setField(m_projectID, id, SequenceFieldProjectID); }
    OwnerData owner() const { return m_owner; }
    // Marks also when the owner is the same.
    void setOwner(const OwnerData &owner);

    // A changed document reference stamps its write time with the current UTC time in whole
    // seconds (RecordClock); the same reference changes nothing.
    QString aaf() const { return m_aaf; }
    void setAaf(const QString &aaf);
    QString vrokEdit() const { return m_vrokEdit; }
    void setVrokEdit(const QString &vrokEdit);
    QString xml() const { return m_xml; }
    void setXml(const QString &xml);
    QString proxyFile() const { return m_proxyFile; }
    void setProxyFile(const QString &proxyFile);

    // Stored without milliseconds.
    QDateTime aafWriteTime() const { return m_aafWriteTime; }
    void setAafWriteTime(const QDateTime &time);
    QDateTime vrokEditWriteTime() const { return m_vrokEditWriteTime; }
    void setVrokEditWriteTime(const QDateTime &time);
    QDateTime xmlWriteTime() const { return m_xmlWriteTime; }
    void setXmlWriteTime(const QDateTime &time);
    QDateTime proxyWriteTime() const { return m_proxyWriteTime; }
    void setProxyWriteTime(const QDateTime &time);

    // Stored, and listed as an asset.
    bool isValid() const { return m_sequenceID > 0 && !assetData().uuid().isNull(); }

    // Before storing as a new version or a clone: forgets the asset's and the sequence's
    // database ids (and, when asked, the entries'), renumbers the entries by position for no
    // sequence yet and leaves them unmarked.
    void detachFromDatabase(bool forgetEntryIDs);

    // The asset gets only the dirty-only bit of the flags; the entries are always written whole.
    QVariant toJSON(int flags) const override;
    // Entries read replace those held. Fails when the asset's reading fails (a custom field of
    // the wrong type); the sequence's own keys are read all the same.
    bool fromJSON(const QVariant &value) override;

protected:
    // The asset's and every entry's marks.
    void innerClearDirty() override;

private:
    void stampDocument(QString &reference, const QString &text, int field, QDateTime &writeTime, int timeField);
    void setWriteTime(QDateTime &writeTime, const QDateTime &time, int field);

    int m_sequenceID = -1;
    QString m_name;
    QList<SequenceEntryData> m_entries;
    Media::FrameRate m_videoFrameRate;
    Media::TimecodePeriod m_timecodePeriod;
    int m_projectID = -1;
    QString m_aaf;
    QDateTime m_aafWriteTime;
    QString m_vrokEdit;
    QDateTime m_vrokEditWriteTime;
    QString m_xml;
    QDateTime m_xmlWriteTime;
    QString m_proxyFile;
    QDateTime m_proxyWriteTime;
    OwnerData m_owner;
};

} // namespace Qorm
