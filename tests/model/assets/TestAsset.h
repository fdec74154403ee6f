#pragma once

// A live asset of a test kind: a plain asset record, a generate() the test scripts and an
// update that "writes" whatever is dirty (it notes the marks and clears them).

#include "model/assets/Asset.h"
#include "records/assets/AssetData.h"

#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

class TestAsset : public Qorm::Asset
{
public:
    explicit TestAsset(const QString &name = QStringLiteral("asset"))
        : m_name(name)
    {
        ++s_alive;
    }
    ~TestAsset() override { --s_alive; }

    // Answers 2 unless the test says otherwise; clears the needs-generate flag unless it
    // asks for another pass.
    int generate() override
    {
        ++m_generated;
        const int concurrent = ++m_concurrent;
        int previous = m_maxConcurrent.load();
        while (concurrent > previous && !m_maxConcurrent.compare_exchange_weak(previous, concurrent)) { }
        if (s_log) {
            std::lock_guard<std::mutex> lock(s_logMutex);
            s_log->append(m_name);
        }
        const int result = onGenerate ? onGenerate() : 2;
        setNeedsGenerate(result == 1);
        --m_concurrent;
        return result;
    }
    bool updateItem() override
    {
        QMutexLocker locker(&recordMutex());
        ++m_updates;
        QStringList marks;
        for (int field : m_record.dirty())
            marks << QString::number(field);
        for (const QString &name : m_record.dirtyCustomFields())
            marks << name;
        marks.sort();
        m_written.append(marks);
        m_record.clearDirty();
        if (onUpdate)
            onUpdate(marks);
        return true;
    }
    void makeInvalid() override { }
    QString debugName() const override { return QStringLiteral("TEST ") + m_name; }
    QString displayName() const override { return m_name; }
    const Qorm::AssetData &assetData() const override { return m_record; }
    Qorm::AssetData &assetData() override { return m_record; }
    int status() const override { return 0; }

    using Qorm::Asset::setNeedsGenerate;

    int generated() const { return m_generated.load(); }
    int maxConcurrent() const { return m_maxConcurrent.load(); }
    int updates() const { return m_updates.load(); }
    // The marks each update found (field numbers and custom names, sorted), oldest first.
    QList<QStringList> written() const
    {
        QMutexLocker locker(&recordMutex());
        return m_written;
    }
    bool isDirty(int field) const
    {
        QMutexLocker locker(&recordMutex());
        return m_record.isDirty(field);
    }

    std::function<int()> onGenerate;
    // Called by every update, in its thread, with the marks it found.
    std::function<void(const QStringList &)> onUpdate;

    static std::atomic<int> s_alive;
    // When set, every generate() appends the asset's name.
    static QStringList *s_log;
    static std::mutex s_logMutex;

private:
    QString m_name;
    Qorm::AssetData m_record;
    std::atomic<int> m_generated {0};
    std::atomic<int> m_concurrent {0};
    std::atomic<int> m_maxConcurrent {0};
    std::atomic<int> m_updates {0};
    QList<QStringList> m_written;
};

using TestAssetPtr = QExplicitlySharedDataPointer<TestAsset>;
