/*
 * Defines the base's constructor and destructor, which add nothing to QObject's.
 */
#include "util/thread/MessageProcessor.h"

namespace Thread {

MessageProcessor::MessageProcessor(QObject *parent)
    : QObject(parent)
{
}

MessageProcessor::~MessageProcessor() = default;

} // namespace Thread
