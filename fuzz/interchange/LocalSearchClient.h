#pragma once

// The search client of the reply fuzz targets: the local server's port over plain HTTP, one
// attempt per request, and the search they all send.

#include "interchange/searchclient/SearchJSONClient.h"
#include "records/searchdescription/SearchDescription.h"
#include "util/http/ConnectionMode.h"

class LocalSearchClient : public Search::JSONClient
{
public:
    explicit LocalSearchClient(quint16 port)
        : Search::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("pw"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }

    static Search::Description someSearch()
    {
        Search::Description description(QStringLiteral("fuzz"));
        description.search.filters.append(Search::Filter(Search::CLIPNAME, Search::CONTAINS, QStringLiteral("A")));
        return description;
    }
};
