#pragma once

#include <QKeySequence>
#include <QList>
#include <QStringList>
#include <QVariant>

// Key sequences as the registry stores them and the key editor reads them back.
namespace KeySequences {

// Whether the sequence names keys a user can press: not empty, and no key of it is a
// modifier alone or Qt::Key_unknown (what parsing makes of "Shift+" or of garbage).
bool isUsable(const QKeySequence &sequence);

// The text parsed in the format; an empty sequence when the text names no usable keys.
QKeySequence parse(const QString &text, QKeySequence::SequenceFormat format);

// The portable text of each usable sequence, in order; the stored form of a key list.
QStringList portableTexts(const QList<QKeySequence> &sequences);

// The items of a stored list. Stores give lists back in more than one form (a string list for
// a list that was written as a variant list, a lone string for a one-item list written by
// other clients): any of them is a list. Anything else is not; *isList says which.
QVariantList storedItems(const QVariant &value, bool *isList);

} // namespace KeySequences
