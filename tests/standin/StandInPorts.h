#pragma once

// The ports of qorm-standin's services. Run plainly it takes the ones Zuredi expects, the service
// kinds' own defaults (a user's program reaches it there); the tests have it take free ones and
// read them back from its ready line:
//
//     "  admin RPC 127.0.0.1:<port>, REST <port>; daemon <port>; metadata <port>; search <port>; files <port>;
//      ingest RPC <port>, REST <port>" (on one line)
//
// As a list ("-ports", and the tests' hand-over to the program) they go in that order, comma
// separated.

#include "services/records/Service.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct StandInPorts
{
    quint16 adminRpc = Qorm::defaultPort(Qorm::AdminService, Http::HTTPS, Qorm::RPCAccess);
    quint16 adminRest = Qorm::defaultPort(Qorm::AdminService, Http::HTTPS, Qorm::RESTAccess);
    quint16 daemon = Qorm::defaultPort(Qorm::DaemonService, Http::HTTPS, Qorm::RESTAccess);
    quint16 metadata = Qorm::defaultPort(Qorm::MetadataService, Http::HTTPS, Qorm::RESTAccess);
    quint16 search = Qorm::defaultPort(Qorm::SearchService, Http::HTTPS, Qorm::RESTAccess);
    quint16 files = Qorm::defaultPort(Qorm::FilesHttpService, Http::HTTPS, Qorm::RESTAccess);
    quint16 ingestRpc = Qorm::defaultPort(Qorm::IngestService, Http::HTTPS, Qorm::RPCAccess);
    quint16 ingestRest = Qorm::defaultPort(Qorm::IngestService, Http::HTTPS, Qorm::RESTAccess);

    // Every port 0: each server listens on one the kernel picks.
    static StandInPorts freePorts() { return {0, 0, 0, 0, 0, 0, 0, 0}; }

    QList<quint16> all() const { return {adminRpc, adminRest, daemon, metadata, search, files, ingestRpc, ingestRest}; }
    bool allChosen() const { return !all().contains(0); }

    QString readyLine() const
    {
        return QStringLiteral(
            "  admin RPC 127.0.0.1:%1, REST %2; daemon %3; metadata %4; search %5; files %6; ingest RPC %7, REST %8")
            .arg(adminRpc)
            .arg(adminRest)
            .arg(daemon)
            .arg(metadata)
            .arg(search)
            .arg(files)
            .arg(ingestRpc)
            .arg(ingestRest);
    }

    QString toList() const
    {
        QStringList texts;
        for (quint16 port : all())
            texts << QString::number(port);
        return texts.join(QLatin1Char(','));
    }

    // Eight ports of 0 to 65535 into ports; false, leaving them as they were, for anything else.
    static bool fromList(const QString &text, StandInPorts *ports)
    {
        const QStringList texts = text.split(QLatin1Char(','));
        if (texts.size() != 8)
            return false;
        StandInPorts read;
        quint16 *fields[] = {&read.adminRpc, &read.adminRest, &read.daemon, &read.metadata, &read.search, &read.files,
            &read.ingestRpc, &read.ingestRest};
        for (int i = 0; i < 8; ++i) {
            bool ok = false;
            const uint port = texts.at(i).trimmed().toUInt(&ok);
            if (!ok || port > 0xFFFF)
                return false;
            *fields[i] = quint16(port);
        }
        *ports = read;
        return true;
    }

    // The ports of the last ready line in qorm-standin's output; every port 0 without one.
    static StandInPorts fromOutput(const QByteArray &output)
    {
        static const QRegularExpression line(QStringLiteral(
            R"(admin RPC 127\.0\.0\.1:(\d+), REST (\d+); daemon (\d+); metadata (\d+); search (\d+); files (\d+); )"
            R"(ingest RPC (\d+), REST (\d+))"));
        StandInPorts ports = freePorts();
        QRegularExpressionMatchIterator matches = line.globalMatch(QString::fromUtf8(output));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            QStringList texts;
            for (int i = 1; i <= 8; ++i)
                texts << match.captured(i);
            fromList(texts.join(QLatin1Char(',')), &ports);
        }
        return ports;
    }
};
