/*
 * Replaces Qt's message handler for the lifetime of an object and puts the former one back at the
 * end; meanwhile messages go to the list and not to the former handler.
 */
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the messages logged while it lives, so tests can check exact texts and their absence.
class MessageCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString text;
    };

    MessageCapture()
    {
        // The list is static because the handler is a plain function with no object to reach.
        // Clearing it makes each capture start empty.
        messages().clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }

    static QList<Message> &messages()
    {
        static QList<Message> list;
        return list;
    }

    QStringList texts(QtMsgType type) const
    {
        QStringList result;
        for (const Message &message : messages()) {
            if (message.type == type)
                result << message.text;
        }
        return result;
    }
    QStringList all() const
    {
        QStringList result;
        for (const Message &message : messages())
            result << message.text;
        return result;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        messages().append({type, text});
    }

    QtMessageHandler m_previous = nullptr;
};
