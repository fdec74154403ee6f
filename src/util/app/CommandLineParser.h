#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The process-wide command-line parser. Parts of the program register their options (often from
// static initialisers, before main); start-up parses the arguments once; everyone then asks for values.
// Options are given with one leading dash ("-log"); "--" ends the options.
class CommandLineParser
{
public:
    struct Option
    {
        QString name;
        QString description;
        QVariant::Type type = QVariant::Invalid; // Invalid: a flag without value
        QVariant value; // null until given
        QVariant defaultValue; // taken when given without an acceptable value
    };
    class CommandLineParserPrivate;

    static CommandLineParser *instance();

    // A name already registered keeps its first registration.
    static void addOption(const QString &name, const QString &description, QVariant::Type type = QVariant::Invalid,
        QVariant defaultValue = QVariant());
    static void addAnonymousOption(const QString &usageText, QVariant::Type type, QVariant defaultValue = QVariant());

    void setDescription(const QString &description);
    void addExitCode(int code, QString text);
    void addNote(QString note);
    void addExample(QString example);

    // Element 0 is the program's path.
    void parse(const QStringList &arguments);

    bool isOptionSet(const QString &name) const;
    QVariant value(const QString &name, QVariant defaultValue = QVariant()) const;
    QVariant anonymousValue(QVariant defaultValue = QVariant()) const;

    bool shouldExit() const;
    bool didError() const;
    QString error() const;

    // An empty name stands for the application name.
    void showUsage(QString programName);

    // Forgets every registration and parse result but the built-in options; for tests, which
    // parse many command lines in one process.
    static void resetForTesting();

private:
    CommandLineParser();
    ~CommandLineParser();
    CommandLineParser(const CommandLineParser &) = delete;
    CommandLineParser &operator=(const CommandLineParser &) = delete;

    CommandLineParserPrivate *d;
};
