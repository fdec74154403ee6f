#pragma once

// Comparison of records' JSON with hand-written fixtures. A record's toJSON map is compared as
// the JSON it becomes, key by key, and every difference is named by its key path, so a
// failing test says which keys differ instead of printing two maps.
//
// Fixtures live beside the tests: tests/records/<domain>/golden/<name>.json, loaded through
// the path below tests/ ("records/base/golden/site-full.json").

#include <QJsonValue>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace GoldenJson {

// The fixture's content; an undefined value, with the reason in error, when it is missing or
// no JSON.
QJsonValue load(const QString &relativePath, QString *error = nullptr);

// One line per difference: "key.path: <actual>, expected <expected>", "key: missing ..." or
// "key: unexpected ...". Values in actual that have no JSON form (a raw date, a colour) are
// differences too. Empty when both are the same JSON.
QStringList differences(const QVariant &actual, const QJsonValue &expected);

// The differences from the fixture (its loading error included).
QStringList differencesFromFixture(const QVariant &actual, const QString &relativePath);

} // namespace GoldenJson

// Fails the test with the differing keys when the record's JSON is not the fixture's.
#define QCOMPARE_GOLDEN(actual, fixture)                                                                               \
    do {                                                                                                               \
        const QStringList goldenDifferences_ = GoldenJson::differencesFromFixture((actual), (fixture));                \
        if (!goldenDifferences_.isEmpty())                                                                             \
            QFAIL(qPrintable(QStringLiteral("JSON differs from %1:\n  %2")                                             \
                                 .arg(QString(fixture), goldenDifferences_.join(QStringLiteral("\n  ")))));            \
    } while (false)

// The same against an expected value written in the test.
#define QCOMPARE_JSON(actual, expected)                                                                                \
    do {                                                                                                               \
        const QStringList goldenDifferences_ = GoldenJson::differences((actual), (expected));                          \
        if (!goldenDifferences_.isEmpty())                                                                             \
            QFAIL(qPrintable(                                                                                          \
                QStringLiteral("JSON differs:\n  %1").arg(goldenDifferences_.join(QStringLiteral("\n  ")))));          \
    } while (false)
