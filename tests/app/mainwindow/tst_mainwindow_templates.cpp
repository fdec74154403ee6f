// The toolbar's template combo over the templates the metadata stand-in offers: "None" first and
// the templates by name, the current template chosen, the choice following the current template,
// and choosing an item pushing a set-template command on a cleared undo stack. The toolbar's user
// button, whose record comes from the stand-in while the window runs on, and says why it opens
// nothing when the record could not be read.
#include "GuiGapProbe.h"
#include "MapSettingsStore.h"
#include "StandInTemplates.h"

#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "model/logging/QormCmdSetTemplate.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "model/users/User.h"
#include "ui/widgets/UserButton.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

class TestMainWindowTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // After the load: the list and the current template.
    void listed();
    void followsCurrent_data();
    void followsCurrent();
    void chosen();
    void userRecordComesLater();
    void userRecordNotRead_data();
    void userRecordNotRead();

private:
    QStringList items() const;

    StandInTemplates::Service m_service;
    MapSettingsStores *m_stores = nullptr;
    Zuredi *m_window = nullptr;
};

// The window is made while the provider's first load waits on a late stand-in.
void TestMainWindowTemplates::initTestCase()
{
    QVERIFY(m_service.startLoading(400));
    m_stores = new MapSettingsStores;
    {
        // Making the window is long work on the GUI thread under the sanitizers, so only its
        // blocking calls are checked; that it did not wait for the late reply shows in the load
        // still running afterwards.
        GuiGapProbe making;
        m_window = new Zuredi;
        QVERIFY2(making.warnings().isEmpty(), qPrintable(making.warnings().join(QLatin1Char('\n'))));
    }
    {
        GuiGapProbe probe(400);
        QComboBox *combo = m_window->privateObject()->templateCombo;
        QVERIFY(!CustomUI::instance()->isLoaded());
        QVERIFY(!combo->isEnabled());
        QCOMPARE(items(), QStringList {QStringLiteral("Loading\u2026=")});
        QVERIFY(!combo->toolTip().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(CustomUI::instance()->isLoaded(), 10000);
        QVERIFY(combo->isEnabled());
        QVERIFY(combo->toolTip().isEmpty());
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    m_service.service().setReplyDelay(0);
}

void TestMainWindowTemplates::cleanupTestCase()
{
    delete m_window;
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
    m_service.stop();
}

QStringList TestMainWindowTemplates::items() const
{
    QComboBox *combo = m_window->privateObject()->templateCombo;
    QStringList texts;
    for (int n = 0; n < combo->count(); ++n)
        texts << combo->itemText(n) + QLatin1Char('=') + combo->itemData(n).toString();
    return texts;
}

void TestMainWindowTemplates::listed()
{
    QComboBox *combo = m_window->privateObject()->templateCombo;
    QCOMPARE(items(), (QStringList {"None=", "Template 4=4", "Template 5=5", "Template 6=6"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Template 4"));
}

void TestMainWindowTemplates::followsCurrent_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("shown");

    QTest::newRow("another template") << 6 << "Template 6";
    QTest::newRow("unknown id: the first item") << 99 << "None";
    QTest::newRow("back to the default") << 4 << "Template 4";
}

void TestMainWindowTemplates::followsCurrent()
{
    QFETCH(int, id);
    QFETCH(QString, shown);
    QComboBox *combo = m_window->privateObject()->templateCombo;
    QSignalSpy activated(combo, QOverload<int>::of(&QComboBox::activated));
    m_window->privateObject()->onTemplateChanged(id);
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(activated.count(), 0);
}

void TestMainWindowTemplates::chosen()
{
    QComboBox *combo = m_window->privateObject()->templateCombo;
    QSignalSpy changed(QormSignals::instance(), &QormSignals::signalTemplateChanged);
    QormUndoStack::instance()->push(new QormCmdSetTemplate(5));
    QVERIFY(CustomUIWait::settled());
    changed.clear();
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    // The choice is checked and loaded on a worker; the combo waits meanwhile.
    QVERIFY(!combo->isEnabled());
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(combo->isEnabled());
    QCOMPARE(changed.first().first().toInt(), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("None"));
    // The stack was cleared first: the set-template command is its only one.
    QCOMPARE(QormUndoStack::instance()->count(), 1);
}

// The log-in's user record comes late: the window does not wait, the button shows the name alone
// and opens nothing meanwhile.
void TestMainWindowTemplates::userRecordComesLater()
{
    User::current().setUserName(QStringLiteral("ada"));
    m_service.service().put(QStringLiteral("users"), 5, {{"username", "ada"}, {"fullname", "Ada Lovelace"}});
    m_service.service().setReplyDelay(400);
    UserButton *button = m_window->privateObject()->userButton;

    GuiGapProbe probe(400);
    m_window->privateObject()->onLoggedInChanged();
    QCOMPARE(button->text(), QStringLiteral("ada"));
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(button->user().userName(), QStringLiteral("ada"));
    m_service.service().setReplyDelay(0);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

void TestMainWindowTemplates::userRecordNotRead_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QByteArray>("answer"); // answered in place of the record, when not empty
    QTest::addColumn<int>("id"); // of the record stored for the read again
    QTest::addColumn<QString>("said");

    QTest::newRow("no record of the user") << 0 << QByteArray() << 70 << QStringLiteral("HTTP 404");
    QTest::newRow("service failing") << 500 << QByteArray() << 75 << QStringLiteral("HTTP 500");
    QTest::newRow("an error object in its place")
        << 0 << QByteArray(R"({"error":"session expired"})") << 71
        << QStringLiteral("the metadata service answered with an error object (\"session expired\"), not a user");
}

// A record that could not be read leaves the user's name on the button, which says why it opens
// nothing; a click reads it again.
void TestMainWindowTemplates::userRecordNotRead()
{
    QFETCH(int, failure);
    QFETCH(QByteArray, answer);
    QFETCH(int, id);
    QFETCH(QString, said);

    const QString name = QStringLiteral("bea-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), '-');
    User::current().setUserName(name);
    if (failure)
        m_service.service().failNext("GET", QStringLiteral("/users"), failure);
    if (!answer.isEmpty())
        m_service.service().answerNext("GET", QStringLiteral("/users"), TestHttp::Reply::json(answer));
    UserButton *button = m_window->privateObject()->userButton;
    m_window->privateObject()->onLoggedInChanged();
    QTRY_VERIFY(button->isEnabled());
    QVERIFY(button->isUnread());
    QCOMPARE(button->text(), name);
    QVERIFY2(button->toolTip().contains(QStringLiteral("could not be read")), qPrintable(button->toolTip()));
    QVERIFY2(button->toolTip().contains(said.toHtmlEscaped()), qPrintable(button->toolTip()));
    QVERIFY(button->accessibleDescription().contains(said));

    // Clicked: no dialog, the record read again, and now it is there.
    m_service.service().put(QStringLiteral("users"), id, {{"username", name}, {"fullname", "Bea Bright"}});
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->isEnabled() && !button->isUnread());
    QCOMPARE(button->text(), QStringLiteral("Bea Bright"));
    QVERIFY(button->user().isValid());
    QVERIFY(button->toolTip().isEmpty());
}

QTEST_MAIN(TestMainWindowTemplates)
#include "tst_mainwindow_templates.moc"
