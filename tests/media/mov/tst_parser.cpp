/*
 * Checks how Mov::Parser turns bytes into a sequence of atoms, and how AtomType and Atom behave on
 * their own. Most tests build a level in memory, walk it with firstAtom() and nextAtom() until a
 * null atom comes back, and compare the result as short strings such as "skip@8+3". A null atom
 * ends a walk whether the level is finished or damaged, so the captured warnings are what tells
 * the two apart. Nested levels are reached by giving contentsReader() of one parser to a new
 * parser; positions stay absolute in the device throughout.
 */
#include "media/mov/Parser.h"

#include "AtomBytes.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QBuffer>
#include <QtTest>

using namespace AtomBytes;
using Mov::Atom;
using Mov::AtomType;
using Mov::Parser;

namespace {

// An atom as the tests write it: type, content start and content size.
QString describe(const Atom &atom)
{
    return QString("%1@%2+%3").arg(atom.type().toString()).arg(atom.contentStart()).arg(atom.contentSize());
}

// The atoms of one level, walked the way every reader walks them.
QStringList walk(Parser &parser)
{
    // An invalid atom from either call ends the loop, so a level with a bad header yields the
    // atoms before it rather than nothing.
    QStringList found;
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom())
        found << describe(atom);
    return found;
}

QStringList walk(const QByteArray &bytes, bool nullIsLegalTerminator = false)
{
    // The parser is given a pointer to the device inside this object, so the buffer has to be
    // declared first and outlive the walk.
    BufferDevice buffer(bytes);
    Parser parser(&buffer.buffer);
    parser.setNullIsLegalTerminator(nullIsLegalTerminator);
    return walk(parser);
}

// A small movie-like tree: containers, tables, a 64-bit size and zero filler.
QByteArray sampleTree()
{
    // Built from the inside out, because each atom's size field has to count the finished bytes of
    // its children.
    const QByteArray stbl = atom(
        "stbl", atom("stts", table({{3, 10}})) + atom("stsz", stsz(0, 3, {5, 6, 7})) + atom("stco", table({{64}})));
    const QByteArray minf = atom("minf", atom("vmhd", full(0, 1) + QByteArray(8, '\0')) + stbl);
    const QByteArray trak = atom("trak", atom("tkhd", full() + QByteArray(80, '\1')) + atom("mdia", minf));
    // ftyp takes bytes 0 to 16, the zero word runs to 20, and mdat has a 16-byte header and 18
    // content bytes up to 54. So moov is described as "moov@62" plus its size. The empty udta
    // gives the walk a level with no bytes at all.
    return atom("ftyp", "qt  " + be32(0x200)) + be32(0) + largeAtom("mdat", QByteArray(18, 'x'))
        + atom("moov", atom("mvhd", full() + QByteArray(96, '\2')) + trak + atom("udta", QByteArray()));
}

// Types whose contents are themselves atoms. walkTree() treats any other type as a leaf, since its
// payload would be misread as headers; a new container in sampleTree() must be listed here too.
const QList<QByteArray> Containers = {"moov", "trak", "mdia", "minf", "stbl", "udta"};

// Walks every level of the tree below the reader's section, recording each atom with its depth;
// checks that each level's headers were read from inside that level only.
void walkTree(RecordingDevice &device, const Binary::Reader &level, int depth, QStringList &found)
{
    Parser parser(level);
    QList<Atom> atoms;
    // Forgets the reads of the levels walked before. The whole level is then collected before
    // descending, because a child's reads and its own clear() would otherwise mix with the record
    // checked below.
    device.clear();
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom())
        atoms << atom;
    QVERIFY2(device.readOnlyWithin(level.section().start(), level.section().end()),
        qPrintable(QString("level at %1 read outside itself").arg(level.section().start())));
    for (const Atom &atom : atoms) {
        // One space per depth is part of the recorded string, so an atom found at the wrong level
        // does not match.
        found << QString(depth, ' ') + describe(atom);
        const Binary::Reader contents = parser.contentsReader(atom);
        // Checks the contents reader for leaves too, where an atom may claim more bytes than its
        // level has.
        QVERIFY(contents.section().start() >= level.section().start());
        QVERIFY(contents.section().end() <= level.section().end());
        if (Containers.contains(atom.type().bytes()))
            walkTree(device, contents, depth + 1, found);
    }
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which runs once per row.
class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void atomTypes_data();
    void atomTypes();
    void atomTypeOrder();
    void nullAtom();
    void debugForms();
    void headers_data();
    void headers();
    void nullTerminator();
    void longerThanParent();
    void contentsBetweenSteps();
    void contentsReaderCovers();
    void restartsAtFirst();
    void longZeroRuns();
    void truncatedTree();
};

void TestParser::atomTypes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    QTest::newRow("moov") << QByteArray("moov") << true << "moov";
    // Trailing zero bytes are dropped from the text only; bytes() still has to return all four.
    QTest::newRow("one letter") << QByteArray::fromHex("6d000000") << true << "m";
    // Four zero bytes make a valid type, which is different from the null type shown as "[null]".
    QTest::newRow("zero bytes") << QByteArray(4, '\0') << true << "";
    // The byte 0xA9 is not valid UTF-8 on its own, so the expected text is decoded as Latin-1.
    QTest::newRow("user data") << QByteArray::fromHex("a96e616d") << true << QString::fromLatin1("\xa9nam");
    QTest::newRow("three bytes") << QByteArray("moo") << false << "[null]";
    QTest::newRow("five bytes") << QByteArray("moovs") << false << "[null]";
    QTest::newRow("empty") << QByteArray() << false << "[null]";
}

void TestParser::atomTypes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);

    // Has to exist before the type is constructed, as the constructor is what warns. For "moo" the
    // expected message ends in "6d6f6f", the hex form of the rejected bytes.
    MessageCapture capture;
    const AtomType type(bytes);
    QCOMPARE(type.isValid(), valid);
    QCOMPARE(type.isNull(), !valid);
    QCOMPARE(type.toString(), text);
    QCOMPARE(type.bytes(), valid ? bytes : QByteArray());
    QCOMPARE(capture.warnings(),
        valid ? QStringList() : QStringList {QString("Mov::AtomType: bad type \"%1\"").arg(QString(bytes.toHex()))});
}

void TestParser::atomTypeOrder()
{
    const AtomType null;
    const AtomType moov("moov");
    const AtomType userData(QByteArray::fromHex("a96e616d"));
    QVERIFY(null == AtomType());
    QVERIFY(moov == AtomType(QByteArray("moov")));
    QVERIFY(moov != AtomType("mooV"));
    QVERIFY(null != moov);
    // Bytes compare unsigned: 0xA9 after every ASCII letter; the null type first.
    QVERIFY(null < moov);
    QVERIFY(!(moov < null));
    // 0xA9 is 169, above 109 for 'm' and 122 for 'z'. Compared as signed char it would be -87, and
    // this check and the next would fail.
    QVERIFY(moov < userData);
    QVERIFY(AtomType("zzzz") < userData);
    QVERIFY(AtomType("abcd") < AtomType("abce"));
    // A type must not sort before itself: sorted containers and sorting algorithms rely on a
    // strict order.
    QVERIFY(!(moov < moov));
}

void TestParser::nullAtom()
{
    MessageCapture capture;
    // A null type overrides the other arguments: the start 5 and size 6 are dropped, so a null
    // atom never carries a range.
    const Atom atom(AtomType(), 5, 6);
    QVERIFY(atom.isNull());
    QCOMPARE(atom.contentStart(), 0);
    QCOMPARE(atom.contentSize(), 0);
    QCOMPARE(capture.warnings(), QStringList {"Mov::Atom: constructed with null type"});

    const Atom none;
    QVERIFY(none.isNull());
    QVERIFY(!none.isValid());
}

void TestParser::debugForms()
{
    MessageCapture capture;
    qWarning() << AtomType("moov") << AtomType();
    qWarning() << Atom(AtomType("stts"), 1024, 16);
    // The inner parentheses keep the comma between the strings from splitting the QCOMPARE macro's
    // arguments. The same is done wherever a list has several entries.
    QCOMPARE(capture.warnings(), (QStringList {"\"moov\" \"[null]\"", "\"stts\" content start 1024 size 16"}));
}

void TestParser::headers_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<QStringList>("atoms");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray free8 = be32(8) + "free";
    // Eleven bytes: a 4-byte size, a 4-byte type and 3 of content. After it the next header starts
    // at 11, so a plain atom there has its contents at 19.
    const QByteArray skip = atom("skip", "abc");
    QTest::newRow("empty") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("size 8, then another") << free8 + skip << QStringList {"free@8+0", "skip@16+3"} << QStringList();
    QTest::newRow("size 1, extended 17") << largeAtom("wide", "z") + skip << QStringList {"wide@16+1", "skip@25+3"}
                                         << QStringList();
    // A plain size of 8 is accepted as an empty atom, but an extended size equal to its own
    // 16-byte header is refused. The walk stops there, so the following skip is not found.
    QTest::newRow("size 1, extended 16") << largeAtom("wide", "", 16) + skip << QStringList()
                                         << QStringList {"Mov::Parser: bad extended size 16"};
    QTest::newRow("size 1, extended 0") << largeAtom("wide", "", 0) << QStringList()
                                        << QStringList {"Mov::Parser: bad extended size 0"};
    QTest::newRow("size 1, extended negative")
        << be32(1) + "wide" + be64(quint64(-20)) << QStringList() << QStringList {"Mov::Parser: bad extended size -20"};
    // A size counts its own 8-byte header, so 2 to 7 are impossible, while 0 and 1 have meanings
    // of their own. The atom before the bad one is still returned.
    for (int size = 2; size <= 7; ++size) {
        QTest::addRow("size %d", size) << skip + be32(quint32(size)) + "oops" + QByteArray(8, 'p')
                                       << QStringList {"skip@8+3"}
                                       << QStringList {QString("Mov::Parser: bad size %1").arg(size)};
    }
    QTest::newRow("two zero words") << be32(0) + be32(0) + skip << QStringList {"skip@16+3"} << QStringList();
    // Zero words are stepped over four bytes at a time: 11 + 4 puts the second header at 15 and
    // its contents at 23.
    QTest::newRow("zero words between") << skip + be32(0) + skip << QStringList {"skip@8+3", "skip@23+3"}
                                        << QStringList();
    // A level that ends exactly after an atom gives no warning; one that runs out while a header
    // is still being looked for does.
    QTest::newRow("zero words to the end")
        << skip + QByteArray(12, '\0') << QStringList {"skip@8+3"} << QStringList {"Reader: at end of section"};
    QTest::newRow("zero words, two bytes left")
        << skip + QByteArray(6, '\0') << QStringList {"skip@8+3"} << QStringList {"Reader: at end of section"};
    QTest::newRow("zero word, then size 1")
        << be32(0) + largeAtom("wide", "zz") << QStringList {"wide@20+2"} << QStringList();
    // A partial last atom is returned as it claims; the walk ends after it.
    QTest::newRow("last atom runs past the end")
        << skip + be32(100) + "mdat" + "data" << QStringList {"skip@8+3", "mdat@19+92"} << QStringList();
    // The header starts at 11, so adding the claimed size exceeds what qint64 can hold. The end
    // must not wrap around to a position inside the level, where the walk would go on.
    QTest::newRow("extended size past every limit")
        << skip + largeAtom("mdat", "data", std::numeric_limits<qint64>::max()) + skip
        << QStringList {QString("skip@8+3"), QString("mdat@27+%1").arg(std::numeric_limits<qint64>::max() - 16)}
        << QStringList();
    QTest::newRow("only three bytes for the type")
        << skip + be32(8) + "mdi" << QStringList {"skip@8+3"} << QStringList {"Reader: at end of section"};
    QTest::newRow("size alone") << skip + be32(8) << QStringList {"skip@8+3"}
                                << QStringList {"Reader: at end of section"};
    QTest::newRow("two size bytes") << skip + be16(8) << QStringList {"skip@8+3"}
                                    << QStringList {"Reader: at end of section"};
    // Only four of the eight bytes of the extended size are there, so the atom is not returned
    // even though its type is complete.
    QTest::newRow("extended size cut short")
        << skip + be32(1) + "wide" + be32(0) << QStringList {"skip@8+3"} << QStringList {"Reader: at end of section"};
}

void TestParser::headers()
{
    QFETCH(QByteArray, level);
    QFETCH(QStringList, atoms);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    QCOMPARE(walk(level), atoms);
    QCOMPARE(capture.warnings(), warnings);
}

void TestParser::nullTerminator()
{
    const QByteArray skip = atom("skip", "abc");
    const QByteArray level = skip + be32(0) + be32(0) + skip;
    // By default the 8 zero bytes are filler: 11 + 8 + 8 gives 27. With the flag set, the first
    // zero word ends the level and the second skip is out of reach.
    QCOMPARE(walk(level, false), (QStringList {"skip@8+3", "skip@27+3"}));
    QCOMPARE(walk(level, true), QStringList {"skip@8+3"});
    // The flag applies to firstAtom() as well, so a leading zero word makes the level empty.
    QCOMPARE(walk(be32(0) + skip, true), QStringList());
}

void TestParser::longerThanParent()
{
    // A child that claims more than its parent holds: returned as claimed, its contents cut to
    // the parent's end; the parent's next sibling is still found.
    const QByteArray child = be32(100) + "stts" + QByteArray(8, 's');
    const QByteArray level = atom("stbl", child) + atom("free", "after");
    BufferDevice buffer(level);
    Parser top(&buffer.buffer);
    const Atom stbl = top.firstAtom();
    QCOMPARE(describe(stbl), QString("stbl@8+16"));

    MessageCapture capture;
    Parser inner(top.contentsReader(stbl));
    const Atom stts = inner.firstAtom();
    QCOMPARE(describe(stts), QString("stts@16+92"));
    const Binary::Reader contents = inner.contentsReader(stts);
    QCOMPARE(contents.section(), Binary::Section(16, 8));
    // The claimed end is 16 + 92 = 108 and the parent ends at 24, which leaves the 8 bytes from
    // 16.
    QCOMPARE(capture.warnings(), QStringList {"Binary::Reader::createSubReader: end is after parent end 108 24"});
    QVERIFY(inner.nextAtom().isNull());
    // The outer parser steps by the size of stbl, 24 bytes in all, so the child's false claim of
    // 100 has no effect on it.
    QCOMPARE(describe(top.nextAtom()), QString("free@32+5"));
}

void TestParser::contentsBetweenSteps()
{
    // Reading a child's contents moves the shared device; the walk does not notice.
    const QByteArray level = atom("aaaa", "0123456789") + atom("bbbb", "xyz") + atom("cccc", "");
    BufferDevice buffer(level);
    Parser parser(&buffer.buffer);
    QStringList seen;
    for (Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        Binary::Reader contents = parser.contentsReader(atom);
        seen << describe(atom) + "=" + QString::fromLatin1(contents.readBytes(contents.size()));
        // Moves the device to the worst place: a parser that trusted the device's position would
        // read aaaa again and never finish.
        buffer.buffer.seek(0);
    }
    QCOMPARE(seen, (QStringList {"aaaa@8+10=0123456789", "bbbb@26+3=xyz", "cccc@37+0="}));
}

void TestParser::contentsReaderCovers()
{
    BufferDevice buffer(QByteArray("pad!") + atom("outr", atom("innr", "abc")));
    // The section covers the 19 bytes of outr after the padding. Its contents are expected at 12,
    // not 8, because positions count from the start of the device and not of the section.
    Parser top(Binary::Reader::bigEndian(&buffer.buffer).subReader(4, 19));
    const Atom outer = top.firstAtom();
    QCOMPARE(describe(outer), QString("outr@12+11"));
    Binary::Reader contents = top.contentsReader(outer);
    QCOMPARE(contents.section(), Binary::Section(12, 11));
    QCOMPARE(contents.absolutePos(), 12);
    Parser inner(contents);
    const Atom innr = inner.firstAtom();
    QCOMPARE(describe(innr), QString("innr@20+3"));
    QCOMPARE(inner.contentsReader(innr).readBytes(3), QByteArray("abc"));
}

void TestParser::restartsAtFirst()
{
    BufferDevice buffer(atom("aaaa", "1") + atom("bbbb", "2"));
    Parser parser(&buffer.buffer);
    QCOMPARE(walk(parser), (QStringList {"aaaa@8+1", "bbbb@17+1"}));
    // The first walk left the parser at the end of the level; firstAtom() has to go back to the
    // start by itself.
    QCOMPARE(walk(parser), (QStringList {"aaaa@8+1", "bbbb@17+1"}));
}

void TestParser::longZeroRuns()
{
    // Preallocated, not yet written space: a megabyte of zero words between two atoms, and at
    // a level's end.
    const QByteArray skip = atom("skip", "abc");
    // That is 262144 zero words to skip in one step of the walk, so handling each word by a nested
    // call could exhaust the stack.
    const QByteArray zeros(1 << 20, '\0');
    QCOMPARE(walk(skip + zeros + skip), (QStringList {"skip@8+3", QString("skip@%1+3").arg(11 + zeros.size() + 8)}));
    MessageCapture capture;
    QCOMPARE(walk(skip + zeros), QStringList {"skip@8+3"});
    // Two bytes remain after the zeros, too few for another size word, and must not be taken for
    // an atom.
    QCOMPARE(walk(skip + zeros + "mo"), QStringList {"skip@8+3"});
}

void TestParser::truncatedTree()
{
    // Cut after every byte: each level's headers are read from inside the level only, every
    // contents reader stays inside its parent, and the atoms whose headers are whole are those
    // of the whole tree, with the sizes they claim.
    const QByteArray tree = sampleTree();
    QStringList whole;
    {
        RecordingDevice device(tree);
        walkTree(device, Binary::Reader::bigEndian(&device), 0, whole);
    }
    QCOMPARE(whole.size(), 14);

    // Absorbs the warnings that cut headers and shortened contents produce; their texts are not
    // compared here.
    MessageCapture capture;
    for (int cut = 0; cut <= tree.size(); ++cut) {
        RecordingDevice device(tree.left(cut));
        QStringList found;
        walkTree(device, Binary::Reader::bigEndian(&device), 0, found);
        // A failed QVERIFY in walkTree() returns only from that call, so the loop has to ask for
        // the failure itself, and adds the cut that caused it.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("cut at %1").arg(cut)));
        // Claimed sizes are part of the string: a cut at 40 leaves 4 bytes of mdat's contents, yet
        // it must still read "mdat@36+18".
        for (const QString &atom : found)
            QVERIFY2(whole.contains(atom), qPrintable(QString("cut at %1 found %2").arg(cut).arg(atom)));
        // Shorter cuts are checked for unexpected atoms only; that none is missing, and the order,
        // is checked on the full tree.
        if (cut == tree.size())
            QCOMPARE(found, whole);
    }
}

// Provides a main() without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestParser)
#include "tst_parser.moc"
