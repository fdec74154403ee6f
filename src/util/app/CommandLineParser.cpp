#include "util/app/CommandLineParser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QPoint>
#include <QRegularExpression>
#include <QSize>

#include <algorithm>

class CommandLineParser::CommandLineParserPrivate
{
public:
    bool parseArguments(const QStringList &arguments);

    bool shouldExit = false;
    bool didError = false;
    QString error;
    QString description;
    QMap<int, QString> exitCodes;
    QStringList notes;
    QStringList examples;
};

namespace {

struct AnonymousOption
{
    bool registered = false;
    CommandLineParser::Option option;
};

// Both exist apart from the parser, so options can be registered before it is created.
QList<CommandLineParser::Option> &optionList()
{
    static QList<CommandLineParser::Option> options;
    return options;
}

AnonymousOption &gAnonOption()
{
    static AnonymousOption anonymous;
    return anonymous;
}

int findOption(const QString &name)
{
    const QList<CommandLineParser::Option> &options = optionList();
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).name == name)
            return i;
    }
    return -1;
}

void addBuiltInOptions()
{
    QList<CommandLineParser::Option> &options = optionList();
    CommandLineParser::Option version;
    version.name = QStringLiteral("v");
    version.description = QStringLiteral("version information");
    options.prepend(version);
    CommandLineParser::Option help;
    help.name = QStringLiteral("help");
    help.description = QStringLiteral("this help");
    options.prepend(help);
}

bool isListType(QVariant::Type type)
{
    return type == QVariant::List || type == QVariant::StringList;
}

// A list value grows by the new value; a list given as the new value adds its elements, so an
// option given several times holds all its texts in order.
void appendTo(QVariant &target, const QVariant &value)
{
    QVariantList list = target.isNull() ? QVariantList() : target.toList();
    if (value.type() == QVariant::StringList || value.type() == QVariant::List)
        list << value.toList();
    else
        list << value;
    target = list;
}

// The program name of the usage text: the file name up to its first ".".
QString programNameOf(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return QStringLiteral("Unknown");
    return QFileInfo(arguments.first()).fileName().section(QLatin1Char('.'), 0, 0);
}

bool acceptsValue(const CommandLineParser::Option &option, const QString &candidate)
{
    if (candidate.isEmpty()) {
        if (option.defaultValue.isNull()) {
            qWarning() << "WARNING: No values provided for" << option.name;
            qWarning() << option.description;
        }
        return false;
    }
    if (candidate.startsWith(QLatin1Char('-'))) {
        if (option.defaultValue.isNull()) {
            qWarning() << "WARNING: Unexpected flag" << candidate << "after" << option.name;
            qWarning() << option.description;
        }
        return false;
    }
    if (option.type == QVariant::Size || option.type == QVariant::Point) {
        static const QRegularExpression format(QStringLiteral("[0-9]+x[0-9]+$"));
        if (!format.match(candidate).hasMatch()) {
            qWarning() << "WARNING: Invalid format " << candidate;
            qWarning() << option.description;
            return false;
        }
    }
    return true;
}

QVariant convert(const QString &text, QVariant::Type type)
{
    switch (type) {
    case QVariant::Int:
        return text.toInt();
    case QVariant::UInt:
        return text.toUInt();
    case QVariant::Double:
        return text.toDouble();
    case QVariant::String:
        return text;
    case QVariant::StringList:
        return QStringList(text);
    case QVariant::Size:
        return QSize(text.section(QLatin1Char('x'), 0, 0).toInt(), text.section(QLatin1Char('x'), 1, 1).toInt());
    case QVariant::Point:
        return QPoint(text.section(QLatin1Char('x'), 0, 0).toInt(), text.section(QLatin1Char('x'), 1, 1).toInt());
    default:
        qWarning() << "Argument type is not implemented for " << text;
        return QVariant();
    }
}

} // namespace

bool CommandLineParser::CommandLineParserPrivate::parseArguments(const QStringList &arguments)
{
    QList<Option> &options = optionList();
    bool separator = false;
    int current = -1;
    int index = 1;

    while (index < arguments.size()) {
        const QString &argument = arguments.at(index);
        if (argument == QLatin1String("--")) {
            separator = true;
            ++index;
            break;
        }
        if (argument.startsWith(QLatin1Char('-'))) {
            const QString name = argument.mid(1);
            current = findOption(name);
            if (current < 0) {
                qWarning() << "WARNING: Invalid option" << name;
                didError = true;
                error = QStringLiteral("WARNING: Invalid option '%1'").arg(name);
                return false;
            }
            ++index;
            Option &option = options[current];
            if (option.type == QVariant::Invalid) {
                option.value = true;
                continue;
            }
            if (index >= arguments.size() || !acceptsValue(option, arguments.at(index))) {
                // A refused candidate is examined next as an argument of its own.
                if (!option.defaultValue.isNull())
                    option.value = option.defaultValue;
                continue;
            }
            const QVariant converted = convert(arguments.at(index), option.type);
            ++index;
            if (option.value.isNull()) {
                option.value = converted;
            } else if (isListType(option.type)) {
                appendTo(option.value, converted);
            } else {
                qWarning() << "WARNING: Option" << option.name << "is appearing multiple times";
                option.value = converted;
            }
            continue;
        }
        if (current >= 0 && isListType(options.at(current).type)) {
            appendTo(options[current].value, argument);
            ++index;
            continue;
        }
        break;
    }

    const QStringList remaining = arguments.mid(index);
    AnonymousOption &anonymous = gAnonOption();
    if (!anonymous.registered) {
        if (!remaining.isEmpty())
            qWarning() << "WARNING: extra arguments" << remaining;
        return true;
    }
    for (const QString &argument : remaining) {
        if (argument.startsWith(QLatin1Char('-')) && !separator) {
            qWarning() << "option" << argument << "seen after anonymous argument" << anonymous.option.value.toString()
                       << " - this and subsequent arguments ignored";
            break;
        }
        const QVariant converted = convert(argument, anonymous.option.type);
        if (anonymous.option.value.isNull()) {
            anonymous.option.value = converted;
        } else if (isListType(anonymous.option.type)) {
            appendTo(anonymous.option.value, converted);
        } else {
            qWarning() << "WARNING: multiple anonymous options";
            anonymous.option.value = converted;
        }
    }
    return true;
}

CommandLineParser::CommandLineParser()
    : d(new CommandLineParserPrivate)
{
    addBuiltInOptions();
}

CommandLineParser::~CommandLineParser()
{
    delete d;
}

CommandLineParser *CommandLineParser::instance()
{
    static CommandLineParser parser;
    return &parser;
}

void CommandLineParser::addOption(
    const QString &name, const QString &description, QVariant::Type type, QVariant defaultValue)
{
    if (findOption(name) >= 0) {
        qWarning() << "CommandLineParser::addOption: duplicate add of option named:" << name;
        return;
    }
    Option option;
    option.name = name;
    option.description = description;
    option.type = type;
    option.defaultValue = defaultValue;
    optionList().append(option);
}

void CommandLineParser::addAnonymousOption(const QString &usageText, QVariant::Type type, QVariant defaultValue)
{
    AnonymousOption &anonymous = gAnonOption();
    anonymous.registered = true;
    anonymous.option = Option();
    anonymous.option.description = usageText;
    anonymous.option.type = type;
    anonymous.option.defaultValue = defaultValue;
}

void CommandLineParser::setDescription(const QString &description)
{
    d->description = description;
}

void CommandLineParser::addExitCode(int code, QString text)
{
    d->exitCodes.insert(code, text);
}

void CommandLineParser::addNote(QString note)
{
    d->notes.append(note);
}

void CommandLineParser::addExample(QString example)
{
    d->examples.append(example);
}

void CommandLineParser::parse(const QStringList &arguments)
{
    if (!d->parseArguments(arguments)) {
        showUsage(programNameOf(arguments));
        d->shouldExit = true;
        return;
    }
    if (isOptionSet(QStringLiteral("v"))) {
        // An empty message that still prints as an empty line (Qt's handler drops null ones).
        qDebug("%s", "");
        qDebug() << QCoreApplication::applicationName();
        qDebug() << "Build" << QCoreApplication::applicationVersion();
        d->shouldExit = true;
    }
    if (isOptionSet(QStringLiteral("help"))) {
        showUsage(programNameOf(arguments));
        d->shouldExit = true;
    }
}

bool CommandLineParser::isOptionSet(const QString &name) const
{
    const int index = findOption(name);
    return index >= 0 && !optionList().at(index).value.isNull();
}

QVariant CommandLineParser::value(const QString &name, QVariant defaultValue) const
{
    const int index = findOption(name);
    if (index < 0)
        return defaultValue;
    const QVariant &value = optionList().at(index).value;
    return value.isValid() && !value.isNull() ? value : defaultValue;
}

QVariant CommandLineParser::anonymousValue(QVariant defaultValue) const
{
    const QVariant &value = gAnonOption().option.value;
    return value.isValid() && !value.isNull() ? value : defaultValue;
}

bool CommandLineParser::shouldExit() const
{
    return d->shouldExit;
}

bool CommandLineParser::didError() const
{
    return d->didError;
}

QString CommandLineParser::error() const
{
    return d->error;
}

void CommandLineParser::showUsage(QString programName)
{
    if (programName.isEmpty())
        programName = QCoreApplication::applicationName();

    if (!d->description.isEmpty())
        qDebug() << "Description:" << d->description;
    {
        QDebug usage = qDebug();
        usage << "Usage:" << programName << "[options]";
        if (gAnonOption().registered)
            usage << QStringLiteral("<%1>").arg(gAnonOption().option.description);
    }

    const QList<Option> &options = optionList();
    if (options.isEmpty()) {
        qDebug() << "No options available";
    } else {
        qDebug() << "Options:";
        int longest = 0;
        for (const Option &option : options)
            longest = std::max(longest, int(option.name.size()));
        for (const Option &option : options) {
            const QString padding(longest + 4 - option.name.size(), QLatin1Char(' '));
            qDebug(
                "  -%s%s%s", qUtf8Printable(option.name), qUtf8Printable(padding), qUtf8Printable(option.description));
        }
    }

    if (!d->exitCodes.isEmpty()) {
        qDebug() << "Exit Codes:";
        for (auto it = d->exitCodes.constBegin(); it != d->exitCodes.constEnd(); ++it)
            qDebug().noquote() << QStringLiteral("  %1 %2").arg(it.key()).arg(it.value());
    }
    if (!d->notes.isEmpty()) {
        qDebug() << "\nNotes:";
        for (int i = 0; i < d->notes.size(); ++i)
            qDebug().noquote() << QStringLiteral(" %1.  %2").arg(i + 1).arg(d->notes.at(i));
    }
    if (!d->examples.isEmpty()) {
        qDebug() << "\nExamples:";
        for (int i = 0; i < d->examples.size(); ++i)
            qDebug().noquote() << QStringLiteral(" %1.  %2").arg(i + 1).arg(d->examples.at(i));
    }
}

void CommandLineParser::resetForTesting()
{
    CommandLineParser *parser = instance();
    optionList().clear();
    gAnonOption() = AnonymousOption();
    *parser->d = CommandLineParserPrivate();
    addBuiltInOptions();
}
