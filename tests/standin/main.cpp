// qorm-standin: a Qorm stack on 127.0.0.1 for trying Zuredi, until it is ended (Ctrl+C or
// SIGTERM), when it stops its servers.
//
//     qorm-standin [-state <folder>] [-free-ports | -ports <list>]
//
// Plainly run, its services take the ports Zuredi expects; with -free-ports each takes one the
// kernel picks; -ports names them as "<admin RPC>,<admin REST>,<daemon>,<metadata>,<search>,<files>"
// (0: a free one). A port asked for that is taken is named and nothing starts. It prints
// "qorm-standin: ready" when every service answers, then the ports they listen on, the demo login,
// the certificate file its TLS services present and the address of its read-only inspection
// service.
#include "StandInStack.h"

#include "util/unix/SignalHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorm-standin"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString state = defaultStateFolder();
    StandInStack::Ports wanted;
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
        else
            ok = false;
        if (!ok) {
            err << "usage: qorm-standin [-state <folder>] [-free-ports | -ports "
                   "<admin RPC>,<admin REST>,<daemon>,<metadata>,<search>,<files>]\n";
            return 2;
        }
    }

    StandInStack stack(state, QStringLiteral(ZUREDI_FIXTURES_DIR), wanted);
    QString error;
    out << "qorm-standin: starting in " << state << Qt::endl;
    if (!stack.start(&error)) {
        err << "qorm-standin: " << error << Qt::endl;
        return 1;
    }

    Util::installSignalHandler(Util::killSignals(), Util::SignalHandler::handler);
    QObject::connect(
        Util::SignalHandler::instance(), &Util::SignalHandler::killUnixSignalReceived, &app, &QCoreApplication::quit);

    out << "qorm-standin: ready" << Qt::endl;
    out << stack.ports().readyLine() << Qt::endl;
    out << "  log in as \"" << StandInStack::DemoUser << "\" with the password \"" << StandInStack::DemoPassword << "\""
        << Qt::endl;
    out << "  certificate: " << stack.certificateFile() << Qt::endl;
    out << "  inspection: http://127.0.0.1:" << stack.inspectionPort() << Qt::endl;
    const int result = app.exec();
    out << "qorm-standin: stopping" << Qt::endl;
    stack.stop();
    out << "qorm-standin: stopped" << Qt::endl;
    return result;
}
