#include "ui/tokens/PrefixedSpinBox.h"

PrefixedSpinBox::PrefixedSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

void PrefixedSpinBox::setPadding(int padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    // Setting the value again rewrites the text with the new width.
    setValue(value());
}

QString PrefixedSpinBox::textFromValue(int value) const
{
    if (m_padding <= 0)
        return QSpinBox::textFromValue(value);
    return QStringLiteral("%1").arg(value, m_padding, 10, QLatin1Char('0'));
}
