#pragma once

#include "media/core/Timecode.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/searchfields/SearchVocabulary.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Search {

// The order of a result list: by a fixed field or by a custom field's key; the fixed field
// wins when both are set. Custom-metadata configurations store it in its JSON form.
class SortDescription
{
public:
    SortDescription() = default;
    SortDescription(Search::Field field, Qt::SortOrder order);
    SortDescription(QString customField, Qt::SortOrder order);

    bool operator==(const SortDescription &other) const;
    bool operator!=(const SortDescription &other) const { return !(*this == other); }

    bool isValid() const;
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

    Search::Field fixedField = NO_FIELD;
    QString customFieldName;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// One hit, named by up to twelve database ids; -1 means not set.
class Result
{
public:
    Result() = default;
    Result(const Result &) = default;
    Result &operator=(const Result &) = default;
    virtual ~Result();

    virtual bool isValid() const;
    virtual QVariant toJSON() const;
    virtual bool fromJSON(const QVariant &value);

    int clipID = -1;
    int captureID = -1;
    int logEntryID = -1;
    int markerID = -1;
    int sequenceID = -1;
    int projectID = -1;
    int imageID = -1;
    int fileID = -1;
    int projectEntryID = -1;
    int projectClipID = -1;
    int mediaSpaceID = -1;
    int sequenceMarkerID = -1;
};

// A hit with the records the service delivers for it, and the log entry's or marker's values.
class ResultWithData : public Result
{
public:
    ResultWithData() = default;
    ResultWithData(const ResultWithData &) = default;
    ResultWithData &operator=(const ResultWithData &) = default;
    ~ResultWithData() override;

    QVariant toJSON() const override;
    bool fromJSON(const QVariant &value) override;

    Qorm::SequenceData sequenceData;
    Qorm::ClipData clipData;
    Qorm::ImageEssenceData imageData;
    Qorm::FileLocationData fileLocationData;
    Qorm::ProjectEntryData projectEntryData;
    QVariant rawData; // written as "data" in place of the typed record when valid
    QString name;
    QColor color;
    int rating = -1;
    QString comment;
    Media::Timecode inTime;
    Media::Timecode outTime;
    QString thumbnail; // file name of the thumbnail image
};

// The state of one cached search on the service and, after a page request, one page of it.
// A null cache id stands for no cached search.
class ResultFromCache
{
public:
    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);

    QUuid cacheID;
    bool complete = false;
    int total = 0;
    int start = 0;
    int range = 0;
    QList<ResultWithData> results;
    QString description; // written, never read
};

// Asks for one page of a cached search. The request id only lets the requester recognise
// the answer; it is never sent.
class ResultRequest
{
public:
    QUuid requestID;
    QUuid cacheID;
    SortDescription sort;
    int start = 0; // sent only when greater than 0
    int count = 0; // sent only when greater than 0
};

} // namespace Search
