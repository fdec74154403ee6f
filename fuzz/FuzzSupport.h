#pragma once

// What the fuzz targets share.
#include <QString>
#include <QtGlobal>

#include <cstdlib>

// A failed check aborts, so that libFuzzer keeps the input that broke it.
inline void check(bool condition)
{
    if (!condition)
        abort();
}

// Message handler for the runs: the readers' warnings about bad input would bury the run's own
// output.
inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }
