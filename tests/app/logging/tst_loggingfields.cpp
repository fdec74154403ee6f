/*
 * Checks the strip of labels and frames that Logging::Fields builds inside a host widget given to
 * it. The tests pass a null first argument, so the strip is seen in its starting state: laid out,
 * empty and hidden. They also pin the division of ownership: the widgets belong to the host and
 * outlive the Fields object, and a host that already has a name keeps it.
 */
#include "app/logging/Fields.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

class TestLoggingFields : public QObject
{
    Q_OBJECT

private slots:
    void formStartsHidden();
    void hostNameKept();
    void destroyingFieldsLeavesWidgetsWithHost();
};

void TestLoggingFields::formStartsHidden()
{
    QWidget host;
    Logging::Fields fields(nullptr, &host);
    // The host must be shown before visibility is checked: isVisible() is false for any child of a
    // hidden parent, so without this the checks below would pass even if the children were never
    // hidden.
    host.show();

    // The host was created without a name and takes the form's; hostNameKept() covers the other
    // case.
    QCOMPARE(host.objectName(), QStringLiteral("LoggingFields"));
    QCOMPARE(host.size(), QSize(589, 42));
    auto *row = qobject_cast<QHBoxLayout *>(host.layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
    // Labels, frames and spacers left to right.
    QCOMPARE(row->count(), 6);
    // The tests look widgets up by object name, so the names are part of what is fixed here, as is
    // their order.
    QCOMPARE(row->itemAt(0)->widget()->objectName(), QStringLiteral("label_source"));
    QCOMPARE(row->itemAt(1)->widget()->objectName(), QStringLiteral("frame_source"));
    QVERIFY(row->itemAt(2)->spacerItem());
    QCOMPARE(row->itemAt(3)->widget()->objectName(), QStringLiteral("label_tape"));
    QCOMPARE(row->itemAt(4)->widget()->objectName(), QStringLiteral("frame_tape"));
    // The last item is the stretching spacer, which takes the spare width and keeps the fields to
    // the left.
    QCOMPARE(row->itemAt(5)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    QCOMPARE(host.findChild<QLabel *>(QStringLiteral("label_source"))->text(), QStringLiteral("Source:"));
    QCOMPARE(host.findChild<QLabel *>(QStringLiteral("label_tape"))->text(), QStringLiteral("Tape"));
    for (const char *name : {"frame_source", "frame_tape"}) {
        auto *frame = host.findChild<QFrame *>(QLatin1String(name));
        QVERIFY(frame);
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
        // A dynamic property, not a C++ one: a misspelt name would give an invalid value and an
        // empty string here rather than a build error.
        QCOMPARE(frame->property("qorm-frame").toString(), QStringLiteral("sunken-field"));
        QCOMPARE(frame->layout()->contentsMargins(), QMargins(4, 2, 4, 2));
    }
    // The two value labels inside the frames are checked too, not just the items of the row.
    for (const char *name : {"label_source", "frame_source", "source", "label_tape", "frame_tape", "tape"}) {
        auto *widget = host.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget, name);
        QVERIFY2(!widget->isVisible(), name);
    }
    auto *source = host.findChild<QLabel *>(QStringLiteral("source"));
    QVERIFY(source->text().isEmpty());
    // The label is empty, so without a minimum width it would have next to no width of its own.
    QCOMPARE(source->minimumWidth(), 75);
}

void TestLoggingFields::hostNameKept()
{
    QWidget host;
    host.setObjectName(QStringLiteral("sourceStrip"));
    Logging::Fields fields(nullptr, &host);
    QCOMPARE(host.objectName(), QStringLiteral("sourceStrip"));
}

void TestLoggingFields::destroyingFieldsLeavesWidgetsWithHost()
{
    QWidget host;
    // A QPointer turns null when its label is deleted, so the check after the block can tell a
    // surviving label from a dangling address.
    QPointer<QLabel> tape;
    {
        Logging::Fields fields(nullptr, &host);
        tape = host.findChild<QLabel *>(QStringLiteral("tape"));
    }
    // Fields is gone here while the host still lives. The label must remain and be usable, which
    // means the destructor did not delete it.
    QVERIFY(tape);
    tape->setText(QStringLiteral("A001"));
    QCOMPARE(tape->text(), QStringLiteral("A001"));
}

QTEST_MAIN(TestLoggingFields)
#include "tst_loggingfields.moc"
