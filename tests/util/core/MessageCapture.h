/*
 * Installs a Qt message handler while an instance lives and puts the former one back afterwards.
 * Meanwhile messages go into a list in order of arrival and are not passed on to the former
 * handler.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Collects every message logged while it lives, so a test can check what was (or was not) written.
class MessageCapture
{
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<QPair<QtMsgType, QString>> messages;

    QStringList texts() const
    {
        QStringList result;
        for (const auto &m : messages)
            result << m.second;
        return result;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current)
            s_current->messages.append(qMakePair(type, text));
    }

    // A Qt message handler is a plain function without a user pointer, so it finds the live
    // capture here.
    static inline MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};
