// The user-list editor over the metadata stand-in's users: the public marker, the list and its
// editing mode, the system's own account left out, users named though deleted, a failing fetch,
// and a fetch that keeps the GUI thread free.
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/CustomUIWidgets.h"
#include "ui/shared/UsersModel.h"

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString usersCollection = QStringLiteral("users");

// The names the view shows, top to bottom.
QStringList shownNames(QListView *view)
{
    // Reads through the model set on the view, so the result is what that view lists, in its
    // order, and not the raw content of the users model.
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names << view->model()->index(row, 0).data().toString();
    return names;
}

} // namespace

// One service and one client serve the whole run, while init() seeds the users again before every
// test function and every data row. Tests may therefore change the service's replies or count its
// requests on their own.
class TestUserList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void users();
    void states_data();
    void states();
    void editing();
    void deletedUserKept();
    void failingFetch();
    void fetchOnAWorker();

private:
    // A new editor once its users have come.
    std::unique_ptr<UserListCustomUI> loaded();

    // Declared before the client, so it is destroyed after it.
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestUserList::initTestCase()
{
    // The service must be running first, because the client is built with its port.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // QormAPI receives a plain pointer; m_client keeps the ownership and has to outlive its use
    // there.
    QormAPI::setClientForTesting(m_client.get());
}

void TestUserList::cleanupTestCase()
{
    // Takes the pointer back before the fixture's members are destroyed, so QormAPI is not left
    // with a dangling client.
    QormAPI::setClientForTesting(nullptr);
}

void TestUserList::init()
{
    m_service.reset();
    m_service.setIdKey(usersCollection, QStringLiteral("user_id"));
    int id = 1;
    // The ids run from 1 for "cy" to 5 for "bob". The two spellings of "velmorant" differ only in
    // case, which shows that the match for the system account is case-sensitive.
    for (const char *name : {"cy", "velmorant", "ann", "Velmorant", "bob"}) {
        Qorm::UserData user(QString::fromLatin1(name), QString());
        QVariantMap record = user.toJSON(0).toMap();
        m_service.put(usersCollection, id++, record);
    }
    // Empties the request log after seeding, so that the single request expected in users() is the
    // editor's own.
    m_service.server().clearRequests();
}

std::unique_ptr<UserListCustomUI> TestUserList::loaded()
{
    auto editor = std::make_unique<UserListCustomUI>();
    // The wait keeps the event loop running so the fetched users can arrive. After ten seconds
    // without them the result is null, which is why callers verify the pointer before using it.
    if (!QTest::qWaitFor([&] { return editor->isLoaded(); }, 10000))
        return nullptr;
    return editor;
}

void TestUserList::users()
{
    auto editor = loaded();
    QVERIFY(editor);
    QCOMPARE(editor->valueType(), 11);
    auto *button = editor->widget()->findChild<QPushButton *>();
    // No text until the first value is shown.
    QVERIFY(button->text().isEmpty());
    // While not editable, the list holds only the users in the value; editing mode is needed to
    // see all that can be picked.
    editor->usersModel()->setEditable(true);
    auto *view = editor->widget()->findChild<QListView *>();
    // Sorted for reading; the system's own account (exactly "velmorant") is nobody to pick.
    QStringList expected {"cy", "ann", "Velmorant", "bob"};
    // The expected order is computed with a locale-aware comparison, because a fixed order could
    // differ between the locales the test runs in.
    std::sort(expected.begin(), expected.end(),
        [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    QCOMPARE(shownNames(view), expected);
    QCOMPARE(view->accessibleName(), QStringLiteral("Users"));
    QCOMPARE(m_service.server().requests().size(), 1);
    QCOMPARE(m_service.server().requests().constFirst().path, QStringLiteral("/users"));
}

void TestUserList::states_data()
{
    // "value" is what the editor is given and "given" is what it must return before any click. In
    // "public and two" the marker hides both names, so only the marker comes back.
    QTest::addColumn<QStringList>("value");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<QStringList>("given");

    QTest::newRow("public alone") << QStringList {"_public_"} << true << QStringList {"_public_"};
    QTest::newRow("public and two") << QStringList {"ann", "_public_", "bob"} << true << QStringList {"_public_"};
    QTest::newRow("two users") << QStringList {"bob", "ann"} << false << QStringList {"bob", "ann"};
    QTest::newRow("nobody") << QStringList() << false << QStringList();
}

void TestUserList::states()
{
    QFETCH(QStringList, value);
    QFETCH(bool, isPublic);
    QFETCH(QStringList, given);

    auto editor = loaded();
    QVERIFY(editor);
    QWidget *container = editor->widget();
    // A child widget reports isVisible() as false until its window is shown, so the visibility
    // checks below depend on this.
    container->show();
    // The spy is in place before setValue(), so the count of 0 below proves that setting a value
    // from code emits nothing.
    QSignalSpy changed(editor.get(), &CustomUIWidget::valueChanged);
    editor->setValue(value);
    auto *box = container->findChild<QCheckBox *>();
    auto *view = container->findChild<QListView *>();
    auto *button = container->findChild<QPushButton *>();
    QCOMPARE(box->text(), QStringLiteral("Is Public"));
    QCOMPARE(box->isChecked(), isPublic);
    QCOMPARE(view->isVisible(), !isPublic);
    QCOMPARE(button->isEnabled(), !isPublic);
    QCOMPARE(button->text(), QStringLiteral("Edit"));
    QCOMPARE(editor->value().toStringList(), given);
    QCOMPARE(changed.size(), 0);

    // The remaining steps uncheck the box, which only the rows with the marker have checked.
    if (!isPublic)
        return;
    // Unchecked by a click: the users named beside the marker show; with none, editing starts.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QCOMPARE(changed.size(), 1);
    QVERIFY(view->isVisible());
    // For "public and two" this leaves "ann" and "bob", so the button reads "Edit" and the model
    // is read-only. For "public alone" nothing is left, so the button reads "Done" and the model
    // is editable.
    QStringList named = value;
    named.removeAll(QStringLiteral("_public_"));
    QCOMPARE(editor->value().toStringList(), named);
    QCOMPARE(button->text(), named.isEmpty() ? QStringLiteral("Done") : QStringLiteral("Edit"));
    QCOMPARE(editor->usersModel()->editable(), named.isEmpty());
}

void TestUserList::editing()
{
    auto editor = loaded();
    QVERIFY(editor);
    QWidget *container = editor->widget();
    container->show();
    editor->setValue(QStringList {"cy"});
    QSignalSpy changed(editor.get(), &CustomUIWidget::valueChanged);
    auto *button = container->findChild<QPushButton *>();
    auto *view = container->findChild<QListView *>();

    // "Edit" reports nothing; ticks are made; "Done" reports them.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(button->text(), QStringLiteral("Done"));
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // The row is looked up by name, since its position depends on the sorting.
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == QLatin1String("ann"))
            QVERIFY(model->setData(index, Qt::Checked, Qt::CheckStateRole));
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(button->text(), QStringLiteral("Edit"));
    QStringList value = editor->value().toStringList();
    // Sorted because this test is about which users are in the value, not their order; "cy" was
    // set at the start and "ann" was ticked.
    value.sort();
    QCOMPARE(value, (QStringList {"ann", "cy"}));
}

// A user the list names who no longer exists stays named, never dropped without an edit.
void TestUserList::deletedUserKept()
{
    auto editor = loaded();
    QVERIFY(editor);
    // "zed" is not among the seeded users, and the value is set after loading, so the fetched list
    // is already known when the name comes in.
    editor->setValue(QStringList {"ann", "zed"});
    QCOMPARE(editor->value().toStringList(), (QStringList {"ann", "zed"}));
}

void TestUserList::failingFetch()
{
    // Must be set before loaded() builds the editor, because the fetch starts without any further
    // call. A failed fetch still has to end in isLoaded(), or the wait would time out.
    m_service.failNext("GET", QStringLiteral("/users"), 500, 10);
    auto editor = loaded();
    QVERIFY(editor);
    editor->usersModel()->setEditable(true);
    QCOMPARE(editor->usersModel()->rowCount(), 0);
    auto *view = editor->widget()->findChild<QListView *>();
    // The list is usable again after the failure and not stuck in its loading state.
    QVERIFY(view->isEnabled());
    editor->setValue(QStringList {"ann"});
    QCOMPARE(editor->value().toStringList(), QStringList {"ann"});
}

void TestUserList::fetchOnAWorker()
{
    // The delay holds the reply back so that the loading state can be observed.
    m_service.setReplyDelay(300);
    // Built directly, because loaded() would wait until that state is over.
    UserListCustomUI editor;
    // Made without waiting for the service; the list shows that it is loading.
    QVERIFY(!editor.isLoaded());
    auto *view = editor.widget()->findChild<QListView *>();
    QVERIFY(!view->isEnabled());
    QVERIFY(!view->toolTip().isEmpty());
    // Set while the users are still on their way; the checks at the end show that their arrival
    // does not overwrite it.
    editor.setValue(QStringList {"bob"});
    QSignalSpy arrived(&editor, &UserListCustomUI::usersLoaded);
    QVERIFY(arrived.wait(10000));
    // The signal carries the number of users kept: five seeded less the system account makes 4.
    QCOMPARE(arrived.constFirst().at(0).toInt(), 4);
    QVERIFY(view->isEnabled());
    QCOMPARE(editor.value().toStringList(), QStringList {"bob"});
    // Four users arrived, but the model is not in editing mode, so only the one in the value is
    // listed.
    QCOMPARE(shownNames(view), QStringList {"bob"});
}

QTEST_MAIN(TestUserList)
#include "tst_userlist.moc"
