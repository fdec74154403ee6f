#pragma once

#include <QHeaderView>

// A horizontal header that gives one column all the width the other visible columns leave, but
// never less than 80 pixels. With no stretch section (-1) it is a plain header.
class HeaderStretcher : public QHeaderView
{
    Q_OBJECT

public:
    explicit HeaderStretcher(QWidget *parent = nullptr, int section = -1);

    int stretchSection() const { return m_stretchSection; }
    void setStretchSection(int section);

protected slots:
    void updateGeometries() override;

private:
    int m_stretchSection = -1;
};
