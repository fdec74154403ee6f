// The custom metadata panel's road in a real window: the user clicks a required field's text,
// types a value and presses Return; the value is written to the asset once and the warning goes.
#include "CustomPanelTestSupport.h"
#include "FixtureResources.h"

#include "ui/sessions/AdminServer.h"
#include "ui/shared/WarningIcon.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <QApplication>
#include <QtTest>

using namespace CustomPanelTest;

class TestCustomMetaDataPanelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FixtureResources::install();
        QVERIFY(m_environment.start());
    }
    void cleanupTestCase() { m_environment.stop(); }
    void editRequiredField();
    void searchableTextCommitsOnLeaving();

private:
    Environment m_environment;
};

void TestCustomMetaDataPanelWindow::editRequiredField()
{
    CustomMetaData::Panel panel;
    const Qorm::ClipPtr clip = m_environment.clip({{"checked", true}});
    panel.setAsset(Qorm::AssetPtr(clip.data()));
    panel.resize(760, 420);
    panel.show();
    panel.raise();
    panel.activateWindow();
    QVERIFY(QTest::qWaitFor([&panel] { return QApplication::activeWindow() == &panel; }));

    CustomUIStackedWidget *editor = editorNamed(&panel, QStringLiteral("Reporter"));
    QVERIFY(editor && editor->label());
    QCOMPARE(editor->label()->findChild<WarningIcon *>()->message(),
        QStringLiteral("Required field has not been completed"));

    // Clear of the sign, on the field's text: the editor opens with the focus.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(editor->width() - 5, 5));
    QWidget *edit = editor->innerWidget()->widget();
    QCOMPARE(editor->currentWidget(), edit);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("Ada"));
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(clip->customData(QStringLiteral("reporter")), QVariant(QStringLiteral("Ada")));
    QCOMPARE(m_environment.assetWrites().size(), 1);
    editor = editorNamed(&panel, QStringLiteral("Reporter"));
    QCOMPARE(editor->currentWidget(), editor->label());
    QCOMPARE(editor->displayText(), QStringLiteral("Ada"));
    QCOMPARE(editor->label()->findChild<WarningIcon *>()->message(), QString());
}

void TestCustomMetaDataPanelWindow::searchableTextCommitsOnLeaving()
{
    // With comment search on, text fields get the editor with a find bar, which commits when the
    // focus leaves the field (Return there ends nothing but a line).
    // As the admin service lists its features: without case, "-" and "_".
    Admin::Server::instance()->setOptionalFeatures({QStringLiteral("browsecommentsearch")});
    QVERIFY(Admin::Server::instance()->isBrowseCommentSearchEnabled());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->setAccessibleName(QStringLiteral("Elsewhere"));
    layout->addWidget(elsewhere);
    auto *panel = new CustomMetaData::Panel(&window);
    layout->addWidget(panel);
    const Qorm::ClipPtr clip = m_environment.clip({{"reporter", QStringLiteral("Ada")}});
    panel->setAsset(Qorm::AssetPtr(clip.data()));
    window.resize(760, 480);
    window.show();
    window.raise();
    window.activateWindow();
    QVERIFY(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));

    CustomUIStackedWidget *editor = editorNamed(panel, QStringLiteral("Reporter"));
    auto *searchable = qobject_cast<YetAnotherSearchableTextEdit *>(editor->innerWidget()->widget());
    QVERIFY(searchable);
    QCOMPARE(searchable->textEdit()->accessibleName(), QStringLiteral("Reporter"));
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(editor->width() - 5, 5));
    QTRY_VERIFY(searchable->textEdit()->hasFocus());
    QTest::keyClick(searchable->textEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(searchable->textEdit(), QStringLiteral(" Lovelace"));
    QVERIFY(m_environment.assetWrites().isEmpty());

    QTest::mouseClick(elsewhere, Qt::LeftButton);
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(clip->customData(QStringLiteral("reporter")), QVariant(QStringLiteral("Ada Lovelace")));
    QCOMPARE(m_environment.assetWrites().size(), 1);
    QCOMPARE(editorNamed(panel, QStringLiteral("Reporter"))->displayText(), QStringLiteral("Ada Lovelace"));
    Admin::Server::instance()->setOptionalFeatures({});
}

QTEST_MAIN(TestCustomMetaDataPanelWindow)
#include "tst_custommetadatapanel_window.moc"
