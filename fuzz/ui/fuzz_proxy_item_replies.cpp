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
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Answers every request on 127.0.0.1 with the bytes set for the next one, then closes.
class RawServer : public QTcpServer
{
public:
    QList<QByteArray> replies;

    RawServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    request.clear();
                    socket->write(replies.isEmpty() ? QByteArray() : replies.takeFirst());
                    socket->disconnectFromHost();
                });
            }
        });
    }

private:
    QByteArray request;
};

QNetworkAccessManager *manager = nullptr;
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
    manager = new QNetworkAccessManager;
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
    // A closed connection before any answer is tried once more: each request may be asked twice.
    server->replies = {head, head};
    manager->clearConnectionCache();

    QStandardItemModel model;
    auto *name = new QStandardItem(QStringLiteral("clip"));
    model.appendRow(name);
    const QString url = QStringLiteral("http://127.0.0.1:%1/proxy/clip.mp4").arg(server->serverPort());
    {
        QEventLoop loop;
        QObject::connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
        ProxyItem item(url, manager, name, &model, clip, QPixmap(), nullptr);
        loop.exec();
        const QString sizeText = model.item(0, 1)->text();
        check(sizeText.isEmpty() || sizeText.contains(QLatin1Char('B')));

        server->replies = {get, get};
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
