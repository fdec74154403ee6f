/*
 * Filters bus messages down to three sequence names, checks the id they carry and passes the work
 * to the actions object. The return value tells whether the name belongs to this handler, not
 * whether anything was updated.
 */
#include "SequenceMessageHandler.h"

#include "LiveModelMessageActions.h"
#include "MessageValues.h"

#include "database/core/DatabaseUtil.h"
#include "services/messages/SystemMessageHandler.h"

namespace Qorm {

SequenceMessageHandler::SequenceMessageHandler(QObject *parent)
    : SequenceMessageHandler(std::make_shared<RegisterMessageActions>(), SystemMessageHandler::instance(), parent)
{
}

SequenceMessageHandler::SequenceMessageHandler(
    std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent)
    : LiveModelMessageHandler(std::move(actions), bus, parent)
{
}

bool SequenceMessageHandler::handleMessage(const QString &name, const QVariant &value)
{
    const QString idKey = QStringLiteral("sequence_id");
    const bool refresh = name == QLatin1String("sequence:refresh");
    const bool lock = name == QLatin1String("sequence:lock") || name == QLatin1String("sequence:release");
    if (!refresh && !lock)
        return false;
    const int id = MessageValues::mapId(value, idKey);
    // A message with a missing or invalid id, or one that comes while there is no register, still
    // counts as handled and is dropped.
    if (!MessageValues::hasKey(value, idKey) || !Database::Util::isValidDatabaseID(id) || !actions().haveRegister())
        return true;
    // Lock and release share one branch: the owner name is passed on as it came, and is empty when
    // the message has none.
    if (refresh)
        actions().refreshSequence(id);
    else
        actions().refreshSequenceLock(id, value.toMap().value(QStringLiteral("owner_name")).toString());
    return true;
}

} // namespace Qorm
