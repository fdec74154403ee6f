// The proxy server's answers to a proxy row's size query (HEAD) and its download (GET), as raw
// HTTP bytes from a local server: the input splits at its first zero byte into the HEAD reply and
// the GET reply, each written as it is and the connection closed. Whatever they hold, the row ends
// "Completed" with its file kept or "Failed" with its file removed, and never shows an error
// page's length as the proxy's size.
#include "FuzzSupport.h"

#include "model/assets/Clip.h"
#include "ui/proxydownload/ProxyItem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

// Answers every request on 127.0.0.1 with the bytes set for the current step, then closes. Each
// connection keeps its own request bytes: a retry of the network layer may overlap another.
class RawServer : public QTcpServer
{
public:
    QByteArray reply;

    RawServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

// Keeps the reply it made last: the row drops its size query as soon as the headers are in,
// so the query's end shows as the reply's destruction, not always as a finished signal.
class Manager : public QNetworkAccessManager
{
public:
    QPointer<QNetworkReply> last;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        last = QNetworkAccessManager::createRequest(op, request, data);
        return last;
    }
};

Manager *manager = nullptr;
RawServer *server = nullptr;
QTemporaryDir *folder = nullptr;
Qorm::ClipPtr clip;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    server = new RawServer;
    if (!server->listen(QHostAddress::LocalHost, 0))
        qFatal("fuzz_ui_proxy_item_replies: the local server did not start");
    manager = new Manager;
    // Qt's HTTP layer can wait for ever on a reply it cannot parse once the server has closed;
    // a stalled transfer is then ended as the program's user would end it.
    manager->setTransferTimeout(1000);
    folder = new QTemporaryDir;
    if (!folder->isValid())
        qFatal("fuzz_ui_proxy_item_replies: no temporary folder");
    Qorm::ClipData data;
    data.setClipID(1);
    data.metaData().setClipName(QStringLiteral("clip"));
    data.setProxyFile(501, QStringLiteral("clip.mp4"), Media::ProxyTypeStreaming);
    clip = Qorm::ClipPtr(new Qorm::Clip(data, false));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const int zero = input.indexOf('\0');
    const QByteArray head = zero < 0 ? input : input.left(zero);
    const QByteArray get = zero < 0 ? QByteArray() : input.mid(zero + 1);
    // The network layer tries a request again when the connection closes before an answer.
    server->reply = head;
    manager->clearConnectionCache();

    QStandardItemModel model;
    auto *name = new QStandardItem(QStringLiteral("clip"));
    model.appendRow(name);
    const QString url = QStringLiteral("http://127.0.0.1:%1/proxy/clip.mp4").arg(server->serverPort());
    {
        QEventLoop loop;
        ProxyItem item(url, manager, name, &model, clip, QPixmap(), nullptr);
        check(manager->last);
        QObject::connect(manager->last, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        const QString sizeText = model.item(0, 1)->text();
        check(sizeText.isEmpty() || sizeText.contains(QLatin1Char('B')));

        server->reply = get;
        manager->clearConnectionCache();
        const QString path = folder->filePath(QStringLiteral("clip.mp4"));
        check(item.start(path));
        QObject::connect(&item, &ProxyItem::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QString state = item.state();
        check(state == QLatin1String("Completed") || state == QLatin1String("Failed"));
        check(QFile::exists(path) == (state == QLatin1String("Completed")));
        check(item.progress() == 101);
        QFile::remove(path);
    }
    return 0;
}
