#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// Collects every message logged while it lives (from any thread), so a test can check
// exact texts and their absence. (Standard locks, so that ThreadSanitizer sees them.)
class MessageCapture
{
public:
    // PassOn hands every message on to the handler before (QTest's), so that
    // QTest::ignoreMessage still sees it; make such a capture after QTest has started.
    enum Forwarding { Swallow, PassOn };

    // A capture made while another lives takes the messages until it ends; then the other
    // one collects again.
    explicit MessageCapture(Forwarding forwarding = Swallow)
        : m_forwarding(forwarding)
    {
        lockStartsAnew();
        std::lock_guard<std::recursive_mutex> hook(s_hookLock);
        m_outer = s_current;
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    // Waits for a message that another thread is handing to this capture.
    ~MessageCapture()
    {
        std::lock_guard<std::recursive_mutex> hook(s_hookLock);
        qInstallMessageHandler(m_previous);
        s_current = m_outer;
        lockStartsAnew();
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList texts(QtMsgType type) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList result;
        for (const auto &message : m_messages) {
            if (message.first == type)
                result << message.second;
        }
        return result;
    }
    QStringList warnings() const { return texts(QtWarningMsg); }
    // Warnings of one logging category only: another test's thread may still be ending.
    QStringList warnings(const QString &category) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList result;
        for (int i = 0; i < m_messages.size(); ++i) {
            if (m_messages.at(i).first == QtWarningMsg && m_categories.at(i) == category)
                result << m_messages.at(i).second;
        }
        return result;
    }
    QStringList debugs() const { return texts(QtDebugMsg); }
    QStringList all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList result;
        for (const auto &message : m_messages)
            result << message.second;
        return result;
    }
    QList<QPair<QtMsgType, QString>> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // Whether some message is exactly the text.
    bool contains(const QString &text) const { return all().contains(text); }
    // Whether some message holds the text anywhere.
    bool mentions(const QString &text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &message : m_messages) {
            if (message.second.contains(text))
                return true;
        }
        return false;
    }
    // How many messages of the type begin with the text.
    int count(QtMsgType type, const QString &prefix) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto &message : m_messages) {
            if (message.first == type && message.second.startsWith(prefix))
                ++n;
        }
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
        m_categories.clear();
    }

private:
    // A std::mutex ends without telling ThreadSanitizer (its destructor does nothing), so the
    // tool would take a capture's lock on the stack for whatever lock lay at its address before,
    // with that lock's order among the others: a lock-order cycle between unrelated objects.
    void lockStartsAnew()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_destroy(&m_mutex, 0);
#endif
    }

    // Background threads log too: the capture is found and used under the hook lock, so it
    // cannot end between the two. (Recursive: a handler passed on to may log again.)
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard<std::recursive_mutex> hook(s_hookLock);
        if (MessageCapture *capture = s_current)
            capture->take(type, context, text);
    }

    void take(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.append(qMakePair(type, text));
            m_categories.append(QString::fromLatin1(context.category ? context.category : ""));
        }
        if (m_forwarding != PassOn)
            return;
        // The handler before a nested capture is this class's own: hand on to the outer one.
        if (m_outer)
            m_outer->take(type, context, text);
        else if (m_previous)
            m_previous(type, context, text);
    }

    static inline std::recursive_mutex s_hookLock;
    static inline MessageCapture *s_current = nullptr;
    const Forwarding m_forwarding;
    MessageCapture *m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_messages;
    QStringList m_categories;
};
