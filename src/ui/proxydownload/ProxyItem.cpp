/*
 * Drives one table row through a size query and a download. The constructor fills the row and, for
 * a clip with a proxy, sends a HEAD request whose headers give the size. start() opens the file
 * and sends the GET; arriving bytes go straight to disk, and onFinished() sets the final state,
 * keeps or removes the file and emits finished(). State text and progress live in the model's
 * state cell, not in members, so the name item and the model must outlive this object.
 */
#include "ProxyItem.h"

#include "model/assets/Thumbnail.h"
#include "ui/shared/ModelItemDelegate.h"
#include "util/files/FileSize.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

const int sizeColumn = 1;
const int stateColumn = 2;

} // namespace

ProxyItem::ProxyItem(const QString &url, QNetworkAccessManager *manager, QStandardItem *nameItem,
    QStandardItemModel *model, QExplicitlySharedDataPointer<Qorm::Clip> clip, const QPixmap &thumbnail, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_manager(manager)
    , m_nameItem(nameItem)
    , m_model(model)
    , m_clip(std::move(clip))
{
    const int r = row();
    // The setters below use the size and state cells without a null check, so both must exist
    // before the first call.
    if (!m_model->item(r, sizeColumn))
        m_model->setItem(r, sizeColumn, new QStandardItem);
    if (!m_model->item(r, stateColumn))
        m_model->setItem(r, stateColumn, new QStandardItem);
    if (!thumbnail.isNull())
        m_nameItem->setData(MediaMetaData::Thumbnail::addStatusIcons(MediaMetaData::Thumbnail::scaleForIcon(thumbnail),
                                m_clip ? m_clip->status() : 0, QColor(), false, false, 0),
            Qt::DecorationRole);
    // Progress is -1 before a transfer and 101 after one, both outside the 0 to 100 of a running
    // transfer.
    setProgress(-1);
    const bool hasProxy = m_clip && !m_clip->proxyFileName().isEmpty();
    if (hasProxy) {
        m_sizeReply = m_manager->head(QNetworkRequest(QUrl(m_url)));
        connect(m_sizeReply, &QNetworkReply::metaDataChanged, this, &ProxyItem::onReplyMetaDataChanged);
        // A size query that fails reports no headers worth showing; it is released all the same.
        connect(m_sizeReply, &QNetworkReply::finished, m_sizeReply, &QObject::deleteLater);
        setState(tr("Pending"));
        m_nameItem->setCheckable(true);
        m_nameItem->setCheckState(Qt::Checked);
    } else {
        m_model->item(r, sizeColumn)->setText(QString());
        setState(tr("No Proxy"));
        m_nameItem->setCheckable(false);
        m_nameItem->setData(QVariant(), Qt::CheckStateRole);
    }
}

ProxyItem::~ProxyItem()
{
    // A transfer cut short by the dialog's end leaves no partial file behind.
    if (m_reply) {
        // abort() emits finished(); without the disconnect, onFinished() would run in the middle
        // of destruction.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    dropFile(true);
    if (m_sizeReply) {
        // Only the connections to this object are cut. The reply's own link from finished() to
        // deleteLater() stays, so abort() also releases it.
        m_sizeReply->disconnect(this);
        m_sizeReply->abort();
    }
}

int ProxyItem::row() const
{
    // Asked from the item each time, since the row number changes when rows above are added or
    // removed.
    return m_nameItem->row();
}

void ProxyItem::setState(const QString &text)
{
    m_model->item(row(), stateColumn)->setText(text);
}

QString ProxyItem::state() const
{
    return m_model->item(row(), stateColumn)->text();
}

void ProxyItem::setProgress(int value)
{
    m_model->item(row(), stateColumn)->setData(value, Qorm::ModelItemDelegate::ProgressRole);
}

int ProxyItem::progress() const
{
    return m_model->item(row(), stateColumn)->data(Qorm::ModelItemDelegate::ProgressRole).toInt();
}

bool ProxyItem::start(const QString &outputPath)
{
    m_outputPath = outputPath;
    m_outputFile = std::make_unique<QFile>(outputPath);
    if (!m_outputFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setState(tr("Failed to open file for write"));
        m_outputFile.reset();
        return false;
    }
    // Both flags are cleared so that an earlier attempt does not decide how this one ends.
    m_cancelled = false;
    m_writeFailed = false;
    m_reply = m_manager->get(QNetworkRequest(QUrl(m_url)));
    connect(m_reply, &QNetworkReply::downloadProgress, this, &ProxyItem::onDownLoadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &ProxyItem::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ProxyItem::onFinished);
    return true;
}

void ProxyItem::cancel()
{
    // Set before abort(), because onFinished() may run inside that call and reads the flag to tell
    // a cancel from a failure.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void ProxyItem::onReplyMetaDataChanged()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_sizeReply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The length of an error page is no proxy's size.
    if (status >= 200 && status < 300) {
        // A missing Content-Length header reads as 0.
        const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        m_model->item(row(), sizeColumn)
            ->setText(FileSize::toString(quint64(qMax<qint64>(size, 0)), FileSize::Base1024, 2));
    }
    // The first headers settle the query, whatever their status, so the reply is let go here.
    reply->disconnect(this);
    reply->deleteLater();
    m_sizeReply = nullptr;
}

void ProxyItem::onReadyRead()
{
    if (!m_reply || !m_outputFile)
        return;
    const QByteArray bytes = m_reply->readAll();
    // A short write is only noted; the transfer runs on and onFinished() then counts it as failed.
    if (m_outputFile->write(bytes) != bytes.size())
        m_writeFailed = true;
}

void ProxyItem::onDownLoadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // The total is -1 when the server gives no length; the row then keeps its last state and no
    // division by zero can occur.
    if (bytesTotal <= 0)
        return;
    // The fraction is cut off, not rounded: 512 of 1000 bytes shows 51.
    const int percentage = int(float(bytesReceived) / float(bytesTotal) * 100.0f);
    setState(QStringLiteral("In Progress ( ") + QString::number(percentage) + QStringLiteral("%)"));
    setProgress(percentage);
}

void ProxyItem::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Cleared before finished() is emitted, so isRunning() is already false for whoever receives
    // it.
    m_reply = nullptr;
    if (m_cancelled) {
        // The percentage is read before the next line overwrites it with 101.
        setState(tr("Cancelled %1%").arg(progress()));
        setProgress(101);
        dropFile(true);
    } else {
        // What the last readyRead() left.
        if (m_outputFile && reply->bytesAvailable() > 0) {
            const QByteArray rest = reply->readAll();
            if (m_outputFile->write(rest) != rest.size())
                m_writeFailed = true;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // flush() comes last and runs only if all else went well; it pushes out buffered bytes, so
        // a full disk can still turn the result into a failure.
        const bool whole = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !m_writeFailed
            && m_outputFile && m_outputFile->flush();
        // An error page, a cut transfer or a short write is no proxy: its file goes.
        setState(whole ? tr("Completed") : tr("Failed"));
        setProgress(101);
        dropFile(!whole);
    }
    reply->deleteLater();
    emit finished();
}

void ProxyItem::dropFile(bool remove)
{
    if (!m_outputFile)
        return;
    m_outputFile->close();
    if (remove)
        m_outputFile->remove();
    // With the pointer empty a second call does nothing, so the destructor does not remove a file
    // that was completed.
    m_outputFile.reset();
}
