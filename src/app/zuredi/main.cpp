#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmorant"));
    QCoreApplication::setApplicationName(QStringLiteral("Zuredi"));
    QCoreApplication::setApplicationVersion(Build::applicationVersion());

    // The parser prints the version and the usage itself, through Qt's default handler (stderr).
    CommandLineParser *parser = CommandLineParser::instance();
    parser->parse(QCoreApplication::arguments());
    // A bad command line is a failure; -help and -v end a run that did what was asked.
    if (parser->didError())
        return 1;
    return 0;
}
