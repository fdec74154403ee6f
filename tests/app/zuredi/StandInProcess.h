#pragma once

// qorm-standin as the roads run it: started in a state folder (on free ports or given ones), read
// back through its inspection service, its faults set, and stopped. The process's ready lines
// name the ports, the certificate file and the inspection service's address.
#include "StandInPorts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <memory>

class StandInProcess
{
public:
    StandInProcess()
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this] { m_output += m_process.readAllStandardOutput(); });
    }
    ~StandInProcess() { stop(); }

    // Starts the stack with those arguments (-free-ports, or -ports and a list) and waits up to
    // that long for its ready lines; false, with its standard error warned, when they do not come.
    bool start(const QString &program, const QString &state, const QStringList &arguments, int milliseconds)
    {
        m_output.clear();
        m_process.start(program, QStringList {QStringLiteral("-state"), state} + arguments);
        if (!m_process.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains("  inspection: ") && m_process.state() != QProcess::NotRunning
            && clock.elapsed() < milliseconds)
            QTest::qWait(50);
        while (m_output.contains("  inspection: ") && !m_output.endsWith('\n') && clock.elapsed() < milliseconds)
            QTest::qWait(50);
        if (!m_output.contains("qorm-standin: ready") || !m_output.endsWith('\n')) {
            qWarning("qorm-standin did not start: %s", m_process.readAllStandardError().constData());
            return false;
        }
        m_ports = StandInPorts::fromOutput(m_output);
        const QString output = QString::fromUtf8(m_output);
        m_certificate = output.section(QStringLiteral("certificate: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        m_inspection = output.section(QStringLiteral("inspection: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        return m_ports.allChosen() && QFileInfo::exists(m_certificate);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(120000);
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    StandInPorts ports() const { return m_ports; }
    QString certificate() const { return m_certificate; }

    // A JSON list the inspection service answers, empty when it does not answer.
    QVariantList inspect(const QString &path)
    {
        std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_inspection + path))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
    }

    // "delay=<ms>&silent=<service>&refused=<service>"; false when the stack does not take them.
    bool setFaults(const QString &query)
    {
        std::unique_ptr<QNetworkReply> reply(
            m_network.put(QNetworkRequest(QUrl(m_inspection + QStringLiteral("/faults?") + query)), QByteArray()));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return false;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    StandInPorts m_ports = StandInPorts::freePorts();
    QString m_certificate;
    QString m_inspection;
    QNetworkAccessManager m_network;
};
