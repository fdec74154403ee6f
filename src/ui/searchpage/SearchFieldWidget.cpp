/*
 * Runs one condition row: picking a field makes a value editor of the right type and refills the
 * match list, and the three are read back together as a Search::Filter. The field box's index
 * points into the entries list, so both must hold the same items in the same order. Edits end in
 * onFieldValueChanged, which emits changed when the row's filter differs from lastFilter. While
 * updating is set that step is silent, so the constructor and setFilter can move the boxes without
 * reporting half-built states.
 */
#include "ui/searchpage/SearchFieldWidget.h"

#include "LibraryLogging.h"
#include "interchange/nle/NLE.h"
#include "model/customui/CustomUI.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/searchpage/SearchFieldWidgetPrivate.h"
#include "ui/widgets/ColorButton.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/CheckedConnect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QSpinBox>

#include <limits>

using namespace Search;

namespace {

// These matches take a period instead of a calendar date, which decides the editor form in
// onCurrentMatchChanged and the wording in description().
bool isRelativeMatch(int match)
{
    return match == IS_NEWER_THAN || match == IS_OLDER_THAN;
}

} // namespace

SearchFieldWidget::SearchFieldWidgetPrivate::SearchFieldWidgetPrivate(SearchFieldWidget *row)
    : QObject(row)
    , q(row)
{
}

SearchFieldWidget::SearchFieldWidgetPrivate::~SearchFieldWidgetPrivate()
{
    // The row owns its editor from adoptEditor on, so the last one is freed here.
    delete editor;
}

// With no selection, or an index past the list, the result is a default entry with an empty label
// and type 0. Callers test for these two marks before they use it.
SearchFieldWidget::FieldEntry SearchFieldWidget::SearchFieldWidgetPrivate::currentEntry() const
{
    const int index = ui.field->currentIndex();
    if (index < 0 || index >= entries.size())
        return FieldEntry();
    return entries.at(index);
}

// Clearing and refilling make the combo box signal index changes, so the slot is cut off
// meanwhile. The box ends on index 0 without anyone being told; the caller must select an entry or
// call onCurrentFieldChanged itself.
void SearchFieldWidget::SearchFieldWidgetPrivate::fillFieldCombo()
{
    disconnect(ui.field, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SearchFieldWidgetPrivate::onCurrentFieldChanged);
    ui.field->clear();
    for (const FieldEntry &entry : qAsConst(entries))
        ui.field->addItem(entry.label);
    connect(ui.field, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SearchFieldWidgetPrivate::onCurrentFieldChanged);
}

// The flag goes with the editor. Left set, it would make onCurrentFieldChanged throw away the next
// editor even when its type fits.
void SearchFieldWidget::SearchFieldWidgetPrivate::deleteEditor()
{
    delete editor;
    editor = nullptr;
    editorIsFileSize = false;
}

// Takes ownership but does not free a previous editor, so deleteEditor has to come first or the
// old one leaks. An editor without a widget is kept, with nothing placed in the row.
void SearchFieldWidget::SearchFieldWidgetPrivate::adoptEditor(CustomUIWidget *newEditor)
{
    editor = newEditor;
    checked_connect(editor, SIGNAL(valueChanged()), this, SLOT(onFieldValueChanged()));
    if (QWidget *widget = editor->widget()) {
        widget->setAccessibleName(tr("Search value"));
        widget->setVisible(editShown);
        ui.fieldValueLayout->addWidget(widget, 0);
    }
}

// Works in a fixed order: editor, its defaults and limits, match list, then the report. setFilter
// relies on all of this being finished when setCurrentIndex returns.
void SearchFieldWidget::SearchFieldWidgetPrivate::onCurrentFieldChanged()
{
    const FieldEntry entry = currentEntry();
    if (entry.label.isEmpty() || entry.type == 0)
        return;
    // With the edit field hidden no editor is made and the match list stays as it was; the row
    // only reports its filter.
    if (!editShown) {
        onFieldValueChanged();
        return;
    }

    // A file size editor is made anew each time and marked by the flag, because a comparison of
    // value types alone would not tell that it is a special kind.
    if (entry.field.fixedField == FILE_SIZE) {
        deleteEditor();
        if (CustomUIWidget *made = CustomUIWidget::createFor(int(CustomUIWidget::FileSizeType), false)) {
            adoptEditor(made);
            editorIsFileSize = true;
        }
    } else {
        // Map fields are edited as text. An editor that fits is reused: going from one QString
        // field to another keeps it, going from QString to QDate replaces it.
        const int wanted = entry.type == QMetaType::QVariantMap ? int(QMetaType::QString) : entry.type;
        if (!editor || editorIsFileSize || editor->valueType() != wanted) {
            deleteEditor();
            if (CustomUIWidget *made = CustomUIWidget::createFor(wanted, false))
                adoptEditor(made);
        }
    }
    // The factory has logged why; the match list keeps its choices.
    if (!editor)
        return;

    editor->setDefaults(entry.values, entry.valueTexts.isEmpty() ? entry.values : entry.valueTexts);
    // Today's date is only a preset; setFilter sets its own value after this, so a restored date
    // wins.
    if (entry.type == QMetaType::QDate && fillInDefaults)
        editor->setValue(QDate::currentDate());
    // A limit of -1 stands for none: minimum 0 with maximum -1 gives the range 0 to 2147483647. A
    // real limit of -1 cannot be expressed.
    if (entry.type == QMetaType::Int) {
        if (auto *spin = qobject_cast<QSpinBox *>(editor->widget())) {
            // A kept spin box loses the limits of the previous field.
            spin->setMinimum(entry.minimum == -1 ? std::numeric_limits<int>::min() : entry.minimum);
            spin->setMaximum(entry.maximum == -1 ? std::numeric_limits<int>::max() : entry.maximum);
        }
    }
    if (entry.type == QMetaType::QColor) {
        if (auto *button = qobject_cast<ColorButton *>(editor->widget())) {
            const QList<QColor> colours = NLE::allMarkerColours();
            button->setPixmap(QPixmap(QStringLiteral(":/style/marker-handle")));
            button->setColors(colours);
            if (!colours.isEmpty())
                button->setColor(colours.first());
        }
    }

    // Refilling the match box would run the slot for passing selections. It is cut off and then
    // called once by hand, because a date field may now need the other form of editor.
    disconnect(ui.match, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SearchFieldWidgetPrivate::onCurrentMatchChanged);
    updateMatches();
    connect(ui.match, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SearchFieldWidgetPrivate::onCurrentMatchChanged);
    onCurrentMatchChanged();
    // Reports again, since the call above may have swapped the date editor after its own report.
    // If the filter is still the same, nothing is emitted.
    onFieldValueChanged();
}

// Turns a burst of widget signals into one changed per new filter. Values that filter(false)
// rejects all count as the same empty Filter.
void SearchFieldWidget::SearchFieldWidgetPrivate::onFieldValueChanged()
{
    if (updating)
        return;
    const Filter current = q->filter(false);
    if (current != lastFilter) {
        // Stored before the signal goes out, so a listener that leads back here with the same
        // filter does not start a second round.
        lastFilter = current;
        emit q->changed();
    }
}

// Besides reporting, keeps the date editor in step with the match. Going from IS_NEWER_THAN to
// IS_OLDER_THAN keeps the editor, as both take a period; going to a match outside that pair brings
// back the calendar form.
void SearchFieldWidget::SearchFieldWidgetPrivate::onCurrentMatchChanged()
{
    onFieldValueChanged();
    if (!editor || editor->valueType() != QMetaType::QDate)
        return;
    const bool wantRelative = isRelativeMatch(ui.match->currentData().toInt());
    // Both date editors have the same value type, so the class of the widget has to tell them
    // apart.
    const bool absolute = qobject_cast<QDateEdit *>(editor->widget()) != nullptr;
    CustomUIWidget *made = nullptr;
    if (wantRelative && absolute)
        made = CustomUIWidget::createFor(int(QMetaType::QDate), true);
    else if (!wantRelative && !absolute)
        made = CustomUIWidget::createFor(int(QMetaType::QDate), false);
    // Null means that the form already fits or that no editor could be made; either way the
    // present one stays.
    if (!made)
        return;
    deleteEditor();
    adoptEditor(made);
}

void SearchFieldWidget::SearchFieldWidgetPrivate::onReturnPressed()
{
    lastFilter = q->filter(false);
    if (lastFilter.isValid())
        emit q->activated();
}

SearchFieldWidget::SearchFieldWidget(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new SearchFieldWidgetPrivate(this))
{
    // The first item added to the match box becomes current and runs the slot. The flag stops that
    // from reaching filter() while the row has no fields yet.
    d->updating = true;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SearchField"));
    setWindowTitle(QCoreApplication::translate("SearchField", "Form"));
    resize(550, 56);

    auto &ui = d->ui;
    ui.horizontalLayout = new QHBoxLayout(this);
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(4);
    ui.horizontalLayout->setContentsMargins(2, 2, 2, 2);

    ui.field = new QComboBox(this);
    ui.field->setObjectName(QStringLiteral("field"));
    ui.field->setAccessibleName(tr("Search field"));
    ui.horizontalLayout->addWidget(ui.field);

    ui.match = new QComboBox(this);
    ui.match->setObjectName(QStringLiteral("match"));
    ui.match->setAccessibleName(tr("Match"));
    ui.match->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    ui.match->setMinimumSize(140, 0);
    ui.match->setMaximumSize(16777215, 16777215);
    ui.horizontalLayout->addWidget(ui.match);

    ui.fieldValueLayout = new QHBoxLayout();
    ui.fieldValueLayout->setObjectName(QStringLiteral("fieldValueLayout"));
    ui.horizontalLayout->addLayout(ui.fieldValueLayout);
    ui.horizontalLayout->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    ui.add = new ImageButton(this);
    ui.add->setObjectName(QStringLiteral("add"));
    ui.add->setAccessibleName(tr("Add condition"));
    ui.add->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ui.add->setMaximumSize(16777215, 16777215);
    ui.add->setProperty("backgroundImage", QPixmap(QStringLiteral(":/search/plus")));
    ui.add->setProperty("pressedImage", QPixmap(QStringLiteral(":/search/plus_on")));
    ui.horizontalLayout->addWidget(ui.add);

    ui.remove = new ImageButton(this);
    ui.remove->setObjectName(QStringLiteral("remove"));
    ui.remove->setAccessibleName(tr("Remove condition"));
    ui.remove->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ui.remove->setMaximumSize(16777215, 16777215);
    ui.remove->setProperty("backgroundImage", QPixmap(QStringLiteral(":/search/minus")));
    ui.remove->setProperty("pressedImage", QPixmap(QStringLiteral(":/search/minus_on")));
    ui.horizontalLayout->addWidget(ui.remove);
    ui.horizontalLayout->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    connect(ui.add, &QAbstractButton::clicked, this, &SearchFieldWidget::addClicked);
    connect(ui.remove, &QAbstractButton::clicked, this, &SearchFieldWidget::removeClicked);
    connect(ui.field, QOverload<int>::of(&QComboBox::currentIndexChanged), d,
        &SearchFieldWidgetPrivate::onCurrentFieldChanged);
    connect(ui.match, QOverload<int>::of(&QComboBox::currentIndexChanged), d,
        &SearchFieldWidgetPrivate::onCurrentMatchChanged);

    // The enum value travels as item data. filter() and setFilter go by that data, so labels can
    // be translated or reordered freely.
    ui.match->addItem(SearchFieldWidgetPrivate::tr("contains"), int(CONTAINS));
    ui.match->addItem(SearchFieldWidgetPrivate::tr("is"), int(EQUAL_TO));
    ui.match->addItem(SearchFieldWidgetPrivate::tr("begins with"), int(BEGINS_WITH));
    ui.match->addItem(SearchFieldWidgetPrivate::tr("ends with"), int(ENDS_WITH));
    ui.match->addItem(SearchFieldWidgetPrivate::tr("does not contain"), int(DOES_NOT_CONTAIN));
    d->updating = false;
}

SearchFieldWidget::~SearchFieldWidget() = default;

void SearchFieldWidget::init()
{
    d->initialised = true;
    d->updateFieldList();
}

void SearchFieldWidget::setCustomFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    d->customFields = fields;
    d->updateFieldList();
}

void SearchFieldWidget::setMediaSpaces(const QStringList &names)
{
    d->mediaSpaces = names;
    // The present entry and an editor in use get the new names directly, ahead of the rebuild at
    // the end.
    for (FieldEntry &entry : d->entries) {
        if (entry.field.fixedField == MEDIA_SPACES_NAMES) {
            entry.values = names;
            break;
        }
    }
    const FieldEntry current = d->currentEntry();
    if (!current.label.isEmpty() && current.type != 0 && current.field.fixedField == MEDIA_SPACES_NAMES && d->editor)
        d->editor->setDefaults(names, names);
    d->updateFieldList();
}

// Equal groups return early, which spares a rebuild of the field list.
void SearchFieldWidget::setGroups(QList<Search::Group> groups)
{
    if (groups == d->groups)
        return;
    d->groups = groups;
    d->updateFieldList();
}

void SearchFieldWidget::showFiltersFields(bool show)
{
    if (show == d->filtersFieldsShown)
        return;
    d->filtersFieldsShown = show;
    d->updateFieldList();
}

void SearchFieldWidget::showButtons(bool show)
{
    d->ui.add->setVisible(show);
    d->ui.remove->setVisible(show);
}

void SearchFieldWidget::showMatch(bool show)
{
    d->ui.match->setVisible(show);
}

// The flag is remembered as well as applied: adoptEditor gives it to later editors, and
// onCurrentFieldChanged makes none while it is false.
void SearchFieldWidget::showEdit(bool show)
{
    d->editShown = show;
    if (d->editor && d->editor->widget())
        d->editor->widget()->setVisible(show);
}

void SearchFieldWidget::setShowType(int type)
{
    d->showType = type;
}

void SearchFieldWidget::setFillInDefaults(bool fill)
{
    d->fillInDefaults = fill;
}

// Shows a condition in the order field, match, value, because each step prepares the widgets for
// the next. The row stays silent unless the field cannot be found.
void SearchFieldWidget::setFilter(const Search::Filter &filter)
{
    d->updating = true;
    // Stored even before init, when there is no list to select from yet.
    d->lastFilter = filter;
    if (!d->initialised) {
        d->updating = false;
        return;
    }

    int found = -1;
    for (int i = 0; i < d->entries.size(); ++i) {
        if (d->entries.at(i).field == filter.field()) {
            found = i;
            break;
        }
    }
    // A custom field outside the row's own list is looked up by key among the fields of CustomUI,
    // so its condition can still be shown.
    if (found == -1 && filter.field().isCustom()) {
        for (const Qorm::CustomMetaDataFieldData &custom : CustomUI::instance()->fields()) {
            if (custom.key() != filter.field().customField)
                continue;
            qCDebug(lcLibrary) << "search filter is not part of current template - adding stub";
            // The size tells whether an entry was really added: 12 growing to 13 makes index 12
            // the one to select, an unchanged 12 leaves found at -1.
            const int before = d->entries.size();
            d->addCustomFieldEntry(d->entries, custom);
            if (d->entries.size() > before)
                found = d->entries.size() - 1;
            break;
        }
    }

    if (found == -1) {
        // The filter's match and value go; the row reports its own filter instead.
        d->fillFieldCombo();
        // Cleared before the call, so that the row's replacement filter is reported as a change.
        d->updating = false;
        d->onCurrentFieldChanged();
        return;
    }

    d->fillFieldCombo();
    // After the refill the box already stands on index 0, so selecting entry 0 directly would emit
    // nothing and leave the old editor. Going through -1 forces the signal; the -1 step itself
    // returns early, as it has no entry.
    d->ui.field->setCurrentIndex(-1);
    d->ui.field->setCurrentIndex(found);
    const int matchIndex = d->ui.match->findData(int(filter.match()), Qt::UserRole, Qt::MatchExactly);
    // A match that the field does not offer leaves the field's own match and value standing.
    if (matchIndex != -1) {
        // The match goes first because a relative one swaps the date editor, and a value set
        // before that would be lost with the old editor.
        d->ui.match->setCurrentIndex(matchIndex);
        if (d->editShown && d->editor)
            d->editor->setValue(filter.search());
    }
    d->updating = false;
}

// Without force, a value that cannot be searched for gives an empty Filter: "contains" with no
// text is dropped, "is" with no text is kept.
Search::Filter SearchFieldWidget::filter(bool force) const
{
    const FieldEntry entry = d->currentEntry();
    if (entry.label.isEmpty() || entry.type == 0) {
        qCWarning(lcLibrary) << "SearchFieldWidget::filter: invalid search field";
        return Filter();
    }
    // With no editor there is no value to check, so the field is returned with a null value
    // whatever force says.
    if (!d->editor)
        return Filter(entry.field, EQUAL_TO, QVariant());

    const QVariant value = d->editor->value();
    const int match = d->ui.match->currentData(Qt::UserRole).toInt();
    if (!force) {
        if (!value.isValid())
            return Filter();
        const int type = d->editor->valueType();
        if (type == QMetaType::QTime && !value.toTime().isValid())
            return Filter();
        // "is" and "is not" with no text ask whether the field is empty.
        if (type == QMetaType::QString && value.toString().isEmpty() && match != EQUAL_TO && match != IS_NOT_EQUAL_TO)
            return Filter();
    }
    qCDebug(lcLibrary) << "filter:" << entry.label << value;
    return Filter(entry.field, Search::Match(match), value);
}

// Stricter than filter(false): empty text gives no line here, even for "is" and "is not".
QString SearchFieldWidget::description() const
{
    if (!d->editor)
        return QString();
    const QVariant value = d->editor->value();
    const int type = d->editor->valueType();
    if (!value.isValid() || (type == QMetaType::QString && value.toString().isEmpty())
        || (type == QMetaType::QTime && !value.toTime().isValid()))
        return QString();

    const FieldEntry entry = d->currentEntry();
    if (entry.label.isEmpty() || entry.type == 0) {
        qCWarning(lcLibrary) << "SearchFieldWidget::filter: invalid search field";
        return QString();
    }

    const QString matchText = d->ui.match->currentText();
    QString valueText = value.toString();
    if (type == QMetaType::QColor) {
        const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
        // Only exact colours get a name: ff, a5, 00 reads as orange, while a shade one step off
        // keeps the text from toString(). The table holds untranslated words, so they are
        // translated at each call.
        static const QPair<QColor, const char *> named[] = {
            {QColor(0xff, 0x00, 0x00), QT_TR_NOOP("red")},
            {QColor(0xff, 0xa5, 0x00), QT_TR_NOOP("orange")},
            {QColor(0xff, 0xff, 0x00), QT_TR_NOOP("yellow")},
            {QColor(0x00, 0xff, 0x00), QT_TR_NOOP("green")},
            {QColor(0x00, 0xff, 0xff), QT_TR_NOOP("cyan")},
            {QColor(0x00, 0x00, 0xff), QT_TR_NOOP("blue")},
            {QColor(0x80, 0x00, 0x80), QT_TR_NOOP("purple")},
            {QColor(0xff, 0x00, 0xff), QT_TR_NOOP("pink")},
            {QColor(0xff, 0xff, 0xff), QT_TR_NOOP("white")},
            {QColor(0x00, 0x00, 0x00), QT_TR_NOOP("black")},
        };
        for (const auto &candidate : named) {
            if (colour.isValid() && colour == candidate.first) {
                valueText = SearchFieldWidgetPrivate::tr(candidate.second);
                break;
            }
        }
    }
    const int match = d->ui.match->currentData(Qt::UserRole).toInt();
    if (type == QMetaType::QDate && isRelativeMatch(match)) {
        // The value is a period after 1 January 1900; shown as the date it reaches back to.
        const QDate period = value.toDate();
        // Day and month count from 1, hence the offsets: day 11, month 3, year 1902 gives
        // addDays(-10), addMonths(-2) and addYears(-2). The year is taken modulo 100, so a period
        // reaches back 99 years at most.
        valueText = QDate::currentDate()
                        .addDays(1 - period.day())
                        .addMonths(1 - period.month())
                        .addYears(-(period.year() % 100))
                        .toString(Qt::TextDate);
    }
    qCDebug(lcLibrary) << "filter:" << entry.label << matchText << valueText;
    return QStringLiteral("%1 %2 %3").arg(entry.label, matchText, valueText);
}
