#pragma once

#include "ingest/jobfile/XmlReaderWriter.h"

#include <QList>
#include <QString>
#include <QVariant>

// The job file: capture jobs with their inputs and outputs, kept as "velmorant-jobs" XML.
namespace JobSerializer {

constexpr int currentVersion = 2;

class Output : public XmlReaderWriter
{
public:
    explicit Output(int version = currentVersion);
    void toXML(QDomDocument &document, QDomNode &parent) const override;
    bool readValue(const QString &key, const QString &type, const QString &value) override;
    bool readElement(QDomElement &element) override;

    QString plugin;
    QString wrapper;
    QString format;
    QString mediaSpace;
    QVariant configuration;
};

class Input : public XmlReaderWriter
{
public:
    explicit Input(int version = currentVersion);
    void toXML(QDomDocument &document, QDomNode &parent) const override;
    bool readValue(const QString &key, const QString &type, const QString &value) override;
    bool readElement(QDomElement &element) override;

    QString plugin;
    int channel = -1;
    QString sourceName;
    QList<Output> outputs;
};

class Job : public XmlReaderWriter
{
public:
    explicit Job(int version = currentVersion);
    void toXML(QDomDocument &document, QDomNode &parent) const override;
    bool readValue(const QString &key, const QString &type, const QString &value) override;
    bool readElement(QDomElement &element) override;

    QList<Input> inputs;
    QString user;
    QString sessionID;
    int channel = -1;
    QString name;
    QDate date;
    TimeInterval repeatInterval;
    int repeatCount = 0;
    int repeat = 0;
    Media::Timecode startTime;
    // Times read before the frame rate wait for it.
    QString pendingStartTime;
    Media::Timecode endTime;
    QString pendingEndTime;
    QVariant fileMetaData;
    Media::FrameRate frameRate;
};

class Jobs : public XmlReaderWriter
{
public:
    explicit Jobs(int version = currentVersion);
    void toXML(QDomDocument &document, QDomNode &parent) const override;
    bool readValue(const QString &key, const QString &type, const QString &value) override;
    bool readElement(QDomElement &element) override;

    QList<Job> jobs;
};

// Written whole through a temporary file, readable by the user alone; a file that cannot be
// written leaves the old one as it was.
void writeJobsFile(const Jobs &jobs, const QString &path);
// Empty (version 2) when there is no file or it is not a job file of versions 0 to 2.
Jobs readJobsFile(const QString &path);

} // namespace JobSerializer
