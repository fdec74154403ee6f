/*
 * Builds a panel that edits one name token: a type chooser above a stack of pages with the boxes
 * for each kind of token. setToken() stores a token and fills the chooser and its page without
 * emitting anything. A user's edit goes the other way: a slot builds a whole new token from the
 * page's boxes, stores it in m_token and emits tokenPropertiesEdited. The type chosen in the combo
 * box decides which page is filled and which slot may act. m_updating is raised while code sets
 * the boxes, so that spin box changes made then are not taken for edits.
 */
#include "ui/tokens/StringTokenPropertiesWidget.h"

#include "records/searchfields/SearchVocabulary.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// For the free helpers below, which have no class tr() to call. Their texts are looked up in the
// "Tokens" context, so a translation must be filed there to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("Tokens", text);
}

// One row of the time format chooser: text is what the user reads, code is the item's data and
// becomes the format of the time token.
struct TimeFormat
{
    const char *text;
    const char *code;
};

// Shown as they stand, without translation.
const TimeFormat kTimeFormats[] = {
    {"Day of the month as a number without leading 0", "d"},
    {"Day of the month as a number with leading 0", "dd"},
    {"Abbreviated day name", "ddd"},
    {"Full day name", "dddd"},
    {"Month of the year as a number without leading 0", "M"},
    {"Month of the year as a number with leading 0", "MM"},
    {"Abbreviated month name", "MMM"},
    {"Full month name", "MMMM"},
    {"Year as 2 digit number", "yy"},
    {"Year as 4 digit number", "yyyy"},
    {"Hour without a leading 0", "h"},
    {"Hour with a leading 0", "hh"},
    {"Minute without a leading 0", "m"},
    {"Minute with a leading 0", "mm"},
    {"Second without a leading 0", "s"},
    {"Second with a leading 0", "ss"},
    {"Milliseconds without a leading 0", "z"},
    {"Milliseconds with a leading 0", "zzz"},
    {"Use AM/PM display", "AP"},
    {"Use am/pm display", "ap"},
};

// The stack takes ownership of the page, so it needs no parent here. The order of the calls gives
// the order in the stack, but pages are found by pointer and never by number.
QWidget *page(QStackedWidget *stack, const char *name)
{
    auto *widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    stack->addWidget(widget);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *widget = new QLabel(tr(text), parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const char *accessibleName)
{
    auto *widget = new QLineEdit(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(tr(accessibleName));
    return widget;
}

// The range is set before anything is connected to the box, so a value moved by it reaches no
// slot.
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, const char *accessibleName)
{
    auto *widget = new QSpinBox(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setRange(minimum, maximum);
    widget->setAccessibleName(tr(accessibleName));
    return widget;
}

// The expanding spacer takes the spare height, which keeps a page's rows at the top when the stack
// is taller than they need.
void endPage(QVBoxLayout *layout)
{
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Sorted by user name as the user's locale orders them.
bool localeAwareCompareFixedField(Search::Field a, Search::Field b)
{
    // Strictly less, as the sort requires: two fields with equal names must both compare false.
    return QString::localeAwareCompare(Search::fieldAsUserName(a), Search::fieldAsUserName(b)) < 0;
}

} // namespace

StringTokenPropertiesWidget::StringTokenPropertiesWidget(const QList<StringToken::TokenType> &types, QWidget *parent)
    : QWidget(parent)
    , m_types(types)
{
    // Comes first because everything below uses the widgets it creates. All the pages are built,
    // offered or not, so the ui pointers are valid in either case.
    setupUi();

    // A page stays a hidden child of the panel when none of its types is offered.
    for (QWidget *pageWidget : {ui.page_free_text, ui.page_fixed_text, ui.page_allowed_value, ui.page_number,
             ui.page_time, ui.page_metadata, ui.page_auto_increment}) {
        // A page is kept as soon as one offered type maps to it. Metadata and Channel share a
        // page, so offering Channel alone still keeps page_metadata.
        bool used = false;
        for (StringToken::TokenType type : StringToken::allTokenTypes()) {
            if (widgetForTokenType(type) == pageWidget && offered(type))
                used = true;
        }
        if (!used) {
            // Removing a page takes it out of the stack without deleting it. Its index is then -1,
            // which updateTokenPropertiesUI() tests before it switches pages.
            ui.stackedWidget_TokenProperties->removeWidget(pageWidget);
            pageWidget->hide();
        }
    }

    setupTypesSelector();

    if (offered(StringToken::Time)) {
        for (const TimeFormat &format : kTimeFormats)
            ui.comboBox_time->addItem(QString::fromLatin1(format.text), QString::fromLatin1(format.code));
        // activated is sent for a choice by the user and not for setCurrentIndex(), so showing a
        // token's format does not come back as an edit.
        connect(ui.comboBox_time, QOverload<int>::of(&QComboBox::activated), this,
            &StringTokenPropertiesWidget::onTimeFormatSelected);
    }
    // Either type needs the field list, because both are shown on the metadata page.
    if (offered(StringToken::Metadata) || offered(StringToken::Channel))
        updateMetadataFields();

    // textEdited, unlike textChanged, is not sent for setText(). The text slots can therefore do
    // without the m_updating check that the number slot needs.
    if (offered(StringToken::FreeText))
        connect(ui.lineEdit_free_text, &QLineEdit::textEdited, this, &StringTokenPropertiesWidget::onFreeTextEdited);
    if (offered(StringToken::FixedText))
        connect(ui.lineEdit_fixed_text, &QLineEdit::textEdited, this, &StringTokenPropertiesWidget::onFixedTextEdited);
    if (offered(StringToken::AllowedValues)) {
        connect(ui.lineEdit_allowed_values, &QLineEdit::textEdited, this,
            &StringTokenPropertiesWidget::onAllowedValuesTextEdited);
        connect(ui.lineEdit_allowed_default, &QLineEdit::textEdited, this,
            &StringTokenPropertiesWidget::onAllowedValuesTextEdited);
    }
    // Names the int overload, as the slot takes an int. This signal is also sent when code changes
    // the value, which is why onNumberChanged() looks at m_updating.
    const auto numberChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    if (offered(StringToken::Number)) {
        for (QSpinBox *box : {ui.spinBox_min, ui.spinBox_max, ui.spinBox_padding, ui.spinBox_default})
            connect(box, numberChanged, this, &StringTokenPropertiesWidget::onNumberChanged);
    }
    if (offered(StringToken::AutoIncrement)) {
        for (QSpinBox *box : {ui.spinBox_min_2, ui.spinBox_padding_2})
            connect(box, numberChanged, this, &StringTokenPropertiesWidget::onNumberChanged);
    }
}

StringTokenPropertiesWidget::~StringTokenPropertiesWidget() = default;

// Creates the widgets and layouts and stores in ui the ones used later. It connects no signals and
// fills no combo box; the constructor does both once it has dropped the pages that are not
// offered.
void StringTokenPropertiesWidget::setupUi()
{
    // A name set earlier is kept, so that lookups and style rules using it go on working.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Tokens"));
    resize(251, 173);
    setWindowTitle(tr("Tokens Editor"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.label = label(this, "label", "Type:");
    ui.label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    horizontalLayout_2->addWidget(ui.label);
    ui.comboBox_TokenType = new QComboBox(this);
    ui.comboBox_TokenType->setObjectName(QStringLiteral("comboBox_TokenType"));
    ui.comboBox_TokenType->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    ui.comboBox_TokenType->setAccessibleName(tr("Token type"));
    ui.label->setBuddy(ui.comboBox_TokenType);
    horizontalLayout_2->addWidget(ui.comboBox_TokenType);
    verticalLayout->addLayout(horizontalLayout_2);

    ui.label_2 = label(this, "label_2", "Properties:");
    verticalLayout->addWidget(ui.label_2);

    QStackedWidget *stack = new QStackedWidget(this);
    ui.stackedWidget_TokenProperties = stack;
    stack->setObjectName(QStringLiteral("stackedWidget_TokenProperties"));
    verticalLayout->addWidget(stack);

    {
        ui.page_free_text = page(stack, "page_free_text");
        auto *layout = new QVBoxLayout(ui.page_free_text);
        auto *row = new QHBoxLayout;
        QLabel *caption = label(ui.page_free_text, "label_14", "Default:");
        row->addWidget(caption);
        ui.lineEdit_free_text = lineEdit(ui.page_free_text, "lineEdit_free_text", "Default text");
        caption->setBuddy(ui.lineEdit_free_text);
        row->addWidget(ui.lineEdit_free_text);
        layout->addLayout(row);
        endPage(layout);
    }
    {
        ui.page_fixed_text = page(stack, "page_fixed_text");
        auto *layout = new QVBoxLayout(ui.page_fixed_text);
        ui.lineEdit_fixed_text = lineEdit(ui.page_fixed_text, "lineEdit_fixed_text", "Fixed text");
        layout->addWidget(ui.lineEdit_fixed_text);
        endPage(layout);
    }
    {
        ui.page_allowed_value = page(stack, "page_allowed_value");
        auto *layout = new QVBoxLayout(ui.page_allowed_value);
        auto *grid = new QGridLayout;
        QLabel *values = label(ui.page_allowed_value, "label_13", "Allowed values:");
        ui.lineEdit_allowed_values = lineEdit(ui.page_allowed_value, "lineEdit_allowed_values", "Allowed values");
        values->setBuddy(ui.lineEdit_allowed_values);
        QLabel *byDefault = label(ui.page_allowed_value, "label_7", "Default:");
        ui.lineEdit_allowed_default = lineEdit(ui.page_allowed_value, "lineEdit_allowed_default", "Default value");
        byDefault->setBuddy(ui.lineEdit_allowed_default);
        grid->addWidget(values, 0, 0);
        grid->addWidget(ui.lineEdit_allowed_values, 0, 1);
        grid->addWidget(byDefault, 1, 0);
        grid->addWidget(ui.lineEdit_allowed_default, 1, 1);
        layout->addLayout(grid);
        endPage(layout);
    }
    {
        ui.page_number = page(stack, "page_number");
        auto *layout = new QVBoxLayout(ui.page_number);
        auto *row = new QHBoxLayout;
        auto *grid = new QGridLayout;
        // Each row holds the address of a ui member, through which the loop stores the box it
        // creates. The limit of 10 on the default box is just its starting range: showing or
        // editing a number token replaces it with the token's minimum and maximum.
        const struct
        {
            const char *label;
            const char *text;
            QSpinBox **box;
            const char *name;
            int maximum;
            const char *accessible;
        } rows[] = {
            {"label_3", "Minimum:", &ui.spinBox_min, "spinBox_min", 999999999, "Minimum"},
            {"label_4", "Maximum:", &ui.spinBox_max, "spinBox_max", 999999999, "Maximum"},
            {"label_5", "Padding:", &ui.spinBox_padding, "spinBox_padding", 10, "Padding"},
            {"label_6", "Default", &ui.spinBox_default, "spinBox_default", 10, "Default number"},
        };
        int at = 0;
        for (const auto &entry : rows) {
            QLabel *caption = label(ui.page_number, entry.label, entry.text);
            *entry.box = spinBox(ui.page_number, entry.name, 0, entry.maximum, entry.accessible);
            caption->setBuddy(*entry.box);
            grid->addWidget(caption, at, 0);
            grid->addWidget(*entry.box, at, 1);
            ++at;
        }
        row->addLayout(grid);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addLayout(row);
        endPage(layout);
    }
    {
        ui.page_time = page(stack, "page_time");
        auto *layout = new QVBoxLayout(ui.page_time);
        ui.comboBox_time = new QComboBox(ui.page_time);
        ui.comboBox_time->setObjectName(QStringLiteral("comboBox_time"));
        ui.comboBox_time->setAccessibleName(tr("Time format"));
        layout->addWidget(ui.comboBox_time);
        endPage(layout);
    }
    {
        ui.page_metadata = page(stack, "page_metadata");
        auto *layout = new QVBoxLayout(ui.page_metadata);
        ui.comboBox_metadata = new QComboBox(ui.page_metadata);
        ui.comboBox_metadata->setObjectName(QStringLiteral("comboBox_metadata"));
        ui.comboBox_metadata->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // A longer list scrolls in the popup instead of growing over the screen.
        ui.comboBox_metadata->setMaxVisibleItems(6);
        ui.comboBox_metadata->setAccessibleName(tr("Metadata field"));
        layout->addWidget(ui.comboBox_metadata);
        endPage(layout);
    }
    {
        ui.page_auto_increment = page(stack, "page_auto_increment");
        auto *layout = new QVBoxLayout(ui.page_auto_increment);
        auto *row = new QHBoxLayout;
        auto *grid = new QGridLayout;
        QLabel *start = label(ui.page_auto_increment, "label_10", "Start:");
        // The counter starts at 1 or higher, while the boxes of the number page accept 0.
        ui.spinBox_min_2 = spinBox(ui.page_auto_increment, "spinBox_min_2", 1, 999999999, "Start");
        start->setBuddy(ui.spinBox_min_2);
        QLabel *padding = label(ui.page_auto_increment, "label_11", "Padding:");
        ui.spinBox_padding_2 = spinBox(ui.page_auto_increment, "spinBox_padding_2", 0, 10, "Counter padding");
        padding->setBuddy(ui.spinBox_padding_2);
        grid->addWidget(start, 0, 0);
        grid->addWidget(ui.spinBox_min_2, 0, 1);
        grid->addWidget(padding, 1, 0);
        grid->addWidget(ui.spinBox_padding_2, 1, 1);
        row->addLayout(grid);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addLayout(row);
        endPage(layout);
    }
    // The page in front until a token is set. If it is then dropped as not offered, the stack
    // moves on to another page.
    stack->setCurrentWidget(ui.page_metadata);
}

// The one place that ties types to pages; the constructor uses it to drop pages and
// updateTokenPropertiesUI() to show one. A new type needs a case here, or it gets null and no page
// of its own.
QWidget *StringTokenPropertiesWidget::widgetForTokenType(StringToken::TokenType type) const
{
    switch (type) {
    case StringToken::FreeText:
        return ui.page_free_text;
    case StringToken::FixedText:
        return ui.page_fixed_text;
    case StringToken::AllowedValues:
        return ui.page_allowed_value;
    case StringToken::Number:
        return ui.page_number;
    case StringToken::Time:
        return ui.page_time;
    case StringToken::Metadata:
    case StringToken::Channel:
        return ui.page_metadata;
    case StringToken::AutoIncrement:
        return ui.page_auto_increment;
    default:
        return nullptr;
    }
}

void StringTokenPropertiesWidget::setupTypesSelector()
{
    // Dropping the connection before making it again below keeps it single however often this
    // runs. With two, one choice would call the slot twice.
    disconnect(ui.comboBox_TokenType, QOverload<int>::of(&QComboBox::activated), this,
        &StringTokenPropertiesWidget::onTokenTypeSelected);
    ui.comboBox_TokenType->clear();
    // Channel tokens are never chosen here.
    maybeAddType(QStringLiteral("Free Text"), StringToken::FreeText);
    maybeAddType(QStringLiteral("Fixed Text"), StringToken::FixedText);
    maybeAddType(QStringLiteral("Allowed Value"), StringToken::AllowedValues);
    maybeAddType(QStringLiteral("Number"), StringToken::Number);
    maybeAddType(QStringLiteral("Time"), StringToken::Time);
    maybeAddType(QStringLiteral("Metadata"), StringToken::Metadata);
    maybeAddType(QStringLiteral("Auto Increment"), StringToken::AutoIncrement);
    connect(ui.comboBox_TokenType, QOverload<int>::of(&QComboBox::activated), this,
        &StringTokenPropertiesWidget::onTokenTypeSelected);
}

void StringTokenPropertiesWidget::maybeAddType(const QString &text, StringToken::TokenType type)
{
    // The type travels as the item's data in the form of an int. currentTokenType() and the
    // findData() call in setToken() rely on that form, so the texts and their order can change
    // freely.
    if (offered(type))
        ui.comboBox_TokenType->addItem(text, int(type));
}

void StringTokenPropertiesWidget::updateMetadataFields()
{
    // This runs again whenever the SDI option or the custom fields change, so the old connection
    // is removed first to keep a single one.
    disconnect(ui.comboBox_metadata, QOverload<int>::of(&QComboBox::activated), this,
        &StringTokenPropertiesWidget::onMetadataFormatSelected);
    ui.comboBox_metadata->clear();
    QList<Search::Field> fields = Search::allFields();
    fields += Search::allRangedMarkerFields();
    fields += Search::allOldMarkerFields();
    if (m_includeSDI)
        fields += Search::allSDIFields();
    // The groups are merged before sorting, so they appear mixed in one alphabetical list. The
    // stable sort keeps fields with equal names in the order they were added.
    std::stable_sort(fields.begin(), fields.end(), localeAwareCompareFixedField);
    for (Search::Field field : qAsConst(fields))
        ui.comboBox_metadata->addItem(Search::fieldAsUserName(field), Search::fieldAsString(field));
    if (!m_customFields.isEmpty()) {
        // A blank entry parts the built-in fields from the custom ones, which follow in the order
        // they were given, unsorted. Without custom fields there is no blank entry.
        ui.comboBox_metadata->addItem(QString(), QString());
        for (const Qorm::CustomMetaDataFieldData &field : qAsConst(m_customFields))
            ui.comboBox_metadata->addItem(field.name(), field.key());
    }
    connect(ui.comboBox_metadata, QOverload<int>::of(&QComboBox::activated), this,
        &StringTokenPropertiesWidget::onMetadataFormatSelected);
}

void StringTokenPropertiesWidget::setIncludeSDIOptions(bool include)
{
    // An unchanged setting returns early, which spares the refill and leaves the current choice in
    // the combo box alone.
    if (include == m_includeSDI)
        return;
    m_includeSDI = include;
    updateMetadataFields();
}

void StringTokenPropertiesWidget::setCustomMetadataFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    // The list is kept as well as shown, because customMetadataFieldUserName() looks names up in
    // it later.
    m_customFields = fields;
    updateMetadataFields();
}

QString StringTokenPropertiesWidget::customMetadataFieldUserName(const QString &key) const
{
    // The two markers tell the cases apart: "<no_list>" when no custom fields have been set,
    // "<not_found>" when there are some but none has this key. Both are returned like ordinary
    // names, so a caller that cares must compare.
    if (m_customFields.isEmpty())
        return QStringLiteral("<no_list>");
    for (const Qorm::CustomMetaDataFieldData &field : m_customFields) {
        if (field.key() == key)
            return field.name();
    }
    return QStringLiteral("<not_found>");
}

QString StringTokenPropertiesWidget::metadataUserFormat(const StringToken &token) const
{
    // A custom field's format is its key in m_customFields; the format of any other token is
    // turned back into a search field, whose name is used.
    if (token.isCustomMetadata())
        return customMetadataFieldUserName(token.format());
    return Search::fieldAsUserName(Search::fieldFromString(token.format(), true));
}

int StringTokenPropertiesWidget::currentTokenType() const
{
    return ui.comboBox_TokenType->currentData().toInt();
}

void StringTokenPropertiesWidget::setToken(const StringToken &token)
{
    m_token = token;
    // An invalid token stands for nothing to edit: the chooser is disabled and the pages hidden,
    // but their boxes keep their old contents. The next valid token undoes both before the page is
    // filled.
    if (token.insertType() == StringToken::Invalid) {
        ui.comboBox_TokenType->setEnabled(false);
        ui.stackedWidget_TokenProperties->hide();
        return;
    }
    ui.comboBox_TokenType->setEnabled(true);
    ui.stackedWidget_TokenProperties->show();
    // No current entry for a type that is not offered.
    ui.comboBox_TokenType->setCurrentIndex(ui.comboBox_TokenType->findData(int(token.insertType())));
    // Runs after the chooser is set, because it takes the type from the chooser and not from
    // m_token.
    updateTokenPropertiesUI();
}

void StringTokenPropertiesWidget::updateTokenPropertiesUI()
{
    // Setting a spin box sends valueChanged at once. Without this flag, setting the minimum would
    // build a token from the new minimum and the old maximum, store it in m_token and spoil the
    // values still to be read below.
    m_updating = true;
    const auto type = StringToken::TokenType(currentTokenType());
    QWidget *shown = widgetForTokenType(type);
    // A page that was dropped from the stack is not switched to, and the page in front stays.
    if (shown && ui.stackedWidget_TokenProperties->indexOf(shown) >= 0)
        ui.stackedWidget_TokenProperties->setCurrentWidget(shown);

    switch (type) {
    case StringToken::FreeText:
        ui.lineEdit_free_text->setText(m_token.defaultValue());
        break;
    case StringToken::FixedText:
        ui.lineEdit_fixed_text->setText(m_token.value());
        break;
    case StringToken::AllowedValues:
        // Joined with a comma and a blank, the form that onAllowedValuesTextEdited() takes apart
        // again: A, B and C show as "A, B, C" and come back as the same three values.
        ui.lineEdit_allowed_values->setText(m_token.allowedValues().join(QStringLiteral(", ")));
        ui.lineEdit_allowed_default->setText(m_token.defaultValue());
        break;
    case StringToken::Number:
        ui.spinBox_min->setValue(m_token.minimum());
        ui.spinBox_max->setValue(m_token.maximum());
        ui.spinBox_padding->setValue(m_token.padding());
        // The range must come before the value, since a spin box clamps what it is given. With the
        // starting range of 0 to 10 a default of 42 would become 10; with the token's 0 to 9999 it
        // stays 42. A default that is no number reads as 0 and is then raised to the minimum if
        // that is higher.
        ui.spinBox_default->setRange(m_token.minimum(), m_token.maximum());
        ui.spinBox_default->setValue(m_token.defaultValue().toInt());
        break;
    case StringToken::Time: {
        // A format that is not in the table leaves the combo box as it was; the token itself keeps
        // its format.
        const int index = ui.comboBox_time->findData(m_token.format());
        if (index >= 0)
            ui.comboBox_time->setCurrentIndex(index);
        break;
    }
    case StringToken::Metadata:
    case StringToken::Channel: {
        // The token's value is looked up when it has one, otherwise its format. The key must equal
        // an item's data: a field's string form for built-in fields, the key for custom ones.
        const QString key = m_token.value().isEmpty() ? m_token.format() : m_token.value();
        const int index = ui.comboBox_metadata->findData(key);
        if (index >= 0)
            ui.comboBox_metadata->setCurrentIndex(index);
        break;
    }
    case StringToken::AutoIncrement:
        ui.spinBox_min_2->setValue(m_token.start());
        ui.spinBox_padding_2->setValue(m_token.padding());
        break;
    default:
        break;
    }
    m_updating = false;
}

// Shared end of the page slots. The page is not refilled from the new token, as that would disturb
// typing: "A," gives the single value A, and writing that back would remove the comma just typed.
void StringTokenPropertiesWidget::edited(const StringToken &token)
{
    m_token = token;
    emit tokenPropertiesEdited(m_token);
}

void StringTokenPropertiesWidget::onTokenTypeSelected()
{
    const int chosen = currentTokenType();
    // Choosing the type already shown keeps the token; going on would replace its properties with
    // the starting ones below.
    if (chosen == int(m_token.insertType()))
        return;
    // A new type starts from a fixed token and takes nothing over from the old one, so switching
    // away and back does not restore earlier properties.
    switch (chosen) {
    case StringToken::FreeText:
        m_token = StringToken::freeText(QString());
        break;
    case StringToken::FixedText:
        m_token = StringToken::fixedText(QStringLiteral("-"));
        break;
    case StringToken::AllowedValues:
        m_token
            = StringToken::allowedValues({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QString());
        break;
    case StringToken::Number:
        // The arguments are minimum, maximum, padding and default, in the order onNumberChanged()
        // passes them: 0 to 9999, no padding, default 0.
        m_token = StringToken::number(0, 9999, 0, 0);
        break;
    case StringToken::Time:
        m_token = StringToken::time(QStringLiteral("dd"));
        break;
    case StringToken::Metadata:
        m_token = StringToken::metadata(Search::fieldAsString(Search::CLIPNAME));
        break;
    case StringToken::AutoIncrement:
        m_token = StringToken::autoIncrement(1, 0);
        break;
    default:
        break;
    }
    // Here the page must be filled from the token, unlike after an edit on a page. The fill is
    // silent, so the line below sends the one signal for the change.
    updateTokenPropertiesUI();
    emit tokenPropertiesEdited(m_token);
}

void StringTokenPropertiesWidget::onFreeTextEdited()
{
    // The page slots act just while their own type is chosen, so a box of another page cannot
    // replace the token with one of the wrong type.
    if (currentTokenType() != StringToken::FreeText)
        return;
    // Blanks at the ends are dropped from the token but stay in the box, so a blank typed between
    // two words is not lost while typing.
    edited(StringToken::freeText(ui.lineEdit_free_text->text().trimmed()));
}

void StringTokenPropertiesWidget::onFixedTextEdited()
{
    if (currentTokenType() != StringToken::FixedText)
        return;
    // Taken as typed, without trimming: in a fixed text such as " - " the blanks are part of the
    // name.
    edited(StringToken::fixedText(ui.lineEdit_fixed_text->text()));
}

void StringTokenPropertiesWidget::onAllowedValuesTextEdited()
{
    if (currentTokenType() != StringToken::AllowedValues)
        return;
    // "A, B,,C" gives A, B and C: the empty part between the two commas is skipped and the blank
    // before B trimmed. Both boxes of the page call this slot, so the list and the default are
    // read together each time.
    QStringList values;
    // A part of blanks only becomes an empty value; empty parts are skipped.
    for (const QString &part : ui.lineEdit_allowed_values->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed();
    edited(StringToken::allowedValues(values, ui.lineEdit_allowed_default->text().trimmed()));
}

void StringTokenPropertiesWidget::onNumberChanged(int)
{
    // Ignores changes made by updateTokenPropertiesUI() and by the setRange() call below.
    if (m_updating)
        return;
    switch (currentTokenType()) {
    case StringToken::Number: {
        const int minimum = ui.spinBox_min->value();
        const int maximum = ui.spinBox_max->value();
        const int padding = ui.spinBox_padding->value();
        // Narrowing the range can move the default and so call this slot again from within; the
        // flag stops that inner call, and one edit sends one signal. With a default of 50 and the
        // maximum lowered to 20, the box moves to 20, and the token below is built with 20 because
        // the default is read after the range is set.
        m_updating = true;
        ui.spinBox_default->setRange(minimum, maximum);
        m_updating = false;
        edited(StringToken::number(minimum, maximum, padding, ui.spinBox_default->value()));
        break;
    }
    case StringToken::AutoIncrement:
        // The counter page shares this slot, and the chosen type decides which boxes are read. Its
        // two boxes do not limit each other, so no range has to be adjusted.
        edited(StringToken::autoIncrement(ui.spinBox_min_2->value(), ui.spinBox_padding_2->value()));
        break;
    default:
        break;
    }
}

void StringTokenPropertiesWidget::onTimeFormatSelected()
{
    if (currentTokenType() != StringToken::Time)
        return;
    // The token gets the item's data, such as "dd", and not the description the user picked.
    edited(StringToken::time(ui.comboBox_time->currentData().toString()));
}

void StringTokenPropertiesWidget::onMetadataFormatSelected()
{
    if (currentTokenType() != StringToken::Metadata)
        return;
    StringToken token = StringToken::metadata(ui.comboBox_metadata->currentData().toString());
    // The name is looked up once the token exists, because metadataUserFormat() asks the token
    // whether its field is a custom one. It is set before edited(), so listeners receive the token
    // complete with its readable name.
    token.setUserFormat(metadataUserFormat(token));
    edited(token);
}
