#include "ui/customui/CustomUIWidgets.h"

#include "LibraryLogging.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/PeriodEdits.h"
#include "ui/customui/WideSpinBox.h"
#include "ui/shared/UsersModel.h"
#include "ui/widgets/CheckListComboBox.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/json/JSON.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimeEdit>
#include <QVBoxLayout>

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

// The date or time the editor holds; a stored value that was no date or time is given back as
// stored until the user picks one, so that showing a record never rewrites it.
template<typename Value>
QVariant storedOr(const Value &value, bool picked, const QVariant &loaded)
{
    if (value.isValid() || picked || !loaded.isValid())
        return QVariant(value);
    return loaded;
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

WideSpinBoxCustomUI::WideSpinBoxCustomUI(int type, QObject *parent)
    : CustomUIWidget(parent)
    , m_box(new WideSpinBox(type))
{
    setWidget(m_box);
    connect(m_box, &WideSpinBox::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant WideSpinBoxCustomUI::value() const
{
    return m_box->value();
}

void WideSpinBoxCustomUI::setValue(const QVariant &value)
{
    m_box->setValue(value);
}

int WideSpinBoxCustomUI::valueType() const
{
    return m_box->type();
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
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDateTime(m_edit->minimumDateTime());
    setWidget(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
    connect(m_edit, &QDateTimeEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant DateTimeCustomUI::value() const
{
    qCDebug(lcLibrary) << "edit:" << m_edit->dateTime();
    return storedOr(m_value, m_picked, m_loaded);
}

void DateTimeCustomUI::setValue(const QVariant &value)
{
    const QDateTime dateTime = value.toDateTime();
    m_loaded = value;
    m_picked = false;
    m_value = dateTime.isValid() ? dateTime : QDateTime();
    disconnect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
    // The edit's least date-time shows as blank: the null value.
    m_edit->setDateTime(m_value.isValid() ? m_value : m_edit->minimumDateTime());
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &DateTimeCustomUI::onDateTimeChanged);
}

void DateTimeCustomUI::onDateTimeChanged()
{
    const QDateTime shown = m_edit->dateTime();
    m_value = shown == m_edit->minimumDateTime() ? QDateTime() : shown;
    m_picked = true;
}

DateCustomUI::DateCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new QDateEdit)
{
    m_edit->setDisplayFormat(fourDigitYears(m_edit->displayFormat()));
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(m_edit->minimumDate());
    setWidget(m_edit);
    connect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
    connect(m_edit, &QDateEdit::editingFinished, this, &CustomUIWidget::valueChanged);
}

QVariant DateCustomUI::value() const
{
    return storedOr(m_value, m_picked, m_loaded);
}

void DateCustomUI::setValue(const QVariant &value)
{
    const QDate date = value.toDate();
    m_loaded = value;
    m_picked = false;
    m_value = date.isValid() ? date : QDate();
    disconnect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
    m_edit->setDate(m_value.isValid() ? m_value : m_edit->minimumDate());
    connect(m_edit, &QDateEdit::dateChanged, this, &DateCustomUI::onDateChanged);
}

void DateCustomUI::onDateChanged()
{
    const QDate shown = m_edit->date();
    m_value = shown == m_edit->minimumDate() ? QDate() : shown;
    m_picked = true;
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
    return storedOr(m_value, m_picked, m_loaded);
}

void TimeCustomUI::setValue(const QVariant &value)
{
    const QTime time = value.toTime();
    m_loaded = value;
    m_picked = false;
    m_value = time.isValid() ? time : QTime();
    disconnect(m_edit, &QTimeEdit::timeChanged, this, &TimeCustomUI::onTimeChanged);
    // Midnight is a time the user may want, so a null value keeps the edit's time shown; the
    // value stays null until the user changes it.
    if (m_value.isValid())
        m_edit->setTime(m_value);
    connect(m_edit, &QTimeEdit::timeChanged, this, &TimeCustomUI::onTimeChanged);
}

void TimeCustomUI::onTimeChanged()
{
    m_value = m_edit->time();
    m_picked = true;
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

RelativeDateCustomUI::RelativeDateCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new RelativeDateEdit)
{
    setWidget(m_edit);
    connect(m_edit, &RelativeDateEdit::valueChanged, this, &CustomUIWidget::valueChanged);
}

QVariant RelativeDateCustomUI::value() const
{
    return m_edit->keepsLoadedValue() ? m_loaded : QVariant(m_edit->value());
}

void RelativeDateCustomUI::setValue(const QVariant &value)
{
    m_loaded = value;
    m_edit->setValue(value.toDate());
}

RelativeDateTimeCustomUI::RelativeDateTimeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new RelativeDateTimeEdit)
{
    setWidget(m_edit);
    connect(m_edit, &RelativeDateTimeEdit::valueChanged, this, &CustomUIWidget::valueChanged);
}

QVariant RelativeDateTimeCustomUI::value() const
{
    return m_edit->keepsLoadedValue() ? m_loaded : QVariant(m_edit->value());
}

void RelativeDateTimeCustomUI::setValue(const QVariant &value)
{
    m_loaded = value;
    m_edit->setValue(value.toTime());
}

FileSizeCustomUI::FileSizeCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_edit(new FileSizeEdit)
{
    setWidget(m_edit);
    connect(m_edit, &FileSizeEdit::valueChanged, this, &CustomUIWidget::valueChanged);
}

QVariant FileSizeCustomUI::value() const
{
    if (m_edit->keepsLoadedValue())
        return m_loaded;
    return QVariant(qulonglong(m_edit->value()));
}

void FileSizeCustomUI::setValue(const QVariant &value)
{
    m_loaded = value;
    bool ok = false;
    const qulonglong bytes = value.toULongLong(&ok);
    // toULongLong wraps negative numbers round.
    bool isSigned = false;
    if (ok && value.userType() != QMetaType::ULongLong && value.userType() != QMetaType::UInt
        && value.toLongLong(&isSigned) < 0 && isSigned)
        ok = false;
    // A value that is no byte count (beyond 64 bits, negative, text) shows no unit and stays.
    m_edit->setValue(ok ? bytes : 0);
    if (!ok)
        m_edit->unitBox()->setCurrentIndex(-1);
}

const QString UserListCustomUI::publicMarker = QStringLiteral("_public_");

UserListCustomUI::UserListCustomUI(QObject *parent)
    : CustomUIWidget(parent)
    , m_public(new QCheckBox(tr("Is Public")))
    , m_view(new QListView)
    , m_edit(new QPushButton)
    , m_users(new UsersModel(this))
    , m_sorter(new QSortFilterProxyModel(this))
{
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_public);
    layout->addWidget(m_view);
    auto *row = new QHBoxLayout;
    row->addWidget(m_edit);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    m_view->setAccessibleName(tr("Users"));
    m_edit->setAccessibleName(tr("Edit users"));
    setWidget(container);

    m_sorter->setSourceModel(m_users);
    m_sorter->setDynamicSortFilter(true);
    m_sorter->setSortLocaleAware(true);
    m_sorter->sort(0, Qt::AscendingOrder);
    m_view->setModel(m_sorter);

    // The users come from the service on a worker; the list shows it is loading until then.
    m_view->setEnabled(false);
    m_view->setToolTip(tr("Loading users…"));
    Thread::runInBackground(
        this, [] { return QormAPI::client()->getAllUsersBasicDetails(); },
        [this](const QList<Qorm::UserData> &fetched) {
            QList<Qorm::UserData> kept;
            for (const Qorm::UserData &user : fetched) {
                qCDebug(lcLibrary) << "user:" << user.userName();
                // The system's own account is nobody to name.
                if (user.userName() != QLatin1String("velmorant"))
                    kept << user;
            }
            m_users->setAllUsers(kept);
            m_loaded = true;
            m_view->setEnabled(true);
            m_view->setToolTip(QString());
            if (m_edit->text().length())
                refreshView();
            emit usersLoaded(kept.size());
        });

    connect(m_public, &QCheckBox::clicked, this, &UserListCustomUI::onIsPublicClicked);
    connect(m_edit, &QPushButton::clicked, this, &UserListCustomUI::onEditUsersClicked);
}

QVariant UserListCustomUI::value() const
{
    if (m_public->isChecked())
        return QStringList {publicMarker};
    return m_users->enabledUsers();
}

void UserListCustomUI::setValue(const QVariant &value)
{
    m_stored = value.toStringList();
    m_public->setChecked(m_stored.contains(publicMarker));
    m_stored.removeAll(publicMarker);
    refreshView();
}

void UserListCustomUI::refreshView()
{
    const bool isPublic = m_public->isChecked();
    m_view->setVisible(!isPublic);
    m_edit->setVisible(!isPublic);
    if (!isPublic)
        m_users->setEnabledUsers(m_stored);
    m_edit->setEnabled(!isPublic);
    m_edit->setText(m_users->editable() ? QStringLiteral("Done") : QStringLiteral("Edit"));
}

void UserListCustomUI::onIsPublicClicked()
{
    if (!m_public->isChecked() && m_stored.isEmpty())
        m_users->setEditable(true);
    refreshView();
    emit valueChanged();
}

void UserListCustomUI::onEditUsersClicked()
{
    const bool wasEditable = m_users->editable();
    m_users->setEditable(!wasEditable);
    m_edit->setText(m_users->editable() ? QStringLiteral("Done") : QStringLiteral("Edit"));
    if (wasEditable)
        emit valueChanged();
}
