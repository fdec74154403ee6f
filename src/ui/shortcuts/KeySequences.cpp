#include "ui/shortcuts/KeySequences.h"

namespace KeySequences {

bool isUsable(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return false;
    for (int i = 0; i < sequence.count(); ++i) {
        const int key = sequence[uint(i)] & ~int(Qt::KeyboardModifierMask);
        if (key == 0 || key == Qt::Key_unknown)
            return false;
    }
    return true;
}

QKeySequence parse(const QString &text, QKeySequence::SequenceFormat format)
{
    const QKeySequence sequence = QKeySequence::fromString(text, format);
    return isUsable(sequence) ? sequence : QKeySequence();
}

QStringList portableTexts(const QList<QKeySequence> &sequences)
{
    QStringList texts;
    for (const QKeySequence &sequence : sequences) {
        if (isUsable(sequence))
            texts << sequence.toString(QKeySequence::PortableText);
    }
    return texts;
}

QVariantList storedItems(const QVariant &value, bool *isList)
{
    *isList = true;
    switch (value.userType()) {
    case QMetaType::QVariantList:
        return value.toList();
    case QMetaType::QStringList: {
        QVariantList items;
        for (const QString &text : value.toStringList())
            items << text;
        return items;
    }
    case QMetaType::QString:
        return {value};
    default:
        *isList = false;
        return {};
    }
}

} // namespace KeySequences
