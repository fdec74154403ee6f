/*
 * Edits a value as a count and a unit, and turns the pair back into a date, a time of day or a
 * number of bytes. Each setValue() stores the loaded value, looks for a pair that gives it exactly
 * and passes the pair to show(), with keep set if there is none. While keep holds, value() returns
 * the stored value; after a change by the user it computes from the two boxes.
 */
#include "ui/customui/PeriodEdits.h"

#include "util/files/FileSize.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSpinBox>

#include <limits>

namespace {

const QDate gDateOrigin(1900, 1, 1);
const int gPeriodMaximum = 100;
const int gSizeMaximum = 10000000;

// These numbers are the rows of the unit box, so the constructors must add the units in the same
// order.
enum DateUnit { Days = 0, Months = 1, Years = 2 };
enum TimeUnit { Hours = 0, Minutes = 1, Seconds = 2 };

} // namespace

CountAndUnitEdit::CountAndUnitEdit(int maximum, QWidget *parent)
    : QWidget(parent)
    , m_count(new QSpinBox(this))
    , m_unit(new QComboBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_count);
    layout->addWidget(m_unit);
    // A spin box starts at 0, so this range lifts it to 1: a new date edit reads 1 day, which is 2
    // January 1900.
    m_count->setRange(1, maximum);
    m_count->setAccessibleName(tr("Count"));
    m_unit->setAccessibleName(tr("Unit"));
    // A change the user makes ends the loaded value's keeping; values shown from code
    // disconnect these first.
    connect(m_count, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { m_keepLoaded = false; });
    // activated comes only from the user's choice, even of the unit already shown, so confirming
    // an approximate unit ends the keeping too.
    connect(m_unit, QOverload<int>::of(&QComboBox::activated), this, [this] { m_keepLoaded = false; });
    // Comes last because slots run in the order they were connected: the flag is cleared before
    // valueChanged() goes out, and a listener calling value() gets the edited value.
    connectReports();
}

void CountAndUnitEdit::connectReports()
{
    connect(m_count, &QSpinBox::editingFinished, this, &CountAndUnitEdit::valueChanged);
    connect(m_unit, QOverload<int>::of(&QComboBox::activated), this, &CountAndUnitEdit::valueChanged);
}

void CountAndUnitEdit::disconnectReports()
{
    disconnect(m_count, &QSpinBox::editingFinished, this, &CountAndUnitEdit::valueChanged);
    disconnect(m_unit, QOverload<int>::of(&QComboBox::activated), this, &CountAndUnitEdit::valueChanged);
}

void CountAndUnitEdit::show(int count, int unit, bool keep)
{
    disconnectReports();
    const QSignalBlocker blocker(m_count);
    // The unit goes first, as FileSizeEdit sets the count's maximum from it. Going from PB (at
    // most 8191) to 9000000 B, a count set first would be cut to 8191. The blocker already stands,
    // so a count clamped by the new maximum does not clear the flag.
    m_unit->setCurrentIndex(unit);
    m_count->setValue(count);
    m_keepLoaded = keep;
    connectReports();
}

int CountAndUnitEdit::count() const
{
    return m_count->value();
}

int CountAndUnitEdit::unit() const
{
    return m_unit->currentIndex();
}

RelativeDateEdit::RelativeDateEdit(QWidget *parent)
    : CountAndUnitEdit(gPeriodMaximum, parent)
{
    unitBox()->addItems({tr("Days"), tr("Months"), tr("Years")});
}

QDate RelativeDateEdit::value() const
{
    if (keepsLoadedValue())
        return m_loaded;
    switch (unit()) {
    case Days:
        return gDateOrigin.addDays(count());
    case Months:
        return gDateOrigin.addMonths(count());
    case Years:
        return gDateOrigin.addYears(count());
    default:
        return gDateOrigin;
    }
}

void RelativeDateEdit::setValue(const QDate &date)
{
    m_loaded = date;
    if (!date.isValid()) {
        // Row -1 leaves the unit blank, and value() returns the null date until the user edits.
        show(count(), -1, true);
        return;
    }
    // The largest unit that gives the date exactly.
    const int years = date.year() - gDateOrigin.year();
    const int months = years * 12 + date.month() - 1;
    const qint64 days = gDateOrigin.daysTo(date);
    // 1 January 1902 becomes 2 years, not 24 months; 1 March 1901 has 14 months and fails here but
    // passes the next test; 15 January 1900 is left to the days, as 14.
    if (date.day() == 1 && date.month() == 1 && years >= 1 && years <= gPeriodMaximum) {
        show(years, Years, false);
        return;
    }
    if (date.day() == 1 && months >= 1 && months <= gPeriodMaximum) {
        show(months, Months, false);
        return;
    }
    if (days >= 1 && days <= gPeriodMaximum) {
        show(int(days), Days, false);
        return;
    }
    // No period gives it: the nearest the parts of the date suggest, the date kept.
    const int d = date.day() - 1;
    const int m = date.month() - 1;
    const int y = date.year() % 100;
    int shownCount = count();
    int shownUnit = unit();
    // The origin itself has all three parts zero and is shown as 1 day, since the count cannot be
    // 0.
    const int first = (d || m || y) ? d : 1;
    if (first > 0) {
        shownCount = first;
        shownUnit = Days;
    }
    if (date.month() >= 2) {
        shownCount = m;
        shownUnit = Months;
    }
    // Each later test overrides the one before, so the largest part wins: 15 March 2050 passes
    // through 14 days and 2 months and ends as 50 years.
    if (y > 0) {
        shownCount = y;
        shownUnit = Years;
    }
    show(shownCount, shownUnit, true);
}

RelativeDateTimeEdit::RelativeDateTimeEdit(QWidget *parent)
    : CountAndUnitEdit(gPeriodMaximum, parent)
{
    unitBox()->addItems({tr("Hours"), tr("Minutes"), tr("Seconds")});
}

QTime RelativeDateTimeEdit::value() const
{
    if (keepsLoadedValue())
        return m_loaded;
    switch (unit()) {
    case Hours:
        return QTime(count(), 0, 0);
    case Minutes:
        return QTime(0, count(), 0);
    case Seconds:
        return QTime(0, 0, count());
    default:
        return QTime(0, 0, 0, 0);
    }
}

void RelativeDateTimeEdit::setValue(const QTime &time)
{
    m_loaded = time;
    if (!time.isValid()) {
        show(count(), -1, true);
        return;
    }
    const int h = time.hour();
    const int m = time.minute();
    const int s = time.second();
    // Exact means a single part that is not zero. 01:30:00 is not turned into 90 minutes, and
    // milliseconds rule out a match because no unit can carry them.
    if (time.msec() == 0) {
        if (h > 0 && m == 0 && s == 0) {
            show(h, Hours, false);
            return;
        }
        if (h == 0 && m > 0 && s == 0) {
            show(m, Minutes, false);
            return;
        }
        if (h == 0 && m == 0 && s > 0) {
            show(s, Seconds, false);
            return;
        }
    }
    int shownCount = count();
    int shownUnit = unit();
    const int first = (h || m || s) ? h : 1;
    if (first > 0) {
        shownCount = first;
        shownUnit = Hours;
    }
    if (m > 0) {
        shownCount = m;
        shownUnit = Minutes;
    }
    // Here the smallest part wins: 01:30:00 shows 30 minutes and 00:00:05.250 shows 5 seconds,
    // both with the loaded time kept.
    if (s > 0) {
        shownCount = s;
        shownUnit = Seconds;
    }
    show(shownCount, shownUnit, true);
}

namespace {

// The multiplier of a unit; 0 for none.
quint64 multiplierOf(const QComboBox *units, int index)
{
    if (index < 0)
        return 0;
    return units->itemData(index).toULongLong();
}

} // namespace

FileSizeEdit::FileSizeEdit(QWidget *parent)
    : CountAndUnitEdit(gSizeMaximum, parent)
{
    QComboBox *units = unitBox();
    units->addItem(tr("B"), 1);
    quint64 multiplier = 1;
    for (const QString &name : {tr("KB"), tr("MB"), tr("GB"), tr("TB"), tr("PB")}) {
        multiplier *= 1024;
        units->addItem(name, multiplier);
    }
    // The count's maximum follows the unit, so that their product fits the signed 64-bit value.
    auto limit = [this] {
        const quint64 multiplier = multiplierOf(unitBox(), unit());
        // Without a unit the multiplier is 0, which must not divide. The limit bites only for the
        // large units: 8388607 for TB and 8191 for PB.
        const quint64 fits = multiplier ? quint64(std::numeric_limits<qint64>::max()) / multiplier : gSizeMaximum;
        countBox()->setMaximum(int(qMin<quint64>(gSizeMaximum, fits)));
    };
    // Connected after the units are added; B is selected by then, and the maximum from the
    // constructor already suits it.
    connect(units, QOverload<int>::of(&QComboBox::currentIndexChanged), this, limit);
}

qint64 FileSizeEdit::value() const
{
    if (keepsLoadedValue())
        return qint64(m_loaded);
    return qint64(quint64(count()) * multiplierOf(unitBox(), unit()));
}

void FileSizeEdit::setValue(quint64 bytes)
{
    m_loaded = bytes;
    // The largest unit that gives the size exactly within the count's range.
    const QComboBox *units = unitBox();
    for (int index = units->count() - 1; index >= 0; --index) {
        const quint64 multiplier = multiplierOf(units, index);
        // 1536 is no multiple of 1024 and ends as 1536 B, while 1048576 stops at 1 MB.
        if (bytes % multiplier != 0)
            continue;
        const quint64 shown = bytes / multiplier;
        if (shown >= 1 && shown <= gSizeMaximum && shown * multiplier <= quint64(std::numeric_limits<qint64>::max())) {
            show(int(shown), index, false);
            return;
        }
    }
    // Reached by 0, which fails the lower bound in every unit, and by sizes too large for the
    // count, such as 10000001. The pair is only for show; the exact size stays in m_loaded.
    const QPair<quint64, quint64> parts = FileSize::decompose(bytes);
    int shownUnit = -1;
    for (int index = 0; index < units->count(); ++index) {
        if (multiplierOf(units, index) == parts.second)
            shownUnit = index;
    }
    show(int(qBound<quint64>(1, parts.first, gSizeMaximum)), shownUnit, true);
}
