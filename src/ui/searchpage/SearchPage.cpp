/*
 * Builds the search tab and keeps its state in step with the settings. The private object holds
 * the widgets, the search items and the current media space names and custom fields, which
 * addItem() hands to each item it makes. Adding, removing, editing or activating an item leads to
 * save(), which writes the whole list under position numbers. A quick search takes its own path:
 * it stores its text and history, then emits the page's search(). The constructor builds and
 * connects the widgets, but saved searches and history appear only once initialise() has run.
 */
#include "ui/searchpage/SearchPage.h"

#include "LibraryLogging.h"
#include "model/customui/CustomUI.h"
#include "model/search/ResultsNotifier.h"
#include "model/storage/StorageServer.h"
#include "model/undo/QormSignals.h"
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/searchpage/SearchItem.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/ImageButton.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings group with one key per search item. save() removes the keys in it that match no item,
// so nothing else can be stored here.
const char savedGroup[] = "search/saved";
// A quick search trims the history to this length from its old end.
const int historyLimit = 32;

} // namespace

// Has Q_OBJECT and slots because some connections in the page's constructor name them as text; the
// moc include at the end of the file belongs to this.
class SearchPage::SearchPagePrivate : public QObject
{
    Q_OBJECT

public:
    explicit SearchPagePrivate(SearchPage *owner);

    // Borrowed pointers: the widgets belong to their Qt parents. They are null until setupUi() has
    // run.
    struct Ui
    {
        QLineEdit *quick_search_text = nullptr;
        ImageButton *quick_search_button = nullptr;
        ImageButton *add_search_button = nullptr;
        ImageButton *remove_search_button = nullptr;
        QScrollArea *search_scroll_area = nullptr;
        QFrame *scrollAreaWidgetContents = nullptr;
        QVBoxLayout *verticalLayout_items = nullptr;
    };

    void setupUi();
    SearchItem *addItem(const Search::Description &description);
    void makeCurrent(SearchItem *item);
    void refreshCompleter();

    bool eventFilter(QObject *watched, QEvent *event) override;

    SearchPage *page;
    Ui ui;
    // In display order, which is also the order of the numbers save() gives them. An item must
    // leave this list when it is deleted, since the loops here follow the pointers unchecked.
    QList<SearchItem *> items;
    // Kept so that items added later get the same names and an unchanged list can be skipped.
    QStringList mediaSpaces;
    // Newest first. The completer works on a copy, so refreshCompleter() must follow each change.
    QStringList history;
    QList<Qorm::CustomMetaDataFieldData> customFields;
    bool active = false;

public slots:
    void clear();
    void save();
    void onAddSearchClicked();
    void onRemoveSearchClicked();
    void onItemHeaderClicked();
    void onAutoname();
    void onTemplateChanged();
    void onMediaSpacesChanged();
    void onSearchCompleted(const Search::Description &id, int results);
    void onQuickSearch();
    void onActuallyQuickSearch();
    void onItemActivated();
    void onItemChanged();
};

namespace {

// Derives the picture names from one base: ":/buttons/large/add" also gives
// ":/buttons/large/add_on" and ":/buttons/large/add_hover". Without the flag the disabled picture
// is left unset.
void setImages(ImageButton *button, const QString &base, bool disabled)
{
    button->setProperty("image", QPixmap(base));
    button->setProperty("pressedImage", QPixmap(base + QStringLiteral("_on")));
    button->setProperty("hoverImage", QPixmap(base + QStringLiteral("_hover")));
    if (disabled)
        button->setProperty("disabledImage", QPixmap(base + QStringLiteral("_disabled")));
}

// Takes a bare name: "search-0" becomes "search/saved/search-0". A name that already holds the
// group would get it twice, so names read from the settings are tested for a slash first.
Settings::Key savedKey(const QString &name)
{
    return Settings::Key(QStringLiteral("%1/%2").arg(QLatin1String(savedGroup), name));
}

// The number that ends a search's name; 0 for a name that ends in no digit.
int trailingNumber(const QString &name)
{
    // Compiled once and shared by later calls. Only digits at the very end count: "Search 12"
    // gives 12 and "Search 3b" gives 0. A number too large for int also gives 0, as toInt() does
    // on failure.
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch match = digits.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

SearchPage::SearchPagePrivate::SearchPagePrivate(SearchPage *owner)
    : QObject(owner)
    , page(owner)
{
}

// Builds the widget tree from top to bottom: the quick-search line, the header with the add and
// remove buttons, then the scrolling list. It must run before addItem() and the slots, which use
// the ui pointers without a check.
void SearchPage::SearchPagePrivate::setupUi()
{
    SearchPage *w = page;
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("SearchPage"));
    w->resize(459, 376);
    auto *outer = new QVBoxLayout(w);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);

    auto *quickLine = new QHBoxLayout();
    quickLine->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.quick_search_text = new QLineEdit(w);
    ui.quick_search_text->setObjectName(QStringLiteral("quick_search_text"));
    ui.quick_search_text->setAccessibleName(SearchPage::tr("Quick search"));
    ui.quick_search_text->setSizePolicy(QSizePolicy::Expanding, ui.quick_search_text->sizePolicy().verticalPolicy());
    quickLine->addWidget(ui.quick_search_text);
    ui.quick_search_button = new ImageButton(w);
    ui.quick_search_button->setObjectName(QStringLiteral("quick_search_button"));
    ui.quick_search_button->setAccessibleName(SearchPage::tr("Run quick search"));
    setImages(ui.quick_search_button, QStringLiteral(":/search/buttons/quick_search"), true);
    quickLine->addWidget(ui.quick_search_button);
    outer->addLayout(quickLine);

    auto *body = new QVBoxLayout();
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->setSpacing(0);
    auto *headerFrame = new QFrame(w);
    headerFrame->setObjectName(QStringLiteral("frame_header_pagexx"));
    headerFrame->setFrameShape(QFrame::StyledPanel);
    headerFrame->setFrameShadow(QFrame::Raised);
    headerFrame->setMinimumHeight(30);
    headerFrame->setProperty("qorm-frame", SearchPage::tr("sunken-top"));
    auto *headerLayout = new QHBoxLayout(headerFrame);
    headerLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(w->style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 3, 2, 3);
    auto *title = new QLabel(SearchPage::tr("Advanced Search:"), headerFrame);
    title->setObjectName(QStringLiteral("searchtitle"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setFamily(QStringLiteral("Arial"));
    title->setFont(font);
    headerLayout->addWidget(title);
    headerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.add_search_button = new ImageButton(headerFrame);
    ui.add_search_button->setObjectName(QStringLiteral("add_search_button"));
    ui.add_search_button->setAccessibleName(SearchPage::tr("Add search"));
    ui.add_search_button->setFixedWidth(16);
    ui.add_search_button->setCheckable(false);
    setImages(ui.add_search_button, QStringLiteral(":/buttons/large/add"), false);
    headerLayout->addWidget(ui.add_search_button);
    headerLayout->addItem(new QSpacerItem(2, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui.remove_search_button = new ImageButton(headerFrame);
    ui.remove_search_button->setObjectName(QStringLiteral("remove_search_button"));
    ui.remove_search_button->setAccessibleName(SearchPage::tr("Remove search"));
    ui.remove_search_button->setFixedWidth(16);
    ui.remove_search_button->setCheckable(false);
    setImages(ui.remove_search_button, QStringLiteral(":/buttons/large/remove"), false);
    headerLayout->addWidget(ui.remove_search_button);
    body->addWidget(headerFrame);

    auto *contents = new QFrame(w);
    contents->setObjectName(QStringLiteral("search_contents_frame"));
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout"));
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    ui.search_scroll_area = new QScrollArea(contents);
    ui.search_scroll_area->setObjectName(QStringLiteral("search_scroll_area"));
    ui.search_scroll_area->setFrameShape(QFrame::NoFrame);
    ui.search_scroll_area->setWidgetResizable(true);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    ui.scrollAreaWidgetContents = new QFrame();
    ui.scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    ui.scrollAreaWidgetContents->setFrameShape(QFrame::StyledPanel);
    ui.scrollAreaWidgetContents->setFrameShadow(QFrame::Sunken);
    ui.scrollAreaWidgetContents->setGeometry(0, 0, 456, 293);
    ui.scrollAreaWidgetContents->setProperty("qorm-frame", SearchPage::tr("sunken-dark"));
    auto *itemsFrameLayout = new QVBoxLayout(ui.scrollAreaWidgetContents);
    itemsFrameLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    itemsFrameLayout->setSpacing(0);
    itemsFrameLayout->setContentsMargins(0, 0, 0, 0);
    auto *itemsOuter = new QVBoxLayout();
    itemsOuter->setObjectName(QStringLiteral("verticalLayout_items_outer"));
    itemsOuter->setSpacing(0);
    // The items have a layout of their own, so that addItem() can append to it and still stay
    // above the expanding spacer that pushes the list to the top.
    ui.verticalLayout_items = new QVBoxLayout();
    ui.verticalLayout_items->setObjectName(QStringLiteral("verticalLayout_items"));
    ui.verticalLayout_items->setSpacing(0);
    itemsOuter->addLayout(ui.verticalLayout_items);
    itemsOuter->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    itemsFrameLayout->addLayout(itemsOuter);
    ui.search_scroll_area->setWidget(ui.scrollAreaWidgetContents);
    contentsLayout->addWidget(ui.search_scroll_area);
    body->addWidget(contents);
    outer->addLayout(body);

    auto *bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addLayout(bottom);
}

// Makes an item and appends it to the layout and the list. It is neither made current nor saved;
// that is left to the caller.
SearchItem *SearchPage::SearchPagePrivate::addItem(const Search::Description &description)
{
    // Parented to the list's frame, which the layout would make its parent anyway.
    auto *item = new SearchItem(ui.scrollAreaWidgetContents);
    // Both lists go in before the description, so that they are there when it fills in the rows.
    item->setMediaSpaces(mediaSpaces);
    item->setCustomFields(customFields);
    item->setSearchDescription(description);
    // Connected after the description is set, so that filling the item cannot reach save(). While
    // initialise() is still loading, a save would see only the items made so far and remove the
    // stored keys of the rest.
    connect(item, &SearchItem::headerClicked, this, &SearchPagePrivate::onItemHeaderClicked);
    connect(item, &SearchItem::activated, this, &SearchPagePrivate::onItemActivated);
    connect(item, &SearchItem::changed, this, &SearchPagePrivate::onItemChanged);
    ui.verticalLayout_items->addWidget(item);
    items << item;
    return item;
}

// Leaves the given item as the only current one. With null it clears the mark from every item in
// the list.
void SearchPage::SearchPagePrivate::makeCurrent(SearchItem *item)
{
    if (item)
        item->setCurrent(true);
    for (SearchItem *other : qAsConst(items)) {
        if (other != item)
            other->setCurrent(false);
    }
}

// Creates the completer on first use and gives it a new model, as a string list model holds a copy
// of the history and does not follow it. The mode is set each time because eventFilter() may have
// switched it to unfiltered.
void SearchPage::SearchPagePrivate::refreshCompleter()
{
    QCompleter *completer = ui.quick_search_text->completer();
    if (!completer) {
        completer = new QCompleter(ui.quick_search_text);
        ui.quick_search_text->setCompleter(completer);
    }
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // The completer deletes the model it owned before.
    completer->setModel(new QStringListModel(history, completer));
}

// Makes the Down key in the quick-search line open the history popup; other events go on to the
// base class.
bool SearchPage::SearchPagePrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.quick_search_text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        if (QCompleter *completer = ui.quick_search_text->completer()) {
            // An empty line offers the whole history.
            if (ui.quick_search_text->text().isEmpty())
                completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            // Set by hand because the popup is opened by a key here and not by typing, which is
            // when the line edit would set the prefix itself.
            completer->setCompletionPrefix(ui.quick_search_text->text());
            completer->complete();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SearchPage::SearchPagePrivate::clear()
{
    qDeleteAll(items);
    items.clear();
}

// Rewrites the stored searches from the list. Names are positions, so after the first of three
// items is removed the others are written as "search-0" and "search-1", and the leftover
// "search-2" is deleted. The stored keys are listed first and crossed off as they are written;
// what remains belongs to no item.
void SearchPage::SearchPagePrivate::save()
{
    Settings *settings = Settings::instance();
    QStringList left;
    for (const Settings::Key &key : settings->keys(Settings::Key(savedGroup)))
        left << key.toString();
    for (int n = 0; n < items.size(); ++n) {
        const QString name = QStringLiteral("search-%1").arg(n);
        const Settings::Key key = savedKey(name);
        // A key may be listed with its group or as a bare name, so both forms are crossed off. A
        // form missed here would be removed below, right after it was written.
        left.removeAll(key.toString());
        left.removeAll(name);
        qCDebug(lcLibrary) << " - saving:" << key.toString();
        settings->setValue(key, QVariant::fromValue(items.at(n)->searchDescriptionForSave()));
    }
    for (const QString &name : qAsConst(left)) {
        qCDebug(lcLibrary) << " - removing:" << name;
        settings->remove(name.contains(QLatin1Char('/')) ? Settings::Key(name) : savedKey(name));
    }
}

// Names the new search one above the highest trailing number in use: "Search 2" and "Search 7"
// lead to "Search 8", so gaps are not refilled. With no numbered name in the list the result is
// "Search 1".
void SearchPage::SearchPagePrivate::onAddSearchClicked()
{
    int highest = 0;
    for (SearchItem *item : qAsConst(items))
        highest = qMax(highest, trailingNumber(item->name()));
    const QString name = SearchPage::tr("Search %1").arg(highest + 1);
    // The layout is switched off while the items change, so that the half-done state is not laid
    // out. It has to be enabled again before the slot returns.
    ui.verticalLayout_items->setEnabled(false);
    makeCurrent(addItem(Search::Description(name)));
    ui.verticalLayout_items->setEnabled(true);
    save();
}

// Deletes the current item and makes a neighbour current. Without a current item it does nothing.
void SearchPage::SearchPagePrivate::onRemoveSearchClicked()
{
    int index = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isCurrent()) {
            index = i;
            break;
        }
    }
    if (index == -1)
        return;
    // The pointer leaves the list before the item is deleted, so save() and makeCurrent() do not
    // meet a dangling one. Deleting the widget also takes it out of the layout.
    delete items.takeAt(index);
    save();
    ui.verticalLayout_items->setEnabled(false);
    // The item that moved into the gap becomes current, or else the new last one: removing index 2
    // of three leaves two, and min(2, 1) picks index 1.
    if (!items.isEmpty())
        makeCurrent(items.at(qMin(index, items.size() - 1)));
    ui.verticalLayout_items->setEnabled(true);
}

// sender() names the item only while its signal is being delivered. Called directly, this slot
// would pass null and leave no item current.
void SearchPage::SearchPagePrivate::onItemHeaderClicked()
{
    ui.verticalLayout_items->setEnabled(false);
    makeCurrent(qobject_cast<SearchItem *>(sender()));
    ui.verticalLayout_items->setEnabled(true);
}

// Replaces the line's text with today's date, for example "20240305" for 5 March 2024. The search
// itself still waits for Return or the button.
void SearchPage::SearchPagePrivate::onAutoname()
{
    ui.quick_search_text->setText(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

// The constructor also calls this directly, when there are no items yet and only customFields is
// filled for addItem().
void SearchPage::SearchPagePrivate::onTemplateChanged()
{
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    customFields = configuration.isValid() ? configuration.fields() : QList<Qorm::CustomMetaDataFieldData>();
    // Handing the fields on is no change of a search: nothing is saved.
    for (SearchItem *item : qAsConst(items)) {
        // Only this connection is cut; header clicks and activation stay connected. The connect
        // below must name the same signal and slot, or later edits of the item would no longer be
        // saved.
        disconnect(item, &SearchItem::changed, this, &SearchPagePrivate::onItemChanged);
        item->setCustomFields(customFields);
        connect(item, &SearchItem::changed, this, &SearchPagePrivate::onItemChanged);
    }
}

void SearchPage::SearchPagePrivate::onMediaSpacesChanged()
{
    QStringList names;
    for (const auto &space : Storage::Server::instance()->mediaSpaces())
        names << space.name();
    // The comparison includes the order of the names.
    if (names == mediaSpaces)
        return;
    mediaSpaces = names;
    for (SearchItem *item : qAsConst(items))
        item->setMediaSpaces(mediaSpaces);
}

// Only logs the number of results; the page does not change.
void SearchPage::SearchPagePrivate::onSearchCompleted(const Search::Description &id, int results)
{
    qCDebug(lcLibrary) << "onSearchCompleted:" << id.name << results;
}

// The zero timer runs the search from the event loop, after the key press that led here has been
// handled. The line's text is read only then.
void SearchPage::SearchPagePrivate::onQuickSearch()
{
    QTimer::singleShot(0, this, &SearchPagePrivate::onActuallyQuickSearch);
}

void SearchPage::SearchPagePrivate::onActuallyQuickSearch()
{
    const QString text = ui.quick_search_text->text().trimmed();
    if (text.isEmpty())
        return;
    Settings *settings = Settings::instance();
    settings->setValue(Settings::Key("search/quick"), text);

    // A repeated text moves to the front instead of appearing twice: searching c in a, b, c gives
    // c, a, b. The copy shows whether anything changed. Searching the newest text again writes no
    // history and leaves the completer alone, but still runs the search.
    const QStringList before = history;
    history.removeAll(text);
    history.prepend(text);
    while (history.size() > historyLimit)
        history.removeLast();
    if (history != before) {
        settings->setValue(Settings::Key("search/history"), history);
        refreshCompleter();
    }

    qCDebug(lcLibrary) << "quick Search:" << text;
    emit page->search(Search::buildQuickSearch(text, CustomUI::instance()->configuration().data()));
}

void SearchPage::SearchPagePrivate::onItemActivated()
{
    // Saved before the checks below, so the item's state is kept even when no search is run.
    save();
    auto *item = qobject_cast<SearchItem *>(sender());
    if (!item)
        return;
    const Search::Description description = item->searchDescription();
    // A search without conditions is kept but not run.
    if (!description.search.filters.isEmpty())
        emit page->search(description);
}

// A change in one item writes the full list again.
void SearchPage::SearchPagePrivate::onItemChanged()
{
    save();
}

// The widgets come first, as the connections and first fills need them. The template and media
// space slots are called by hand only after their signals are connected, so that a change in
// between is not missed.
SearchPage::SearchPage(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new SearchPagePrivate(this))
{
    d->setupUi();
    connect(d->ui.quick_search_button, &QAbstractButton::clicked, d, &SearchPagePrivate::onActuallyQuickSearch);
    connect(d->ui.quick_search_text, &QLineEdit::returnPressed, d, &SearchPagePrivate::onQuickSearch);
    connect(d->ui.add_search_button, &QAbstractButton::clicked, d, &SearchPagePrivate::onAddSearchClicked);
    connect(d->ui.remove_search_button, &QAbstractButton::clicked, d, &SearchPagePrivate::onRemoveSearchClicked);
    // Acts only while the line edit or a child of it has the focus, so the keys stay free
    // elsewhere on the page.
    auto *today = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_F), d->ui.quick_search_text);
    today->setContext(Qt::WidgetWithChildrenShortcut);
    today->setAutoRepeat(false);
    connect(today, &QShortcut::activated, d, &SearchPagePrivate::onAutoname);
    // These connections name signals and slots as text, which is matched at run time: a renamed
    // slot would still compile but no longer connect.
    checked_connect(Storage::Server::instance(), SIGNAL(mediaSpacesChanged()), d, SLOT(onMediaSpacesChanged()));
    checked_connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), d, SLOT(onTemplateChanged()));
    checked_connect(Search::ResultsNotifier::instance(), SIGNAL(searchCompleted(Search::Description, int)), d,
        SLOT(onSearchCompleted(Search::Description, int)));
    d->ui.quick_search_text->installEventFilter(d);
    d->onTemplateChanged();
    // Whatever the cache holds now; the first call queues the fetch whose list follows.
    d->onMediaSpacesChanged();

    if (SplashScreen *splash = SplashScreen::instance(); splash && splash->isVisible())
        splash->setMessage(tr("Initializing Search..."));
    // If the resource is absent or cannot be opened, the page keeps the style it inherits.
    QFile style(QStringLiteral(":/keb/style"));
    if (style.exists() && style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));
}

// Nothing to delete by hand: the private object is a QObject child of the page and goes with it.
SearchPage::~SearchPage() = default;

// Restores the text, the history and the items without running a search. addItem() only appends,
// so a second call would show the saved searches twice.
void SearchPage::initialise()
{
    Settings *settings = Settings::instance();
    const QString quick = settings->value(Settings::Key("search/quick"), QString()).toString();
    if (!quick.isEmpty())
        d->ui.quick_search_text->setText(quick);
    d->history = settings->value(Settings::Key("search/history"), QStringList()).toStringList();
    d->refreshCompleter();

    QStringList seen;
    for (const Settings::Key &key : settings->keys(Settings::Key(savedGroup))) {
        const QString name = key.toString();
        qCDebug(lcLibrary) << " - loading:" << name;
        if (seen.contains(name))
            continue;
        seen << name;
        const Settings::Key full = name.contains(QLatin1Char('/')) ? key : savedKey(name);
        const QVariant value = settings->value(full);
        // Stays at its default when the value cannot be read as a description; the key still gets
        // an item.
        Search::Description description;
        if (value.userType() == qMetaTypeId<Search::Description>())
            description = value.value<Search::Description>();
        else if (value.canConvert<Search::Description>())
            description = value.value<Search::Description>();
        d->addItem(description);
    }
    // A first search, not saved until it changes.
    if (d->items.isEmpty())
        d->addItem(Search::Description(tr("Search %1").arg(1)));
    // first() needs a list that is not empty, which the fallback above ensures.
    d->makeCurrent(d->items.first());
}

// isActive() reports this flag and not the focus, which may move on while the page stays active.
void SearchPage::setActive(bool active)
{
    d->active = active;
    if (active)
        d->ui.quick_search_text->setFocus(Qt::OtherFocusReason);
}

bool SearchPage::isActive() const
{
    return d->active;
}

#include "SearchPage.moc"
