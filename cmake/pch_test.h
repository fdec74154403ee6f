// Qt headers for the tests and benchmarks, which include whole modules (QtTest pulls in all of
// QtCore); precompiled once for all of them. Built without the QT_<MODULE>_LIB definitions of
// the modules above QtCore: QtTest's headers choose the application class of QTEST_MAIN by
// them, so each test program's own definitions must decide it.
#pragma once
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtNetwork/QtNetwork>
#include <QtWidgets/QtWidgets>
