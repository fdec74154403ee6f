/*
 * Checks how a file name's suffix and a file's first bytes become a FileType, through the public
 * class and through the FileTypeImpl objects behind it. Most cases are table-driven: a slot ending
 * in _data fills the rows, and Qt Test runs the slot of the same name once per row. initTestCase
 * comes first and leaves small ffmpeg-made files in m_dir, which realFiles copies; the other cases
 * use bytes built in memory, names alone, or files they write into the same folder. The type
 * registry belongs to the process, so a suffix that one case registers is still there for the
 * cases after it. Warnings and debug messages are compared word for word and in order, which makes
 * them part of the tested behaviour.
 */
#include "util/filetypes/FileType.h"
#include "util/filetypes/FileTypeImpl.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using Util::FileType;
using Util::FileTypeImpl;

// Makes the type known to Qt's meta-type system, which the test tables use to store their FileType
// columns. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Util::FileType)

namespace {

// Takes int so that values above 0x7f, such as 0xff, and characters such as 'P' can share one
// braced list; a list of char would reject 0xff as a narrowing conversion where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// The bytes followed by filler up to the size.
QByteArray padded(QByteArray data, int size, char filler = 'x')
{
    // Data that is already long enough comes back unchanged and is never cut. A 12-byte start with
    // size 16 gets four filler bytes.
    if (data.size() < size)
        data.append(QByteArray(size - data.size(), filler));
    return data;
}

// The first 14 bytes of the key. They begin with the same four bytes as labelPrefix, so a search
// for the first label has to start behind the key or it would find the key itself.
const QByteArray headerPartitionKey
    = bytes({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x02});
// The four bytes with which SMPTE universal labels start.
const QByteArray labelPrefix = bytes({0x06, 0x0e, 0x2b, 0x34});

// A header partition pack (optionally behind Sony's eight zero bytes) whose first label after the
// key sits at labelOffset and carries the item and package complexity bytes.
QByteArray mxfHeader(int labelOffset, int item, int package, bool sony = false, int size = 200)
{
    // The default of 200 bytes is exactly what the generic MXF type asks for in
    // refineBufferSize(), so a default header fills the probe's whole window.
    QByteArray buffer(size, '\0');
    // Only the key moves by eight bytes. labelOffset still counts from the start of the buffer,
    // which is why a label at 84 in a plain header belongs at 92 in a sony one.
    const int base = sony ? 8 : 0;
    buffer.replace(base, headerPartitionKey.size(), headerPartitionKey);
    // The rest of the key and the pack's numbers: nothing that looks like a label.
    buffer[base + 14] = 0x04;
    buffer[base + 16] = static_cast<char>(0x83);
    buffer.replace(labelOffset, labelPrefix.size(), labelPrefix);
    // The guards keep the buffer from being written past its end when the label sits close to it.
    // With size 200, a label at 187 still gets its item byte at 199 but no package byte, and a
    // label at 188 gets neither.
    if (labelOffset + 12 < size)
        buffer[labelOffset + 12] = static_cast<char>(item);
    if (labelOffset + 13 < size)
        buffer[labelOffset + 13] = static_cast<char>(package);
    // Keeps the promised length even if a label placed across the end has lengthened the buffer.
    return buffer.left(size);
}

QString debugText(const FileType &type)
{
    // The temporary QDebug is destroyed at the end of its statement, which flushes its stream, so
    // the string is complete when it is returned.
    QString text;
    QDebug(&text) << type;
    return text;
}

// Runs ffmpeg with the arguments; the error output on failure.
QString runFfmpeg(const QString &program, const QStringList &arguments)
{
    // A process that is still running after the timeout is killed when this local object is
    // destroyed, so no ffmpeg outlives the call.
    QProcess process;
    // -nostdin keeps ffmpeg from waiting for keyboard input, -y from asking before it overwrites,
    // and the log level limits the error output to real errors, which end up in the test's failure
    // message.
    process.start(program,
        QStringList {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y")}
            + arguments);
    // Covers a program that does not start, one that runs longer than two minutes, a crash and a
    // non-zero exit code. errorString() has text even if ffmpeg printed nothing, so a failure is
    // never mistaken for the empty string that means success.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()) + process.errorString();
    // The caller tests isEmpty(), so the null string stands for success.
    return QString();
}

} // namespace

// Qt Test finds the cases through the private slots, so a new case has to be declared there to run
// at all. Its _data partner is matched by name only: a misspelt one leaves the case without its
// rows.
class TestFileType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void table_data();
    void table();
    void registryKeys();
    void suffixLookup_data();
    void suffixLookup();
    void unknownSuffixMakesOneType();
    void nullTypeAndDebugForm();
    void byInfoPathAndUrl();
    void registrationRule();

    // From here to ambiguousWithoutCandidates the cases hand byte arrays straight to the
    // FileTypeImpl objects, without any file.
    void probes_data();
    void probes();
    void probesOnShortBuffers();
    void operationalPatterns_data();
    void operationalPatterns();
    void refineBuffer_data();
    void refineBuffer();
    void nullTypeProbeOrder();
    void ambiguousWithoutCandidates();

    // These cases go through files on disk and so also cover opening, size checks and the messages
    // for unusable files.
    void contentRefinement();
    void contentFileErrors();
    void realFiles_data();
    void realFiles();

    // These two pairs test free functions that get a QFileInfo; no file is created for them.
    void looksLikeAudioMXF_data();
    void looksLikeAudioMXF();
    void looksLikeAVideoFile_data();
    void looksLikeAVideoFile();

private:
    // Shared by all cases that write files and removed with the test object. Names have to stay
    // distinct between cases, and names starting with "missing" must not be created, since their
    // absence is what is tested.
    QTemporaryDir m_dir;
    // Empty if ffmpeg was not found; realFiles then skips its rows.
    QString m_ffmpeg;
    // The first failure while the fixtures were made, or empty. It is kept here so that only
    // realFiles fails because of it.
    QString m_ffmpegError;
};

// A failed check in this slot makes Qt Test give up on all other cases. An unusable temporary
// folder is worth that; an ffmpeg error is not, so it is only recorded.
void TestFileType::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // The missing program is no error here: m_ffmpegError stays empty and the cases without real
    // files still run.
    if (m_ffmpeg.isEmpty())
        return;

    // Tiny real files for the probes that need real headers.
    const QStringList video {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=64x64:rate=25"), QStringLiteral("-t"), QStringLiteral("0.2")};
    // The -t after the input limits the output: 0.1 s at 48000 samples per second is 4800 samples,
    // or 9600 bytes as 16-bit mono. The video lasts 0.2 s at 25 frames per second, which is five
    // frames.
    const QStringList audio {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"), QStringLiteral("0.1")};
    const QStringList mpeg2 {QStringLiteral("-c:v"), QStringLiteral("mpeg2video")};
    const QStringList mpeg4 {QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    // Each entry is a fixture name and its arguments in the order input, encoder, container. The
    // -f before the output is required, because the output names carry no suffix from which ffmpeg
    // could choose a format.
    const QList<QPair<QString, QStringList>> fixtures {
        {QStringLiteral("op1a"), video + mpeg2 + QStringList {QStringLiteral("-f"), QStringLiteral("mxf")}},
        {QStringLiteral("opatom"),
            audio
                + QStringList {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-f"),
                    QStringLiteral("mxf_opatom")}},
        {QStringLiteral("ts"), video + mpeg2 + QStringList {QStringLiteral("-f"), QStringLiteral("mpegts")}},
        {QStringLiteral("ps"), video + mpeg2 + QStringList {QStringLiteral("-f"), QStringLiteral("vob")}},
        {QStringLiteral("es"), video + mpeg2 + QStringList {QStringLiteral("-f"), QStringLiteral("mpeg2video")}},
        {QStringLiteral("mp42"),
            video + mpeg4
                + QStringList {QStringLiteral("-brand"), QStringLiteral("mp42"), QStringLiteral("-f"),
                    QStringLiteral("mp4")}},
        {QStringLiteral("isom"), video + mpeg4 + QStringList {QStringLiteral("-f"), QStringLiteral("mp4")}},
        {QStringLiteral("mov"), video + mpeg4 + QStringList {QStringLiteral("-f"), QStringLiteral("mov")}},
        {QStringLiteral("wav"), audio + QStringList {QStringLiteral("-f"), QStringLiteral("wav")}},
        {QStringLiteral("aiff"), audio + QStringList {QStringLiteral("-f"), QStringLiteral("aiff")}},
    };
    for (const auto &fixture : fixtures) {
        // Gives names such as "ffmpeg-op1a". realFiles copies the file under the name its row asks
        // for, so one fixture serves several suffixes.
        const QString path = m_dir.filePath(QStringLiteral("ffmpeg-") + fixture.first);
        // The output path goes last because ffmpeg applies output options to the file that follows
        // them.
        const QString error = runFfmpeg(m_ffmpeg, fixture.second + QStringList {path});
        if (!error.isEmpty()) {
            // Stops at the first failure, so later fixtures may not exist. realFiles checks this
            // text before it copies anything.
            m_ffmpegError = QStringLiteral("ffmpeg could not make %1: %2").arg(fixture.first, error);
            return;
        }
        // Keeps the fixtures below 51200 bytes, since realFiles makes a fresh copy for each row.
        QVERIFY2(QFileInfo(path).size() < 50 * 1024, qPrintable(path));
    }
}

void TestFileType::table_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("further");
    QTest::addColumn<QString>("flags"); // M media, I image, R raw image, A ambiguous

    // The name is passed as an argument to "%s" because addRow takes a printf-style format. It is
    // both the row's title and the expected standard suffix.
    const auto row = [](const FileType &type, const char *name, const QStringList &further, const char *flags) {
        QTest::addRow("%s", name) << type << QString::fromLatin1(name) << further << QString::fromLatin1(flags);
    };
    // Uses the internal lookup, which gives the same type as fromSuffix but without the warning
    // for ambiguous suffixes.
    const auto bySuffix = [](const char *suffix) { return FileType::internalFromSuffix(QLatin1String(suffix)); };

    // The order of the further suffixes matters: table() compares the whole list, with the
    // standard suffix in front.
    row(FileType::aiff(), "aiff", {"aif", "afc", "aifc"}, "M");
    row(FileType::avi(), "avi", {}, "M");
    row(FileType::dv(), "dv", {"dif"}, "M");
    row(FileType::qormRawDir(), "qorm-raw-dir", {}, "M");
    row(FileType::mov(), "mov", {}, "M");
    row(FileType::mp2ps(), "mp2ps", {}, "M");
    row(FileType::mp2raw(), "mp2raw", {}, "M");
    row(FileType::mp2ts(), "mp2ts", {}, "M");
    row(FileType::mp3(), "mp3", {}, "M");
    row(FileType::mp4(), "mp4", {"m4a", "m4av"}, "M");
    // Media and ambiguous at once: the suffix settles that it is MXF, but only the content shows
    // which of the mxfop types it is.
    row(FileType::mxf(), "mxf", {}, "MA");
    row(FileType::mxfopatom(), "mxfopatom", {}, "M");
    row(FileType::mxfop1a(), "mxfop1a", {}, "M");
    row(FileType::mxfop1b(), "mxfop1b", {}, "M");
    row(FileType::wav(), "wav", {"bwf"}, "M");
    row(FileType::wmv(), "wmv", {}, "M");
    row(FileType::flv(), "flv", {}, "M");
    row(FileType::vob(), "vob", {}, "M");
    row(FileType::r3d(), "r3d", {}, "M");
    // Nine separate types, not aliases of one: "mpeg" is its own standard suffix and does not lead
    // to "mpg". Each stays ambiguous until the content has been read.
    for (const char *mpeg : {"mpg", "mpeg", "m2v", "mpv", "m2t", "m2ts", "ts", "mts", "m4v"})
        row(bySuffix(mpeg), mpeg, {}, "MA");
    row(bySuffix("snd"), "snd", {}, "MA");
    row(FileType::bmp(), "bmp", {}, "I");
    row(FileType::gif(), "gif", {}, "I");
    row(FileType::jpeg(), "jpeg", {"jpg"}, "I");
    row(FileType::jpeg2000(), "jp2", {"j2k"}, "I");
    row(FileType::png(), "png", {}, "I");
    row(FileType::tiff(), "tiff", {"tif"}, "I");
    row(FileType::dpx(), "dpx", {}, "I");
    row(FileType::cin(), "cin", {}, "I");
    row(FileType::dng(), "dng", {}, "I");
    row(FileType::exr(), "exr", {}, "I");
    row(FileType::ari(), "ari", {}, "I");
    row(FileType::psd(), "psd", {}, "I");
    row(FileType::svg(), "svg", {}, "I");
    row(FileType::ai(), "ai", {}, "I");
    row(FileType::pdf(), "pdf", {}, "");
    // The only row with the R flag. Raw images also count as images, so both flags are set.
    row(FileType::raw(), "raw", {"cr2", "raf", "dcr", "x3f", "arw", "crw", "nef"}, "IR");
    row(FileType::dsstore(), "dsstore", {}, "");
    row(FileType::esindex(), "esindex", {}, "");
    row(FileType::mxfopsonycustom(), "mxfopsonycustom", {}, "M");
    row(FileType::braw(), "braw", {}, "M");
}

void TestFileType::table()
{
    QFETCH(FileType, type);
    QFETCH(QString, name);
    QFETCH(QStringList, further);
    QFETCH(QString, flags);

    QCOMPARE(type.standardSuffix(), name);
    // List equality also checks that the standard suffix comes first and that no extra suffix has
    // been registered for the type.
    QCOMPARE(type.knownSuffixes(), QStringList {name} + further);
    QVERIFY(!type.isNull());
    QCOMPARE(type.isMedia(), flags.contains('M'));
    QCOMPARE(type.isImage(), flags.contains('I'));
    QCOMPARE(type.isRawImage(), flags.contains('R'));
    QCOMPARE(type.isAmbiguous(), flags.contains('A'));

    // Every suffix leads back to the type, except the two names too long for the lookup.
    for (const QString &suffix : type.knownSuffixes()) {
        // The lookup takes at most nine characters. "mxfopatom" has nine and is found;
        // "qorm-raw-dir" with 12 and "mxfopsonycustom" with 15 give the null type, although both
        // are keys of the registry.
        if (suffix.size() >= 10) {
            QVERIFY(FileType::internalFromSuffix(suffix).isNull());
            continue;
        }
        QCOMPARE(FileType::internalFromSuffix(suffix), type);
        // The lookup ignores case, and an upper-case further suffix also ends at the standard
        // name: "TIF" gives "tiff".
        QCOMPARE(FileType::internalFromSuffix(suffix.toUpper()).standardSuffix(), name);
    }
}

void TestFileType::registryKeys()
{
    // The 50 names and 17 further suffixes of the table are all registered.
    QStringList expected;
    // The empty string at the start is the key of the null type and counts as one of the 50 names.
    for (const char *key :
        {"", "aiff", "aif", "afc", "aifc", "avi", "dv", "dif", "qorm-raw-dir", "mov", "mp2ps", "mp2raw", "mp2ts", "mp3",
            "mp4", "m4a", "m4av", "mxf", "mxfopatom", "mxfop1a", "mxfop1b", "wav", "bwf", "wmv", "flv", "vob", "r3d",
            "mpg", "mpeg", "m2v", "mpv", "m2t", "m2ts", "ts", "mts", "m4v", "snd", "bmp", "gif", "jpeg", "jpg", "jp2",
            "j2k", "png", "tiff", "tif", "dpx", "cin", "dng", "exr", "ari", "psd", "svg", "ai", "pdf", "raw", "cr2",
            "raf", "dcr", "x3f", "arw", "crw", "nef", "dsstore", "esindex", "mxfopsonycustom", "braw"})
        expected << QString::fromLatin1(key);
    // Guards the list above against a slip: 49 visible names, the empty one and 17 further
    // suffixes make 67. A new type in the table needs its keys added there and this number raised.
    QCOMPARE(expected.size(), 67);

    // The map is read directly here, so the test has to hold the registry's mutex itself for as
    // long as it uses the reference.
    std::lock_guard<std::mutex> lock(FileTypeImpl::s_mutex);
    const auto &map = FileTypeImpl::staticMap();
    // Tests for presence and not for the map's size, because looking up an unknown suffix adds a
    // key of its own.
    for (const QString &key : expected)
        QVERIFY2(map.contains(key), qPrintable(key));
    // The loop has already shown that the empty key exists; without it value() would return a null
    // pointer and this line would crash.
    QCOMPARE(map.value(QString())->standardSuffix(), QString());
    QVERIFY(map.value(QString())->isNull());
}

void TestFileType::suffixLookup_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("standardSuffix");
    QTest::addColumn<QString>("rejection"); // the lookup's own warning
    QTest::addColumn<bool>("ambiguous"); // whether fromSuffix warns of an ambiguous result

    const auto row
        = [](const char *name, const char *suffix, const char *standardSuffix, const char *rejection, bool ambiguous) {
              QTest::newRow(name) << QString::fromLatin1(suffix) << QString::fromLatin1(standardSuffix)
                                  << QString::fromLatin1(rejection) << ambiguous;
          };
    // The type is ambiguous, yet fromSuffix does not warn about it. The last column therefore
    // follows the warning and cannot be replaced by isAmbiguous().
    row("MXF upper case, not warned", "MXF", "mxf", "", false);
    row("mpg", "mpg", "mpg", "", true);
    row("m4v", "m4v", "m4v", "", true);
    row("snd", "snd", "snd", "", true);
    // The empty suffix is not rejected, so the lookup itself is silent; the one warning comes from
    // fromSuffix, because the null type is ambiguous.
    row("empty is null", "", "", "", true);
    row("m4av is mp4", "m4av", "mp4", "", false);
    row("jpg is jpeg", "jpg", "jpeg", "", false);
    row("JPG is jpeg", "JPG", "jpeg", "", false);
    row("bwf is wav", "bwf", "wav", "", false);
    // Nine characters is the longest accepted length. The suffix is unknown, so a type is made for
    // it under the lower-case spelling.
    row("nine letters, new type", "AbcdEfghi", "abcdefghi", "", false);
    // A rejected suffix gives the null type, which is ambiguous.
    row("dot", ".mov", "", "FileType: ignoring suffix with dot \".mov\"", true);
    row("slash", "a/b", "", "FileType: ignoring suffix with slash \"a/b\"", true);
    row("ten letters", "abcdefghij", "", "", true);
    // Length is tested before dots: this suffix has ten characters including its dot and is
    // rejected without the dot warning, whereas ".mov" gets one.
    row("ten letters with a dot", "abcd.fghij", "", "", true);
    row("qorm-raw-dir is too long", "qorm-raw-dir", "", "", true);
}

void TestFileType::suffixLookup()
{
    QFETCH(QString, suffix);
    QFETCH(QString, standardSuffix);
    QFETCH(QString, rejection);
    QFETCH(bool, ambiguous);

    QStringList lookupWarnings;
    if (!rejection.isEmpty())
        lookupWarnings << rejection;
    // A rejected suffix warns twice, and in this order: ".mov" first gives the lookup's own
    // message, then fromSuffix complains that the resulting null type is ambiguous.
    QStringList warnings = lookupWarnings;
    if (ambiguous)
        warnings << "FileType::fromSuffix: used with ambiguous extension: \"" + suffix + "\"";

    MessageCapture capture;
    const FileType type = FileType::fromSuffix(suffix);
    QCOMPARE(type.standardSuffix(), standardSuffix);
    // A type is null exactly if its standard suffix is empty, so this column decides both checks.
    QCOMPARE(type.isNull(), standardSuffix.isEmpty());
    QCOMPARE(capture.warnings(), warnings);

    // Without the clear, the warnings of the first call would still be in the list. The second
    // call goes past fromSuffix, so only the lookup's own message may come back, and it does so on
    // each call.
    capture.clear();
    QCOMPARE(FileType::internalFromSuffix(suffix), type);
    QCOMPARE(capture.warnings(), lookupWarnings);
}

// An unknown suffix gives a plain type that is neither null nor ambiguous, and repeated lookups in
// any case lead to the same object and not to a new one.
void TestFileType::unknownSuffixMakesOneType()
{
    MessageCapture capture;
    const FileType first = FileType::fromSuffix(QStringLiteral("ZqxWv"));
    QCOMPARE(first.standardSuffix(), QStringLiteral("zqxwv"));
    QCOMPARE(first.knownSuffixes(), QStringList {QStringLiteral("zqxwv")});
    QVERIFY(!first.isNull());
    QVERIFY(!first.isMedia());
    QVERIFY(!first.isImage());
    QVERIFY(!first.isRawImage());
    QVERIFY(!first.isAmbiguous());
    // Nothing is logged for an unknown suffix, not even a debug message.
    QVERIFY(capture.all().isEmpty());

    const FileTypeImpl *object = FileTypeImpl::forSuffix(QStringLiteral("zqxwv"));
    // Compares pointers: both spellings must give the one registered object.
    QCOMPARE(FileTypeImpl::forSuffix(QStringLiteral("ZQXWV")), object);
    QCOMPARE(FileType::fromSuffix(QStringLiteral("zQxWv")), first);
    // The new type joins the specific ones although it is not part of the built-in table.
    QVERIFY(FileTypeImpl::allSpecificTypes().contains(object));

    // A null suffix is the empty one.
    QCOMPARE(FileTypeImpl::forSuffix(QString()), FileTypeImpl::forSuffix(QLatin1String("")));
    QVERIFY(FileTypeImpl::forSuffix(QString())->isNull());
}

void TestFileType::nullTypeAndDebugForm()
{
    MessageCapture capture;
    // A default-constructed FileType is the null type and not an unset pointer, so it can be asked
    // for its properties like any other.
    const FileType null;
    QVERIFY(null.isNull());
    QVERIFY(null.isAmbiguous());
    QVERIFY(!null.isMedia());
    QCOMPARE(null.standardSuffix(), QString());
    // One empty suffix, which is not the same as an empty list: the null type is registered under
    // the empty string.
    QCOMPARE(null.knownSuffixes(), QStringList {QString()});
    QCOMPARE(null, FileType::fromSuffix(QString()));
    // A null pointer is replaced by the null type, so isNull() has an object to work on.
    QVERIFY(FileType(nullptr).isNull());
    QCOMPARE(FileType(FileTypeImpl::forSuffix(QStringLiteral("mov"))), FileType::mov());

    // Equality and inequality are separate operators, so each is checked on an unequal pair.
    QVERIFY(FileType::mov() != FileType::mp4());
    QVERIFY(!(FileType::mov() == FileType::mp4()));
    QVERIFY(FileType::mxf() != FileType::mxfop1a());

    // The blank at the end is part of the expected text: QDebug adds it after each item.
    QCOMPARE(debugText(null), QStringLiteral("[no filetype] "));
    QCOMPARE(debugText(FileType::mov()), QStringLiteral("\"mov\" "));
    // The debug form shows the standard suffix, here "jp2", and not the name of the accessor.
    QCOMPARE(debugText(FileType::jpeg2000()), QStringLiteral("\"jp2\" "));
}

void TestFileType::byInfoPathAndUrl()
{
    MessageCapture capture;
    QCOMPARE(FileType::fromPath(QStringLiteral("/media/card/clip.MOV")), FileType::mov());
    // Only the part after the last dot counts, so "archive.tar.gz" gives "gz", and the dot in the
    // folder "card.d" plays no role.
    QCOMPARE(FileType::fromPath(QStringLiteral("/media/card.d/archive.tar.gz")).standardSuffix(), QStringLiteral("gz"));
    QCOMPARE(FileType::fromInfo(QFileInfo(QStringLiteral("x.tif"))), FileType::tiff());
    // The suffix comes from the path alone. Both ".mov" in the query and ".wav" in the fragment
    // are ignored, as is the case of "Mxf".
    QCOMPARE(
        FileType::fromUrl(QUrl(QStringLiteral("http://host/media/clip%20one.Mxf?x=a.mov#y.wav"))), FileType::mxf());
    // The dot is written as %2E, so the name has to be decoded before its suffix is taken.
    QCOMPARE(FileType::fromUrl(QUrl(QStringLiteral("file:///tmp/clip%2Ewav"))), FileType::wav());
    QVERIFY(capture.warnings().isEmpty());

    // A name without suffix (in a folder with a dot) is the null type, warned about as ambiguous.
    QVERIFY(FileType::fromPath(QStringLiteral("/media/card.d/clip")).isNull());
    QCOMPARE(capture.warnings(), QStringList {"FileType::fromSuffix: used with ambiguous extension: \"\""});
}

namespace {

// Claims to be ambiguous but does not override moreSpecificTypes(), which leads refinement into
// the base class's fallback. The suffixes start with "zz" to stay clear of those in the table.
class AmbiguousWithoutCandidates : public Util::FileTypeImpl
{
public:
    AmbiguousWithoutCandidates()
        : FileTypeImpl(QStringLiteral("zzamb"), {QStringLiteral("zzamb2")})
    {
    }
    bool isAmbiguous() const override { return true; }
};

} // namespace

void TestFileType::registrationRule()
{
    // A second object under a registered name is not registered and knows no suffixes.
    const auto *duplicate = new FileTypeImpl(QStringLiteral("mov"), {QStringLiteral("zzmov")});
    // The name "mov" is already taken by the table's object, so the constructor leaves the
    // registry alone and "zzmov" is not registered either. The object still knows its own standard
    // suffix.
    QVERIFY(duplicate->knownSuffixes().isEmpty());
    QCOMPARE(duplicate->standardSuffix(), QStringLiteral("mov"));
    QCOMPARE(FileTypeImpl::forSuffix(QStringLiteral("mov")), FileTypeImpl::table().mov);
    QVERIFY(!FileTypeImpl::allSpecificTypes().contains(duplicate));
    {
        // The block limits the lock to this one read. QVERIFY returns from the function when it
        // fails, and the guard releases the mutex in that case too.
        std::lock_guard<std::mutex> lock(FileTypeImpl::s_mutex);
        QVERIFY(!FileTypeImpl::staticMap().contains(QStringLiteral("zzmov")));
    }
    // Type objects live as long as the process; this one is reachable from nowhere, so free it.
    delete duplicate;
}

void TestFileType::probes_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("accepted");

    // The starts are filled up to 16 bytes, the buffer size that the types other than generic MXF
    // are tested with, so a probe sees as much as it does during refinement.
    const auto row = [](const char *name, const FileType &type, const QByteArray &start, bool accepted) {
        QTest::newRow(name) << type << padded(start, 16) << accepted;
    };
    // The length is given because the literal contains zero bytes; without it the array would end
    // at the first one.
    row("wav", FileType::wav(), QByteArray("RIFF\x10\0\0\0WAVE", 12), true);
    row("avi is not wav", FileType::wav(), QByteArray("RIFF\x10\0\0\0AVI ", 12), false);
    // The literal is split because a hex escape takes all hex digits that follow: "\x10AIFF" would
    // read the A as part of the number. The same holds for the splits before "8SVX", "ftyp" and
    // "Bud1".
    row("aiff", FileType::aiff(),
        QByteArray("FORM\0\0\0\x10"
                   "AIFF",
            12),
        true);
    row("aifc", FileType::aiff(),
        QByteArray("FORM\0\0\0\x10"
                   "AIFC",
            12),
        true);
    row("iff other form", FileType::aiff(),
        QByteArray("FORM\0\0\0\x10"
                   "8SVX",
            12),
        false);
    row("mov brand", FileType::mov(),
        QByteArray("\0\0\0\x14"
                   "ftypqt  ",
            12),
        true);
    // A QuickTime file may start with its movie atom and have no ftyp at all. Bytes 4 to 7 are
    // then "moov" and there is no brand to check.
    row("mov movie atom", FileType::mov(), QByteArray("\0\0\x10\0moov", 8), true);
    row("isom is not mov", FileType::mov(),
        QByteArray("\0\0\0\x1c"
                   "ftypisom",
            12),
        false);
    // The brand isom passes neither the mov nor the mp4 probe, so content alone does not identify
    // such a file; only a suffix like .mp4 does.
    row("isom is not mp4", FileType::mp4(),
        QByteArray("\0\0\0\x1c"
                   "ftypisom",
            12),
        false);
    row("mp42", FileType::mp4(),
        QByteArray("\0\0\0\x1c"
                   "ftypmp42",
            12),
        true);
    row("mp41 is not mp4", FileType::mp4(),
        QByteArray("\0\0\0\x1c"
                   "ftypmp41",
            12),
        false);
    row("M4A and a blank", FileType::mp4(),
        QByteArray("\0\0\0\x1c"
                   "ftypM4A ",
            12),
        true);
    // The fourth character of the M4V brand is free: 'P' passes here and a blank passes in
    // refineBuffer_data.
    row("M4V and a letter", FileType::mp4(),
        QByteArray("\0\0\0\x1c"
                   "ftypM4VP",
            12),
        true);
    row("qt is not mp4", FileType::mp4(),
        QByteArray("\0\0\0\x14"
                   "ftypqt  ",
            12),
        false);
    // Program and elementary streams share the start code 00 00 01 and differ only in the fourth
    // byte: 0xba for a pack, 0xb3 for a sequence header.
    row("program stream", FileType::mp2ps(), bytes({0x00, 0x00, 0x01, 0xba, 0x44}), true);
    row("sequence header is not ps", FileType::mp2ps(), bytes({0x00, 0x00, 0x01, 0xb3}), false);
    row("elementary stream", FileType::mp2raw(), bytes({0x00, 0x00, 0x01, 0xb3, 0x04}), true);
    row("pack is not elementary", FileType::mp2raw(), bytes({0x00, 0x00, 0x01, 0xba}), false);
    row("ts sync at 0", FileType::mp2ts(), bytes({0x47, 0x40, 0x11, 0x10}), true);
    // Transport streams may carry four extra bytes before each packet, which moves the sync byte
    // 0x47 from 0 to 4.
    row("ts sync at 4", FileType::mp2ts(), bytes({0x00, 0x01, 0x02, 0x03, 0x47}), true);
    // Has 0x47 at bytes 1, 2, 3 and 5, everywhere but at the two places that count.
    row("no ts sync", FileType::mp2ts(), bytes({0x00, 0x47, 0x47, 0x47, 0x00, 0x47}), false);
    row("jpeg plain", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xdb}), true);
    // With marker 0xe0 the probe needs the JFIF name and, in byte 11, major version 1; the next
    // row has 2 there and is refused.
    row("jpeg jfif 1", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1}), true);
    row("jpeg jfif 2", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 2}), false);
    row("jpeg exif", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xe1, 0x20, 0, 'E', 'x', 'i', 'f', 0, 0}), true);
    // Marker 0xe1 has to be followed by "Exif". The JFIF name that passes behind 0xe0 does not
    // pass here.
    row("jpeg exif with jfif", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xe1, 0, 16, 'J', 'F', 'I', 'F', 0, 1}),
        false);
    row("jpeg other marker", FileType::jpeg(), bytes({0xff, 0xd8, 0xff, 0xee}), false);
    row("png", FileType::png(), bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}), true);
    // Only the eighth byte differs, so this row fails if the probe compares less than the full
    // signature.
    row("png damaged", FileType::png(), bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x00}), false);
    row("tiff little-endian", FileType::tiff(), bytes({'I', 'I', 42, 0}), true);
    row("tiff big-endian", FileType::tiff(), bytes({'M', 'M', 0, 42}), false);
    row("pdf", FileType::pdf(), QByteArray("%PDF-1.4"), true);
    row("dsstore", FileType::dsstore(),
        QByteArray("\0\0\0\x01"
                   "Bud1",
            8),
        true);
    row("esindex", FileType::esindex(), QByteArray("ESIX"), true);
    // These types refuse even the usual start of their own format, so refinement never ends at
    // them; they are reached by suffix only.
    row("gif has no probe", FileType::gif(), QByteArray("GIF89a"), false);
    row("mp3 has no probe", FileType::mp3(), QByteArray("ID3\x03"), false);
    row("raw has no probe", FileType::raw(), bytes({'I', 'I', 42, 0}), false);
}

void TestFileType::probes()
{
    QFETCH(FileType, type);
    QFETCH(QByteArray, buffer);
    QFETCH(bool, accepted);

    // Each probe is reached through a table object, the way refinement reaches it.
    const FileTypeImpl *object = FileTypeImpl::forSuffix(type.standardSuffix());
    QCOMPARE(object->identify(buffer), accepted);
}

void TestFileType::probesOnShortBuffers()
{
    // A comparison that would need a byte past the end fails: nothing is read beyond it.
    const QList<FileType> types {FileType::aiff(), FileType::mov(), FileType::mp2ps(), FileType::mp2raw(),
        FileType::mp2ts(), FileType::mp4(), FileType::wav(), FileType::jpeg(), FileType::png(), FileType::tiff(),
        FileType::pdf(), FileType::dsstore(), FileType::esindex(), FileType::mxfopatom(), FileType::mxfop1a(),
        FileType::mxfop1b(), FileType::mxfopsonycustom()};
    // Apart from the empty one, each buffer ends one byte before a probe could accept it: 11 of 12
    // bytes for WAVE, 7 of 8 for PNG, and for JFIF all but the version byte. The explicit lengths
    // keep the zero bytes and leave out the terminator.
    const QList<QByteArray> buffers {QByteArray(), QByteArray("RIFF\0\0\0\0WAV", 11), QByteArray("\0\0\0\0ftypmp4", 11),
        QByteArray("\x89PNG\r\n\x1a", 7), QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), QByteArray("%PD"),
        QByteArray("\0\0\0\x01"
                   "Bud",
            7)};
    for (const FileType &type : types) {
        const FileTypeImpl *object = FileTypeImpl::forSuffix(type.standardSuffix());
        for (const QByteArray &buffer : buffers)
            QVERIFY2(!object->identify(buffer), qPrintable(type.standardSuffix() + " " + buffer.toHex()));
    }
    // The MXF probes on every length of a header that would be accepted at full length.
    const QByteArray op1a = mxfHeader(186, 0x01, 0x01);
    const QByteArray atom = mxfHeader(187, 0x10, 0x00);
    for (int size = 0; size < 200; ++size) {
        // This constructor copies the prefix into an array of just that size, so the probe cannot
        // find the missing bytes behind it.
        QVERIFY(!FileTypeImpl::table().mxfop1a->identify(QByteArray(op1a.constData(), size)));
        QVERIFY(!FileTypeImpl::table().mxfopatom->identify(QByteArray(atom.constData(), size)));
    }
    // The full headers pass, which shows that the refusals above were due to the length and not to
    // a badly built header.
    QVERIFY(FileTypeImpl::table().mxfop1a->identify(op1a));
    QVERIFY(FileTypeImpl::table().mxfopatom->identify(atom));
}

void TestFileType::operationalPatterns_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("refined"); // what the generic MXF type refines to

    // As written by common muxers: a 16-byte key, a 4-byte length, the pack's numbers, the label.
    QTest::newRow("op1a") << mxfHeader(84, 0x01, 0x01) << "mxfop1a";
    QTest::newRow("op1b") << mxfHeader(84, 0x01, 0x02) << "mxfop1b";
    // For OP-Atom the item byte 0x10 is enough: this row has the package byte 0x03 and the next
    // one 0x00, and both are accepted.
    QTest::newRow("op-atom") << mxfHeader(84, 0x10, 0x03) << "mxfopatom";
    QTest::newRow("op-atom, 1 track") << mxfHeader(84, 0x10, 0x00) << "mxfopatom";
    // A valid header with a pattern that has no type of its own gives the null type, not the
    // generic mxf.
    QTest::newRow("op1c") << mxfHeader(84, 0x01, 0x03) << "";
    QTest::newRow("op2a") << mxfHeader(84, 0x02, 0x01) << "";
    QTest::newRow("sony custom") << mxfHeader(92, 0x40, 0x01, true) << "mxfopsonycustom";
    // The sony type needs both the eight leading zeros and the item byte 0x40. This row lacks the
    // item byte, the next one the zeros.
    QTest::newRow("sony header, op1a pattern") << mxfHeader(92, 0x01, 0x01, true) << "";
    QTest::newRow("plain header, sony pattern") << mxfHeader(84, 0x40, 0x01) << "";
    QTest::newRow("label first possible") << mxfHeader(16, 0x01, 0x01) << "mxfop1a";
    // The package byte is at 186 + 13 = 199, the last one in the buffer. One position later it
    // falls outside, and the type cannot be told from op1b.
    QTest::newRow("op1a label at 186") << mxfHeader(186, 0x01, 0x01) << "mxfop1a";
    QTest::newRow("op1a label at 187") << mxfHeader(187, 0x01, 0x01) << "";
    // OP-Atom does not need the package byte, so its label may start one byte later than that of
    // op1a: 187 + 12 = 199.
    QTest::newRow("op-atom label at 187") << mxfHeader(187, 0x10, 0x00) << "mxfopatom";
    QTest::newRow("op-atom label at 188") << mxfHeader(188, 0x10, 0x00) << "";
    // The label itself just fits, at 196 to 199, but neither of its pattern bytes does.
    QTest::newRow("label at 196") << mxfHeader(196, 0x10, 0x00) << "";
    // The limit is the same as for op1a, because the window of 200 bytes includes the eight
    // leading zeros.
    QTest::newRow("sony label at 186") << mxfHeader(186, 0x40, 0x01, true) << "mxfopsonycustom";
    QTest::newRow("sony label at 187") << mxfHeader(187, 0x40, 0x01, true) << "";

    QByteArray noLabel = mxfHeader(84, 0x01, 0x01);
    // Spoils the first byte of the only label, so the search reaches the end of the buffer without
    // a match.
    noLabel[84] = 0x07;
    QTest::newRow("no label") << noLabel << "";

    QByteArray wrongKey = mxfHeader(84, 0x01, 0x01);
    wrongKey[13] = 0x03; // a footer partition
    QTest::newRow("footer partition") << wrongKey << "";

    // Only the first label after the key decides.
    QByteArray decoy = mxfHeader(84, 0x01, 0x01);
    // The label at 40 has zeros at 52 and 53, which fit no pattern. The result is the null type,
    // even though the label at 84 says op1a.
    decoy.replace(40, 4, labelPrefix);
    QTest::newRow("earlier label decides") << decoy << "";
    // These are 40 + 12 and 40 + 13, the pattern bytes of the earlier label. With 1 and 2 it now
    // reads as op1b and overrules the op1a label at 84.
    decoy[52] = 0x01;
    decoy[53] = 0x02;
    QTest::newRow("earlier label with pattern bytes") << decoy << "mxfop1b";
}

void TestFileType::operationalPatterns()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QString, refined);

    const FileTypeImpl *mxf = FileTypeImpl::table().mxf;
    // The expected value is a qint16 because QCOMPARE wants the same type on both sides.
    QCOMPARE(mxf->refineBufferSize(), qint16(200));
    QCOMPARE(mxf->refineFromContent(buffer)->standardSuffix(), refined);

    // The first 16 bytes never show the pattern, nor does the null type, which reads 16 bytes.
    const QByteArray start = buffer.left(16);
    // Sixteen bytes end before any label can be read, even in the row with the label at 16, so
    // each pattern probe has to refuse them.
    for (const FileTypeImpl *pattern : mxf->moreSpecificTypes())
        QVERIFY(!pattern->identify(start));
    QVERIFY(FileTypeImpl::table().null->refineFromContent(start)->isNull());
}

void TestFileType::refineBuffer_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("refined");

    const QByteArray wav = padded(QByteArray("RIFF\x10\0\0\0WAVE", 12), 16);
    const QByteArray aifc = padded(QByteArray("FORM\0\0\0\x10"
                                              "AIFC",
                                       12),
        16);
    const QByteArray ps = padded(bytes({0x00, 0x00, 0x01, 0xba, 0x44}), 16);
    const QByteArray mov = padded(QByteArray("\0\0\0\x14"
                                             "ftypqt  ",
                                      12),
        16);
    const QByteArray m4v = padded(QByteArray("\0\0\0\x1c"
                                             "ftypM4V ",
                                      12),
        16);
    const QByteArray png = padded(bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}), 16);

    QTest::newRow("snd wav") << "snd" << wav << "wav";
    QTest::newRow("snd aifc") << "snd" << aifc << "aiff";
    // The candidates of "snd" are tried and none fits. The result is null, although the same bytes
    // are recognised under "mpg" in the next row.
    QTest::newRow("snd neither") << "snd" << ps << "";
    QTest::newRow("mpg ps") << "mpg" << ps << "mp2ps";
    QTest::newRow("m2v es") << "m2v" << padded(bytes({0, 0, 1, 0xb3}), 16) << "mp2raw";
    QTest::newRow("ts ts") << "ts" << padded(bytes({0x47, 0x40}), 16) << "mp2ts";
    QTest::newRow("m4v mp4") << "m4v" << m4v << "mp4";
    QTest::newRow("mts mov") << "mts" << mov << "mov";
    // The null type would recognise these bytes as wav. An ambiguous suffix narrows the search to
    // its own candidates, so here they count as unknown.
    QTest::newRow("mpg wav is none of its candidates") << "mpg" << wav << "";
    QTest::newRow("mpg png is none of its candidates") << "mpg" << png << "";
    // A type that is not ambiguous returns itself without looking at the buffer, here one with WAV
    // content.
    QTest::newRow("specific type answers itself") << "mov" << wav << "mov";
    QTest::newRow("unknown suffix answers itself") << "zzunk" << png << "zzunk";
    // The candidates keep their order: a program stream whose byte 4 is 0x47 is taken by the
    // transport-stream probe first.
    QTest::newRow("mpg ps with 0x47 at byte 4") << "mpg" << padded(bytes({0, 0, 1, 0xba, 0x47}), 16) << "mp2ts";
    QTest::newRow("null png") << "" << png << "png";
    QTest::newRow("null tiff") << "" << padded(bytes({'I', 'I', 42, 0}), 16) << "tiff";
    // The letter G is 0x47, the sync byte, and gif has no probe of its own that could claim the
    // buffer first.
    QTest::newRow("null gif is a transport stream") << "" << padded(QByteArray("GIF89a"), 16) << "mp2ts";
    QTest::newRow("null wav") << "" << wav << "wav";
    QTest::newRow("null pdf") << "" << padded(QByteArray("%PDF-1.7"), 16) << "pdf";
    QTest::newRow("null esindex") << "" << padded(QByteArray("ESIX"), 16) << "esindex";
    QTest::newRow("null nothing") << "" << QByteArray(16, '\x01') << "";
}

void TestFileType::refineBuffer()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, buffer);
    QFETCH(QString, refined);

    const FileTypeImpl *type = FileTypeImpl::forSuffix(suffix);
    // Holds for each suffix used in the rows, the empty one included; only the generic MXF type is
    // tested with more.
    QCOMPARE(type->refineBufferSize(), qint16(16));
    QCOMPARE(type->refineFromContent(buffer)->standardSuffix(), refined);
}

void TestFileType::nullTypeProbeOrder()
{
    // A WAV file whose size byte happens to be 0x47 also passes the transport-stream probe; the
    // null type tries every stronger probe first, so the answer is the same on every run.
    const QByteArray wav = padded(QByteArray("RIFF\x47\x10\0\0WAVEfmt ", 16), 16);
    QVERIFY(FileTypeImpl::table().mp2ts->identify(wav));
    QCOMPARE(FileTypeImpl::table().null->refineFromContent(wav), FileTypeImpl::table().wav);

    const QList<const FileTypeImpl *> candidates = FileTypeImpl::table().null->moreSpecificTypes();
    // The transport-stream probe needs just one matching byte and is the weakest, so it has to be
    // last. The next check makes sure it was moved there and not merely added a second time.
    QCOMPARE(candidates.last(), FileTypeImpl::table().mp2ts);
    QCOMPARE(candidates.count(FileTypeImpl::table().mp2ts), 1);
    // An ambiguous candidate would end the refinement with a type that itself needs refining.
    for (const FileTypeImpl *candidate : candidates)
        QVERIFY(!candidate->isAmbiguous());
    // A second call has to give the same list in the same order, or the type of a file could
    // change from call to call.
    QCOMPARE(candidates, FileTypeImpl::table().null->moreSpecificTypes());
    // The table's specific kinds, in table order, lead the list.
    QCOMPARE(candidates.first(), FileTypeImpl::table().aiff);
    QVERIFY(candidates.indexOf(FileTypeImpl::table().mov) < candidates.indexOf(FileTypeImpl::table().wav));
}

void TestFileType::ambiguousWithoutCandidates()
{
    MessageCapture capture;
    // Type objects are never destroyed: this one stays registered for the rest of the run.
    static const auto *type = new AmbiguousWithoutCandidates;
    // Compares with both suffixes to show that this object, unlike the duplicate in
    // registrationRule, really was registered.
    QCOMPARE(type->knownSuffixes(), (QStringList {"zzamb", "zzamb2"}));
    QCOMPARE(FileTypeImpl::forSuffix(QStringLiteral("zzamb2")), type);
    // It is found by suffix but left out of the specific types, which are the candidates of the
    // null type.
    QVERIFY(!FileTypeImpl::allSpecificTypes().contains(type));

    // The base class has no candidates to offer: it warns once, and the refinement ends at the
    // null type.
    QVERIFY(type->refineFromContent(QByteArray(16, 'x'))->isNull());
    QCOMPARE(capture.warnings(), QStringList {"FileTypeImpl::moreSpecificTypes not overridden for ambiguous type"});
}

void TestFileType::contentRefinement()
{
    MessageCapture capture;
    const auto path = [&](const char *name) { return m_dir.filePath(QString::fromLatin1(name)); };

    // A specific suffix is believed without opening the file (it does not even exist).
    QCOMPARE(FileType::fromPathOrContent(path("missing.mov")), FileType::mov());
    QCOMPARE(FileType::fromPathOrContent(path("missing.zzunk")).standardSuffix(), QStringLiteral("zzunk"));
    QVERIFY(capture.all().isEmpty());

    // The file is much longer than the 16 bytes needed; only its start decides.
    QVERIFY(writeFile(path("clip.mpg"), padded(bytes({0x00, 0x00, 0x01, 0xba, 0x44}), 2048, '\0')));
    QCOMPARE(FileType::fromInfoOrContent(QFileInfo(path("clip.mpg"))), FileType::mp2ps());
    QVERIFY(capture.all().isEmpty()); // no ambiguity warning either

    // An ambiguous suffix is resolved among its candidates only.
    QVERIFY(writeFile(path("doc.mpg"), padded(QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3"), 64)));
    QVERIFY(FileType::fromPathOrContent(path("doc.mpg")).isNull());
    // Taken as a copy, since the messages are checked one by one and the capture is cleared
    // afterwards.
    const QStringList debugs = capture.debugs();
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(debugs.size(), 2);
    QCOMPARE(debugs.at(0), QStringLiteral("unknown magic: \"doc.mpg\""));
    // The dump covers the 16 bytes that were read: 14 from the literal and two filler bytes. Bytes
    // that cannot be printed, such as 0a and e2, appear as dots on the right.
    QCOMPARE(debugs.at(1), QStringLiteral("00 - 25 50 44 46 2d 31 2e 34 0a 25 e2 e3 cf d3 78 78  %PDF-1.4.%....xx \n"));
    capture.clear();

    // Without a suffix, or with one that the lookup rejects, every specific type is tried.
    QVERIFY(writeFile(path("noext"), padded(QByteArray("%PDF-1.4"), 64)));
    QCOMPARE(FileType::fromPathOrContent(path("noext")), FileType::pdf());
    QCOMPARE(FileType::fromContentOnly(QFileInfo(path("noext"))), FileType::pdf());
    // The suffix has eleven characters, so the lookup gives the null type and the content decides.
    // No warning is expected on this way.
    QVERIFY(writeFile(path("picture.abcdefghijk"), padded(bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}), 64)));
    QCOMPARE(FileType::fromPathOrContent(path("picture.abcdefghijk")), FileType::png());
    // Content alone ignores a specific suffix.
    QVERIFY(writeFile(path("sound.jpg"), padded(QByteArray("RIFF\x10\0\0\0WAVE", 12), 64)));
    // The two calls differ on purpose: content alone sees the RIFF header, while the other call
    // believes "jpg" and does not read the file.
    QCOMPARE(FileType::fromContentOnly(QFileInfo(path("sound.jpg"))), FileType::wav());
    QCOMPARE(FileType::fromPathOrContent(path("sound.jpg")), FileType::jpeg());
    QVERIFY(capture.all().isEmpty());

    // Exactly the refining type's buffer size is enough.
    QVERIFY(writeFile(path("sixteen"), padded(QByteArray("ESIX"), 16)));
    QCOMPARE(FileType::fromContentOnly(QFileInfo(path("sixteen"))), FileType::esindex());
    // The file is exactly 200 bytes long, the size the generic MXF type reads; contentFileErrors
    // has the case of a shorter one.
    QVERIFY(writeFile(path("exact.mxf"), mxfHeader(84, 0x01, 0x01)));
    QCOMPARE(FileType::fromPathOrContent(path("exact.mxf")), FileType::mxfop1a());
    QVERIFY(capture.all().isEmpty());

    // An MXF file without suffix: 16 bytes cannot show the pattern.
    QVERIFY(writeFile(path("mxfnoext"), padded(mxfHeader(84, 0x01, 0x01), 4096, '\0')));
    QVERIFY(FileType::fromContentOnly(QFileInfo(path("mxfnoext"))).isNull());
    // value(0) gives an empty string if nothing was logged, so a missing message shows up as a
    // failed comparison and not as an access out of range.
    QCOMPARE(capture.debugs().value(0), QStringLiteral("unknown magic: \"mxfnoext\""));
}

void TestFileType::contentFileErrors()
{
    MessageCapture capture;
    const auto path = [&](const char *name) { return m_dir.filePath(QString::fromLatin1(name)); };

    // Ten bytes are fewer than the 16 that the null type reads, so no probe is tried.
    QVERIFY(writeFile(path("ten"), QByteArray(10, 'x')));
    QVERIFY(FileType::fromContentOnly(QFileInfo(path("ten"))).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: file is too small to be media: 10"});
    capture.clear();

    // The label at 84 and its pattern bytes at 96 and 97 are all present in 150 bytes, but the
    // file is refused because it cannot fill the 200 bytes the type asks for.
    QVERIFY(writeFile(path("short.mxf"), mxfHeader(84, 0x01, 0x01).left(150)));
    QVERIFY(FileType::fromPathOrContent(path("short.mxf")).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: file is too small to be media: 150"});
    capture.clear();

    QVERIFY(writeFile(path("empty.ts"), QByteArray()));
    QVERIFY(FileType::fromPathOrContent(path("empty.ts")).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: file is too small to be media: 0"});
    capture.clear();

    // Unlike missing.mov in contentRefinement, this suffix is ambiguous, so the file has to be
    // opened and its absence is noticed.
    const QString missing = path("missing.mxf");
    QVERIFY(FileType::fromPathOrContent(missing).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: could not open file: \"" + missing + "\""});
    capture.clear();

    // A folder can carry a media suffix too. It gets the same message as a file that cannot be
    // opened.
    const QString folder = path("folder.mpg");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(FileType::fromPathOrContent(folder).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: could not open file: \"" + folder + "\""});
    capture.clear();

    // A named pipe is not opened: the open would wait for a writer forever.
    const QString fifo = path("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(FileType::fromContentOnly(QFileInfo(fifo)).isNull());
    QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: could not open file: \"" + fifo + "\""});
    capture.clear();

    // Root may read files whatever their permission bits say, so the open would succeed and the
    // check below would fail.
    if (::geteuid() == 0) {
        qInfo("running as root: the unreadable-file case cannot be shown");
    } else {
        const QString locked = path("locked.mpg");
        QVERIFY(writeFile(locked, padded(bytes({0, 0, 1, 0xba}), 64)));
        // Leaves the owner write permission only. The temporary folder can still be cleaned up,
        // since deleting a file depends on the rights of its folder.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        QVERIFY(FileType::fromPathOrContent(locked).isNull());
        QCOMPARE(capture.warnings(), QStringList {"fileTypeFromContent: could not open file: \"" + locked + "\""});
    }
}

void TestFileType::realFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refined");

    QTest::newRow("mxf op1a") << "op1a"
                              << "clip.mxf"
                              << "mxfop1a";
    // The name has several dots, as files on camera cards do; only the last part is the suffix.
    QTest::newRow("mxf op-atom") << "opatom"
                                 << "C0001A01.ABCD.mxf"
                                 << "mxfopatom";
    QTest::newRow("ts as .ts") << "ts"
                               << "clip.ts"
                               << "mp2ts";
    QTest::newRow("ts as .m2ts") << "ts"
                                 << "clip.m2ts"
                                 << "mp2ts";
    QTest::newRow("ps as .mpg") << "ps"
                                << "clip.mpg"
                                << "mp2ps";
    // "vob" is a specific suffix, so the answer stays vob, although the same stream under .mpg is
    // refined to mp2ps.
    QTest::newRow("ps as .vob") << "ps"
                                << "clip.vob"
                                << "vob";
    QTest::newRow("es as .m2v") << "es"
                                << "clip.m2v"
                                << "mp2raw";
    QTest::newRow("mp4 brand mp42 as .m4v") << "mp42"
                                            << "clip.m4v"
                                            << "mp4";
    // The suffix calls for a look at the content, and the isom brand passes none of the
    // candidates' probes. Under .mp4, in the next row, the suffix is believed.
    QTest::newRow("mp4 brand isom as .mpg") << "isom"
                                            << "clip.mpg"
                                            << "";
    QTest::newRow("mp4 brand isom as .mp4") << "isom"
                                            << "clip.mp4"
                                            << "mp4";
    QTest::newRow("mov as .mpeg") << "mov"
                                  << "clip.mpeg"
                                  << "mov";
    QTest::newRow("wav as .snd") << "wav"
                                 << "clip.snd"
                                 << "wav";
    QTest::newRow("aiff as .snd") << "aiff"
                                  << "clip.snd"
                                  << "aiff";
    // Without a suffix only 16 bytes are read, too few to reach the label, so even a real MXF file
    // stays unknown.
    QTest::newRow("mxf without suffix") << "op1a"
                                        << "clip"
                                        << "";
    QTest::newRow("ts without suffix") << "ts"
                                       << "clip"
                                       << "mp2ts";
    QTest::newRow("ps without suffix") << "ps"
                                       << "clip"
                                       << "mp2ps";
    QTest::newRow("mp4 without suffix") << "mp42"
                                        << "clip"
                                        << "mp4";
    QTest::newRow("mov without suffix") << "mov"
                                        << "clip"
                                        << "mov";
    QTest::newRow("wav without suffix") << "wav"
                                        << "clip"
                                        << "wav";
    QTest::newRow("aiff without suffix") << "aiff"
                                         << "clip"
                                         << "aiff";
}

void TestFileType::realFiles()
{
    // A missing ffmpeg skips the row, while an ffmpeg that is present but failed makes it fail, so
    // a broken setup does not pass unnoticed.
    if (m_ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed (scripts/setup installs it): the real-file cases need it");
    if (!m_ffmpegError.isEmpty())
        QFAIL(qPrintable(m_ffmpegError));

    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, refined);

    // Each row gets a folder of its own, because several rows use the same name, such as "clip",
    // and QFile::copy does not overwrite an existing file.
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("real-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("ffmpeg-") + fixture), path));
    QCOMPARE(FileType::fromPathOrContent(path).standardSuffix(), refined);
}

void TestFileType::looksLikeAudioMXF_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("audio");

    QTest::newRow("card video") << "C0001V01.ABCD.mxf" << false;
    QTest::newRow("card audio") << "C0001A01.ABCD.mxf" << true;
    // The two characters after the letter may be hex digits, and the letter may be lower case.
    QTest::newRow("card audio, hex track") << "C0001aFF.x.mxf" << true;
    // The name contains both "A01." and "V0F."; the video mark wins.
    QTest::newRow("video rule first") << "CLIPA01.V0F.x.mxf" << false;
    QTest::newRow("plain") << "CLIP.mxf" << false;
    // The suffix has to be lower-case here, unlike in the type lookup, where "MXF" is accepted.
    QTest::newRow("upper-case suffix") << "CLIPA01.MXF" << false;
    // Also accepted is an A with one or two digits directly before .mxf; the row with three digits
    // is refused.
    QTest::newRow("A and digits") << "CLIPA1.mxf" << true;
    QTest::newRow("A and two digits") << "CLIPa12.mxf" << true;
    QTest::newRow("A and three digits") << "CLIPA123.mxf" << false;
    QTest::newRow("A, digit, dot, more") << "A1.take.mxf" << true;
    QTest::newRow("nothing before the hex pair") << "V01.x.mxf" << false;
    QTest::newRow("not an mxf") << "C0001A01.ABCD.mov" << false;
}

void TestFileType::looksLikeAudioMXF()
{
    QFETCH(QString, name);
    QFETCH(bool, audio);
    // The folder's name does not count.
    QCOMPARE(::looksLikeAudioMXF(QFileInfo(QStringLiteral("/cards/A01.x.mxf/") + name)), audio);
}

void TestFileType::looksLikeAVideoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("mxf") << "x.mxf" << true << none;
    // The type is media, but a name marked as audio MXF is taken out again. Plain audio such as
    // wav and mp3 does count, as the rows below show.
    QTest::newRow("mxf audio") << "C0001A01.ABCD.mxf" << false << none;
    QTest::newRow("op1a audio name") << "CLIPA1.mxfop1a" << true << none; // the name must end in .mxf
    QTest::newRow("wav") << "x.wav" << true << none;
    QTest::newRow("mp3") << "x.mp3" << true << none;
    // The function goes through fromSuffix, so an ambiguous suffix is warned about, yet it still
    // counts as video because the type is media.
    QTest::newRow("mpg") << "x.mpg" << true
                         << QStringList {"FileType::fromSuffix: used with ambiguous extension: \"mpg\""};
    QTest::newRow("jpg") << "x.jpg" << false << none;
    QTest::newRow("pdf") << "x.pdf" << false << none;
    QTest::newRow("unknown") << "x.zzunk" << false << none;
    QTest::newRow("no suffix") << "x" << false
                               << QStringList {"FileType::fromSuffix: used with ambiguous extension: \"\""};
}

void TestFileType::looksLikeAVideoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, video);
    QFETCH(QStringList, warnings);

    // Created before the call, so the warnings compared below are those of this row alone.
    MessageCapture capture;
    QCOMPARE(::looksLikeAVideoFile(QFileInfo(name)), video);
    QCOMPARE(capture.warnings(), warnings);
}

// Runs the cases with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFileType)
#include "tst_filetype.moc"
