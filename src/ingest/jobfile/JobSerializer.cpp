/*
 * Saves ingest jobs to an XML file and restores them, as a tree of jobs, inputs and outputs. On
 * writing, each level's toXML appends its own element to the parent and calls the level below. On
 * reading, fromXML works through readValue for named values and readElement for child elements,
 * which builds the next level. The version found on the root is handed down to each object, since
 * the place of the outputs depends on it. Writing uses the current layout whatever version was
 * read.
 */
#include "ingest/jobfile/JobSerializer.h"

#include "LibraryLogging.h"

#include "util/documents/XmlUtils.h"
#include "util/files/FileUtils.h"

#include <QFile>
#include <QSaveFile>

namespace JobSerializer {

namespace {

// The variants a job file holds: metadata and configurations are maps.
const QList<int> mapTypes {QMetaType::QVariantMap};

// Written as the document type; readJobsFile does not compare it.
const QString docType = QStringLiteral("velmorant-jobs");

} // namespace

// ---- Output

Output::Output(int version)
    : XmlReaderWriter(version)
{
}

// The node names are the keys that readValue compares with, so a value added here needs a branch
// there, or reading it back ends in the warning.
void Output::toXML(QDomDocument &document, QDomNode &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("output"));
    writeValueNode(document, element, QStringLiteral("plugin"), plugin);
    writeValueNode(document, element, QStringLiteral("wrapper"), wrapper);
    writeValueNode(document, element, QStringLiteral("format"), format);
    writeValueNode(document, element, QStringLiteral("mediaspace"), mediaSpace);
    writeValueNode(document, element, QStringLiteral("config"), configuration);
    parent.appendChild(element);
}

bool Output::readValue(const QString &key, const QString &type, const QString &value)
{
    if (key == QLatin1String("plugin"))
        plugin = value;
    else if (key == QLatin1String("wrapper"))
        wrapper = value;
    else if (key == QLatin1String("format"))
        format = value;
    else if (key == QLatin1String("mediaspace"))
        mediaSpace = value;
    else if (key == QLatin1String("config"))
        configuration = readVariant(value, mapTypes);
    else {
        // An unknown key is reported by returning false, and the fields read so far keep their
        // values.
        qCWarning(lcLibrary) << "Output::readValue: unexpected value:" << key << type << value;
        return false;
    }
    return true;
}

// An output is the lowest level of the tree, so a child element here is refused whatever its tag.
bool Output::readElement(QDomElement &)
{
    qCWarning(lcLibrary) << "Output::readElement: should not have any child elements";
    return false;
}

// ---- Input

Input::Input(int version)
    : XmlReaderWriter(version)
{
}

void Input::toXML(QDomDocument &document, QDomNode &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("input"));
    writeValueNode(document, element, QStringLiteral("plugin"), plugin);
    writeValueNode(document, element, QStringLiteral("channel"), channel);
    writeValueNode(document, element, QStringLiteral("source-name"), sourceName);
    // Outputs are nested inside their input, which ties them together without an id. Their order
    // in the list is kept in the file.
    for (const Output &output : outputs)
        output.toXML(document, element);
    parent.appendChild(element);
}

bool Input::readValue(const QString &key, const QString &type, const QString &value)
{
    if (key == QLatin1String("plugin"))
        plugin = value;
    else if (key == QLatin1String("channel"))
        channel = readInt(value);
    else if (key == QLatin1String("source-name"))
        sourceName = value;
    else {
        qCWarning(lcLibrary) << "Input::readValue: unexpected value:" << key << type << value;
        return false;
    }
    return true;
}

bool Input::readElement(QDomElement &element)
{
    if (element.tagName() != QLatin1String("output")) {
        qCWarning(lcLibrary) << "Input::readElement: unexpected child node:" << element.tagName();
        return false;
    }
    // The file's version is passed on, not the current one, so nested objects are read by the same
    // rules as their parent.
    Output output(version());
    // QDom objects are shared handles, so this refers to the tree being read and does not copy it.
    QDomDocument document = element.ownerDocument();
    output.fromXML(document, element);
    // The list stores a copy, so the output has to be filled by fromXML before it is added.
    outputs << output;
    return true;
}

// ---- Job

Job::Job(int version)
    : XmlReaderWriter(version)
{
}

void Job::toXML(QDomDocument &document, QDomNode &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("job"));
    writeValueNode(document, element, QStringLiteral("user"), user);
    // The session id goes through obf here and through unobf in readValue. Changing one without
    // the other breaks the restoring of saved jobs.
    writeValueNode(document, element, QStringLiteral("sessionid"), obf(sessionID));
    writeValueNode(document, element, QStringLiteral("channel"), channel);
    writeValueNode(document, element, QStringLiteral("date"), date);
    writeValueNode(document, element, QStringLiteral("name"), name);
    writeValueNode(document, element, QStringLiteral("repeat-interval"), repeatInterval);
    writeValueNode(document, element, QStringLiteral("repeat-count"), repeatCount);
    writeValueNode(document, element, QStringLiteral("repeat"), repeat);
    writeValueNode(document, element, QStringLiteral("start-time"), startTime);
    writeValueNode(document, element, QStringLiteral("end-time"), endTime);
    // One rate is stored for both times, taken from the start time, so the end time is also read
    // back at the start time's rate. It is written after the times, which is why readValue has to
    // be able to hold them back.
    writeValueNode(document, element, QStringLiteral("frame-rate"), startTime.framerate());
    writeValueNode(document, element, QStringLiteral("file-meta-data"), fileMetaData);
    for (const Input &input : inputs)
        input.toXML(document, element);
    parent.appendChild(element);
}

// Each value is parsed by the reader for its member's type, for example readDate for the date and
// readDateTime for the repeat interval. The timecodes depend on a second value, the frame rate,
// and may have to wait for it.
bool Job::readValue(const QString &key, const QString &type, const QString &value)
{
    if (key == QLatin1String("user")) {
        user = value;
    } else if (key == QLatin1String("name")) {
        name = value;
    } else if (key == QLatin1String("sessionid")) {
        sessionID = unobf(value);
    } else if (key == QLatin1String("channel")) {
        channel = readInt(value);
    } else if (key == QLatin1String("repeat-count")) {
        repeatCount = readInt(value);
    } else if (key == QLatin1String("repeat")) {
        repeat = readInt(value);
    } else if (key == QLatin1String("date")) {
        date = readDate(value);
    } else if (key == QLatin1String("repeat-interval")) {
        repeatInterval = readDateTime(value);
    } else if (key == QLatin1String("file-meta-data")) {
        fileMetaData = readVariant(value, mapTypes);
    } else if (key == QLatin1String("start-time")) {
        // A timecode cannot be converted without its rate, so the raw text is kept until
        // "frame-rate" is read. In files written by toXML the start time comes first and takes
        // this path; with the rate first, it is converted at once.
        if (frameRate.isNull())
            pendingStartTime = value;
        else
            startTime = readTimecode(value, frameRate);
    } else if (key == QLatin1String("end-time")) {
        if (frameRate.isNull())
            pendingEndTime = value;
        else
            endTime = readTimecode(value, frameRate);
    } else if (key == QLatin1String("frame-rate")) {
        // Completes the times that were held back. If only the start time came before the rate,
        // the empty pending end time is skipped and the later "end-time" value is converted
        // directly. Without a "frame-rate" value, held-back times are never converted.
        frameRate = readFrameRate(value);
        if (!pendingStartTime.isEmpty())
            startTime = readTimecode(pendingStartTime, frameRate);
        if (!pendingEndTime.isEmpty())
            endTime = readTimecode(pendingEndTime, frameRate);
    } else {
        qCWarning(lcLibrary) << "Job::readValue: unexpected value:" << key << type << value;
        return false;
    }
    return true;
}

bool Job::readElement(QDomElement &element)
{
    QDomDocument document = element.ownerDocument();
    if (element.tagName() == QLatin1String("input")) {
        Input input(version());
        input.fromXML(document, element);
        inputs << input;
        return true;
    }
    // In this layout an output belongs to the input read last, so document order matters: input A,
    // output 1, output 2, input B, output 3 gives A two outputs and B one. An output before the
    // first input has no owner and is refused. In any other version an output directly under a job
    // falls through to the warning.
    if (element.tagName() == QLatin1String("output") && version() == 1) {
        // Version 1 kept an input's outputs beside it.
        if (inputs.isEmpty())
            return false;
        Output output(version());
        output.fromXML(document, element);
        inputs.last().outputs << output;
        return true;
    }
    qCWarning(lcLibrary) << "Job::readElement: unexpected child node:" << element.tagName();
    return false;
}

// ---- Jobs

Jobs::Jobs(int version)
    : XmlReaderWriter(version)
{
}

void Jobs::toXML(QDomDocument &document, QDomNode &parent) const
{
    QDomElement element = document.createElement(QStringLiteral("jobs"));
    // The stamp is the current version even if these jobs were read from an older file, because
    // the outputs are now written nested. Stamping the old number would describe the wrong layout.
    element.setAttribute(QStringLiteral("version"), currentVersion);
    for (const Job &job : jobs)
        job.toXML(document, element);
    parent.appendChild(element);
}

bool Jobs::readValue(const QString &key, const QString &type, const QString &value)
{
    // The version is an attribute of the root and is read in readJobsFile, so it does not arrive
    // here as a value.
    qCWarning(lcLibrary) << "Jobs::readValue: should not have any child values:" << key << type << value;
    return false;
}

bool Jobs::readElement(QDomElement &element)
{
    if (element.tagName() != QLatin1String("job")) {
        qCWarning(lcLibrary) << "Jobs::readElement: unexpected child node:" << element.tagName();
        return false;
    }
    Job job(version());
    QDomDocument document = element.ownerDocument();
    job.fromXML(document, element);
    jobs << job;
    return true;
}

// ---- the file

void writeJobsFile(const Jobs &jobs, const QString &path)
{
    QDomImplementation implementation;
    // The document is passed below as its own parent, which makes the "jobs" element the root.
    QDomDocument document(implementation.createDocumentType(docType, QString(), QString()));
    jobs.toXML(document, document);
    const QByteArray bytes
        = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + XmlUtils::documentBytes(document);
    // The file holds users' session ids: written whole or not at all, and for its owner only.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, so an existing job file stays intact on failure. The
    // permissions are set before the first byte is written, so the content is never in a file with
    // wider ones.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcLibrary) << "Could not create file for job data" << path;
        file.cancelWriting();
        return;
    }
    qCDebug(lcLibrary) << "writeJobsFile:" << path;
    qCDebug(lcLibrary).noquote() << bytes;
    // After a short write the commit is skipped, and the QSaveFile destructor discards the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !FileUtils::commitWhole(file))
        qCWarning(lcLibrary) << "Could not create file for job data" << path << file.errorString();
}

Jobs readJobsFile(const QString &path)
{
    // Having no file is a normal state and is logged as debug only, while the failures below are
    // warnings. They all return empty Jobs, so the caller gets the same result for each.
    if (!QFile::exists(path)) {
        qCDebug(lcLibrary) << "readJobsFile: no jobs to restore";
        return Jobs();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "readJobsFile: could not read file for job data" << path;
        return Jobs();
    }
    QDomDocument document;
    QString message;
    if (!XmlUtils::loadDomDocument(document, file.readAll(), &message)) {
        qCWarning(lcLibrary).noquote() << "readJobsFile:" << message;
        return Jobs();
    }
    qCDebug(lcLibrary).noquote() << document.toString(4);
    if (!document.hasChildNodes()) {
        qCWarning(lcLibrary) << "readJobsFile failed: no child nodes";
        return Jobs();
    }
    // firstChildElement skips the document type node. A document without an element gives a null
    // root, whose attribute is empty and fails the conversion.
    QDomElement root = document.firstChildElement();
    bool ok = false;
    const int version = root.attribute(QStringLiteral("version")).toInt(&ok);
    // Versions from 0 up to the current one are accepted. A missing or non-numeric attribute
    // leaves ok false, and a newer file is refused rather than read by rules that do not know its
    // layout.
    if (root.isNull() || !ok || version < 0 || version > currentVersion) {
        qCWarning(lcLibrary) << "readJobsFile failed: invalid version number. expected" << currentVersion;
        return Jobs();
    }
    // The version is set at construction, before fromXML, because the nested readers ask for it
    // while the tree is being read.
    Jobs jobs(version);
    jobs.fromXML(document, root);
    return jobs;
}

} // namespace JobSerializer
