#pragma once

#include <QAbstractSpinBox>
#include <QVariant>

// A spin box over a 64-bit range, signed or unsigned, for the integer types QSpinBox's int would
// clamp. Its value is a qlonglong or, for an unsigned range, a qulonglong.
class WideSpinBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    // The range of the QMetaType integer type (UInt, LongLong or ULongLong).
    explicit WideSpinBox(int type, QWidget *parent = nullptr);

    QVariant value() const;
    // Kept within the range; a value that is no number leaves the box as it was.
    void setValue(const QVariant &value);
    int type() const { return m_type; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;

private:
    using Wide = __int128;
    // The text's number within the range; false when it holds none.
    bool parse(const QString &text, Wide &number) const;
    void show(Wide number);

    int m_type;
    Wide m_minimum;
    Wide m_maximum;
    Wide m_value = 0;
};
