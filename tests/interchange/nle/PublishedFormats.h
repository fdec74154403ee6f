#pragma once

// The editing applications' published DTDs (found through the CMake cache variable
// ZUREDI_FORMATS_DIR) and an independent reader (interchange_fields.py, Python's xml.etree) of
// the documents the writers write: xmllint's verdict against the DTD of the version a document
// declares, and the fields the reader finds.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <QXmlStreamReader>

namespace PublishedFormats {

inline QString formatsDir()
{
    return QStringLiteral(ZUREDI_FORMATS_DIR);
}

// Empty when the published DTDs are at hand; otherwise why not, naming the variable.
inline QString missingFormats()
{
    if (!QFileInfo::exists(QDir(formatsDir()).filePath(QStringLiteral("xmeml-v5.dtd"))))
        return QStringLiteral("the published DTDs are not in %1 (set the CMake cache variable ZUREDI_FORMATS_DIR)")
            .arg(formatsDir());
    return QString();
}

// Empty when both tools are installed (scripts/setup installs them).
inline QString missingTools()
{
    for (const char *tool : {"xmllint", "python3"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    return QString();
}

struct Run
{
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray())
{
    Run result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// A document read by the independent reader, or validated.
struct Checked
{
    // Why the document could not be read, written or validated; empty when it was.
    QString failure;
    QJsonObject fields;
    // xmllint's complaint; empty when the document is valid or was not validated.
    QString invalid;
    bool validated = false;
};

// The root element's name and its "version".
inline QPair<QString, QString> rootAndVersion(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return {reader.name().toString(), reader.attributes().value(QStringLiteral("version")).toString()};
    }
    return {};
}

// The published DTD of the version the document declares. Empty, with the failure set, when
// there is none.
inline QString dtdFor(const QString &root, const QString &version, QString *failure)
{
    const QDir formats(formatsDir());
    if (root == QLatin1String("fcpxml") && version == QLatin1String("1.5"))
        return formats.filePath(QStringLiteral("FCPXMLv1_5.dtd"));
    // Version 3 has no published listing here; version 4's is its successor's nearest.
    if (root == QLatin1String("xmeml") && (version == QLatin1String("4") || version == QLatin1String("3")))
        return formats.filePath(QStringLiteral("xmeml-v4.dtd"));
    if (root == QLatin1String("xmeml") && version == QLatin1String("5"))
        return formats.filePath(QStringLiteral("xmeml-v5.dtd"));
    *failure = QStringLiteral("no published DTD for %1 version %2").arg(root, version);
    return QString();
}

// Apple's catalog and its list of version 5 elements give the xmeml 5 marker a "color" (of red,
// green, blue and alpha) that Listing A-5 leaves out. The document at path is checked for that
// rule, and a copy without the marker colours is what the listing validates: its path, or path
// itself when the document has none. Empty, with the complaint set, when a colour breaks the rule
// or the copy cannot be written.
inline QString setAsideMarkerColours(const QString &path, const QPair<QString, QString> &root, QString *complaint)
{
    if (root != qMakePair(QStringLiteral("xmeml"), QStringLiteral("5")))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *complaint = file.errorString();
        return QString();
    }
    const QString text = QString::fromUtf8(file.readAll());
    QXmlStreamReader reader(text);
    QStringList open;
    QList<QPair<qint64, qint64>> colours;
    qint64 colourStart = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            if (name == QLatin1String("color")) {
                if (open.isEmpty() || open.last() != QLatin1String("marker")) {
                    *complaint = QStringLiteral("a color outside a marker, in %1").arg(open.join(QLatin1Char('/')));
                    return QString();
                }
                colourStart = text.lastIndexOf(QLatin1Char('<'), int(reader.characterOffset()) - 1);
            } else if (!open.isEmpty() && open.last() == QLatin1String("color")
                && !QStringList {"red", "green", "blue", "alpha"}.contains(name)) {
                *complaint = QStringLiteral("a marker color holding %1").arg(name);
                return QString();
            }
            open << name;
        } else if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            if (reader.name() == QLatin1String("color"))
                colours << qMakePair(colourStart, reader.characterOffset());
        }
    }
    if (reader.hasError()) {
        *complaint = reader.errorString();
        return QString();
    }
    if (colours.isEmpty())
        return path;
    QString without = text;
    for (int i = colours.size() - 1; i >= 0; --i)
        without.remove(int(colours.at(i).first), int(colours.at(i).second - colours.at(i).first));
    const QString copyPath = path + QStringLiteral(".without-marker-colours.xml");
    QFile copy(copyPath);
    const QByteArray bytes = without.toUtf8();
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
        *complaint = copy.errorString();
        return QString();
    }
    return copyPath;
}

inline QString writeDocument(const QTemporaryDir &dir, const QByteArray &document)
{
    const QString path = dir.filePath(QStringLiteral("document.xml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return QString();
    return path;
}

// The fields the independent reader finds; with a set-aside path, it also writes the document
// there without the names Premiere Pro's own exports use beyond Apple's DTD.
inline Checked read(const QString &path, const QString &setAside = QString())
{
    Checked checked;
    QStringList arguments {QStringLiteral(ZUREDI_NLE_FIELDS_SCRIPT), path};
    if (!setAside.isEmpty())
        arguments << setAside;
    const Run reader = run(QStringLiteral("python3"), arguments);
    if (!reader.ok)
        checked.failure = QString::fromUtf8(reader.err);
    else
        checked.fields = QJsonDocument::fromJson(reader.out).object();
    return checked;
}

inline Checked read(const QByteArray &document)
{
    QTemporaryDir dir;
    const QString path = writeDocument(dir, document);
    if (path.isEmpty()) {
        Checked checked;
        checked.failure = QStringLiteral("cannot write the document");
        return checked;
    }
    return read(path);
}

// Validates the document against the published DTD of the version it declares; a Premiere Pro
// document once the names Premiere Pro's own exports add are set aside. Not validated when the
// DTDs are not at hand.
inline Checked validate(const QByteArray &document, bool premiere)
{
    Checked checked;
    if (!missingFormats().isEmpty())
        return checked;
    QTemporaryDir dir;
    QString path = writeDocument(dir, document);
    if (path.isEmpty()) {
        checked.failure = QStringLiteral("cannot write the document");
        return checked;
    }
    if (premiere) {
        const QString setAside = dir.filePath(QStringLiteral("set-aside.xml"));
        checked = read(path, setAside);
        if (!checked.failure.isEmpty())
            return checked;
        path = setAside;
    }
    const QPair<QString, QString> root = rootAndVersion(document);
    const QString dtd = dtdFor(root.first, root.second, &checked.failure);
    if (dtd.isEmpty())
        return checked;
    path = setAsideMarkerColours(path, root, &checked.invalid);
    checked.validated = true;
    if (path.isEmpty())
        return checked;
    const Run lint = run(QStringLiteral("xmllint"),
        {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--dtdvalid"), dtd, path});
    if (!lint.ok)
        checked.invalid = QString::fromUtf8(lint.err);
    return checked;
}

// Many documents read by one run of the independent reader and validated by one run of xmllint
// per DTD: what each would get alone.
class Batch
{
public:
    // The document's index.
    int add(const QByteArray &document, bool premiere)
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.xml").arg(m_paths.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
            m_failure = QStringLiteral("cannot write %1").arg(path);
        m_paths << path;
        m_premiere << premiere;
        m_roots << rootAndVersion(document);
        return m_paths.size() - 1;
    }

    // Empty when every document was read (and validated where the DTDs are at hand).
    QString run()
    {
        if (!m_failure.isEmpty() || !m_dir.isValid())
            return m_failure.isEmpty() ? QStringLiteral("no temporary folder") : m_failure;
        const Run reader = PublishedFormats::run(QStringLiteral("python3"),
            QStringList {QStringLiteral(ZUREDI_NLE_FIELDS_SCRIPT), QStringLiteral("--each")} + m_paths);
        if (!reader.ok)
            return QString::fromUtf8(reader.err);
        const QJsonArray all = QJsonDocument::fromJson(reader.out).array();
        if (all.size() != m_paths.size())
            return QStringLiteral("the reader read %1 of %2 documents").arg(all.size()).arg(m_paths.size());
        for (const QJsonValue &fields : all)
            m_fields << fields.toObject();
        m_invalid = QVector<QString>(m_paths.size());
        if (!missingFormats().isEmpty())
            return QString();
        m_validated = true;
        QMap<QString, QList<int>> byDtd;
        for (int i = 0; i < m_paths.size(); ++i) {
            QString failure;
            const QString dtd = dtdFor(m_roots.at(i).first, m_roots.at(i).second, &failure);
            if (dtd.isEmpty())
                m_invalid[i] = failure;
            else
                byDtd[dtd] << i;
        }
        for (auto group = byDtd.cbegin(); group != byDtd.cend(); ++group) {
            QStringList arguments {
                QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--dtdvalid"), group.key()};
            QMap<QString, int> byPath;
            for (int i : group.value()) {
                const QString read
                    = m_premiere.at(i) ? m_paths.at(i) + QStringLiteral(".set-aside.xml") : m_paths.at(i);
                const QString path = setAsideMarkerColours(read, m_roots.at(i), &m_invalid[i]);
                if (path.isEmpty())
                    continue;
                arguments << path;
                byPath.insert(path, i);
            }
            if (byPath.isEmpty())
                continue;
            const Run lint = PublishedFormats::run(QStringLiteral("xmllint"), arguments);
            // Each complaint begins with its file's path; the lines that show where follow it.
            int current = -1;
            for (const QString &line : QString::fromUtf8(lint.err).split(QLatin1Char('\n'))) {
                for (auto path = byPath.cbegin(); path != byPath.cend(); ++path) {
                    if (line.startsWith(path.key() + QLatin1Char(':'))
                        || line.contains(QLatin1Char(' ') + path.key() + QLatin1Char(' ')))
                        current = path.value();
                }
                if (current >= 0 && !line.isEmpty())
                    m_invalid[current] += line + QLatin1Char('\n');
            }
            if (!lint.ok && current < 0)
                return QString::fromUtf8(lint.err);
        }
        return QString();
    }

    QJsonObject fields(int index) const { return m_fields.value(index); }
    // xmllint's complaint about the document; empty when it is valid.
    QString invalid(int index) const { return m_invalid.value(index); }
    bool validated() const { return m_validated; }

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
    QList<bool> m_premiere;
    QList<QPair<QString, QString>> m_roots;
    QString m_failure;
    QList<QJsonObject> m_fields;
    QVector<QString> m_invalid;
    bool m_validated = false;
};

} // namespace PublishedFormats
