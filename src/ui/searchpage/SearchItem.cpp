/*
 * Builds the panel of one search, a header with name and buttons above a list of condition rows
 * and an all-or-any box, and converts it to and from a Search::Description. A change in a row
 * passes through onFieldChanged, which refreshes the tool tips and emits changed; a request to run
 * the search leaves as activated. The private object keeps the inputs that new rows start from.
 * Groups and the filters setting reach only rows made later, while custom fields and media spaces
 * are also passed to the rows already there.
 */
#include "ui/searchpage/SearchItem.h"

#include "LibraryLogging.h"
#include "ui/searchpage/SearchFieldWidget.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/Helpers.h"
#include "util/core/RichText.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

SearchItemHeader::SearchItemHeader(QWidget *parent)
    : QFrame(parent)
{
}

// The signal goes out before the base class gets the event, so a slot must not delete the header
// directly: it is still in use afterwards.
void SearchItemHeader::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QFrame::mousePressEvent(event);
}

// QWidget's default handler passes a double click on to mousePressEvent, so clicked is emitted
// once more after doubleClicked. Listeners have to cope with the repeat.
void SearchItemHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QFrame::mouseDoubleClickEvent(event);
}

// A child of the item and deleted with it. Being a QObject also lets onRemoveFieldClicked ask for
// sender().
class SearchItem::SearchItemPrivate : public QObject
{
    Q_OBJECT

public:
    explicit SearchItemPrivate(SearchItem *owner)
        : QObject(owner)
        , item(owner)
    {
    }

    struct Ui
    {
        QGridLayout *gridLayout = nullptr;
        SearchItemHeader *header_frame = nullptr;
        QLabel *header_icon = nullptr;
        QLineEdit *search_name = nullptr;
        ImageButton *start_button = nullptr;
        ImageButton *settings_button = nullptr;
        QFrame *details_frame = nullptr;
        QVBoxLayout *verticalLayout_3 = nullptr;
        QFrame *match_frame = nullptr;
        QComboBox *comboBox_match = nullptr;
    };

    void setupUi();
    void restyleRows();
    void refreshToolTips();
    Search::Description build(bool force) const;

    SearchItem *item;
    Ui ui;
    bool current = false;
    // Display order, which is also the order of the filters in a description. No deleted row may
    // stay in here, since the loops over it use the pointers unchecked.
    QList<SearchFieldWidget *> rows;
    // From here on, the inputs that addSearchField hands to a new row.
    QList<Qorm::CustomMetaDataFieldData> customFields;
    QStringList mediaSpaces;
    QList<Search::Group> groups {Search::SEARCH_ALL_FIELDS};
    bool filtersFieldsShown = false;

public slots:
    void onAddFieldClicked();
    void onRemoveFieldClicked();
    void onFieldChanged();
    void addSearchField();
    void onSettingsClicked(bool b);
    void onMatchActivated();
    void onJobNameEdited(const QString &);
    void onJobNameEditingFinished();
};

namespace {

QPixmap resourcePixmap(const char *path)
{
    return QPixmap(QString::fromLatin1(path));
}

// A null disabled path leaves that property unset, as for the settings button.
void setImages(ImageButton *button, const char *image, const char *pressed, const char *hover, const char *disabled)
{
    button->setProperty("image", resourcePixmap(image));
    button->setProperty("pressedImage", resourcePixmap(pressed));
    button->setProperty("hoverImage", resourcePixmap(hover));
    if (disabled)
        button->setProperty("disabledImage", resourcePixmap(disabled));
}

} // namespace

// Has to run before addSearchField, which puts its row into verticalLayout_3.
void SearchItem::SearchItemPrivate::setupUi()
{
    SearchItem *w = item;
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("SearchItem"));
    w->resize(522, 273);
    ui.gridLayout = new QGridLayout(w);
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.gridLayout->setSpacing(0);
    ui.gridLayout->setContentsMargins(0, 0, 0, 0);

    ui.header_frame = new SearchItemHeader(w);
    ui.header_frame->setObjectName(QStringLiteral("header_frame"));
    ui.header_frame->setMaximumHeight(40);
    auto *header = new QHBoxLayout(ui.header_frame);
    header->setObjectName(QStringLiteral("horizontalLayout"));
    header->setSpacing(0);
    header->setContentsMargins(4, 5, 2, 5);
    ui.header_icon = new QLabel(ui.header_frame);
    ui.header_icon->setObjectName(QStringLiteral("header_icon"));
    header->addWidget(ui.header_icon);
    header->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui.search_name = new QLineEdit(ui.header_frame);
    ui.search_name->setObjectName(QStringLiteral("search_name"));
    ui.search_name->setAccessibleName(SearchItem::tr("Search name"));
    ui.search_name->setProperty("lineWidth", 0);
    ui.search_name->setAutoFillBackground(false);
    header->addWidget(ui.search_name);
    header->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui.start_button = new ImageButton(ui.header_frame);
    ui.start_button->setObjectName(QStringLiteral("start_button"));
    ui.start_button->setAccessibleName(SearchItem::tr("Run search"));
    setImages(ui.start_button, ":/search/buttons/search", ":/search/buttons/search_on", ":/search/buttons/search_hover",
        ":/search/buttons/search_disabled");
    header->addWidget(ui.start_button);
    header->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui.settings_button = new ImageButton(ui.header_frame);
    ui.settings_button->setObjectName(QStringLiteral("settings_button"));
    ui.settings_button->setAccessibleName(SearchItem::tr("Search settings"));
    // Checked stands for open details. Code that shows or hides details_frame sets the button too,
    // so that the two agree.
    ui.settings_button->setCheckable(true);
    ui.settings_button->setChecked(true);
    setImages(ui.settings_button, ":/icons/cogs", ":/icons/cogs_on", ":/icons/cogs_hover", nullptr);
    header->addWidget(ui.settings_button);
    ui.gridLayout->addWidget(ui.header_frame, 0, 0);

    ui.details_frame = new QFrame(w);
    ui.details_frame->setObjectName(QStringLiteral("details_frame"));
    ui.details_frame->setFrameShape(QFrame::StyledPanel);
    ui.details_frame->setFrameShadow(QFrame::Raised);
    auto *details = new QVBoxLayout(ui.details_frame);
    details->setObjectName(QStringLiteral("verticalLayout"));
    details->setSpacing(3);
    details->setContentsMargins(0, 0, 0, 0);
    // Rows get a layout of their own, so they stay above the match frame however many are added.
    ui.verticalLayout_3 = new QVBoxLayout();
    ui.verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    ui.verticalLayout_3->setSpacing(0);
    details->addLayout(ui.verticalLayout_3);
    ui.match_frame = new QFrame(ui.details_frame);
    ui.match_frame->setObjectName(QStringLiteral("match_frame"));
    ui.match_frame->setFrameShape(QFrame::NoFrame);
    auto *matchLayout = new QHBoxLayout(ui.match_frame);
    matchLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    matchLayout->setSpacing(0);
    matchLayout->setContentsMargins(0, 0, 0, 0);
    matchLayout->addItem(new QSpacerItem(413, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *label = new QLabel(SearchItem::tr("Match:"), ui.match_frame);
    label->setObjectName(QStringLiteral("label"));
    matchLayout->addWidget(label);
    ui.comboBox_match = new QComboBox(ui.match_frame);
    ui.comboBox_match->setObjectName(QStringLiteral("comboBox_match"));
    ui.comboBox_match->setAccessibleName(SearchItem::tr("Match"));
    label->setBuddy(ui.comboBox_match);
    matchLayout->addWidget(ui.comboBox_match);
    details->addWidget(ui.match_frame);
    ui.gridLayout->addWidget(ui.details_frame, 1, 0);
}

// Needed after each addition or removal: when row 1 goes, the old row 2 becomes row 1 and has to
// switch style.
void SearchItem::SearchItemPrivate::restyleRows()
{
    for (int i = 0; i < rows.size(); ++i) {
        // Counted from 1: odd rows are "even" in the style sheets' words.
        const bool odd = (i + 1) % 2 == 1;
        // The property comes first, because setting the style sheet makes Qt evaluate the rules
        // again. Row 1 gets search-even, row 2 search-odd, row 3 search-even.
        rows.at(i)->setProperty("qorm-frame", odd ? QStringLiteral("search-even") : QStringLiteral("search-odd"));
        rows.at(i)->setStyleSheet(odd ? QStringLiteral("even") : QStringLiteral("odd"));
    }
}

// The summary covers the conditions and the match rule but not the name, so renaming a search
// needs no refresh.
void SearchItem::SearchItemPrivate::refreshToolTips()
{
    // The rows quote what the user typed and the names of fields and spaces: shown as written.
    const QString summary = RichText::fromPlain(item->description());
    ui.header_frame->setToolTip(summary);
    ui.search_name->setToolTip(summary);
}

// Collects the filters in row order and leaves out those that are not valid, so a description can
// hold fewer filters than there are rows.
Search::Description SearchItem::SearchItemPrivate::build(bool force) const
{
    Search::Description description(item->name());
    // Index 0 is All and 1 is Any; with nothing selected, -1 counts as All.
    description.search.rule = ui.comboBox_match->currentIndex() >= 1 ? Search::MATCH_ANY : Search::MATCH_ALL;
    for (SearchFieldWidget *row : rows) {
        const Search::Filter filter = row->filter(force);
        qCDebug(lcLibrary) << "filter:" << filter.searchType();
        if (filter.isValid())
            description.search.filters << filter;
    }
    return description;
}

// Appends at the end, even when the click came from a row further up.
void SearchItem::SearchItemPrivate::addSearchField()
{
    auto *row = new SearchFieldWidget;
    // The inputs are handed over before init(), so the field list is built once with everything
    // known instead of after each setter.
    row->setCustomFields(customFields);
    row->setMediaSpaces(mediaSpaces);
    row->setGroups(groups);
    row->showFiltersFields(filtersFieldsShown);
    row->init();
    // The row is created without a parent; adding it to the layout makes details_frame its owner.
    ui.verticalLayout_3->addWidget(row);
    // Connected after init(), so nothing that the row emits while it is being built reaches the
    // item.
    connect(row, &SearchFieldWidget::addClicked, this, &SearchItemPrivate::onAddFieldClicked);
    connect(row, &SearchFieldWidget::removeClicked, this, &SearchItemPrivate::onRemoveFieldClicked);
    connect(row, &SearchFieldWidget::activated, item, &SearchItem::activated);
    connect(row, &SearchFieldWidget::changed, this, &SearchItemPrivate::onFieldChanged);
    rows << row;
    restyleRows();
}

// Emits changed here and not in addSearchField, because the constructor and setSearchDescription
// add rows too, without a user's change behind them.
void SearchItem::SearchItemPrivate::onAddFieldClicked()
{
    addSearchField();
    refreshToolTips();
    emit item->changed();
}

// Works only as the slot of a row's signal: sender() names the row to remove, and a direct call
// would find none.
void SearchItem::SearchItemPrivate::onRemoveFieldClicked()
{
    // A search keeps at least one row.
    if (rows.size() <= 1)
        return;
    auto *row = qobject_cast<SearchFieldWidget *>(sender());
    if (row && rows.removeOne(row)) {
        // The row is still inside its own signal at this point, so its deletion waits for the
        // event loop. Hiding it takes it out of sight at once.
        row->hide();
        row->deleteLater();
        restyleRows();
    }
    refreshToolTips();
    emit item->changed();
}

void SearchItem::SearchItemPrivate::onFieldChanged()
{
    qCDebug(lcLibrary) << "search field changed" << item->description();
    refreshToolTips();
    emit item->changed();
}

// The button also counts as a click on the header. The details are switched before the signal, so
// a listener that calls setCurrent(false) has the last word.
void SearchItem::SearchItemPrivate::onSettingsClicked(bool b)
{
    ui.settings_button->setChecked(b);
    ui.details_frame->setVisible(b);
    emit item->headerClicked();
}

// Qt emits the combo box's activated signal for a user's choice only, so setCurrentIndex in
// setSearchDescription does not lead here.
void SearchItem::SearchItemPrivate::onMatchActivated()
{
    refreshToolTips();
    emit item->changed();
}

void SearchItem::SearchItemPrivate::onJobNameEdited(const QString &) { }

// Reports a new name when editing ends, not at each keystroke.
void SearchItem::SearchItemPrivate::onJobNameEditingFinished()
{
    emit item->changed();
}

SearchItem::SearchItem(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new SearchItemPrivate(this))
{
    d->setupUi();
    // The order is relied on elsewhere: build(), description() and setSearchDescription take index
    // 0 as All and 1 as Any.
    d->ui.comboBox_match->addItem(tr("All"));
    d->ui.comboBox_match->addItem(tr("Any"));
    // If the style resource is absent or cannot be opened, the item goes on without this style
    // sheet.
    QFile style(QStringLiteral(":/search/style"));
    if (style.exists() && style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    connect(d->ui.header_frame, &SearchItemHeader::clicked, this, &SearchItem::headerClicked);
    connect(d->ui.header_frame, &SearchItemHeader::doubleClicked, this, &SearchItem::activated);
    connect(d->ui.search_name, &QLineEdit::textEdited, d, &SearchItemPrivate::onJobNameEdited);
    connect(d->ui.search_name, &QLineEdit::editingFinished, d, &SearchItemPrivate::onJobNameEditingFinished);
    connect(d->ui.start_button, &QAbstractButton::clicked, this, &SearchItem::activated);
    connect(d->ui.settings_button, &QAbstractButton::clicked, d, &SearchItemPrivate::onSettingsClicked);
    connect(d->ui.comboBox_match, QOverload<int>::of(&QComboBox::activated), d, &SearchItemPrivate::onMatchActivated);

    // Closes the details, which setupUi left open, and gives the search its first row.
    setCurrent(false);
    d->addSearchField();
}

SearchItem::~SearchItem() = default;

// Losing the current state closes the details. Becoming current leaves them as they are, so
// opening them is up to the settings button.
void SearchItem::setCurrent(bool current)
{
    d->current = current;
    d->ui.header_icon->setPixmap(
        QPixmap(current ? QStringLiteral(":/search/icon_active") : QStringLiteral(":/search/icon")));
    d->ui.header_frame->setProperty("active", current);
    // Set again so that the style sheets follow the property.
    d->ui.header_frame->setStyleSheet(QStringLiteral("foo"));
    if (!current) {
        d->ui.settings_button->setChecked(false);
        d->ui.details_frame->hide();
    }
}

bool SearchItem::isCurrent() const
{
    return d->current;
}

// Shows either the header or the details. Without the header the settings button is out of reach,
// so the details have to be open. A later setCurrent(false) would hide them as well, so that call
// belongs before this one.
void SearchItem::showTitleBar(bool show)
{
    d->ui.settings_button->setChecked(!show);
    d->ui.details_frame->setVisible(!show);
    d->ui.header_frame->setVisible(show);
    if (!show) {
        d->ui.details_frame->setProperty("noframe", QStringLiteral("true"));
        d->ui.details_frame->setStyleSheet(QStringLiteral("foo"));
    }
}

void SearchItem::showMatchConditions(bool show)
{
    d->ui.match_frame->setVisible(show);
}

void SearchItem::showFiltersFields(bool show)
{
    d->filtersFieldsShown = show;
}

// Like showFiltersFields, this leaves present rows alone. Called before setSearchDescription, it
// covers all the rows made there.
void SearchItem::setGroups(QList<Search::Group> groups)
{
    d->groups = groups;
}

// Rows get the list even if it equals the stored one.
void SearchItem::setCustomFields(const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    if (fields != d->customFields)
        d->customFields = fields;
    for (SearchFieldWidget *row : qAsConst(d->rows))
        row->setCustomFields(fields);
}

// Rows get the sorted copy and not the caller's list, so present and later rows offer the names in
// the same order.
void SearchItem::setMediaSpaces(const QStringList &names)
{
    d->mediaSpaces = names;
    qLocaleAwareStringSort(d->mediaSpaces);
    for (SearchFieldWidget *row : qAsConst(d->rows))
        row->setMediaSpaces(d->mediaSpaces);
}

// Only the result is trimmed, not the text in the box: " Rushes " is returned as "Rushes".
QString SearchItem::name() const
{
    return d->ui.search_name->text().trimmed();
}

// The heading depends on the number of rows, not of lines: two rows with one left blank give
// "Match all of:" and a single condition. A lone row gives just its own line, or an empty text.
QString SearchItem::description() const
{
    QStringList lines;
    for (SearchFieldWidget *row : d->rows) {
        const QString text = row->description();
        if (!text.isEmpty())
            lines << text;
    }
    QString summary;
    if (d->rows.size() > 1)
        summary = (d->ui.comboBox_match->currentIndex() >= 1 ? tr("Match any of:") : tr("Match all of:"))
            + QLatin1Char('\n');
    return summary + lines.join(QLatin1Char('\n'));
}

Search::Description SearchItem::searchDescription() const
{
    return d->build(false);
}

// With force, a row whose value is still blank hands over its filter too, so the condition is not
// lost from the saved search.
Search::Description SearchItem::searchDescriptionForSave() const
{
    return d->build(true);
}

// Replaces name, rows and rule. The old rows are deleted at once, so this must not be called from
// a slot that a row's own signal has set off; the row would be destroyed while still emitting.
void SearchItem::setSearchDescription(const Search::Description &description)
{
    d->ui.search_name->setText(description.name);
    qDeleteAll(d->rows);
    // Has to come before the loop, because addSearchField runs restyleRows over the whole list and
    // would touch deleted rows.
    d->rows.clear();
    for (const Search::Filter &filter : description.search.filters) {
        // The new row is already initialised, so setFilter can select the field instead of just
        // storing the filter. If the field is not found, the row may emit changed during loading,
        // before the rule below is set.
        d->addSearchField();
        d->rows.last()->setFilter(filter);
    }
    // A description without filters still gets one row, the minimum that onRemoveFieldClicked
    // keeps.
    if (d->rows.isEmpty())
        d->addSearchField();
    d->ui.comboBox_match->setCurrentIndex(description.search.rule == Search::MATCH_ANY ? 1 : 0);
    d->refreshToolTips();
}

#include "SearchItem.moc"
