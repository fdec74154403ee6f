#pragma once

#include "util/thread/GuiThreadCheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One statement reduced to the value or list a caller wants. Each runs its statement through
// Database::Util::runQuery on the calling thread's connection (a statement kept prepared there)
// and copies the result out, so no open result outlives a call. A failed statement gives the same result as one that
// finds no row; the single-row functions warn when more than one row comes back and use the
// first.

// The first column of the first row: texts as Database::Util::toString gives them (bytes as
// UTF-8 up to a zero byte); NULL, no row or failure give a null text.
QString querySingleString(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// Null bytes for NULL, no row or failure.
QByteArray querySingleByteArray(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// An invalid date-time for NULL, a value that does not convert, no row or failure.
QDateTime querySingleDateTime(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// The value as the driver gives it; invalid for no row or failure, a null value for NULL.
QVariant querySingleVariant(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// The value as an int (0 when it does not convert); -1 for NULL, no row or failure.
int querySingleInt(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});

// The first column of every row: NULL as -1, a value that is not a number as 0.
QList<int> queryIntList(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// One column value as text: bytes as UTF-8 up to a zero byte (null bytes give a null text), any
// other value as QVariant gives it; the conversion every text helper here makes.
QString stringFromQueryValue(const QVariant &value);
// The first column of every row as text, converted as querySingleString does.
QStringList queryStringList(const QString &query, const QString &connectionName, const QList<QVariant> &values = {},
    Thread::CallSite site = {});
// The first columns of every row as texts, converted as querySingleString does.
QList<QStringList> queryStringRows(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values = {}, Thread::CallSite site = {});
// One row of queryRows: its cells side by side in one block.
using QueryRow = QVector<QVariant>;
// The first columns of every row as the driver gives them; a column past the selected ones is
// an invalid value.
QList<QueryRow> queryRows(const QString &query, const QString &connectionName, int columns,
    const QList<QVariant> &values = {}, Thread::CallSite site = {});
