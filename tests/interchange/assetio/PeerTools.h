#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Independent readers of what the writers write: xmllint against the RELAX NG schema of the
// own XML, and Python scripts reading the bytes on their standard input.
namespace PeerTools {

inline bool haveTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The tool's standard output; the failure text set when it does not end with exit code 0.
inline QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input, QString *failure)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *failure = process.errorString();
        return QByteArray();
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = QString::fromUtf8(process.readAllStandardError());
        if (failure->isEmpty())
            *failure = QStringLiteral("%1 failed").arg(program);
    }
    return process.readAllStandardOutput();
}

// Empty when the document passes the schema; xmllint's complaint otherwise.
inline QString relaxNgFailure(const QByteArray &document)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    QString failure;
    run(QStringLiteral("xmllint"),
        {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--relaxng"),
            QStringLiteral(ZUREDI_QORM_SCHEMA), path},
        QByteArray(), &failure);
    return failure;
}

// Empty when xmllint takes the document as well-formed XML; its complaint otherwise.
inline QString wellFormedFailure(const QByteArray &document)
{
    QString failure;
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")},
        document, &failure);
    return failure;
}

inline QByteArray python(const char *script, const QByteArray &input, QString *failure)
{
    return run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)}, input, failure);
}

} // namespace PeerTools
