// The shared widgets in real windows: a name typed into a table's cell editor is refused with
// the sign, whose tool tip and click show why; a free name is stored.
#include "FixtureResources.h"
#include "MarkupNames.h"
#include "ScriptedModalCalls.h"

#include "ui/shared/UniqueItemDelegate.h"
#include "ui/shared/WarningIcon.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

class TestSharedWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FixtureResources::install(); }
    void renameInTable_data();
    void renameInTable();
};

void TestSharedWindows::renameInTable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");

    QTest::newRow("used name") << "clip"
                               << "Name is already in use"
                               << "Scene";
    QTest::newRow("free name") << "Scene 2"
                               << ""
                               << "Scene 2";
}

void TestSharedWindows::renameInTable()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);

    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Clip")));
    model.appendRow(new QStandardItem(QStringLiteral("Scene")));
    QTableView view;
    view.setItemDelegate(UniqueItemDelegate::create(&view));
    view.setModel(&model);
    view.setColumnWidth(0, 200);
    view.resize(300, 200);
    view.show();
    view.raise();
    view.activateWindow();
    QVERIFY(QTest::qWaitFor([&view] { return QApplication::activeWindow() == &view; }));

    const QModelIndex index = model.index(1, 0);
    view.setCurrentIndex(index);
    view.edit(index);
    QLineEdit *edit = nullptr;
    QTRY_VERIFY((edit = view.viewport()->findChild<QLineEdit *>()) && edit->hasFocus());
    auto *warning = edit->findChild<WarningIcon *>();
    QVERIFY(warning);
    ScriptedModalCalls calls;
    calls.answerNext(QMessageBox::Ok);
    warning->setModalCalls(&calls);

    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTRY_COMPARE(warning->message(), message);

    if (!message.isEmpty()) {
        // The sign sits at the editor's right edge: hovering shows the message, a click a box.
        const QPoint sign(edit->width() - 8, edit->height() / 2);
        QTest::mouseMove(edit, sign);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(MarkupNames::shownText(QToolTip::text()), message);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, sign);
        QCOMPARE(calls.boxes().size(), 1);
        QCOMPARE(calls.boxes().constFirst().text, message);
    }

    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!view.viewport()->findChild<QLineEdit *>() || !view.viewport()->findChild<QLineEdit *>()->isVisible());
    QCOMPARE(model.data(index).toString(), stored);
}

QTEST_MAIN(TestSharedWindows)
#include "tst_shared_windows.moc"
