#include "ui/customui/MetaDataExportDialog.h"

#include <QLabel>
#include <QtTest>

class TestMetaDataExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void takesItsInputs();
};

void TestMetaDataExportDialog::takesItsInputs()
{
    MetaDataExportDialog dialog;
    dialog.setExportBaseName(QStringLiteral("Reel 4_logentries"));
    // An empty name keeps the one given.
    dialog.setExportBaseName(QString());
    QCOMPARE(dialog.exportBaseName(), QStringLiteral("Reel 4_logentries"));

    Qorm::LogEntryData entry;
    entry.setName(QStringLiteral("Goal"), true);
    dialog.setLogEntries({entry, entry});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Markers Export"));
    QCOMPARE(dialog.logEntries().size(), 2);
    dialog.init();
    const QString summary = dialog.findChild<QLabel *>("label_summary")->text();
    QVERIFY(summary.contains(QStringLiteral("2 log entries")));
    QVERIFY(summary.contains(QStringLiteral("Reel 4_logentries")));
    QVERIFY(summary.contains(QStringLiteral("nothing can be written")));
}

QTEST_MAIN(TestMetaDataExportDialog)
#include "tst_metadataexportdialog.moc"
