// qorm-standin: a Qorm stack on 127.0.0.1 for trying Zuredi, until it is ended (Ctrl+C or
// SIGTERM), when it stops its servers.
//
//     qorm-standin [-state <folder>] [-port-offset <n>]
//
// It prints "qorm-standin: ready" when every service answers, then the demo login and the
// certificate file its TLS services present and the address of its read-only inspection service.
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
    int offset = 0;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool ok = true;
        if (argument == QLatin1String("-state") && i + 1 < arguments.size())
            state = QDir(arguments.at(++i)).absolutePath();
        else if (argument == QLatin1String("-port-offset") && i + 1 < arguments.size())
            offset = arguments.at(++i).toInt(&ok);
        else
            ok = false;
        if (!ok || offset < 0 || offset > 1000) {
            err << "usage: qorm-standin [-state <folder>] [-port-offset <0..1000>]\n";
            return 2;
        }
    }

    StandInStack stack(state, QStringLiteral(ZUREDI_FIXTURES_DIR), offset);
    QString error;
    out << "qorm-standin: starting in " << state << Qt::endl;
    if (!stack.start(&error)) {
        err << "qorm-standin: " << error << Qt::endl;
        return 1;
    }

    Util::installSignalHandler(Util::killSignals(), Util::SignalHandler::handler);
    QObject::connect(
        Util::SignalHandler::instance(), &Util::SignalHandler::killUnixSignalReceived, &app, &QCoreApplication::quit);

    const StandInStack::Ports ports = stack.ports();
    out << "qorm-standin: ready" << Qt::endl;
    out << "  admin RPC 127.0.0.1:" << ports.adminRpc << ", REST " << ports.adminRest << "; daemon " << ports.daemon
        << "; metadata " << ports.metadata << "; search " << ports.search << "; files " << ports.files << Qt::endl;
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
