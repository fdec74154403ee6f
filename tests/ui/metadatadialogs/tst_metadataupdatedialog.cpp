// The metadata update dialog over entries made from records, against the metadata stand-in:
// the rows it offers and their modes, the values each row stores (numbered names, appended and
// prepended texts, pick-list unions, Bool rows), one write per asset in the request log, Cancel
// between assets, and a refused write named at the end.
#include "CustomUIWait.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "TestMetadataService.h"

#include "model/assets/Clip.h"
#include "model/assets/Image.h"
#include "model/customui/CustomUI.h"
#include "model/entries/AssetEntry.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/metadatadialogs/MetaDataDialogUtil.h"
#include "ui/metadatadialogs/MetaDataUpdateDialog.h"
#include "ui/metadatadialogs/MetaDataUpdateDialogPrivate.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Qorm::AssetData;
using Qorm::Clip;
using Qorm::ClipData;
using Qorm::ClipPtr;
using Qorm::CustomMetaDataFieldData;
using Private = MetaDataUpdateDialog::MetaDataUpdateDialogPrivate;

namespace {

const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString templatesCollection = QStringLiteral("custom_metadata_configurations");
const QString assetsCollection = QStringLiteral("assets");

// Ids of the allowed values are derived from the field's id, so that fields don't collide: field 2
// gets list 102 and values 1020, 1021 and 1022. A field with more than ten values would run into
// the range of the next id, which starts at 1030.
CustomMetaDataFieldData fieldRecord(int id, const char *key, const char *name, QVariant::Type type,
    const QStringList &allowed = {}, bool multiple = false)
{
    CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setDatabaseColumnName(QString::fromLatin1(key));
    field.setName(QString::fromLatin1(name));
    field.setType(type);
    field.setExtends(CustomMetaDataFieldData::Assets);
    field.setMultipleSelection(multiple);
    // Without allowed texts no value list is set at all. That is what separates a free text field
    // such as Reporter from a pick list such as Mood.
    if (!allowed.isEmpty()) {
        Qorm::CustomMetaDataFieldValuesData values;
        values.setID(100 + id);
        QList<Qorm::CustomMetaDataFieldValuesDataValue> list;
        int valueId = 1000 + 10 * id;
        for (const QString &text : allowed) {
            Qorm::CustomMetaDataFieldValuesDataValue value(valueId++, text, QImage());
            value.clearDirty();
            list << value;
        }
        values.setValues(list);
        field.setAllowedValues(values);
    }
    // Cleared last, after all setters, so that the record starts without change marks like one
    // that was loaded.
    field.clearDirty();
    return field;
}

// Builds new records on each call, with fixed ids. The setup relies on this when it calls the
// function once for the template and once for the single fields. The keys given here are repeated
// in the map in edits().
QList<CustomMetaDataFieldData> templateFields()
{
    return {fieldRecord(1, "reporter", "Reporter", QVariant::String),
        fieldRecord(2, "colours", "Colours", QVariant::String, {"Red", "Green", "Blue"}, true),
        fieldRecord(3, "mood", "Mood", QVariant::String, {"Calm", "Tense"}),
        fieldRecord(4, "approved", "Approved", QVariant::Bool),
        // No editor takes a single character: this field gets no row.
        fieldRecord(5, "initial", "Initial", QVariant::Char)};
}

// The custom map is keyed by the field's column name, such as "reporter", not by its label. Marks
// are cleared at the end, so a later unwritten change can only come from the test.
AssetData assetRecord(int id, const QString &comments, const QVariantMap &custom = {})
{
    AssetData asset;
    asset.setAssetID(id);
    asset.setComments(comments);
    for (auto value = custom.cbegin(); value != custom.cend(); ++value)
        asset.setCustomData(value.key(), value.value());
    asset.clearDirty();
    return asset;
}

// A clip whose records all have ids, so that each can be written.
ClipPtr makeClip(int id, const QString &name, const AssetData &asset)
{
    ClipData data;
    // The inner records get ids in separate ranges: clip 2 has metadata 102 and capture 202, while
    // its asset keeps the id of the record passed in, 12 in these tests.
    data.setClipID(id);
    data.setAssetData(asset);
    data.metaData().setMetaDataID(100 + id);
    data.metaData().setUuid(QUuid::createUuid());
    data.metaData().setClipName(name);
    data.capture().setCaptureID(200 + id);
    data.capture().setRecordingID(QUuid::createUuid());
    // Asset, metadata and capture are separate records with their own change marks, so each is
    // cleared. Tests read hasUnwrittenChanges() to tell whether a write went through, which works
    // only if it starts out false.
    data.assetData().clearDirty();
    data.metaData().clearDirty();
    data.capture().clearDirty();
    return ClipPtr(new Clip(data, false));
}

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the content.
QStringList labelsOf(const Private *d)
{
    QStringList labels;
    for (const Private::Row &row : d->rows)
        labels << row.nameLabel->text();
    return labels;
}

// Takes the label without its colon and returns null if there is no such row. The pointer leads
// into the dialog's own list, so it must not be used after another setAssets() call, which
// rebuilds the rows.
const Private::Row *rowNamed(const Private *d, const QString &label)
{
    for (const Private::Row &row : d->rows) {
        if (row.nameLabel->text() == label + QLatin1Char(':'))
            return &row;
    }
    return nullptr;
}

// A row without a mode box, such as Approved, gives an empty list.
QStringList modesOf(const Private::Row &row)
{
    QStringList modes;
    if (!row.modeBox)
        return modes;
    for (int i = 0; i < row.modeBox->count(); ++i)
        modes << row.modeBox->itemText(i);
    return modes;
}

} // namespace

class TestMetaDataUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void rows_data();
    void rows();
    void duplicatesDropped();
    void edits_data();
    void edits();
    void settersOffTheGuiThread_data();
    void settersOffTheGuiThread();
    void nothingToSet();
    void writesPerAsset();
    void cancelBetweenAssets();
    void refusedWriteNamed();
    void returnConfirmsNothing();
    void areAllClipsOfLists();

private:
    // The dialog over the entries, shown, its confirmation answered by the calls.
    std::unique_ptr<MetaDataUpdateDialog> open(const QList<AssetEntry> &entries);
    // Ticks the row and enters the value as the user does (text typed, others chosen).
    void enter(const Private::Row &row, const QVariant &value, int mode = Private::Replace);
    // "Set", confirmed, and the run waited for.
    bool runToDone(MetaDataUpdateDialog &dialog);
    QList<ClipPtr> threeClips();

    QTemporaryDir m_folder;
    TestMetadataService m_service;
    // Handed to QormAPI as a raw pointer and owned here, so it has to live until cleanupTestCase
    // has reset that pointer.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    ScriptedModalCalls m_calls;
};

void TestMetaDataUpdateDialog::initTestCase()
{
    QVERIFY(m_folder.isValid());
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    // The client needs the port, which is known only once the service has started.
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());

    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(templatesCollection, QStringLiteral("configuration_id"));
    Qorm::CustomMetaDataConfigurationData news;
    news.setConfigurationID(4);
    news.setName(QStringLiteral("News"));
    news.setDefault(true);
    news.setFields(templateFields());
    // The fields are published twice, inside the template and as records of their own collection,
    // with the same ids in both places.
    for (const CustomMetaDataFieldData &field : templateFields())
        m_service.put(fieldsCollection, field.customFieldID(), field.toJSON(0).toMap());
    m_service.put(templatesCollection, 4, news.toJSON(0).toMap());
    // The 4 has to match the configuration id and the key the template was stored under, or the
    // user's list would name a template the service doesn't hold.
    m_service.setUserTemplates({4});
    // The configuration arrives over HTTP and is not there at once. Waiting here keeps the first
    // test from building its rows before the custom fields are known.
    QVERIFY(CustomUIWait::settled());
    QVERIFY(CustomUI::instance()->configuration().isValid());
}

void TestMetaDataUpdateDialog::cleanupTestCase()
{
    // Runs before the members are destroyed, so QormAPI is not left pointing at a deleted client.
    QormAPI::setClientForTesting(nullptr);
}

void TestMetaDataUpdateDialog::init()
{
    m_service.setIdKey(assetsCollection, QStringLiteral("asset_id"));
    // Metadata and capture writes get a fixed empty reply and are not stored. Only the assets
    // collection can be read back, which is why tests check scene, take and clip name on the clip
    // objects alone.
    m_service.server().route("PUT", QStringLiteral("/metadata/*"), TestHttp::Reply::json("{}"));
    m_service.server().route("PUT", QStringLiteral("/captures/*"), TestHttp::Reply::json("{}"));
    // Several tests compare the exact number or order of requests, so those of the setup and of
    // earlier tests must not be in the log.
    m_service.server().clearRequests();
    m_calls.clear();
}

void TestMetaDataUpdateDialog::cleanup()
{
    // Done here rather than in the test that sets the delay, since a failing check leaves that
    // test early and the delay would slow the next ones.
    m_service.setReplyDelay(0);
}

std::unique_ptr<MetaDataUpdateDialog> TestMetaDataUpdateDialog::open(const QList<AssetEntry> &entries)
{
    auto dialog = std::make_unique<MetaDataUpdateDialog>();
    dialog->setModalCalls(&m_calls);
    dialog->setPace(0);
    // Has to come before setAssets(), which builds the rows and with them the Tape row. The modal
    // calls are replaced early as well, so that no real message box can block the test.
    dialog->setTapeAllowed([] { return true; });
    dialog->setAssets(entries);
    dialog->show();
    return dialog;
}

void TestMetaDataUpdateDialog::enter(const Private::Row &row, const QVariant &value, int mode)
{
    // The click goes near the left edge, where the box itself is drawn. A checkbox wider than its
    // text does not react to a click in the empty part, which the default position in the middle
    // could hit.
    QTest::mouseClick(row.enableBox, Qt::LeftButton, {}, QPoint(4, row.enableBox->height() / 2));
    // In a helper a failing QVERIFY returns only from the helper. The test is marked as failed,
    // but its remaining lines still run.
    QVERIFY(row.enableBox->isChecked());
    QVERIFY(row.editor->isEnabled());
    // Rows without a mode box ignore the mode. The mode has to be one the row offers, because
    // findData() returns -1 otherwise and the box would be left with nothing selected.
    if (row.modeBox)
        row.modeBox->setCurrentIndex(row.modeBox->findData(mode));
    CustomUIWidget *editor = row.editor->innerWidget();
    if (auto *line = qobject_cast<QLineEdit *>(editor->widget())) {
        // The click brings the line edit to the front, page 0 of the stack. Selecting all first
        // makes the typed text replace what is shown, and Return ends the edit.
        QTest::mouseClick(row.editor, Qt::LeftButton);
        QCOMPARE(row.editor->currentIndex(), 0);
        line->selectAll();
        QTest::keyClicks(line, value.toString());
        QTest::keyClick(line, Qt::Key_Return);
    } else if (auto *box = qobject_cast<QCheckBox *>(editor->widget())) {
        // Clicks only if the box differs from the wanted state, since a click always toggles.
        // Asking for the state it already has therefore enters nothing.
        if (box->isChecked() != value.toBool())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    } else {
        // The pick lists: chosen, then closed, as the user's choice ends.
        row.editor->switchToEditor();
        // The value is set in code, so the signal that ends a user's choice is emitted by hand
        // after it.
        editor->setValue(value);
        emit editor->valueChanged();
    }
}

bool TestMetaDataUpdateDialog::runToDone(MetaDataUpdateDialog &dialog)
{
    Private *d = dialog.d_func();
    // The answer must be queued before the click, because the confirmation is asked while the
    // click is being handled.
    m_calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(d->okButton, Qt::LeftButton);
    // "Done" marks the end of the run whether or not all writes succeeded, so callers check
    // failures themselves. The result is false if ten seconds pass without it.
    return QTest::qWaitFor([d] { return d->cancelButton->text() == QLatin1String("Done"); }, 10000);
}

// Stores each asset in the service as well as making the clip, because a later write needs a
// record to go to. The clips are clip1 to clip3, on assets 11 to 13 with empty comments.
QList<ClipPtr> TestMetaDataUpdateDialog::threeClips()
{
    QList<ClipPtr> clips;
    for (int i = 1; i <= 3; ++i) {
        const AssetData asset = assetRecord(10 + i, QString());
        m_service.put(assetsCollection, 10 + i, asset.toJSON(0).toMap());
        clips << makeClip(i, QStringLiteral("clip%1").arg(i), asset);
    }
    return clips;
}

void TestMetaDataUpdateDialog::form()
{
    MetaDataUpdateDialog dialog;
    Private *d = dialog.d_func();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Metadata Update"));
    QCOMPARE(d->okButton->text(), QStringLiteral("Set"));
    QCOMPARE(d->cancelButton->text(), QStringLiteral("Cancel"));
    QVERIFY(d->progressBar->isHidden());
    // The widgets are looked up by object name, so renaming one in the form breaks this. The name
    // doubles as the failure message.
    for (const char *name : {"scrollArea", "scrollAreaWidgetContentsForUpdateDialog", "progressBar", "buttonBox"})
        QVERIFY2(dialog.findChild<QWidget *>(QString::fromLatin1(name)), name);
}

void TestMetaDataUpdateDialog::rows_data()
{
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("tape");
    QTest::addColumn<QStringList>("labels");

    // Ten rows: six of the clip itself and four from the template. The fifth template field is
    // missing because it has no editor.
    QTest::newRow("clips") << false << true
                           << QStringList {"Approved:", "Clip name:", "Colours:", "Comment:", "Mood:", "Project:",
                                  "Reporter:", "Scene:", "Take:", "Tape:"};
    QTest::newRow("clips without the feature")
        << false << false
        << QStringList {
               "Approved:", "Clip name:", "Colours:", "Comment:", "Mood:", "Project:", "Reporter:", "Scene:", "Take:"};
    // One image among the clips removes the rows that only clips have, Tape included although the
    // feature is on. The comment and the custom fields remain.
    QTest::newRow("clips and an image") << true << true
                                        << QStringList {"Approved:", "Colours:", "Comment:", "Mood:", "Reporter:"};
}

// Rows sorted by label; a field without an editor has none, with a warning naming it.
void TestMetaDataUpdateDialog::rows()
{
    QFETCH(bool, withImage);
    QFETCH(bool, tape);
    QFETCH(QStringList, labels);

    QList<AssetEntry> entries;
    for (const ClipPtr &clip : threeClips())
        entries << AssetEntry(clip);
    if (withImage) {
        Qorm::ImageEssenceData image;
        image.setEssenceID(7);
        image.assetData().setAssetID(50);
        entries << AssetEntry(QExplicitlySharedDataPointer<Qorm::Image>(new Qorm::Image(image)));
    }
    // Set up before the dialog, since the warning about the field without an editor is raised
    // while the rows are built.
    MessageCapture capture;
    MetaDataUpdateDialog dialog;
    dialog.setTapeAllowed([tape] { return tape; });
    dialog.setAssets(entries);
    Private *d = dialog.d_func();
    QCOMPARE(labelsOf(d), labels);
    // Exactly one warning, although there are three or four entries: it is given per field and not
    // per asset.
    QCOMPARE(capture.warnings().filter(QStringLiteral("Initial")).size(), 1);

    // The modes follow the kind of value. Texts can grow at either end, a multiple pick list can
    // only gain entries, a single pick can only be replaced, and a Bool row has no choice of mode.
    QCOMPARE(modesOf(*rowNamed(d, "Comment")), (QStringList {"Replace", "Append", "Prepend"}));
    QCOMPARE(modesOf(*rowNamed(d, "Reporter")), (QStringList {"Replace", "Append", "Prepend"}));
    QCOMPARE(modesOf(*rowNamed(d, "Colours")), (QStringList {"Replace", "Append"}));
    QCOMPARE(modesOf(*rowNamed(d, "Mood")), QStringList {"Replace"});
    QVERIFY(!rowNamed(d, "Approved")->modeBox);
    for (const Private::Row &row : d->rows) {
        QVERIFY(!row.enableBox->isChecked());
        QVERIFY(!row.editor->isEnabled());
        QVERIFY(!row.enableBox->accessibleName().isEmpty());
        // Rows with a label page show nothing yet.
        if (row.editor->label())
            QCOMPARE(row.editor->displayText(), QString());
        if (row.modeBox)
            QVERIFY(!row.modeBox->accessibleName().isEmpty());
    }
    // A second call builds the rows again.
    dialog.setAssets(entries.mid(0, 1));
    // The one entry left is a clip, so the set with an image goes from five rows to ten here. The
    // exact count also shows that the old rows are gone and not added to.
    QCOMPARE(d->rows.size(), tape ? 10 : 9);
}

void TestMetaDataUpdateDialog::duplicatesDropped()
{
    const QList<ClipPtr> clips = threeClips();
    // Clip 1 is passed twice. It has to be counted once in the confirmation and in the progress
    // range, which is why 2 is expected in both places.
    auto dialog = open({AssetEntry(clips.at(0)), AssetEntry(clips.at(0)), AssetEntry(clips.at(1))});
    Private *d = dialog->d_func();
    QCOMPARE(d->assets.size(), 2);
    enter(*rowNamed(d, "Scene"), QStringLiteral("Park"));
    QVERIFY(runToDone(*dialog));
    QCOMPARE(m_calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = m_calls.boxes().constFirst();
    QCOMPARE(box.text, QStringLiteral("Set the following metadata values on 2 asset(s)?"));
    // The confirmation lists label, tab and value, and only for the row that was ticked and
    // edited.
    QCOMPARE(box.informativeText, QStringLiteral("Scene:\tPark"));
    QCOMPARE(box.buttonTexts.value(QMessageBox::Ok), QStringLiteral("Set"));
    QCOMPARE(clips.at(0)->metaData().scene(), QStringLiteral("Park"));
    QCOMPARE(d->progressBar->maximum(), 2);
}

void TestMetaDataUpdateDialog::edits_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariant>("entered");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("before"); // each clip's value before, a text or a list
    QTest::addColumn<QVariantList>("after"); // each clip's value after, in list order

    // Numbers start at 1 and follow the list. The 3 in brackets is the width, so the first clip
    // gets 001.
    QTest::newRow("numbered names") << "Clip name" << QVariant("Shot %n(3)") << int(Private::Replace) << QVariant()
                                    << QVariantList {"Shot 001", "Shot 002", "Shot 003"};
    // Without a width there is no padding, and the text is added to each clip's own name: "clip1"
    // and "-1" give "clip1-1".
    QTest::newRow("numbered names appended") << "Clip name" << QVariant("-%n") << int(Private::Append) << QVariant()
                                             << QVariantList {"clip1-1", "clip2-2", "clip3-3"};
    // Nothing is put between old and new text, and blanks are not trimmed: on an empty comment the
    // result is "Note " with its trailing blank.
    QTest::newRow("comment prepended on empty") << "Comment" << QVariant("Note ") << int(Private::Prepend)
                                                << QVariant("") << QVariantList {"Note ", "Note ", "Note "};
    QTest::newRow("comment appended on empty")
        << "Comment" << QVariant(" x") << int(Private::Append) << QVariant("") << QVariantList {" x", " x", " x"};
    QTest::newRow("comment prepended") << "Comment" << QVariant("A ") << int(Private::Prepend) << QVariant("B")
                                       << QVariantList {"A B", "A B", "A B"};
    QTest::newRow("text field appended") << "Reporter" << QVariant(" and Bo") << int(Private::Append) << QVariant("Ann")
                                         << QVariantList {"Ann and Bo", "Ann and Bo", "Ann and Bo"};
    const QStringList redGreen {"Red", "Green"};
    // Green is in both lists and must appear once. The expected lists are in alphabetical order
    // because edits() sorts the result before comparing.
    QTest::newRow("pick list appended: a union")
        << "Colours" << QVariant(QStringList {"Green", "Blue"}) << int(Private::Append) << QVariant(redGreen)
        << QVariantList {QStringList {"Blue", "Green", "Red"}, QStringList {"Blue", "Green", "Red"},
               QStringList {"Blue", "Green", "Red"}};
    QTest::newRow("pick list replaced") << "Colours" << QVariant(QStringList {"Blue"}) << int(Private::Replace)
                                        << QVariant(redGreen)
                                        << QVariantList {
                                               QStringList {"Blue"}, QStringList {"Blue"}, QStringList {"Blue"}};
    // A single pick is entered as a plain text but stored as a list with one entry, even where the
    // old value was a plain text.
    QTest::newRow("single pick: a list of one")
        << "Mood" << QVariant("Tense") << int(Private::Replace) << QVariant("Calm")
        << QVariantList {QStringList {"Tense"}, QStringList {"Tense"}, QStringList {"Tense"}};
    QTest::newRow("bool") << "Approved" << QVariant(true) << int(Private::Replace) << QVariant(false)
                          << QVariantList {true, true, true};
}

void TestMetaDataUpdateDialog::edits()
{
    QFETCH(QString, row);
    QFETCH(QVariant, entered);
    QFETCH(int, mode);
    QFETCH(QVariant, before);
    QFETCH(QVariantList, after);

    const QMap<QString, QString> keys {
        {"Reporter", "reporter"}, {"Colours", "colours"}, {"Mood", "mood"}, {"Approved", "approved"}};
    // Empty for "Clip name" and "Comment", which are not custom fields. The empty key then also
    // keeps the custom map of the clips empty.
    const QString key = keys.value(row);
    QList<ClipPtr> clips;
    QList<AssetEntry> entries;
    for (int i = 1; i <= 3; ++i) {
        QVariantMap custom;
        if (!key.isEmpty())
            custom.insert(key, before);
        const AssetData asset = assetRecord(10 + i, row == "Comment" ? before.toString() : QString(), custom);
        m_service.put(assetsCollection, 10 + i, asset.toJSON(0).toMap());
        clips << makeClip(i, QStringLiteral("clip%1").arg(i), asset);
        entries << AssetEntry(clips.last());
    }
    auto dialog = open(entries);
    Private *d = dialog->d_func();
    const Private::Row *target = rowNamed(d, row);
    QVERIFY(target);
    enter(*target, entered, mode);
    QVERIFY(target->edited);
    QCOMPARE(target->changedMarker->text(), QStringLiteral("*"));
    QVERIFY(runToDone(*dialog));
    QVERIFY(d->statusLabel->text().isEmpty());

    for (int i = 0; i < 3; ++i) {
        const ClipPtr &clip = clips.at(i);
        // The marks are gone only if the write was accepted, so this covers the clip name too,
        // which cannot be read back from the service.
        QVERIFY(!clip->hasUnwrittenChanges());
        QVariant now;
        if (row == "Clip name")
            now = clip->clipName();
        else if (row == "Comment")
            now = clip->comments();
        else
            now = clip->customData(key);
        // The order within a pick list does not matter here, so lists are sorted before they are
        // compared.
        if (now.userType() == QMetaType::QStringList) {
            QStringList sorted = now.toStringList();
            sorted.sort();
            now = sorted;
        }
        QCOMPARE(now, after.at(i));
        if (row != "Clip name") {
            // The stand-in holds what was written.
            AssetData stored;
            // This loop starts at 0 and the one that made the clips at 1, so 11 + i gives the same
            // ids, 11 to 13.
            QVERIFY(stored.fromJSON(m_service.record(assetsCollection, 11 + i)));
            QVariant held = row == "Comment" ? QVariant(stored.comments()) : stored.customData(key);
            // After the trip through JSON a list may come back as a list of variants instead of
            // texts, so both types are accepted.
            if (held.userType() == QMetaType::QStringList || held.userType() == QMetaType::QVariantList) {
                QStringList sorted = held.toStringList();
                sorted.sort();
                held = sorted;
            }
            // Both forms are needed. For a list of several entries toString() is empty on either
            // side, so only the list comparison tells; for a Bool toStringList() is empty, so only
            // the text does.
            QCOMPARE(held.toString(), after.at(i).toString());
            QCOMPARE(held.toStringList(), after.at(i).toStringList());
        }
    }
}

// The asset's own setters write at once: they run on the worker, never on the GUI thread.
void TestMetaDataUpdateDialog::settersOffTheGuiThread_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariant>("entered");
    QTest::addColumn<int>("field");

    // The three sets cover an asset's comment, a custom field and a clip's own metadata, each with
    // the field its signal reports.
    QTest::newRow("comment") << "Comment" << QVariant("seen") << int(Qorm::FieldComments);
    QTest::newRow("custom text") << "Reporter" << QVariant("Ann") << int(Qorm::FieldCustom);
    QTest::newRow("scene") << "Scene" << QVariant("Beach") << int(Qorm::FieldScene);
}

void TestMetaDataUpdateDialog::settersOffTheGuiThread()
{
    QFETCH(QString, row);
    QFETCH(QVariant, entered);
    QFETCH(int, field);

    const QList<ClipPtr> clips = threeClips();
    QList<QThread *> threads;
    // The slot runs on another thread than the test, so the list it fills is guarded. Both are
    // declared before the dialog and so outlive it.
    QMutex lock;
    for (const ClipPtr &clip : clips) {
        connect(
            clip.data(), &Qorm::Asset::valueChanged, this,
            [&](Qorm::Field changed) {
                QMutexLocker locker(&lock);
                // Signals for other fields are left out, so the count below stays at one per clip.
                if (int(changed) == field)
                    threads << QThread::currentThread();
            },
            Qt::DirectConnection);
    }
    auto dialog = open({AssetEntry(clips.at(0)), AssetEntry(clips.at(1)), AssetEntry(clips.at(2))});
    Private *d = dialog->d_func();
    enter(*rowNamed(d, row), entered);
    QVERIFY(runToDone(*dialog));
    QVERIFY(d->failed.isEmpty());
    QMutexLocker locker(&lock);
    // Without this count the loop below would pass on an empty list, that is, if the signal never
    // came.
    QCOMPARE(threads.size(), 3);
    for (QThread *thread : qAsConst(threads))
        QVERIFY(thread != qApp->thread());
    for (const ClipPtr &clip : clips)
        QVERIFY(!clip->hasUnwrittenChanges());
}

// A ticked row not edited, or an edited row not ticked, sets nothing and asks nothing.
void TestMetaDataUpdateDialog::nothingToSet()
{
    const QList<ClipPtr> clips = threeClips();
    auto dialog = open({AssetEntry(clips.at(0))});
    Private *d = dialog->d_func();
    const Private::Row *scene = rowNamed(d, "Scene");
    // Scene is ticked but nothing is typed, so it does not count as edited and Set must not even
    // ask.
    QTest::mouseClick(scene->enableBox, Qt::LeftButton, {}, QPoint(4, scene->enableBox->height() / 2));
    QTest::mouseClick(d->okButton, Qt::LeftButton);
    QCOMPARE(m_calls.boxes().size(), 0);
    // Declined: nothing runs.
    enter(*rowNamed(d, "Take"), QStringLiteral("2"));
    m_calls.answerNext(QMessageBox::Cancel);
    QTest::mouseClick(d->okButton, Qt::LeftButton);
    QCOMPARE(m_calls.boxes().size(), 1);
    QVERIFY(d->pending.isEmpty());
    QVERIFY(d->progressBar->isHidden());
    // Not a single request, reads included, has gone out by the time the question is declined.
    QCOMPARE(m_service.server().requests().size(), 0);
}

// One write per changed record of each asset, once after its last row, in list order.
void TestMetaDataUpdateDialog::writesPerAsset()
{
    const QList<ClipPtr> clips = threeClips();
    auto dialog = open({AssetEntry(clips.at(0)), AssetEntry(clips.at(1)), AssetEntry(clips.at(2))});
    Private *d = dialog->d_func();
    // Three rows but only two records: the comment belongs to the asset, while scene and take
    // share the metadata. Each clip should therefore cause two writes and not three.
    enter(*rowNamed(d, "Scene"), QStringLiteral("Beach"));
    enter(*rowNamed(d, "Take"), QStringLiteral("T%n"));
    enter(*rowNamed(d, "Comment"), QStringLiteral("seen"));
    QVERIFY(runToDone(*dialog));

    QStringList writes;
    // Reduces a request to its method and collection: "/assets/11" becomes "PUT assets". The part
    // before the first slash is empty, so the collection is section 1.
    for (const TestHttp::Request &request : m_service.server().requests())
        writes << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.section(QLatin1Char('/'), 1, 1);
    // The pairs must alternate: a clip's records are all written before the next clip is begun.
    // Reads would show up here too, so none may occur.
    QCOMPARE(writes,
        (QStringList {"PUT assets", "PUT metadata", "PUT assets", "PUT metadata", "PUT assets", "PUT metadata"}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(clips.at(i)->metaData().scene(), QStringLiteral("Beach"));
        QCOMPARE(clips.at(i)->metaData().take(), QStringLiteral("T%1").arg(i + 1));
    }
    QCOMPARE(d->progressBar->value(), 3);
    QVERIFY(d->progressBar->isHidden());
    QVERIFY(!d->okButton->isEnabled());
    // Done closes the dialog as accepted.
    QTest::mouseClick(d->cancelButton, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// Cancel takes effect between assets: the one in hand is finished, the rest are left.
void TestMetaDataUpdateDialog::cancelBetweenAssets()
{
    const QList<ClipPtr> clips = threeClips();
    auto dialog = open({AssetEntry(clips.at(0)), AssetEntry(clips.at(1)), AssetEntry(clips.at(2))});
    Private *d = dialog->d_func();
    enter(*rowNamed(d, "Scene"), QStringLiteral("Hill"));
    // Slows each reply so that the first write is still under way when Cancel is clicked. Without
    // the delay all three clips could be finished by then.
    m_service.setReplyDelay(200);
    m_calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(d->okButton, Qt::LeftButton);
    QVERIFY(!d->okButton->isEnabled());
    // Waits until the first write has begun. A click before that could stop the run with no clip
    // written, and the checks on clip 1 would fail.
    QTRY_VERIFY(d->writing);
    QVERIFY(d->progressBar->isVisible());
    QCOMPARE(d->progressBar->format(), QStringLiteral("Set %v of %m"));
    // The GUI thread is free while the first asset is written.
    QTest::mouseClick(d->cancelButton, Qt::LeftButton);
    QTRY_COMPARE(d->cancelButton->text(), QStringLiteral("Done"));
    QCOMPARE(clips.at(0)->metaData().scene(), QStringLiteral("Hill"));
    QCOMPARE(clips.at(1)->metaData().scene(), QString());
    QCOMPARE(clips.at(2)->metaData().scene(), QString());
    // Scene changes only the metadata record, so one finished clip means exactly one request.
    QCOMPARE(m_service.server().requests().size(), 1);
}

// A write the service refuses is counted and named at the end; its records keep their marks.
void TestMetaDataUpdateDialog::refusedWriteNamed()
{
    const QList<ClipPtr> clips = threeClips();
    auto dialog = open({AssetEntry(clips.at(0)), AssetEntry(clips.at(1)), AssetEntry(clips.at(2))});
    Private *d = dialog->d_func();
    enter(*rowNamed(d, "Comment"), QStringLiteral("checked"));
    // Refused however often the client asks again.
    m_service.failNext("PUT", QStringLiteral("/assets/12"), 500, 10);
    MessageCapture capture;
    QVERIFY(runToDone(*dialog));
    QVERIFY(!clips.at(0)->hasUnwrittenChanges());
    // The middle clip is the refused one, so the check on the third shows that the run goes on
    // after a failure.
    QVERIFY(clips.at(1)->hasUnwrittenChanges());
    QVERIFY(!clips.at(2)->hasUnwrittenChanges());
    QCOMPARE(d->failed, QStringList {"clip2"});
    QCOMPARE(d->statusLabel->text(), QStringLiteral("1 asset(s) could not be written: clip2"));
    AssetData stored;
    QVERIFY(stored.fromJSON(m_service.record(assetsCollection, 12)));
    // The service still holds the old empty comment for clip2, which agrees with the change marks
    // left on the clip.
    QCOMPARE(stored.comments(), QString());
    QVERIFY(stored.fromJSON(m_service.record(assetsCollection, 13)));
    QCOMPARE(stored.comments(), QStringLiteral("checked"));
}

// Return ends a typed value but neither sets nor closes.
void TestMetaDataUpdateDialog::returnConfirmsNothing()
{
    const QList<ClipPtr> clips = threeClips();
    auto dialog = open({AssetEntry(clips.at(0))});
    Private *d = dialog->d_func();
    enter(*rowNamed(d, "Scene"), QStringLiteral("Lake"));
    // Sent to the dialog itself and not to an editor, because QDialog handles Return and Enter by
    // clicking its default button. No answer is queued, and no question may come up.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QTest::keyClick(dialog.get(), Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_calls.boxes().size(), 0);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestMetaDataUpdateDialog::areAllClipsOfLists()
{
    // An empty list counts as all clips, so callers that need at least one entry have to check
    // that themselves.
    QVERIFY(areAllClips({}));
    const QList<ClipPtr> clips = threeClips();
    QVERIFY(areAllClips({AssetEntry(clips.at(0))}));
    // A default-made entry holds no clip, and a single one of these is enough to make the answer
    // false.
    QVERIFY(!areAllClips({AssetEntry(clips.at(0)), AssetEntry()}));
}

QTEST_MAIN(TestMetaDataUpdateDialog)
#include "tst_metadataupdatedialog.moc"
