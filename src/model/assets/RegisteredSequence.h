#pragma once

#include "model/assets/Asset.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <functional>

namespace Qorm {

// What the register asks of a live sequence. The live sequences themselves are built over
// the live clips, a layer above the register, and are made for it by their own getter.
class RegisteredSequence : public Asset
{
    Q_OBJECT

public:
    // The database sequence id; -1 while none (or once the sequence is gone).
    virtual int db_id() const = 0;
    // The stored sequence is read again on the next update.
    virtual void updateAsync() = 0;
    // The user name of the lock holder, as another client announced it.
    virtual void setOwner(const QString &owner) = 0;

protected:
    RegisteredSequence() = default;
};

using RegisteredSequencePtr = QExplicitlySharedDataPointer<RegisteredSequence>;
// Makes the live sequence of a database sequence id (it registers itself).
using SequenceMaker = std::function<RegisteredSequence *(int id)>;

} // namespace Qorm
