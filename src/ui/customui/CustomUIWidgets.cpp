#include "ui/customui/CustomUIWidgets.h"

#include "LibraryLogging.h"
#include "ui/widgets/CheckListComboBox.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/json/JSON.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimeEdit>

#include <limits>

namespace {

QString trimmedIf(const QString &text, bool trimming)
{
    return trimming ? text.trimmed() : text;
}

// Items as both combo kinds fill them: a text is label and data, a value without text shows its
// picture alone.
void addAllowedValues(QComboBox *box, const CustomUIAllowedValues &values)
{
    for (const auto &value : values) {
        if (!value.first.isEmpty())
            box->addItem(QIcon(), value.first, value.first);
        else
            box->addItem(QIcon(QPixmap::fromImage(value.second)), QString(), QString());
    }
}

// A two-digit year shown with four digits.
QString fourDigitYears(QString format)
{
    if (format.count(QLatin1Char('y')) == 2)
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

LineEditCustomUI::LineEditCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QLineEdit)
{
    setWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant LineEditCustomUI::value() const
{
    return trimmedIf(m_edit->text(), m_trimming);
}

void LineEditCustomUI::setValue(const QVariant &value)
{
    m_edit->setText(value.toString());
}

void LineEditCustomUI::setDefaults(QStringList values, QStringList)
{
    QCompleter *completer = m_edit->completer();
    if (!completer) {
        completer = new QCompleter(m_edit);
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_edit->setCompleter(completer);
    }
    // The completer deletes the model it replaces when it owns it.
    completer->setModel(new QStringListModel(values, completer));
    m_edit->setFocusPolicy(Qt::StrongFocus);
}

WrappingEditCustomUI::WrappingEditCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new WrappingTextEdit)
{
    setWidget(m_edit);
    connect(m_edit, &WrappingTextEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant WrappingEditCustomUI::value() const
{
    return trimmedIf(m_edit->toPlainText(), m_trimming);
}

void WrappingEditCustomUI::setValue(const QVariant &value)
{
    m_edit->setText(value.toString());
}

WrappingSearchableEditCustomUI::WrappingSearchableEditCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new YetAnotherSearchableTextEdit)
{
    setWidget(m_edit);
    connect(m_edit, &YetAnotherSearchableTextEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant WrappingSearchableEditCustomUI::value() const
{
    return trimmedIf(m_edit->toText(), m_trimming);
}

void WrappingSearchableEditCustomUI::setValue(const QVariant &value)
{
    m_edit->setText(value.toString());
}

MetaDataTableCustomUI::MetaDataTableCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_table(new MetaDataTable)
{
    setWidget(m_table);
    connect(m_table, &MetaDataTable::dataChanged, this, &CustomUIWidget::valueChanged);
}

QVariant MetaDataTableCustomUI::value() const
{
    const QList<SubjectDescription> rows = m_table->subject();
    qCDebug(lcLibrary) << "entries:" << rows.size();
    if (rows.isEmpty())
        return QString();
    QVariantList list;
    for (const SubjectDescription &row : rows)
        list << QVariant(QVariantList {row.subject, row.description});
    return QString::fromUtf8(JSON::VariantToJSON(list));
}

void MetaDataTableCustomUI::setValue(const QVariant &value)
{
    const QString text = value.toString();
    qCDebug(lcLibrary) << "JSON:" << text;
    QList<SubjectDescription> rows;
    if (!text.isEmpty()) {
        const QVariant parsed = JSON::JSONToVariant(text);
        if (parsed.type() == QVariant::List) {
            for (const QVariant &element : parsed.toList()) {
                if (element.type() != QVariant::List)
                    continue;
                const QVariantList pair = element.toList();
                if (pair.size() == 2)
                    rows << SubjectDescription {pair.at(0).toString(), pair.at(1).toString()};
            }
        }
    }
    m_table->setSubject(rows);
}

CheckBoxCustomUI::CheckBoxCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new QCheckBox)
{
    setWidget(m_box);
    connect(m_box, &QCheckBox::toggled, this, &CustomUIWidget::valueChanged);
}

QVariant CheckBoxCustomUI::value() const
{
    return m_box->isChecked();
}

void CheckBoxCustomUI::setValue(const QVariant &value)
{
    m_box->setChecked(value.toBool());
}

SpinBoxCustomUI::SpinBoxCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new QSpinBox)
{
    m_box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setWidget(m_box);
    connect(m_box, &QSpinBox::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant SpinBoxCustomUI::value() const
{
    return m_box->value();
}

void SpinBoxCustomUI::setValue(const QVariant &value)
{
    m_box->setValue(value.toInt());
}

DoubleSpinBoxCustomUI::DoubleSpinBoxCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new QDoubleSpinBox)
{
    m_box->setRange(-2147483648.0, 2147483647.0);
    m_box->setDecimals(2);
    setWidget(m_box);
    connect(m_box, &QDoubleSpinBox::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant DoubleSpinBoxCustomUI::value() const
{
    return m_box->value();
}

void DoubleSpinBoxCustomUI::setValue(const QVariant &value)
{
    m_box->setValue(value.toDouble());
}

ComboBoxCustomUI::ComboBoxCustomUI(const CustomUIAllowedValues &values, QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new QComboBox)
{
    addAllowedValues(m_box, values);
    setWidget(m_box);
    connect(m_box, QOverload<int>::of(&QComboBox::activated), this, &CustomUIWidget::valueChanged);
}

QVariant ComboBoxCustomUI::value() const
{
    if (m_box->currentIndex() < 0)
        return QString();
    return m_box->currentData().toString();
}

void ComboBoxCustomUI::setValue(const QVariant &value)
{
    qCDebug(lcLibrary) << "set value:" << value;
    int found = -1;
    for (int i = 0; i < m_box->count(); ++i) {
        if (m_box->itemData(i) == value) {
            found = i;
            break;
        }
    }
    if (found < 0)
        qCWarning(lcLibrary) << "combobox widget: couldn't find value" << value;
    m_box->setCurrentIndex(found);
}

void ComboBoxCustomUI::setDefaults(QStringList values, QStringList labels)
{
    m_box->clear();
    for (int i = 0; i < values.size(); ++i)
        m_box->addItem(QIcon(), i < labels.size() ? labels.at(i) : values.at(i), values.at(i));
}

QStringList ComboBoxCustomUI::defaults() const
{
    QStringList values;
    for (int i = 0; i < m_box->count(); ++i)
        values << m_box->itemData(i).toString();
    return values;
}

QVariant ComboBoxCustomUI::labelValue() const
{
    return m_box->currentText();
}

CheckListComboBoxCustomUI::CheckListComboBoxCustomUI(
    const CustomUIAllowedValues &values, int valueType, QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new CheckListComboBox)
    , m_valueType(valueType)
{
    addAllowedValues(m_box, values);
    setWidget(m_box);
    connect(m_box, &CheckListComboBox::popupClosed, this, &CustomUIWidget::valueChanged);
}

QVariant CheckListComboBoxCustomUI::oneOrList(const QStringList &texts) const
{
    if (m_valueType == QMetaType::QString && texts.size() == 1)
        return texts.constFirst();
    return texts;
}

QVariant CheckListComboBoxCustomUI::value() const
{
    return oneOrList(m_box->checkedItems());
}

void CheckListComboBoxCustomUI::setValue(const QVariant &value)
{
    QStringList wanted;
    if (value.type() == QVariant::StringList || value.type() == QVariant::List) {
        for (const QVariant &element : value.toList())
            wanted << element.toString();
    } else if (value.type() == QVariant::String) {
        wanted << value.toString();
    }
    qCDebug(lcLibrary) << "Set editor data:" << wanted;
    if (wanted == m_box->checkedItems())
        return;
    m_box->setChecked(wanted);
}

void CheckListComboBoxCustomUI::setDefaults(QStringList values, QStringList labels)
{
    qCDebug(lcLibrary) << "ComboBox::setDefaults" << values << labels;
    disconnect(m_box, &CheckListComboBox::popupClosed, this, &CustomUIWidget::valueChanged);
    m_box->clear();
    for (int i = 0; i < values.size(); ++i)
        m_box->addItem(QIcon(), i < labels.size() ? labels.at(i) : values.at(i), values.at(i));
    connect(m_box, &CheckListComboBox::popupClosed, this, &CustomUIWidget::valueChanged);
}

QVariant CheckListComboBoxCustomUI::labelValue() const
{
    return oneOrList(m_box->userLabelsOfCheckedItems());
}

DateTimeCustomUI::DateTimeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QDateTimeEdit)
{
    m_edit->setDisplayFormat(fourDigitYears(m_edit->displayFormat()));
    setWidget(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
    connect(m_edit, &QDateTimeEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant DateTimeCustomUI::value() const
{
    qCDebug(lcLibrary) << "edit:" << m_edit->dateTime();
    return m_value;
}

void DateTimeCustomUI::setValue(const QVariant &value)
{
    QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid())
        dateTime = QDateTime::currentDateTime();
    m_value = dateTime;
    disconnect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
    m_edit->setDateTime(dateTime);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
}

void DateTimeCustomUI::onDateTimeChanged()
{
    m_value = m_edit->dateTime();
}

DateCustomUI::DateCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QDateEdit)
{
    m_edit->setDisplayFormat(fourDigitYears(m_edit->displayFormat()));
    setWidget(m_edit);
    connect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
    connect(m_edit, &QDateEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant DateCustomUI::value() const
{
    return m_value;
}

void DateCustomUI::setValue(const QVariant &value)
{
    QDate date = value.toDate();
    if (!date.isValid())
        date = QDate::currentDate();
    m_value = date;
    disconnect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
    m_edit->setDate(date);
    connect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
}

void DateCustomUI::onDateChanged()
{
    m_value = m_edit->date();
}

TimeCustomUI::TimeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QTimeEdit)
{
    m_edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    setWidget(m_edit);
    connect(m_edit, &QTimeEdit::timeChanged, this, &TimeCustomUI::onTimeChanged);
    connect(m_edit, &QTimeEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant TimeCustomUI::value() const
{
    return m_value;
}

void TimeCustomUI::setValue(const QVariant &value)
{
    QTime time = value.toTime();
    if (!time.isValid())
        time = QTime::currentTime();
    m_value = time;
    disconnect(m_edit, &QTimeEdit::timeChanged, this, &TimeCustomUI::onTimeChanged);
    m_edit->setTime(time);
    connect(m_edit, &QTimeEdit::timeChanged, this, &TimeCustomUI::onTimeChanged);
}

void TimeCustomUI::onTimeChanged()
{
    m_value = m_edit->time();
}

ColorCustomUI::ColorCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_button(new ColorButton)
{
    m_button->setColor(Qt::green);
    setWidget(m_button);
    connect(m_button, &ColorButton::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant ColorCustomUI::value() const
{
    return QVariant::fromValue(m_button->color());
}

namespace {

QColor colourOf(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    QVariant converted = value;
    if (!converted.convert(QMetaType::QColor))
        return QColor();
    return converted.value<QColor>();
}

} // namespace

void ColorCustomUI::setValue(const QVariant &value)
{
    m_button->setColor(colourOf(value));
}

void ColorCustomUI::setDefaults(QList<QVariant> defaults)
{
    QList<QColor> colours;
    for (const QVariant &value : defaults) {
        const QColor colour = colourOf(value);
        if (colour.isValid())
            colours << colour;
    }
    m_button->setColors(colours);
}

namespace {

const QDate relativeDateOrigin(1900, 1, 1);

// A count and a unit side by side, both reporting the end of a change.
QWidget *makeCountAndUnit(CustomUIWidget *editor, QSpinBox *&count, QComboBox *&unit, const QStringList &units)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    count = new QSpinBox(widget);
    count->setRange(0, std::numeric_limits<int>::max());
    count->setAccessibleName(QObject::tr("Count"));
    unit = new QComboBox(widget);
    unit->addItems(units);
    unit->setAccessibleName(QObject::tr("Unit"));
    layout->addWidget(count);
    layout->addWidget(unit);
    QObject::connect(count, &QSpinBox::editingFinished, editor, &CustomUIWidget::valueChanged);
    QObject::connect(unit, QOverload<int>::of(&QComboBox::activated), editor, &CustomUIWidget::valueChanged);
    return widget;
}

} // namespace

RelativeDateCustomUI::RelativeDateCustomUI(QObject *parent)
    : CustomUIWidget(parent)
{
    setWidget(makeCountAndUnit(this, m_count, m_unit, {tr("days"), tr("months"), tr("years")}));
}

QVariant RelativeDateCustomUI::value() const
{
    const int count = m_count->value();
    switch (m_unit->currentIndex()) {
    case 1:
        return relativeDateOrigin.addMonths(count);
    case 2:
        return relativeDateOrigin.addYears(count);
    default:
        return relativeDateOrigin.addDays(count);
    }
}

void RelativeDateCustomUI::setValue(const QVariant &value)
{
    const QDate date = value.toDate();
    if (!date.isValid() || date < relativeDateOrigin)
        return;
    // The largest unit that gives the date exactly.
    const int years = date.year() - relativeDateOrigin.year();
    const int months = years * 12 + date.month() - relativeDateOrigin.month();
    if (date.day() == 1 && date.month() == 1) {
        m_unit->setCurrentIndex(2);
        m_count->setValue(years);
    } else if (date.day() == 1) {
        m_unit->setCurrentIndex(1);
        m_count->setValue(months);
    } else {
        m_unit->setCurrentIndex(0);
        m_count->setValue(int(relativeDateOrigin.daysTo(date)));
    }
}

RelativeDateTimeCustomUI::RelativeDateTimeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
{
    setWidget(makeCountAndUnit(this, m_count, m_unit, {tr("hours"), tr("minutes"), tr("seconds")}));
    m_count->setRange(0, 86399);
}

QVariant RelativeDateTimeCustomUI::value() const
{
    static const int unitSeconds[] = {3600, 60, 1};
    const int unit = qBound(0, m_unit->currentIndex(), 2);
    return QTime(0, 0).addSecs(qMin(86399, m_count->value() * unitSeconds[unit]));
}

void RelativeDateTimeCustomUI::setValue(const QVariant &value)
{
    const QTime time = value.toTime();
    if (!time.isValid())
        return;
    const int seconds = QTime(0, 0).secsTo(time);
    if (seconds % 3600 == 0) {
        m_unit->setCurrentIndex(0);
        m_count->setValue(seconds / 3600);
    } else if (seconds % 60 == 0) {
        m_unit->setCurrentIndex(1);
        m_count->setValue(seconds / 60);
    } else {
        m_unit->setCurrentIndex(2);
        m_count->setValue(seconds);
    }
}

FileSizeCustomUI::FileSizeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
{
    setWidget(makeCountAndUnit(this, m_count, m_unit, {tr("bytes"), tr("KB"), tr("MB"), tr("GB")}));
}

QVariant FileSizeCustomUI::value() const
{
    const int unit = qBound(0, m_unit->currentIndex(), 3);
    return quint64(m_count->value()) << (10 * unit);
}

void FileSizeCustomUI::setValue(const QVariant &value)
{
    bool ok = false;
    quint64 bytes = value.toULongLong(&ok);
    if (!ok)
        return;
    int unit = 0;
    // The largest unit that gives the size exactly and fits the count.
    while (unit < 3 && bytes != 0 && (bytes & 1023) == 0) {
        bytes >>= 10;
        ++unit;
    }
    while (unit < 3 && bytes > quint64(std::numeric_limits<int>::max())) {
        bytes >>= 10;
        ++unit;
    }
    m_unit->setCurrentIndex(unit);
    m_count->setValue(int(qMin<quint64>(bytes, std::numeric_limits<int>::max())));
}

UserListCustomUI::UserListCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QLineEdit)
{
    setWidget(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant UserListCustomUI::value() const
{
    QStringList names;
    for (const QString &name : m_edit->text().split(QLatin1Char(','))) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names;
}

void UserListCustomUI::setValue(const QVariant &value)
{
    m_edit->setText(value.toStringList().join(QStringLiteral(", ")));
}
