#pragma once

#include "media/core/FrameRate.h"
#include "records/logentries/LogEntryData.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

class QDomDocument;

// The coded events a SportsCode analysis writes: instances with start and end in seconds, a
// code and labels, and a table of rows that colours the codes. Elements are found by name at any
// depth; what a record inside another of its kind holds is its own. Stateless; any thread.
namespace AssetIO::SportsCode {

struct SportsCodeInstance
{
    SportsCodeInstance() = default;
    SportsCodeInstance(qint32 id, double start, double end, const QString &code)
        : id(id)
        , start(start)
        , end(end)
        , code(code)
    {
    }

    qint32 id = 0;
    // Seconds from the start of the media.
    double start = 0;
    double end = 0;
    QString code;
    // Label group to label text.
    QMap<QString, QString> labels;
};

struct SportsCodeRow
{
    SportsCodeRow() = default;
    SportsCodeRow(const QString &code, const QColor &color)
        : code(code)
        , color(color)
    {
    }

    QString code;
    QColor color;
};

struct SportCodeFile
{
    QList<SportsCodeInstance> instances;
    QList<SportsCodeRow> rows;
};

QList<SportsCodeInstance> instancesFromXML(QDomDocument &document);
// Components are 16-bit: the channel is the value clamped to 0..65535 and divided by 256.
QList<SportsCodeRow> rowsFromXML(QDomDocument &document);
SportCodeFile sportsCodeFileFromXML(QDomDocument &document);
// An empty file, with a warning (or why in *error when given), for bytes that are no XML or
// break the XML bounds.
SportCodeFile sportsCodeFileFromXML(const QByteArray &bytes, QString *error = nullptr);
// One entry per instance named by its code, its labels as custom values; none at a null rate.
QList<Qorm::LogEntryData> adaptToLogEntries(const SportCodeFile &file, const Media::FrameRate &rate);

} // namespace AssetIO::SportsCode
