/*
 * Checks which text a metadata export dialog shows for the data handed to it. Each test builds its
 * own dialog, fills it through the setters, calls init() and then reads the window title, the
 * getters and the summary label. The setters come before init() in every test, and the label is
 * read only after it. No dialog is shown or executed, so the tests need no user input.
 */
#include "ui/customui/MetaDataExportDialog.h"

#include <QLabel>
#include <QtTest>

class TestMetaDataExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void takesItsInputs();
    void titleAndCount_data();
    void titleAndCount();
    void takesAssets();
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
    QCOMPARE(dialog.logEntries().size(), 2);
    dialog.init();
    // The label is found by its object name, so renaming it in the dialog's form breaks this
    // lookup and the ones in the other tests.
    const QString summary = dialog.findChild<QLabel *>("label_summary")->text();
    QVERIFY(summary.contains(QStringLiteral("Reel 4_logentries")));
    QVERIFY(summary.contains(QStringLiteral("nothing can be written")));
}

void TestMetaDataExportDialog::titleAndCount_data()
{
    // Columns are fetched by name and type in titleAndCount(), so both functions must change
    // together. The one-record rows pin the singular wording, the others the plural.
    QTest::addColumn<bool>("markers");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("opening");
    QTest::newRow("one log entry") << false << 1 << "Export Log Entries"
                                   << "1 log entry would be exported as";
    QTest::newRow("two log entries") << false << 2 << "Export Log Entries"
                                     << "2 log entries would be exported as";
    QTest::newRow("one marker") << true << 1 << "Export Markers"
                                << "1 marker would be exported as";
    QTest::newRow("five markers") << true << 5 << "Export Markers"
                                  << "5 markers would be exported as";
}

// The title says what is exported, and the count is in its number.
void TestMetaDataExportDialog::titleAndCount()
{
    QFETCH(bool, markers);
    QFETCH(int, count);
    QFETCH(QString, title);
    QFETCH(QString, opening);
    MetaDataExportDialog dialog;
    dialog.setExportBaseName(QStringLiteral("Match"));
    // Default records are enough, since only their number reaches the checked text.
    QList<Qorm::LogEntryData> records;
    for (int i = 0; i < count; ++i)
        records << Qorm::LogEntryData();
    // Markers and log entries share one record type, so the setter called is what decides the
    // title and the noun.
    if (markers)
        dialog.setMarkers(records);
    else
        dialog.setLogEntries(records);
    dialog.init();
    QCOMPARE(dialog.windowTitle(), title);
    // Markers are read back through logEntries() too.
    QCOMPARE(dialog.logEntries().size(), count);
    // The whole text is compared, so for one marker it must begin "1 marker would be exported as
    // Match."
    QCOMPARE(dialog.findChild<QLabel *>("label_summary")->text(),
        opening
            + QStringLiteral(" Match.\n\nNo export format is available in this version, so nothing can be written."));
}

// Clips with their log entries, images and files count together as assets.
void TestMetaDataExportDialog::takesAssets()
{
    MetaDataExportDialog dialog;
    Qorm::ClipData clip;
    clip.setClipID(7);
    Qorm::LogEntryData entry;
    entry.setName(QStringLiteral("Goal"), true);
    // The second argument holds one inner list for each clip, here a single list of two entries.
    dialog.setClips({clip}, {{entry, entry}});
    dialog.setImages({Qorm::ImageEssenceData()});
    dialog.setFiles({Qorm::FileLocationData(), Qorm::FileLocationData()});
    dialog.init();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Metadata Export"));
    QCOMPARE(dialog.clips().size(), 1);
    QCOMPARE(dialog.clips().first().clipID(), 7);
    QCOMPARE(dialog.clipLogEntries().size(), 1);
    QCOMPARE(dialog.clipLogEntries().first().size(), 2);
    QCOMPARE(dialog.images().size(), 1);
    QCOMPARE(dialog.files().size(), 2);
    // Entries that belong to a clip stay in clipLogEntries() and do not appear here.
    QVERIFY(dialog.logEntries().isEmpty());
    // 1 clip + 1 image + 2 files = 4; the clip's two log entries add nothing to the number.
    QCOMPARE(dialog.findChild<QLabel *>("label_summary")->text(),
        QStringLiteral("4 assets would be exported.\n\nNo export format is available in this version, so nothing "
                       "can be written."));
}

QTEST_MAIN(TestMetaDataExportDialog)
#include "tst_metadataexportdialog.moc"
