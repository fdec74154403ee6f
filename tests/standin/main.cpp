// qorm-standin: a Qorm stack on 127.0.0.1 for trying Zuredi, until it is ended (Ctrl+C or
// SIGTERM), when it stops its servers.
//
//     qorm-standin [-state <folder>] [-free-ports | -ports <list>] [-delay <ms>] [-silent <service>]
//
// Plainly run, its services take the ports Zuredi expects; with -free-ports each takes one the
// kernel picks; -ports names them as "<admin RPC>,<admin REST>,<daemon>,<metadata>,<search>,<files>,
// <ingest RPC>,<ingest REST>"
// (0: a free one). A port asked for that is taken is named and nothing starts; the others refuse
// connections until what the stack keeps is loaded. It prints
// "qorm-standin: ready" when every service answers, then the ports they listen on, the demo login,
// the certificate file its TLS services present and the address of its read-only inspection
// service. -delay has every service answer that much later; -silent names one (admin-rpc, admin,
// daemon, metadata, search or files) that takes connections and never answers. While another
// stack holds the state folder it says so at once, naming that stack's process, and waits for it
// to stop (2 min at most); Ctrl+C or SIGTERM end the wait at once.
#include "StandInStack.h"

#include "util/unix/SignalHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <csignal>

namespace {

QString defaultStateFolder()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    const QString base
        = state.startsWith('/') ? QFile::decodeName(state) : QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("velmorant/qorm-standin"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Its output may go to a test that is gone: the stack then still stops its servers.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorm-standin"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString state = defaultStateFolder();
    StandInStack::Ports wanted;
    int delayMs = 0;
    QString silent;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool ok = true;
        if (argument == QLatin1String("-state") && i + 1 < arguments.size())
            state = QDir(arguments.at(++i)).absolutePath();
        else if (argument == QLatin1String("-free-ports"))
            wanted = StandInStack::Ports::freePorts();
        else if (argument == QLatin1String("-ports") && i + 1 < arguments.size())
            ok = StandInStack::Ports::fromList(arguments.at(++i), &wanted);
        else if (argument == QLatin1String("-delay") && i + 1 < arguments.size())
            delayMs = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("-silent") && i + 1 < arguments.size())
            silent = arguments.at(++i);
        else
            ok = false;
        if (!ok || delayMs < 0 || (!silent.isEmpty() && !StandInStack::serviceNames().contains(silent))) {
            err << "usage: qorm-standin [-state <folder>] [-free-ports | -ports "
                   "<admin RPC>,<admin REST>,<daemon>,<metadata>,<search>,<files>,<ingest RPC>,<ingest REST>] [-delay "
                   "<ms>] [-silent <"
                << StandInStack::serviceNames().join(QLatin1Char('|')) << ">]\n";
            return 2;
        }
    }

    StandInStack stack(state, QStringLiteral(ZUREDI_FIXTURES_DIR), wanted);
    stack.setReplyDelay(delayMs);
    stack.setSilent(silent);
    // Taken from before the start: a stack told to stop while it starts (its test ended, its
    // parent gone) stops the servers it started so far once the start is over.
    bool stopAsked = false;
    Util::installSignalHandler(Util::killSignals(), Util::SignalHandler::handler);
    QObject::connect(Util::SignalHandler::instance(), &Util::SignalHandler::killUnixSignalReceived, &app, [&] {
        stopAsked = true;
        app.quit();
    });
    QString error;
    out << "qorm-standin: starting in " << state << Qt::endl;
    // Another stack on the folder (another run on the same home) is waited for; a stop signal
    // meanwhile ends the wait at once, nothing started yet.
    if (!stack.holdStateFolder(&error, [&] { return stopAsked; })) {
        if (!stopAsked) {
            err << "qorm-standin: " << error << Qt::endl;
            return 1;
        }
        out << "qorm-standin: " << error << Qt::endl;
        return 0;
    }
    const bool started = stack.start(&error);
    QCoreApplication::processEvents();
    if (!started || stopAsked) {
        if (!started)
            err << "qorm-standin: " << error << Qt::endl;
        out << "qorm-standin: stopping" << Qt::endl;
        stack.stop();
        out << "qorm-standin: stopped" << Qt::endl;
        return started ? 0 : 1;
    }

    out << "qorm-standin: ready" << Qt::endl;
    out << stack.ports().readyLine() << Qt::endl;
    out << "  log in as \"" << StandInStack::DemoUser << "\" with the password \"" << StandInStack::DemoPassword << "\""
        << Qt::endl;
    out << "  certificate: " << stack.certificateFile() << Qt::endl;
    out << "  inspection: http://127.0.0.1:" << stack.inspectionPort() << Qt::endl;
    if (delayMs > 0 || !silent.isEmpty())
        out << "  replies " << delayMs << " ms late; silent: " << (silent.isEmpty() ? QStringLiteral("none") : silent)
            << Qt::endl;
    const int result = app.exec();
    out << "qorm-standin: stopping" << Qt::endl;
    stack.stop();
    out << "qorm-standin: stopped" << Qt::endl;
    return result;
}
