/*
 * Builds a command record whose current keys start out as its defaults.
 */
#include "ui/shortcuts/ShortCut.h"

ShortCut::ShortCut(const QList<QKeySequence> &keys, const QAction *action)
    : m_action(action)
    , m_defaultKeys(keys)
    , m_currentKeys(keys)
{
}
