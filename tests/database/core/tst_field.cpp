// The live-asset field identifiers: system-message keys and their stream form.
#include "database/core/Field.h"

#include <QDataStream>
#include <QtTest>

using namespace Qorm;

// Holds two contracts in place: which message key leads to which field, and the bytes a field
// turns into when streamed. Changing either one breaks the reading of data already written.
class TestField : public QObject
{
    Q_OBJECT

private slots:
    void messageKeys_data();
    void messageKeys();
    void streamsAsInt32();
    void travelsInVariants();
};

void TestField::messageKeys_data()
{
    // The field is carried as an int, so a failed comparison prints both numbers.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("field");
    QTest::newRow("clipname") << QStringLiteral("clipname") << int(FieldClipName);
    QTest::newRow("project") << QStringLiteral("project") << int(FieldProject);
    QTest::newRow("project_id") << QStringLiteral("project_id") << int(FieldProjectId);
    QTest::newRow("project_folder_id") << QStringLiteral("project_folder_id") << int(FieldProjectFolderId);
    QTest::newRow("scene") << QStringLiteral("scene") << int(FieldScene);
    QTest::newRow("take") << QStringLiteral("take") << int(FieldTake);
    // Three keys end in FieldComments, so a field can't be turned back into one certain key.
    QTest::newRow("keywords") << QStringLiteral("keywords") << int(FieldComments);
    QTest::newRow("comments") << QStringLiteral("comments") << int(FieldComments);
    QTest::newRow("comment") << QStringLiteral("comment") << int(FieldComments);
    // Matching is case-sensitive: with a capital C the key is unknown and gives FieldNone.
    QTest::newRow("Comment") << QStringLiteral("Comment") << int(FieldNone);
    QTest::newRow("thumbnail") << QStringLiteral("thumbnail") << int(FieldThumbnail);
    QTest::newRow("in") << QStringLiteral("in") << int(FieldTimecodeIn);
    QTest::newRow("out") << QStringLiteral("out") << int(FieldTimecodeOut);
    QTest::newRow("tape") << QStringLiteral("tape") << int(FieldTape);
    QTest::newRow("custom") << QStringLiteral("custom") << int(FieldCustom);
    // A null string is looked up like an unknown key and gives FieldNone.
    QTest::newRow("empty") << QString() << int(FieldNone);
    QTest::newRow("other") << QStringLiteral("status") << int(FieldNone);
}

void TestField::messageKeys()
{
    QFETCH(QString, key);
    QFETCH(int, field);
    QCOMPARE(int(messageKeyToField(key)), field);
}

void TestField::streamsAsInt32()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FieldIndexFile;
    }
    // The length is passed because the literal starts with a zero byte, where a plain C string
    // would end. The bytes are big-endian: 0x32 is 50, the number of FieldIndexFile.
    QCOMPARE(bytes, QByteArray("\x00\x00\x00\x32", 4));
    QDataStream in(bytes);
    Field back = FieldNone;
    in >> back;
    QCOMPARE(back, FieldIndexFile);
}

void TestField::travelsInVariants()
{
    // A variant streams a custom type by its name, so the qualified name must resolve to the same
    // type id.
    QCOMPARE(QMetaType::type("Qorm::Field"), qMetaTypeId<Field>());
    // Through a variant's stream form, as queued values and stored settings carry it.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(FieldStatus);
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(back.value<Field>(), FieldStatus);
}

QTEST_GUILESS_MAIN(TestField)
#include "tst_field.moc"
