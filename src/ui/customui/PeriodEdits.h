#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

class QComboBox;
class QSpinBox;

// A count and a unit side by side. Setting a value reports nothing; the end of an edit of the
// count, or a unit chosen, reports valueChanged(). A loaded value that no count and unit give
// exactly is shown as near as the edit can and given back unchanged until the user edits it,
// so loading and saving a record never rewrites it.
class CountAndUnitEdit : public QWidget
{
    Q_OBJECT

public:
    // True while the value given back is the one loaded, because no count and unit give it.
    bool keepsLoadedValue() const { return m_keepLoaded; }
    QSpinBox *countBox() const { return m_count; }
    QComboBox *unitBox() const { return m_unit; }

signals:
    void valueChanged();

protected:
    CountAndUnitEdit(int maximum, QWidget *parent);
    // Shows the count and unit without a report; keep says whether the loaded value is kept.
    void show(int count, int unit, bool keep);
    int count() const;
    int unit() const;

private:
    void connectReports();
    void disconnectReports();

    QSpinBox *m_count;
    QComboBox *m_unit;
    bool m_keepLoaded = false;
};

// A period of days, months or years, carried as 1 January 1900 plus the period.
class RelativeDateEdit : public CountAndUnitEdit
{
    Q_OBJECT

public:
    explicit RelativeDateEdit(QWidget *parent = nullptr);
    QDate value() const;
    void setValue(const QDate &date);

private:
    QDate m_loaded;
};

// A period of hours, minutes or seconds, carried as the time of day that long after midnight.
class RelativeDateTimeEdit : public CountAndUnitEdit
{
    Q_OBJECT

public:
    explicit RelativeDateTimeEdit(QWidget *parent = nullptr);
    QTime value() const;
    void setValue(const QTime &time);

private:
    QTime m_loaded;
};

// A size in bytes as a count of B, KB, MB, GB, TB or PB (powers of 1024).
class FileSizeEdit : public CountAndUnitEdit
{
    Q_OBJECT

public:
    explicit FileSizeEdit(QWidget *parent = nullptr);
    qint64 value() const;
    void setValue(quint64 bytes);

private:
    quint64 m_loaded = 0;
};
