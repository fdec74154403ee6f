#pragma once

#include <QByteArray>
#include <QString>

class QDir;

// A log file of its own, with the opening, rotation and archiving of the main log. The
// settings take effect at the next open; the file itself opens with the first write.
class LogFile
{
public:
    LogFile();
    ~LogFile();

    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    void setArchiveOnOpenAndClose(bool on);
    void setWriteHeaderAndFooter(bool on);
    void setMaximumLogFileSize(long long bytes);
    void setLogDirectory(QDir directory);

    void open(QString name);
    void close();
    bool isOpen() const;

    // Appends the bytes, taken as UTF-8 text; no line end is added.
    void write(QByteArray bytes);

private:
    class LogFilePrivate;
    LogFilePrivate *d;
};
