#pragma once

// What the token widget tests share: tokens in test tables, and reading what a chip shows.

#include "records/naming/StringToken.h"
#include "ui/tokens/PrefixedSpinBox.h"
#include "ui/tokens/StringTokenWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>

Q_DECLARE_METATYPE(StringToken)
Q_DECLARE_METATYPE(StringTokenList)

namespace TokensTest {

// The kind of the chip's inner editor and the text it shows.
inline QString editorKind(const StringTokenWidget &chip)
{
    if (chip.lineEdit())
        return QStringLiteral("edit");
    if (chip.comboBox())
        return QStringLiteral("combo");
    if (chip.spinBox())
        return QStringLiteral("spin");
    if (chip.label())
        return QStringLiteral("label");
    return QStringLiteral("none");
}

inline QString shown(const StringTokenWidget &chip)
{
    if (QLineEdit *edit = chip.lineEdit())
        return edit->text();
    if (QComboBox *combo = chip.comboBox())
        return combo->currentText();
    if (PrefixedSpinBox *spin = chip.spinBox())
        return spin->text();
    if (QLabel *label = chip.label())
        return label->text();
    return QString();
}

inline StringToken withValue(StringToken token, const QString &value)
{
    token.setValue(value);
    return token;
}

inline StringToken withUserFormat(StringToken token, const QString &format)
{
    token.setUserFormat(format);
    return token;
}

inline StringToken withDefault(StringToken token, const QString &value)
{
    token.setDefaultValue(value);
    return token;
}

} // namespace TokensTest
