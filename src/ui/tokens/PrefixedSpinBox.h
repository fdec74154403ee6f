#pragma once

#include <QSpinBox>

// The number box of number chips: its text is the value padded with leading zeros to the
// padding width (a longer number is not cut).
class PrefixedSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit PrefixedSpinBox(QWidget *parent = nullptr);

    int padding() const { return m_padding; }
    // A new width redraws the text at once.
    void setPadding(int padding);

protected:
    QString textFromValue(int value) const override;

private:
    int m_padding = 0;
};
