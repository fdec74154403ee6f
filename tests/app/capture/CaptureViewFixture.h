#pragma once

// Four stand-in ingest servers of two captures each, which the ingest server registry hands
// out, for the capture view's tests.

#include "TestIngestServer.h"

#include "app/capture/CaptureView.h"
#include "app/capture/CaptureViewPrivate.h"
#include "ingest/servers/Servers.h"
#include "util/settings/Settings.h"

#include <QStandardItemModel>
#include <QtTest>

#include <memory>
#include <vector>

class CaptureViewFixture
{
public:
    static const int ServerCount = 4;
    static const int CaptureCount = 8;

    // Capture k is on server k / 2, on channel 7 - k (so the view shows them in reverse), with
    // capture id 100 + k, clip name "Clip k" and source "Cam k".
    bool start()
    {
        // Thumbnail passes only when a test asks for one.
        Settings::instance()->setValue(Settings::Key("refresh-thumbnail-interval"), 0, Settings::MemoryStore);
        for (int i = 0; i < ServerCount; ++i) {
            servers.emplace_back(new TestIngestServer);
            if (!servers.back()->start())
                return false;
        }
        for (int k = 0; k < CaptureCount; ++k)
            jobs.append(QUuid::createUuid());
        listAll();
        Ingest::Servers::instance()->setClientMaker([this] {
            Ingest::Servers::ClientList clients;
            for (const auto &server : servers)
                clients.append(server->client());
            return clients;
        });
        return true;
    }

    void stop()
    {
        Ingest::Servers::instance()->setClientMaker(Ingest::Servers::ClientMaker());
        servers.clear();
    }

    QVariantMap captureMap(int k) const
    {
        return servers.at(k / 2)->capture(jobs.at(k), 100 + k, 7 - k, QStringLiteral("Clip %1").arg(k),
            {QStringLiteral("Cam %1").arg(k), QStringLiteral("Spare")});
    }

    // Every capture listed by its server, but those left out.
    void listAll(const QList<int> &leftOut = {})
    {
        for (int i = 0; i < ServerCount; ++i) {
            QVariantList captures;
            for (int k = 2 * i; k < 2 * i + 2; ++k) {
                if (!leftOut.contains(k))
                    captures.append(captureMap(k));
            }
            servers.at(i)->setCaptures(captures);
        }
    }

    TestIngestServer &serverOf(int k) { return *servers.at(k / 2); }

    // A refresh, waited for: the lists are read off the GUI thread.
    static bool refreshed(CaptureView &view)
    {
        view.refresh();
        return QTest::qWaitFor([&view] { return !view.isRefreshing(); }, 10000);
    }

    static CaptureView::CaptureViewPrivate *privateOf(CaptureView &view)
    {
        return view.findChild<CaptureView::CaptureViewPrivate *>();
    }

    static QStandardItemModel *modelOf(CaptureView &view) { return qobject_cast<QStandardItemModel *>(view.model()); }

    static QStringList texts(CaptureView &view)
    {
        QStringList names;
        QAbstractItemModel *model = view.model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

    // Every tile's picture is in.
    static bool allPictured(CaptureView &view)
    {
        QAbstractItemModel *model = view.model();
        if (!model || model->rowCount() == 0)
            return false;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (qvariant_cast<QPixmap>(model->index(row, 0).data(Qt::DecorationRole)).isNull())
                return false;
        }
        return true;
    }

    // Every tile's picture is in, but the row's.
    static bool allPicturedBut(CaptureView &view, int exception)
    {
        QAbstractItemModel *model = view.model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const bool pictured = !qvariant_cast<QPixmap>(model->index(row, 0).data(Qt::DecorationRole)).isNull();
            if (pictured == (row == exception))
                return false;
        }
        return model && model->rowCount() > 0;
    }

    std::vector<std::unique_ptr<TestIngestServer>> servers;
    QList<QUuid> jobs;
};
