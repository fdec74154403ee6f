#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "util/images/UtilImage.h"

// SVG pictures from outside are cleaned and drawn by zuredi-svg-render, a program of this
// project's own installed beside the program, never in the program's own process: what Qt's
// renderer spends on a document cannot be known before drawing it, so the child is held to hard
// limits instead (CPU time, address space and data it sets itself, resident memory and a deadline
// the caller watches, killing it past either). A few children run at a time; the others wait.
//
// The child reads a request on its standard input (a header, then the document) and writes a
// reply on its standard output: a header (width, height, format, byte count) then the raw
// pixels, or a reason the document is refused.
namespace SvgChild {

struct Drawn
{
    // Null when refused or when Qt's reader draws nothing of it.
    QImage image;
    // Why it is refused; empty when drawn or not read. Worded for "picture refused: ...".
    QString refused;
    // Whether the program or its limits, not the document, stopped it.
    UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
    // Whether the drawing program refused the document itself (refused says why), as against
    // a fault of the program or its reply. Told by the caller's reader of the reply.
    bool documentRefused = false;
};

struct Limits
{
    // RLIMIT_CPU of the child (SIGXCPU, then SIGKILL a second later).
    int cpuSeconds = 2;
    // Wall-clock time from its start after which the caller kills it, not counting the time it
    // waits for a CPU on a busy machine (up to four times this in all).
    int deadlineMs = 3000;
    // Resident memory past which the caller kills it (address space limits do not work under
    // AddressSanitizer, which reserves terabytes of it). Where no sanitizer runs in it, the child
    // also holds its data (RLIMIT_DATA) to this, so that memory taken faster than the caller
    // looks is refused by the kernel.
    qint64 residentBytes = qint64(352) * 1024 * 1024;
    // RLIMIT_AS of the child where no sanitizer runs in it.
    qint64 addressBytes = qint64(1) << 30;
};

// What the caller holds children to; tests set others. In the sanitizer flavours the usual CPU
// time and deadline are three times, the resident memory twice these.
Limits limits();
void setLimits(const Limits &limits);

// The program drawing SVGs: setProgram's path, else $ZUREDI_SVG_RENDER, else zuredi-svg-render
// beside the running executable.
QString program();
void setProgram(const QString &path);

// At most this many children run at once: one per core, at most four.
int mostAtOnce();
// Children running now; the most that ran at once since resetMostRunning.
int running();
int mostRunning();
void resetMostRunning();
// Closes the queue and kills every child running (SIGKILL): their callers, those still waiting
// for a child and those that come later are given a refusal, and no child starts after it.
// Done at the application's aboutToQuit and at exit.
void killAll();
// Opens the queue again after killAll, for tests that go on drawing after a close.
void reopen();

// The document drawn by a child, at most fitWithin (when valid, keeping its aspect ratio) and
// refused beyond limit (when valid). Blocks the calling thread, which must not be the GUI's,
// until a child is free and has answered or was killed.
Drawn draw(const QByteArray &document, const QSize &fitWithin, const QSize &limit);
// As draw, for a request made already (request()), the only copy of the document then held: it
// is let go once the child has it.
Drawn drawRequested(QByteArray request, const QSize &fitWithin, const QSize &limit);

// The child's side: a request as the caller writes it, and the reply to it (defined with the
// picture reader, whose SVG path it is). drawHere runs in the child only; it lets the document go
// once it is read.
QByteArray request(const QByteArray &document, const QSize &fitWithin, const QSize &limit);
QByteArray answer(const QByteArray &request);
Drawn drawHere(QByteArray document, const QSize &fitWithin, const QSize &limit);
QByteArray reply(const Drawn &drawn);

// The caller's reader of a reply, fed as the bytes come. A reply is taken only when it is whole:
// a picture of the size and format its header announces, within MaximumSide and
// MaximumDecodedBytes, within fitWithin and limit when they are valid, and nothing after it.
class ReplyReader
{
public:
    ReplyReader(const QSize &fitWithin, const QSize &limit);
    // False once the bytes can be no reply (more than announced, a header out of bounds).
    bool feed(const char *bytes, qint64 size);
    bool whole() const;
    // The reply read; a refusal naming what is wrong when it is not whole.
    Drawn result() const;

private:
    bool readHeader();

    QSize m_fitWithin;
    QSize m_limit;
    QByteArray m_header;
    quint32 m_kind = 0;
    // Bytes announced after the header (-1 until it is read), and those come.
    qint64 m_expected = -1;
    qint64 m_received = 0;
    QImage m_image;
    QByteArray m_reason;
    QString m_fault;
};

// The whole of zuredi-svg-render: limits set, the request read from standard input, the reply
// written to standard output.
int childMain(int argc, char **argv);

} // namespace SvgChild
