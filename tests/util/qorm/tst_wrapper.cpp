#include "util/qorm/Wrapper.h"

#include <QtTest>

using Qorm::Wrapper;

Q_DECLARE_METATYPE(Qorm::Wrapper)

class TestWrapper : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void outOfRange();
    void parse_data();
    void parse();
    void namesReadBack_data();
    void namesReadBack();
    void extensionsKeepDuplicates();
};

void TestWrapper::names_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<QString>("extension");

    QTest::newRow("Other") << 0 << "Other"
                           << "unknown"
                           << "unknown";
    QTest::newRow("AVI") << 1 << "AVI"
                         << "avi"
                         << "avi";
    QTest::newRow("MXFOpAtom") << 2 << "MXF OpAtom"
                               << "mxfopatom"
                               << "mxf";
    QTest::newRow("QuickTime") << 3 << "QuickTime"
                               << "mov"
                               << "mov";
    QTest::newRow("MP4") << 4 << "MP4"
                         << "mp4"
                         << "mp4";
    QTest::newRow("Universal") << 5 << "Universal"
                               << "universal"
                               << "unknown";
    QTest::newRow("MTS") << 6 << "MTS"
                         << "mts"
                         << "mts";
    QTest::newRow("NoWrapper") << 7 << "NoWrapper"
                               << "nowrapper"
                               << "unknown";
    QTest::newRow("MXFOp1a") << 8 << "MXF Op1a"
                             << "mxfop1a"
                             << "mxf";
    QTest::newRow("MXF") << 9 << "MXF"
                         << "mxf"
                         << "mxf";
    QTest::newRow("WAV") << 10 << "WAV"
                         << "wav"
                         << "wav";
    QTest::newRow("MatroxOutput") << 11 << "MatroxOutput"
                                  << "matroxoutput"
                                  << "unknown";
    QTest::newRow("R3D") << 12 << "R3D"
                         << "r3d"
                         << "r3d";
}

void TestWrapper::names()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(QString, internalName);
    QFETCH(QString, extension);

    const auto wrapper = static_cast<Wrapper>(value);
    QCOMPARE(Qorm::wrapperToName(wrapper), name);
    QCOMPARE(Qorm::wrapperToInternalName(wrapper), internalName);
    QCOMPARE(Qorm::extension(wrapper), extension);
}

void TestWrapper::outOfRange()
{
    for (int value : {13, -1, 1000}) {
        const auto wrapper = static_cast<Wrapper>(value);
        QCOMPARE(Qorm::wrapperToName(wrapper), QStringLiteral("Other"));
        QCOMPARE(Qorm::wrapperToInternalName(wrapper), QStringLiteral("other"));
        QCOMPARE(Qorm::extension(wrapper), QStringLiteral("unknown"));
    }
}

void TestWrapper::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Wrapper>("expected");

    QTest::newRow("QuickTime") << "QuickTime" << Qorm::QuickTime;
    QTest::newRow("FCP") << "FCP" << Qorm::QuickTime;
    QTest::newRow("MOV") << "MOV" << Qorm::QuickTime;
    QTest::newRow("Avid") << "Avid" << Qorm::MXFOpAtom;
    QTest::newRow("mc") << "mc" << Qorm::MXFOpAtom;
    QTest::newRow("MXF reads as OP-Atom") << "MXF" << Qorm::MXFOpAtom;
    QTest::newRow("MXF Op1a") << "MXF Op1a" << Qorm::MXFOp1a;
    QTest::newRow("op1a inside") << "xxOP1Ayy" << Qorm::MXFOp1a;
    QTest::newRow("opatom wins over op1a") << "op1a-opatom" << Qorm::MXFOpAtom;
    QTest::newRow("uni") << "uni" << Qorm::Universal;
    QTest::newRow("No") << "No" << Qorm::NoWrapper;
    QTest::newRow("empty") << "" << Qorm::Other;
    QTest::newRow("unknown") << "unknown" << Qorm::Other;
    QTest::newRow("avi with blank") << "avi " << Qorm::Other;
    QTest::newRow("Wav") << "Wav" << Qorm::WAV;
}

void TestWrapper::parse()
{
    QFETCH(QString, text);
    QFETCH(Wrapper, expected);
    QCOMPARE(Qorm::wrapperFromInternalName(text), expected);
}

void TestWrapper::namesReadBack_data()
{
    QTest::addColumn<int>("value");
    for (int value = 0; value <= 12; ++value)
        QTest::newRow(qPrintable(Qorm::wrapperToName(static_cast<Wrapper>(value)))) << value;
}

// Every internal and display name reads back as its wrapper, in any case; "mxf" is the
// one exception and reads as OP-Atom.
void TestWrapper::namesReadBack()
{
    QFETCH(int, value);
    const auto wrapper = static_cast<Wrapper>(value);
    const Wrapper expected = wrapper == Qorm::MXF ? Qorm::MXFOpAtom : wrapper;
    for (const QString &name : {Qorm::wrapperToName(wrapper), Qorm::wrapperToInternalName(wrapper)}) {
        QCOMPARE(Qorm::wrapperFromInternalName(name), expected);
        QCOMPARE(Qorm::wrapperFromInternalName(name.toUpper()), expected);
    }
}

void TestWrapper::extensionsKeepDuplicates()
{
    QVERIFY(Qorm::extensions({}).isEmpty());

    QStringList result = Qorm::extensions({Qorm::MXFOpAtom, Qorm::MXFOp1a, Qorm::WAV});
    result.sort();
    QCOMPARE(result, (QStringList {"mxf", "mxf", "wav"}));
}

QTEST_GUILESS_MAIN(TestWrapper)
#include "tst_wrapper.moc"
