#pragma once

#include <QString>
#include <QtGlobal>

namespace Util {

// Qt's X11 platform ends the process with exit(1) once its display connection has broken (the X
// server ended, a request past the server's limit, a remote display dropped), right after it says
// so; Xlib's fatal I/O error does the same after Qt's handler has said so. exit() runs the atexit
// handlers and static destructors under the threads still running, which go on using what they
// free. From this call on, whether or not the log is on, that message ends the process at once
// instead, as a kill would, on the thread that says it: the message on standard error and as the
// log's last line (the log closed, waited for at most logWaitMs), told (without Qt) with the exit
// code 1, then _exit(1). Nothing is destroyed.
void endAtOnceWhenDisplayBreaks(void (*told)(int result), int logWaitMs);

// Whether the message is Qt's word that the display connection broke: a warning of its default
// category that begins "The X11 connection broke".
bool saysDisplayBroke(QtMsgType type, const char *category, const QString &message);

} // namespace Util
