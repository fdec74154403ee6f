// The import's road in a real window: the user drops a file on the logging panel, the import
// dialog shows what it read, the user types another path, unticks absolute times and presses
// "Import"; the entries join the table, selected, as one undo step.
#include "PanelFixture.h"

#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace PanelTest;

// One long walk through the panel, from drop to undo step. The dialog part runs inside a callback
// that the panel's modal call invokes, so it reports trouble through its return value and
// warnings, and the checks follow after the drop returns.
class TestLoggingImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings go to a file in the temporary folder, so the run neither reads nor changes the
        // user's own.
        Settings::setConfFile(m_dir.filePath(QStringLiteral("zuredi.conf")));
        clearPanelSettings();
    }
    // Readers are registered for the whole process, so they are taken out after the test.
    void cleanup() { AssetIO::clearLogEntryReaders(); }
    void dropTypeAndImport();

private:
    QTemporaryDir m_dir;
    // Gives the path back even when the file could not be opened. The bytes are on disk by the
    // time the caller has the path, since the QFile is closed as it goes out of scope.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};

void TestLoggingImportWindow::dropTypeAndImport()
{
    // One entry per line, at seconds 1, 2, ... of the clip.
    AssetIO::setLogEntryReader(
        AssetIO::ImportExportLogEntries, AssetIO::ImportExportCSV, [](const QByteArray &bytes, QString *) {
            QList<Qorm::LogEntryData> entries;
            int second = 0;
            for (const QByteArray &line : bytes.split('\n')) {
                // A text that ends in a newline splits into one extra, empty piece, which must not
                // become an entry.
                if (line.isEmpty())
                    continue;
                Qorm::LogEntryData entry;
                entry.setName(QString::fromUtf8(line), true);
                // The counter rises before use and is padded to two digits, so the first line gets
                // 00:00:01:00 and the second 00:00:02:00.
                entry.setInTime(tc(QStringLiteral("00:00:%1:00").arg(++second, 2, 10, QLatin1Char('0'))));
                entries << entry;
            }
            return entries;
        });
    const QString dropped = write(QStringLiteral("dropped.csv"), "one\n");
    // A name with a blank and an upper-case suffix, to show that both survive typing and still
    // lead to the CSV reader.
    const QString typed = write(QStringLiteral("Typed Notes.CSV"), "kick off\nfoul\n");

    Fixture fixture;
    fixture.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));

    // The script is queued before the drop because the dialog runs inside the signal emitted
    // below; queued later, the call would find no script.
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        dialog->show();
        // The test macros return without a value and cannot be used in a lambda that returns int,
        // so a failed wait rejects the dialog instead.
        if (!QTest::qWaitForWindowExposed(dialog))
            return int(QDialog::Rejected);
        auto *summary = dialog->findChild<QPlainTextEdit *>("plainTextEdit");
        auto *path = dialog->findChild<QLineEdit *>("lineEdit_ImportPath");
        // The dropped file is read off the GUI thread.
        if (!QTest::qWaitFor([&] { return summary->toPlainText().contains("Read 1 log entry"); })
            || path->text() != dropped) {
            qWarning() << "first read:" << path->text() << summary->toPlainText();
            return int(QDialog::Rejected);
        }
        // The user selects the path and types another; it is read once typing pauses.
        path->setFocus();
        path->selectAll();
        QTest::keyClicks(path, typed);
        auto *timer = dialog->findChild<QTimer *>("readTimer");
        // Restarts the typing pause with no delay, so the read begins on the next turn of the
        // event loop.
        timer->start(0);
        if (!QTest::qWaitFor([&] { return summary->toPlainText().contains("Read 2 log entries"); })) {
            qWarning() << "typed read:" << path->text() << summary->toPlainText();
            return int(QDialog::Rejected);
        }
        // The saved settings were cleared, so the box starts ticked and one click unticks it.
        QTest::mouseClick(dialog->findChild<QCheckBox *>("checkBox_absolute"), Qt::LeftButton);
        QPushButton *import = dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
        QTest::mouseClick(import, Qt::LeftButton);
        return dialog->result();
    });
    emit fixture.model()->filesDropped({QUrl::fromLocalFile(dropped)});

    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    QCOMPARE(fixture.calls.pending(), 0);
    // The two entries come from the typed file. The dropped file's single entry was read for the
    // summary but never imported.
    QCOMPARE(fixture.panel.count(), 2);
    QCOMPARE(fixture.panel.currentEntryList().size(), 2);
    // With absolute times off, the second line's 00:00:02:00 is counted from the clip's start and
    // lands at 10:00:02:00.
    QVERIFY(fixture.model()->indexForEntry(tc("10:00:02:00"), Media::Timecode()).isValid());
    QCOMPARE(QormUndoStack::instance()->undoText(), QStringLiteral("Import Logs"));
    // The path remembered for the next import is the one typed, not the one dropped.
    QCOMPARE(Settings::instance()->value(key("log-import/logentries/folder")).toString(), typed);
}

QTEST_MAIN(TestLoggingImportWindow)
#include "tst_loggingimport_window.moc"
