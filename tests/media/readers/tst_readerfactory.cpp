/*
 * Checks which container, and then which reader, is created for each file type. The factory is a
 * table with one maker per row; init() fills every row with a maker whose container remembers its
 * row and clip files, so a test can see which row was chosen and what reached it.
 * Media::Container::create() gives null when nothing fits, while Media::Reader::create() wraps a
 * container in a GeneralReader or falls back to a NullReader. The table and the deletion counter
 * are shared by all the tests.
 */
#include "media/readers/Container.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"

#include "FakeContainer.h"
#include "MessageCapture.h"

#include <QtTest>

#include <memory>

// Lets the file type be used as a column of test data, which goes through QVariant. It has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Util::FileType)

using namespace Media::ContainerFactory;

namespace {

// A fake that remembers the clip files it was made for and notes its deletion.
class MadeContainer : public Fakes::FakeContainer
{
public:
    // In the initializers the name before the parenthesis is the member and the one inside is the
    // parameter.
    MadeContainer(int row, const Media::ClipFiles &files, int *deleted)
        : row(row)
        , files(files)
        , m_deleted(deleted)
    {
    }
    ~MadeContainer() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

    const int row;
    // A copy, because the maker receives the clip files by reference and the container may outlive
    // them.
    const Media::ClipFiles files;

private:
    int *m_deleted;
};

// Global because the makers that point to it stay in the table after the function that registered
// them has returned.
int deletedContainers = 0;

void fillAllRows()
{
    for (int row = 0; row < RowCount; ++row) {
        // The row is captured by value, since the loop variable is gone by the time a maker is
        // called.
        setMaker(Row(row), [row](const Media::ClipFiles &files) -> Media::Container * {
            return new MadeContainer(row, files, &deletedContainers);
        });
    }
}

Media::ClipFiles clipOfType(const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(QStringLiteral("/media/clip.") + type.standardSuffix()));
    // Extra audio is set so that tableOrder() can check that the whole set of clip files reaches
    // the maker and not just the primary URL.
    files.setExtraAudio({QUrl::fromLocalFile(QStringLiteral("/media/extra.wav"))});
    files.setContainerType(type);
    return files;
}

} // namespace

class TestReaderFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void tableOrder_data();
    void tableOrder();
    void typesWithoutContainer_data();
    void typesWithoutContainer();
    void unregisteredRow();
    void readerWrapsContainer();
    void nullReaders_data();
    void nullReaders();
    void genericMxfReachesMxfRow();
    void mxfRowMayRefuse();
};

// QtTest runs this before every test function and every data row, so a test may replace or empty a
// row without affecting the next. The counter is reset last, after the old makers are gone.
void TestReaderFactory::init()
{
    clear();
    fillAllRows();
    deletedContainers = 0;
}

void TestReaderFactory::cleanupTestCase()
{
    clear();
}

void TestReaderFactory::tableOrder_data()
{
    using Util::FileType;
    QTest::addColumn<FileType>("type");
    // The rows are cast to int below because QtTest checks the type of each value against its
    // column and would reject the enum.
    QTest::addColumn<int>("row");
    // Sony's custom MXF is MXF too, but it must reach FFmpeg, not the MXF factory.
    QTest::newRow("mxfopsonycustom") << FileType::mxfopsonycustom() << int(AvFormatRow);
    QTest::newRow("mxf") << FileType::mxf() << int(MxfRow);
    QTest::newRow("mxfop1a") << FileType::mxfop1a() << int(MxfRow);
    QTest::newRow("mxfop1b") << FileType::mxfop1b() << int(MxfRow);
    QTest::newRow("mxfopatom") << FileType::mxfopatom() << int(MxfRow);
    QTest::newRow("mov") << FileType::mov() << int(MovRow);
    QTest::newRow("mp4") << FileType::mp4() << int(MovRow);
    QTest::newRow("mp2ts") << FileType::mp2ts() << int(Mpeg2Row);
    QTest::newRow("mp2ps") << FileType::mp2ps() << int(Mpeg2Row);
    QTest::newRow("mp2raw") << FileType::mp2raw() << int(Mpeg2Row);
    QTest::newRow("avi") << FileType::avi() << int(AvFormatRow);
    QTest::newRow("dv") << FileType::dv() << int(AvFormatRow);
    QTest::newRow("wmv") << FileType::wmv() << int(AvFormatRow);
    QTest::newRow("flv") << FileType::flv() << int(AvFormatRow);
    QTest::newRow("wav") << FileType::wav() << int(WavRow);
    QTest::newRow("aiff") << FileType::aiff() << int(AiffRow);
    QTest::newRow("qormRawDir") << FileType::qormRawDir() << int(RawRow);
    QTest::newRow("r3d") << FileType::r3d() << int(R3dRow);
    QTest::newRow("dng") << FileType::dng() << int(ImageSequenceRow);
    QTest::newRow("cin") << FileType::cin() << int(ImageSequenceRow);
    QTest::newRow("dpx") << FileType::dpx() << int(ImageSequenceRow);
    QTest::newRow("ari") << FileType::ari() << int(ImageSequenceRow);
    QTest::newRow("exr") << FileType::exr() << int(ImageSequenceRow);
    // Images not named in the table go by isImage().
    QTest::newRow("png") << FileType::png() << int(ImageSequenceRow);
    QTest::newRow("jpeg") << FileType::jpeg() << int(ImageSequenceRow);
    QTest::newRow("tiff") << FileType::tiff() << int(ImageSequenceRow);
    QTest::newRow("bmp") << FileType::bmp() << int(ImageSequenceRow);
    QTest::newRow("jpeg2000") << FileType::jpeg2000() << int(ImageSequenceRow);
}

void TestReaderFactory::tableOrder()
{
    QFETCH(Util::FileType, type);
    QFETCH(int, row);
    // The lookup is checked first by itself and then through create(), so a failure shows whether
    // the table or the creation is wrong.
    QCOMPARE(rowOfType(type), row);

    const Media::ClipFiles files = clipOfType(type);
    MessageCapture capture;
    std::unique_ptr<Media::Container> container(Media::Container::create(files));
    QVERIFY(container);
    auto *made = dynamic_cast<MadeContainer *>(container.get());
    QVERIFY(made);
    QCOMPARE(made->row, row);
    QCOMPARE(made->files.primary(), files.primary());
    QCOMPARE(made->files.extraAudio(), files.extraAudio());
    QCOMPARE(made->files.containerType(), type);
    // Creating a container for a supported type must not produce a message of any level, not just
    // no warnings.
    QVERIFY(capture.all().isEmpty());
}

void TestReaderFactory::typesWithoutContainer_data()
{
    using Util::FileType;
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QString>("warning");
    QTest::newRow("esindex") << FileType::esindex() << QString();
    QTest::newRow("braw") << FileType::braw() << QStringLiteral("BRaw Support is not available");
    QTest::newRow("mp3") << FileType::mp3() << QString();
    QTest::newRow("pdf") << FileType::pdf() << QString();
    QTest::newRow("null") << FileType() << QString();
}

void TestReaderFactory::typesWithoutContainer()
{
    QFETCH(Util::FileType, type);
    QFETCH(QString, warning);
    // -1 means that no row takes the type. create() then returns null, and among these types only
    // braw also gives a warning.
    QCOMPARE(rowOfType(type), -1);
    MessageCapture capture;
    QVERIFY(!Media::Container::create(clipOfType(type)));
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestReaderFactory::unregisteredRow()
{
    // An empty maker stands for a container that has not been registered. The type still finds its
    // row, so unlike a type without a row this gives a warning, which names the missing class.
    setMaker(WavRow, Media::ContainerMaker());
    MessageCapture capture;
    QVERIFY(!Media::Container::create(clipOfType(Util::FileType::wav())));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().constFirst().contains(QLatin1String("Media::WavContainer")));
    QCOMPARE(QString::fromLatin1(rowContainerName(R3dRow)), QStringLiteral("Media::R3dProxyContainer"));
    // RowCount is one past the last row; the name lookup has to cope with it and return nothing
    // instead of reading beyond its table.
    QCOMPARE(QString::fromLatin1(rowContainerName(Row(RowCount))), QString());
}

void TestReaderFactory::readerWrapsContainer()
{
    MessageCapture capture;
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clipOfType(Util::FileType::wav())));
    QVERIFY(dynamic_cast<Media::GeneralReader *>(reader.get()));
    QVERIFY(capture.all().isEmpty());
    // The reader owns the container it wraps.
    QCOMPARE(deletedContainers, 0);
    // The count goes from 0 to 1 only here, so the container lives exactly as long as its reader
    // and must not be deleted by others.
    reader.reset();
    QCOMPARE(deletedContainers, 1);
}

void TestReaderFactory::nullReaders_data()
{
    using Util::FileType;
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("no type") << FileType() << QStringList {"Media::Reader::create: no file type"};
    QTest::newRow("ambiguous") << FileType::fromSuffix(QStringLiteral("snd"))
                               << QStringList {"Media::Reader::create: ambiguous file type \"snd\""};
    QTest::newRow("esindex") << FileType::esindex() << QStringList();
    QTest::newRow("braw") << FileType::braw() << QStringList {"BRaw Support is not available"};
}

void TestReaderFactory::nullReaders()
{
    QFETCH(Util::FileType, type);
    QFETCH(QStringList, warnings);
    const Media::ClipFiles files = clipOfType(type);
    MessageCapture capture;
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    // Unlike the container factory, the reader factory returns an object even for types it cannot
    // handle, so the refusal shows up only in initialize().
    QVERIFY(reader);
    QCOMPARE(capture.warnings(), warnings);
    auto *null = dynamic_cast<Media::NullReader *>(reader.get());
    QVERIFY(null);
    QCOMPARE(null->files().primary(), files.primary());
    // No container was made and thrown away on the path to the null reader.
    QCOMPARE(deletedContainers, 0);

    // A second capture keeps the warnings of create() apart from the one that initialize() is
    // expected to give.
    MessageCapture initializing;
    QVERIFY(!reader->initialize());
    QCOMPARE(initializing.warnings().size(), 1);
    QVERIFY(initializing.warnings().constFirst().startsWith(QLatin1String("Media::NullReader: container type")));
    QVERIFY(initializing.warnings().constFirst().endsWith(QLatin1String("not handled")));
}

void TestReaderFactory::genericMxfReachesMxfRow()
{
    // An ambiguous type is normally refused, as "snd" is in nullReaders(). Generic MXF is
    // ambiguous too but is let through to its row without a warning.
    QVERIFY(Util::FileType::mxf().isAmbiguous());
    MessageCapture capture;
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clipOfType(Util::FileType::mxf())));
    QVERIFY(dynamic_cast<Media::GeneralReader *>(reader.get()));
    QVERIFY(capture.warnings().isEmpty());
}

void TestReaderFactory::mxfRowMayRefuse()
{
    int asked = 0;
    // The maker refers to a local variable and stays in the table after the test returns. No
    // container may be created before init() or cleanupTestCase() clears it.
    setMaker(MxfRow, [&asked](const Media::ClipFiles &) -> Media::Container * {
        ++asked;
        return nullptr;
    });
    MessageCapture capture;
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clipOfType(Util::FileType::mxfop1a())));
    QCOMPARE(asked, 1);
    QVERIFY(dynamic_cast<Media::NullReader *>(reader.get()));
    // A registered maker may return null to decline a file. That leads to a null reader without a
    // warning, whereas an empty row does warn.
    QVERIFY(capture.warnings().isEmpty());
}

QTEST_GUILESS_MAIN(TestReaderFactory)
#include "tst_readerfactory.moc"
