#pragma once

#include "model/assets/Clip.h"

#include <QExplicitlySharedDataPointer>
#include <QNetworkReply>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QStandardItem;
class QStandardItemModel;

// One row of the proxy download: asks the size of one clip's proxy and later downloads it,
// streaming to disk. Its file is removed unless the whole reply arrived with a success status.
class ProxyItem : public QObject
{
    Q_OBJECT

public:
    ProxyItem(const QString &url, QNetworkAccessManager *manager, QStandardItem *nameItem, QStandardItemModel *model,
        QExplicitlySharedDataPointer<Qorm::Clip> clip, const QPixmap &thumbnail, QObject *parent);
    ~ProxyItem() override;

    QString url() const { return m_url; }
    QStandardItem *nameItem() const { return m_nameItem; }
    QExplicitlySharedDataPointer<Qorm::Clip> clip() const { return m_clip; }
    int row() const;
    QString outputPath() const { return m_outputPath; }
    bool isRunning() const { return m_reply != nullptr; }

    void setState(const QString &text);
    QString state() const;
    void setProgress(int value);
    int progress() const;

    // Opens the file and sends the GET; false (with the row's State set) when the file cannot be
    // made, and nothing is sent.
    bool start(const QString &outputPath);
    // Stop: the transfer ends through onFinished() as cancelled.
    void cancel();

signals:
    void finished();

private slots:
    void onReplyMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onDownLoadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void dropFile(bool remove);

    QString m_url;
    QNetworkAccessManager *m_manager;
    QStandardItem *m_nameItem;
    QPointer<QNetworkReply> m_reply;
    QStandardItemModel *m_model;
    QExplicitlySharedDataPointer<Qorm::Clip> m_clip;
    std::unique_ptr<QFile> m_outputFile;
    QString m_outputPath;
    bool m_cancelled = false;
    bool m_writeFailed = false;
    QPointer<QNetworkReply> m_sizeReply;
};
