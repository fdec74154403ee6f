// A search condition row: the fields it offers for groups, show type and the custom-fields-first
// setting, the matches of each kind of field, filters shown (found, as a stub of a known custom
// field, not found), the editor that each field and match gets, and the row's one-line summary.
#include "MessageCapture.h"
#include "StandInTemplates.h"

#include "ui/customui/CustomUIWidget.h"
#include "ui/searchpage/SearchFieldWidget.h"
#include "ui/widgets/ColorButton.h"
#include "util/settings/Settings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <limits>
#include <memory>

using namespace Search;

// Test data columns are stored by meta-type, so the list type must be declared before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<Search::Group>)

namespace {

// Texts come back in index order, so a comparison checks the order of the entries as well as their
// content. An empty box gives an empty list.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Tests build their own row, mostly through makeRow(), then drive it through its child widgets and
// read the outcome from filter() and description(). The children are found by object name, so
// renaming "field", "match", "fieldValueLayout", "add" or "remove" in the row breaks these tests.
// The template service and the fields read from it are the state shared between tests.
class TestSearchFieldWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and again before each of its data rows.
    void init();

    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row added there.
    void fieldList_data();
    void fieldList();
    void noFieldsBeforeInit();
    void matches_data();
    void matches();
    void setFilter_data();
    void setFilter();
    void setFilterBeforeInit();
    void integerLimits();
    void fileSizeEditor();
    void relativeDateEditor();
    void emptyText_data();
    void emptyText();
    void colourNames_data();
    void colourNames();
    void relativeDateSummary();
    void buttonsOnlySignal();
    void accessibleNames();

private:
    // The defaults give the fullest ordinary row: every group and show type 3, without the extra
    // filters fields.
    std::unique_ptr<SearchFieldWidget> makeRow(
        QList<Search::Group> groups = {SEARCH_ALL_FIELDS}, int showType = 3, bool filtersFields = false);
    QComboBox *fieldBox(SearchFieldWidget *row) { return row->findChild<QComboBox *>(QStringLiteral("field")); }
    QComboBox *matchBox(SearchFieldWidget *row) { return row->findChild<QComboBox *>(QStringLiteral("match")); }
    // The editor's widget in the value place; null when none.
    QWidget *editorWidget(SearchFieldWidget *row);
    // Picks a field by its label, as a user would. It has to come before chooseMatch(), because
    // the matches on offer depend on the field.
    void choose(SearchFieldWidget *row, const QString &label);
    void chooseMatch(SearchFieldWidget *row, int match);

    StandInTemplates::Service m_templates;
    // Read once from the running template service and handed to each row that needs custom fields.
    QList<Qorm::CustomMetaDataFieldData> m_fields;
};

void TestSearchFieldWidget::initTestCase()
{
    // The service is started before the configuration is read, since the four fields checked below
    // come from its template. A failure here makes Qt Test skip the test functions.
    QVERIFY(m_templates.start());
    m_fields = CustomUI::instance()->configuration().fields();
    // The field lists below count on this number: their totals are written as built-in fields plus
    // custom ones, such as 43 + 4.
    QCOMPARE(m_fields.size(), 4);
}

void TestSearchFieldWidget::cleanupTestCase()
{
    m_templates.stop();
}

void TestSearchFieldWidget::init()
{
    // The settings object is shared by the whole process and one data row of fieldList() turns
    // this on. Resetting it before each test keeps that row from reordering the lists of later
    // ones.
    Settings::instance()->setValue(Settings::Key("mediabrowser/custom-fields-first"), false);
}

std::unique_ptr<SearchFieldWidget> TestSearchFieldWidget::makeRow(
    QList<Search::Group> groups, int showType, bool filtersFields)
{
    // Everything that decides the field list is set before init(), which fills the row. Callers
    // attach their signal spies to the returned row, so nothing emitted while it is set up gets
    // counted.
    auto row = std::make_unique<SearchFieldWidget>();
    row->setCustomFields(m_fields);
    row->setGroups(groups);
    row->setShowType(showType);
    row->showFiltersFields(filtersFields);
    row->init();
    return row;
}

QWidget *TestSearchFieldWidget::editorWidget(SearchFieldWidget *row)
{
    QLayout *place = row->findChild<QLayout *>(QStringLiteral("fieldValueLayout"));
    // A missing layout ends the loop at once and gives null, the same answer as a layout without
    // an editor.
    for (int i = 0; place && i < place->count(); ++i) {
        // Layout items that are spacers or nested layouts have no widget and are passed over; the
        // first real widget is taken as the editor.
        if (QWidget *widget = place->itemAt(i)->widget())
            return widget;
    }
    return nullptr;
}

void TestSearchFieldWidget::choose(SearchFieldWidget *row, const QString &label)
{
    // findText() matches the whole label and its case by default, so "Created" does not pick
    // "Created time".
    const int index = fieldBox(row)->findText(label);
    // A failed check returns from this helper only; the calling test runs on but is already marked
    // as failed.
    QVERIFY2(index != -1, qPrintable(label));
    fieldBox(row)->setCurrentIndex(index);
}

void TestSearchFieldWidget::chooseMatch(SearchFieldWidget *row, int match)
{
    // The match is looked up by its enum value in the item data, because its position differs by
    // field: "contains" comes third for text but is the only entry for EXTRA. A match that the
    // current field does not offer gives -1.
    const int index = matchBox(row)->findData(match);
    QVERIFY(index != -1);
    matchBox(row)->setCurrentIndex(index);
}

void TestSearchFieldWidget::fieldList_data()
{
    QTest::addColumn<QList<Search::Group>>("groups");
    QTest::addColumn<int>("showType");
    QTest::addColumn<bool>("filtersFields");
    QTest::addColumn<bool>("customFirst");
    // The total is exact, so adding or removing a searchable field means changing these numbers.
    QTest::addColumn<int>("count");
    // Compared in order with the first entries of the box; an empty list checks nothing. The
    // present and absent labels are looked up anywhere in the box.
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QList<Search::Group> all {SEARCH_ALL_FIELDS};
    // The template's four fields: EXTRA, REPORTER, SHOT_DATE on assets, SHOT on logs.
    QTest::newRow("all fields") << all << 3 << false << false << 43 + 4 << QStringList {"Archive Date", "Archive Tape"}
                                << QStringList {"REPORTER", "SHOT", "Media Space", "Marker colour"}
                                << QStringList {"Clip duration", "Scan Type", "Media type"};
    // The same 47 fields as in the row above, only reordered: the custom ones in label order, then
    // the built-in ones from "Archive Date" on.
    QTest::newRow("custom fields first") << all << 3 << false << true << 47
                                         << QStringList {"EXTRA", "REPORTER", "SHOT", "SHOT_DATE", "Archive Date"}
                                         << QStringList() << QStringList();
    // Five more built-in fields than without the flag, 48 against 43. "Clip duration", "Scan Type"
    // and "Media type" are the ones that the first row expects to be absent.
    QTest::newRow("with the filters fields")
        << all << 3 << true << false << 48 + 4 << QStringList()
        << QStringList {"Clip duration", "Scan Type", "Media type", "Has a thumbnail", "Audio Sample Rate"}
        << QStringList();
    // The lower show type cuts the built-in fields from 43 to 11, but all four custom fields stay.
    QTest::newRow("show type 2") << all << 2 << false << false << 11 + 4 << QStringList()
                                 << QStringList {"Clipname", "Marker rating", "Marker approved", "SHOT"}
                                 << QStringList {"Marker in time", "Filename"};
    // Show type 0 removes the custom fields too, so the total is 0 and not 4.
    QTest::newRow("show type 0") << all << 0 << false << false << 0 << QStringList() << QStringList() << QStringList();
    // An empty group list means no fields at all, not an unrestricted list.
    QTest::newRow("no groups") << QList<Search::Group>() << 3 << false << false << 0 << QStringList() << QStringList()
                               << QStringList();
    // SHOT is the one custom field on logs, hence 7 + 1; REPORTER belongs to assets and must not
    // appear.
    QTest::newRow("logs") << QList<Search::Group> {SEARCH_LOGS} << 3 << false << false << 7 + 1 << QStringList()
                          << QStringList {"Marker in time", "Marker out time", "SHOT"}
                          << QStringList {"Clipname", "REPORTER"};
    // Two fields fewer than the row above: the marker's in and out times need the higher show
    // type.
    QTest::newRow("logs, show type 2") << QList<Search::Group> {SEARCH_LOGS} << 2 << false << false << 5 + 1
                                       << QStringList() << QStringList {"Marker colour", "SHOT"}
                                       << QStringList {"Marker in time", "Marker out time"};
    // The scan type's group is none and the comments' assets: files never offer them.
    QTest::newRow("files with the filters fields")
        << QList<Search::Group> {SEARCH_FILES} << 3 << true << false << 36 << QStringList()
        << QStringList {"Clip duration", "Media type"} << QStringList {"Scan Type", "Comments", "Sequence Name"};
    // A group is compared whole: files and clips together are neither.
    QTest::newRow("files and clips as one value")
        << QList<Search::Group> {Search::Group(int(SEARCH_FILES) | int(SEARCH_CLIPS))} << 3 << false << false << 0
        << QStringList() << QStringList() << QStringList();
}

void TestSearchFieldWidget::fieldList()
{
    QFETCH(QList<Search::Group>, groups);
    QFETCH(int, showType);
    QFETCH(bool, filtersFields);
    QFETCH(bool, customFirst);
    QFETCH(int, count);
    QFETCH(QStringList, leading);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // Set before the row is built, so that its list is filled under this setting.
    Settings::instance()->setValue(Settings::Key("mediabrowser/custom-fields-first"), customFirst);
    MessageCapture capture;
    auto row = makeRow(groups, showType, filtersFields);
    const QStringList labels = itemTexts(fieldBox(row.get()));
    QCOMPARE(labels.size(), count);
    // With an empty expected list this compares two empty lists and passes.
    QCOMPARE(labels.mid(0, leading.size()), leading);
    for (const QString &label : present)
        QVERIFY2(labels.contains(label), qPrintable(label));
    for (const QString &label : absent)
        QVERIFY2(!labels.contains(label), qPrintable(label));
    // With no field to select, even a forced filter is invalid. Where a field is selected, forcing
    // does give a valid one, as emptyText() shows.
    if (count == 0) {
        QCOMPARE(fieldBox(row.get())->currentIndex(), -1);
        QVERIFY(!row->filter(true).isValid());
        QVERIFY(row->description().isEmpty());
    } else if (!customFirst) {
        // Label order throughout.
        QStringList sorted = labels;
        // Built-in and custom fields must be merged into one order, with the comparison that
        // respects the locale. The custom-first lists are left out because their two blocks are
        // each sorted separately.
        std::sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
        QCOMPARE(labels, sorted);
    }
}

void TestSearchFieldWidget::noFieldsBeforeInit()
{
    // Built without makeRow(), because init() must not have run.
    SearchFieldWidget row;
    QCOMPARE(fieldBox(&row)->count(), 0);
    // The match box is not empty before init(): it holds five text matches, in another order than
    // a text field gets later and without "is not".
    QCOMPARE(
        itemTexts(matchBox(&row)), (QStringList {"contains", "is", "begins with", "ends with", "does not contain"}));
    MessageCapture capture;
    QVERIFY(!row.filter(false).isValid());
    // The whole list is compared, so the call has to warn exactly once. The capture starts after
    // the row is built and covers only what follows.
    QCOMPARE(capture.warnings(), QStringList {"SearchFieldWidget::filter: invalid search field"});
    QVERIFY(row.description().isEmpty());
}

void TestSearchFieldWidget::matches_data()
{
    QTest::addColumn<QString>("label");
    // The complete list in display order. The first entry matters most, since it is what a newly
    // chosen field starts with.
    QTest::addColumn<QStringList>("matches");

    // Shared by the date, date-time and time kinds. Only plain dates, built-in or custom, add the
    // two relative matches to it.
    const QStringList times {
        "is", "is not", "later than", "later than or equal to", "earlier than", "earlier than or equal to"};
    const QStringList text {"is", "is not", "contains", "does not contain", "begins with", "ends with"};
    QTest::newRow("date") << "Created" << (times + QStringList {"is older than", "is newer than"});
    // No relative matches here, although "Created" has them. The "match not offered" row of
    // setFilter_data() depends on this difference.
    QTest::newRow("date-time") << "Created time" << times;
    QTest::newRow("time") << "Clip start time" << times;
    QTest::newRow("int") << "Frame Width" << QStringList {"is", "is not", "less than", "greater than"};
    // A flag can only be asked for with "is", while a yes-or-no field such as "Is a placeholder"
    // also has "is not".
    QTest::newRow("flag") << "Has a proxy" << QStringList {"is"};
    QTest::newRow("yes or no") << "Is a placeholder" << QStringList {"is", "is not"};
    QTest::newRow("colour") << "Marker colour" << QStringList {"is", "is not"};
    // A closed list is compared for equality only, whereas a text field that merely suggests
    // values, such as "Media Space", keeps all six text matches.
    QTest::newRow("closed list") << "Frame Rate" << QStringList {"is", "is not"};
    QTest::newRow("text") << "Clipname" << text;
    QTest::newRow("text with values") << "Media Space" << text;
    QTest::newRow("custom map") << "EXTRA" << QStringList {"contains"};
    QTest::newRow("custom date") << "SHOT_DATE" << (times + QStringList {"is older than", "is newer than"});
}

void TestSearchFieldWidget::matches()
{
    QFETCH(QString, label);
    QFETCH(QStringList, matches);

    auto row = makeRow();
    choose(row.get(), label);
    QCOMPARE(itemTexts(matchBox(row.get())), matches);
    QVERIFY(matchBox(row.get())->isEnabled());
}

void TestSearchFieldWidget::setFilter_data()
{
    QTest::addColumn<QList<Search::Group>>("groups");
    QTest::addColumn<Search::Filter>("filter");
    QTest::addColumn<QString>("label");
    // True when the field is expected to be appended to the box, making it one entry longer and
    // the current one.
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QVariant>("value");
    // True when the requested field cannot be shown and the row must emit changed() once, because
    // it now holds another filter than the one given. Replacing just the match is not reported:
    // the last data row expects false.
    QTest::addColumn<bool>("reports");

    const QList<Search::Group> all {SEARCH_ALL_FIELDS};
    QTest::newRow("found") << all << Filter(SearchField(FRAME_WIDTH), GREATER_THAN, 1920) << "Frame Width" << false
                           << "greater than" << QVariant(1920) << false;
    // "Archive Date" already heads the list, so choosing it need not move the box's index. The
    // match and the value must be applied all the same.
    QTest::newRow("found, first entry") << all << Filter(SearchField(ARCHIVE_DATE), EARLIER_THAN, QDate(2020, 5, 1))
                                        << "Archive Date" << false << "earlier than" << QVariant(QDate(2020, 5, 1))
                                        << false;
    // The field is named "reporter" but shown as "REPORTER". It is already in the list, so no
    // entry is added.
    QTest::newRow("custom field of the template")
        << all << Filter(SearchField(SEARCH_ASSETS, QStringLiteral("reporter"), QVariant::String), CONTAINS, "Ann")
        << "REPORTER" << false << "contains" << QVariant("Ann") << false;
    // Known to the provider, not in the row's list: a stub at the end.
    QTest::newRow("stub") << all
                          << Filter(SearchField(SEARCH_ASSETS, QStringLiteral("weather"), QVariant::String),
                                 BEGINS_WITH, "rain")
                          << "WEATHER" << true << "begins with" << QVariant("rain") << false;
    // The stub's group is not offered: as not found.
    QTest::newRow("stub not offered") << QList<Search::Group> {SEARCH_LOGS}
                                      << Filter(SearchField(SEARCH_ASSETS, QStringLiteral("weather"), QVariant::String),
                                             BEGINS_WITH, "rain")
                                      << "Marker approved" << false << "is" << QVariant(false) << true;
    // Neither the row nor the provider knows this field, so the row falls back to its first field
    // with that field's first match and today's date.
    QTest::newRow("unknown custom field")
        << all << Filter(SearchField(SEARCH_ASSETS, QStringLiteral("nowhere"), QVariant::String), CONTAINS, "x")
        << "Archive Date" << false << "is" << QVariant(QDate::currentDate()) << true;
    // A built-in field that the list does not offer is treated like an unknown one: fallback to
    // the first field, and a report.
    QTest::newRow("field with no row") << all << Filter(SearchField(IN_A_PROJECT), EQUAL_TO, true) << "Archive Date"
                                       << false << "is" << QVariant(QDate::currentDate()) << true;
    // The match is not offered: the field with its first match and the value it had.
    QTest::newRow("match not offered") << all
                                       << Filter(SearchField(CREATED_TIME), IS_OLDER_THAN,
                                              QDateTime(QDate(1900, 1, 4), QTime(0, 0)))
                                       << "Created time" << false << "is" << QVariant(QDateTime()) << false;
}

void TestSearchFieldWidget::setFilter()
{
    QFETCH(QList<Search::Group>, groups);
    QFETCH(Search::Filter, filter);
    QFETCH(QString, label);
    QFETCH(bool, last);
    QFETCH(QString, match);
    QFETCH(QVariant, value);
    QFETCH(bool, reports);

    auto row = makeRow(groups);
    const int before = fieldBox(row.get())->count();
    // Attached after the row is set up, so only signals caused by setFilter() are counted.
    QSignalSpy changed(row.get(), &SearchFieldWidget::changed);
    row->setFilter(filter);
    QCOMPARE(fieldBox(row.get())->currentText(), label);
    QCOMPARE(fieldBox(row.get())->count(), before + (last ? 1 : 0));
    if (last)
        QCOMPARE(fieldBox(row.get())->currentIndex(), fieldBox(row.get())->count() - 1);
    QCOMPARE(matchBox(row.get())->currentText(), match);
    // The forced filter is read because some expected values, such as the invalid date-time, might
    // not make a usable filter.
    QCOMPARE(row->filter(true).search(), value);
    QCOMPARE(changed.count(), reports ? 1 : 0);
    // The whole filter is compared only when both field and match could be shown. For "Created
    // time" with IS_OLDER_THAN, findData() gives -1 and itemText(-1) is empty, which differs from
    // "is", so the comparison is skipped.
    if (!reports && match == matchBox(row.get())->itemText(matchBox(row.get())->findData(int(filter.match()))))
        QCOMPARE(row->filter(true), filter);
}

void TestSearchFieldWidget::setFilterBeforeInit()
{
    SearchFieldWidget row;
    // No groups or show type are set here, so the row's own defaults must already offer the marker
    // rating.
    row.setCustomFields(m_fields);
    const Filter filter(SearchField(LOG_RATING), LESS_THAN, 3);
    // The row cannot show this filter yet and has to keep it until init() fills the list.
    row.setFilter(filter);
    QCOMPARE(fieldBox(&row)->count(), 0);
    QSignalSpy changed(&row, &SearchFieldWidget::changed);
    row.init();
    QCOMPARE(fieldBox(&row)->currentText(), QStringLiteral("Marker rating"));
    QCOMPARE(row.filter(false), filter);
    // Restoring a kept filter is not a change by the user, so init() must stay silent.
    QCOMPARE(changed.count(), 0);
    // A rebuild shows the same choice again.
    row.setCustomFields(m_fields);
    QCOMPARE(row.filter(false), filter);
    QCOMPARE(changed.count(), 0);
}

void TestSearchFieldWidget::integerLimits()
{
    auto row = makeRow();
    choose(row.get(), QStringLiteral("Marker rating"));
    // The cast gives null for any other kind of editor, so the check that follows also proves the
    // type.
    auto *spin = qobject_cast<QSpinBox *>(editorWidget(row.get()));
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 5);
    // A value inside the rating's range of 1 to 5, so that its survival can be checked after the
    // switch.
    spin->setValue(4);
    choose(row.get(), QStringLiteral("Frame Width"));
    // Both fields hold integers, so the same spin box is reused and keeps its 4. The range must
    // still be widened: with the rating's maximum left in place, a width of 1920 would be cut to
    // 5.
    QCOMPARE(qobject_cast<QSpinBox *>(editorWidget(row.get())), spin);
    QCOMPARE(spin->value(), 4);
    QCOMPARE(spin->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(spin->maximum(), std::numeric_limits<int>::max());
}

void TestSearchFieldWidget::fileSizeEditor()
{
    auto row = makeRow();
    choose(row.get(), QStringLiteral("File Size"));
    QVERIFY(editorWidget(row.get()));
    // A QSpinBox holds an int and ends at 2147483647, about 2 GB, too little for file sizes. The
    // value is therefore an unsigned 64-bit one.
    QVERIFY(!qobject_cast<QSpinBox *>(editorWidget(row.get())));
    QCOMPARE(row->filter(false).search().userType(), int(QMetaType::ULongLong));
    // Going back to an integer field must replace the editor and the value's type, not only the
    // range.
    choose(row.get(), QStringLiteral("Frame Width"));
    QVERIFY(qobject_cast<QSpinBox *>(editorWidget(row.get())));
    QCOMPARE(row->filter(false).search().userType(), int(QMetaType::Int));
}

void TestSearchFieldWidget::relativeDateEditor()
{
    auto row = makeRow();
    choose(row.get(), QStringLiteral("Created"));
    auto *absolute = qobject_cast<QDateEdit *>(editorWidget(row.get()));
    QVERIFY(absolute);
    // The first date editor starts on today, which is usable at once without forcing.
    QCOMPARE(row->filter(false).search(), QVariant(QDate::currentDate()));

    // The field stays the same; the change of match alone swaps the date editor for a period
    // editor.
    chooseMatch(row.get(), IS_OLDER_THAN);
    // A period travels as a date counted from 1 January 1900: one day is 2 January 1900, and three
    // days, as in relativeDateSummary(), is 4 January.
    QWidget *relative = editorWidget(row.get());
    QVERIFY(relative);
    QVERIFY(!qobject_cast<QDateEdit *>(relative));
    // A fresh period editor shows its least period, 1 Days.
    QCOMPARE(row->filter(false).search(), QVariant(QDate(1900, 1, 2)));
    // Both relative matches share one editor, so switching between them must not replace it and
    // lose the period entered.
    chooseMatch(row.get(), IS_NEWER_THAN);
    QCOMPARE(editorWidget(row.get()), relative);

    // Back to an absolute match: a period such as 2 January 1900 must not turn up as a real date.
    chooseMatch(row.get(), EQUAL_TO);
    auto *fresh = qobject_cast<QDateEdit *>(editorWidget(row.get()));
    QVERIFY(fresh);
    // A fresh editor: no date filled in.
    QVERIFY(!row->filter(true).search().toDate().isValid());
}

void TestSearchFieldWidget::emptyText_data()
{
    // Passed as int, which needs no meta-type declaration and is what chooseMatch() takes.
    QTest::addColumn<int>("match");
    QTest::addColumn<bool>("valid");

    // Every text contains, begins with and ends with the empty string, so a partial match on
    // nothing would select nothing in particular.
    QTest::newRow("contains") << int(CONTAINS) << false;
    QTest::newRow("begins with") << int(BEGINS_WITH) << false;
    QTest::newRow("does not contain") << int(DOES_NOT_CONTAIN) << false;
    // Comparing with an empty text is a real question, whether the name is empty or not, so these
    // two stay valid.
    QTest::newRow("is") << int(EQUAL_TO) << true;
    QTest::newRow("is not") << int(IS_NOT_EQUAL_TO) << true;
}

void TestSearchFieldWidget::emptyText()
{
    QFETCH(int, match);
    QFETCH(bool, valid);

    auto row = makeRow();
    choose(row.get(), QStringLiteral("Clipname"));
    chooseMatch(row.get(), match);
    QCOMPARE(row->filter(false).isValid(), valid);
    // Forcing keeps the chosen field and match even where the plain filter is invalid, so an
    // unfinished row can still be stored.
    const Filter forced = row->filter(true);
    QVERIFY(forced.isValid());
    QCOMPARE(int(forced.match()), match);
    QCOMPARE(forced.field(), SearchField(CLIPNAME));
    // No summary without a value, even for "is" and "is not", whose filters are valid.
    QVERIFY(row->description().isEmpty());
}

void TestSearchFieldWidget::colourNames_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");

    QTest::newRow("red") << QColor(Qt::red) << "red";
    // Qt has no global colour for orange, so it is given by its components.
    QTest::newRow("orange") << QColor(0xff, 0xa5, 0x00) << "orange";
    QTest::newRow("yellow") << QColor(Qt::yellow) << "yellow";
    QTest::newRow("green") << QColor(Qt::green) << "green";
    QTest::newRow("cyan") << QColor(Qt::cyan) << "cyan";
    QTest::newRow("blue") << QColor(Qt::blue) << "blue";
    // Names follow the exact colour, not Qt's constant: dark magenta reads as "purple" and full
    // magenta as "pink".
    QTest::newRow("purple") << QColor(Qt::darkMagenta) << "purple";
    QTest::newRow("pink") << QColor(Qt::magenta) << "pink";
    QTest::newRow("white") << QColor(Qt::white) << "white";
    QTest::newRow("black") << QColor(Qt::black) << "black";
    // A colour without a name falls back to its #rrggbb form.
    QTest::newRow("unnamed") << QColor(0x12, 0x34, 0x56) << "#123456";
}

void TestSearchFieldWidget::colourNames()
{
    QFETCH(QColor, colour);
    QFETCH(QString, text);

    auto row = makeRow();
    // Set through the row's own interface, so the summary also shows that the colour reached the
    // editor and came back unchanged.
    row->setFilter(Filter(SearchField(LOG_COLOR), EQUAL_TO, colour));
    QVERIFY(qobject_cast<ColorButton *>(editorWidget(row.get())));
    QCOMPARE(row->description(), QStringLiteral("Marker colour is %1").arg(text));
}

void TestSearchFieldWidget::relativeDateSummary()
{
    auto row = makeRow();
    // 4 January 1900 lies three days after the base date, so this asks for the last three days.
    row->setFilter(Filter(SearchField(CREATED), IS_NEWER_THAN, QDate(1900, 1, 4)));
    QCOMPARE(matchBox(row.get())->currentText(), QStringLiteral("is newer than"));
    // The summary shows the date that the period leads to, not the period: on 10 May it would name
    // 7 May. The format has to be the same text format that the row uses.
    QCOMPARE(row->description(),
        QStringLiteral("Created is newer than %1").arg(QDate::currentDate().addDays(-3).toString(Qt::TextDate)));
}

void TestSearchFieldWidget::buttonsOnlySignal()
{
    auto row = makeRow();
    QSignalSpy add(row.get(), &SearchFieldWidget::addClicked);
    QSignalSpy remove(row.get(), &SearchFieldWidget::removeClicked);
    QSignalSpy changed(row.get(), &SearchFieldWidget::changed);
    // Taken forced, so that the comparison at the end covers field, match and value whatever the
    // row holds.
    const Filter before = row->filter(true);
    QTest::mouseClick(row->findChild<QWidget *>(QStringLiteral("add")), Qt::LeftButton);
    QTest::mouseClick(row->findChild<QWidget *>(QStringLiteral("remove")), Qt::LeftButton);
    QCOMPARE(add.count(), 1);
    QCOMPARE(remove.count(), 1);
    // The row only passes the clicks on; adding or removing rows is left to its owner, as the
    // SearchItem tests show.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(row->filter(true), before);
}

void TestSearchFieldWidget::accessibleNames()
{
    auto row = makeRow();
    // One label for each of several editors: text, integer, date, file size and closed list. An
    // editor is created or reused on a switch, so the name is checked after each one.
    for (const QString &label : {QStringLiteral("Clipname"), QStringLiteral("Marker rating"), QStringLiteral("Created"),
             QStringLiteral("File Size"), QStringLiteral("Frame Rate")}) {
        choose(row.get(), label);
        QVERIFY(editorWidget(row.get()));
        QVERIFY2(!editorWidget(row.get())->accessibleName().isEmpty(), qPrintable(label));
    }
    QVERIFY(!fieldBox(row.get())->accessibleName().isEmpty());
    QVERIFY(!matchBox(row.get())->accessibleName().isEmpty());
}

// Provides main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class lives in this source file; without it the meta-object code would be
// missing at link time.
QTEST_MAIN(TestSearchFieldWidget)
#include "tst_searchfieldwidget.moc"
