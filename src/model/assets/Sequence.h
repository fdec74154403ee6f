#pragma once

#include "model/assets/Asset.h"
#include "records/projects/SequenceData.h"

namespace Qorm {

// A live database sequence, in the form the register needs: it stands for one stored
// sequence, loads it on its first update (and again after updateAsync) and knows who holds
// its lock.
class Sequence : public Asset
{
    Q_OBJECT

public:
    enum SequenceType { DatabaseSequence = 2 };

    // Registers itself with the register, when there is one.
    Sequence(SequenceType type, int id);
    ~Sequence() override;

    // -1 once the sequence has been found gone.
    int db_id() const;
    SequenceData sequenceData() const;
    // The stored sequence is read again on the next update.
    void updateAsync();
    // Read-only unless the current user holds the lock (an empty owner too).
    void setOwner(const QString &owner);
    QString owner() const;
    bool isReadOnly() const;

    int generate() override;
    bool isValid() const override;
    void makeInvalid() override;
    QString debugName() const override;
    QString displayName() const override;
    const AssetData &assetData() const override { return m_record.assetData(); }
    AssetData &assetData() override { return m_record.assetData(); }
    int status() const override { return 0; }
    bool updateItem() override;

signals:
    void readOnlyChanged(bool readOnly);

private:
    // Reads the stored sequence; a failed read keeps the record.
    bool load();

    SequenceData m_record;
    std::atomic<bool> m_valid {true};
    std::atomic<bool> m_resync {true};
    QString m_owner;
    bool m_readOnly = true;
};

} // namespace Qorm
