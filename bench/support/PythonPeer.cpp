/*
 * Runs a Python script as a child process and turns its one-line answer into the iteration's
 * manual time and a list of leftover figures.
 */
#include "PythonPeer.h"

#include <QProcess>
#include <QStandardPaths>

namespace Bench {

std::optional<QList<QByteArray>> runPythonPeer(benchmark::State &state, const QStringList &arguments, int timeoutMs)
{
    static const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        state.SkipWithError("python3 is not installed");
        return std::nullopt;
    }
    QProcess process;
    process.start(python, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        state.SkipWithError("the Python peer failed");
        return std::nullopt;
    }
    // The output "0.25 10 3" sets 0.25 seconds and returns 10 and 3. Empty output still splits
    // into one empty item, so first() is valid and the number check rejects it.
    QList<QByteArray> answer = process.readAllStandardOutput().trimmed().split(' ');
    bool timed = false;
    const double seconds = answer.first().toDouble(&timed);
    if (!timed) {
        state.SkipWithError("unexpected Python result");
        return std::nullopt;
    }
    state.SetIterationTime(seconds);
    answer.removeFirst();
    return answer;
}

} // namespace Bench
