/*
 * Edits a 64-bit integer as text, keeping the number in an __int128 so that signed and unsigned
 * ranges share the same comparisons and arithmetic. Set values and steps go through show(), which
 * changes number and text together. Typing passes validate() and then the textEdited handler,
 * which changes the number alone, so the cursor and half-typed text stay put until editing ends.
 */
#include "ui/customui/WideSpinBox.h"

#include <QLineEdit>

#include <limits>

WideSpinBox::WideSpinBox(int type, QWidget *parent)
    : QAbstractSpinBox(parent)
    , m_type(type)
{
    switch (type) {
    case QMetaType::UInt:
        m_minimum = 0;
        m_maximum = std::numeric_limits<quint32>::max();
        break;
    case QMetaType::ULongLong:
        m_minimum = 0;
        m_maximum = std::numeric_limits<quint64>::max();
        break;
    default:
        m_minimum = std::numeric_limits<qint64>::min();
        m_maximum = std::numeric_limits<qint64>::max();
        break;
    }
    show(0);
    // What the user types becomes the value as it parses; the end of the edit tidies the text.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        Wide number = 0;
        if (parse(text, number))
            m_value = number;
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { show(m_value); });
}

QVariant WideSpinBox::value() const
{
    // A minimum of zero marks the unsigned ranges; the same test picks the text form in show() and
    // fixup().
    if (m_minimum == 0)
        return QVariant(qulonglong(m_value));
    return QVariant(qlonglong(m_value));
}

void WideSpinBox::setValue(const QVariant &value)
{
    bool ok = false;
    Wide number = 0;
    // Read as unsigned, since a signed read of 2^64-1 would come out as -1.
    if (value.userType() == QMetaType::ULongLong || value.userType() == QMetaType::UInt) {
        number = value.toULongLong(&ok);
    } else if (value.userType() == QMetaType::QString) {
        ok = parse(value.toString(), number);
    } else {
        number = value.toLongLong(&ok);
        if (!ok) {
            // Beyond the signed range: maybe an unsigned count.
            number = value.toULongLong(&ok);
        }
    }
    if (!ok)
        return;
    // Numbers are clamped, strings are not: for UInt, the number 5000000000 becomes 4294967295,
    // while that string fails in parse() and changes nothing.
    show(qBound(m_minimum, number, m_maximum));
}

bool WideSpinBox::parse(const QString &text, Wide &number) const
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1Char('-')))
        number = trimmed.toLongLong(&ok);
    else
        number = trimmed.toULongLong(&ok);
    return ok && number >= m_minimum && number <= m_maximum;
}

void WideSpinBox::show(Wide number)
{
    m_value = number;
    const QString text = m_minimum == 0 ? QString::number(qulonglong(number)) : QString::number(qlonglong(number));
    lineEdit()->setText(text);
}

void WideSpinBox::stepBy(int steps)
{
    const Wide before = m_value;
    // The sum is made in 128 bits, so stepping up from 2^64-1 does not wrap before it is clamped.
    show(qBound(m_minimum, m_value + steps, m_maximum));
    if (m_value != before)
        emit valueChanged();
}

QAbstractSpinBox::StepEnabled WideSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_value > m_minimum)
        enabled |= StepDownEnabled;
    if (m_value < m_maximum)
        enabled |= StepUpEnabled;
    return enabled;
}

QValidator::State WideSpinBox::validate(QString &input, int &) const
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty() || (trimmed == QLatin1String("-") && m_minimum < 0))
        return QValidator::Intermediate;
    Wide number = 0;
    if (parse(trimmed, number))
        return QValidator::Acceptable;
    // Refusing the key is possible because every range holds zero: the leading digits of a number
    // in range are in range too.
    return QValidator::Invalid;
}

void WideSpinBox::fixup(QString &input) const
{
    input = m_minimum == 0 ? QString::number(qulonglong(m_value)) : QString::number(qlonglong(m_value));
}
