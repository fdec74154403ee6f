// The markers panel's roads in a real window: the user clicks a marker, presses Delete, and undoes
// it (the marker is back under the same local id); the user drops a file, sees what the import
// dialog read and presses "Import" (the markers join the table, selected, as one undo step).
#include "MarkersPanelFixture.h"

#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaders.h"
#include "model/markers/SequenceMarkers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace MarkersPanelTest;

// Drives the markers panel with mouse and key events in a shown host window, then checks the
// table, the selection and the undo stack. Both tests build their own Fixture on one shared
// Environment, which is started once before them and stopped after them. Marker requests are
// answered off this thread, so the end of a test waits for them before the next test or the stop
// of the environment can run. The import test puts in its own log reader, and cleanup clears the
// readers so that it does not outlive the test.
class TestMarkersPanelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_env.start()); }
    // The markers' requests go off this thread: they are answered while the service is there.
    void cleanupTestCase()
    {
        QVERIFY(Markers::SequenceMarkers::waitForRequests(10000));
        m_env.stop();
    }
    void cleanup()
    {
        AssetIO::clearLogEntryReaders();
        QVERIFY(Markers::SequenceMarkers::waitForRequests(10000));
    }
    void deleteAndUndo();
    void dropAndImport();

private:
    Environment m_env;
    // Belongs to the test object and not to the test function, so the dropped file stays on disk
    // as long as a read off this thread may need it.
    QTemporaryDir m_dir;
};

void TestMarkersPanelWindow::deleteAndUndo()
{
    Fixture fixture(m_env, {"10:00:00:00", "10:00:05:00", "10:00:20:00"});
    fixture.host.show();
    fixture.host.raise();
    fixture.host.activateWindow();
    // The table can have keyboard focus only in an active window, so activation is awaited before
    // the click.
    QVERIFY(QTest::qWaitFor([&fixture] { return QApplication::activeWindow() == &fixture.host; }));
    QCOMPARE(fixture.panel.count(), 3);

    QTableView *table = fixture.table();
    // Copied before the deletion, so that id, time and colour can be compared after the undo.
    const Markers::MarkerListEntry middle = fixture.panel.at(1);
    // Row 1 is the second of the three markers, "m2". visualRect answers in viewport coordinates,
    // which is why the click goes to the viewport.
    const QPoint at = table->visualRect(table->model()->index(1, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(fixture.selectedComments(), QStringList {"m2"});
    QTRY_VERIFY(table->hasFocus());

    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m3"}));
    // An id that is no longer in the list is answered with an entry whose own id is -1.
    QCOMPARE(fixture.panel.byID(middle.id()).id(), -1);

    QormUndoStack::instance()->undo();
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "m3"}));
    const Markers::MarkerListEntry back = fixture.panel.byID(middle.id());
    QCOMPARE(back.id(), middle.id());
    QCOMPARE(back.time, middle.time);
    QCOMPARE(back.color, middle.color);
}

void TestMarkersPanelWindow::dropAndImport()
{
    // One marker per line, at minutes 1, 2, ... of the sequence.
    AssetIO::setLogEntryReader(
        AssetIO::ImportExportMarkers, AssetIO::ImportExportCSV, [](const QByteArray &bytes, QString *) {
            QList<Qorm::LogEntryData> markers;
            // Raised before use: "kick off" gets 00:01:00:00 and "foul" 00:02:00:00, both earlier
            // than the fixture's marker at 10:00:00:00.
            int minute = 0;
            for (const QByteArray &line : bytes.split('\n')) {
                // The closing newline leaves an empty last piece in the split; skipping it keeps
                // the count at two markers.
                if (!line.isEmpty())
                    markers << Qorm::LogEntryData(
                        tc(QStringLiteral("00:%1:00:00").arg(++minute, 2, 10, QLatin1Char('0'))),
                        QString::fromUtf8(line), QColor());
            }
            return markers;
        });
    QVERIFY(m_dir.isValid());
    const QString dropped = m_dir.filePath(QStringLiteral("dropped markers.csv"));
    QFile file(dropped);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kick off\nfoul\n");
    // Closed before the drop, so the buffered bytes are in the file when the import reads it.
    file.close();

    Fixture fixture(m_env, {"10:00:00:00"});
    fixture.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    // The answer to the dialog has to be lined up before the drop, since the drop is what opens
    // it.
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return int(QDialog::Rejected);
        auto *summary = dialog->findChild<QPlainTextEdit *>("plainTextEdit");
        // The dropped file is read off the GUI thread.
        if (!QTest::qWaitFor([&] { return summary->toPlainText().contains(QLatin1String("Read 2 markers")); })) {
            qWarning() << "nothing read:" << summary->toPlainText();
            return int(QDialog::Rejected);
        }
        QPushButton *import = dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
        QTest::mouseClick(import, Qt::LeftButton);
        return dialog->result();
    });
    emit fixture.d()->model->filesDropped({QUrl::fromLocalFile(dropped)});

    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    QCOMPARE(fixture.calls.pending(), 0);
    QCOMPARE(fixture.comments(), (QStringList {"kick off", "foul", "m1"}));
    QCOMPARE(fixture.selectedComments(), (QStringList {"foul", "kick off"}));
    QCOMPARE(QormUndoStack::instance()->undoText(), QStringLiteral("Import Markers"));
}

QTEST_MAIN(TestMarkersPanelWindow)
#include "tst_markerspanel_window.moc"
