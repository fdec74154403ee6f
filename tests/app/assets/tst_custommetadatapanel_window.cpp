// The custom metadata panel's road in a real window: the user clicks a required field's text,
// types a value and presses Return; the value is written to the asset once and the warning goes.
#include "CustomPanelTestSupport.h"
#include "FixtureResources.h"

#include "ui/shared/WarningIcon.h"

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

QTEST_MAIN(TestCustomMetaDataPanelWindow)
#include "tst_custommetadatapanel_window.moc"
