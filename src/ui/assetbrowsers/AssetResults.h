#pragma once

#include <QWidget>

// The paging bar under a paged search: "Previous", "Page n of m" and "Next". The owner tells it
// the page count and the page shown and answers pageChanged by asking its store for that page;
// the bar itself is brought up to date only by the owner. GUI thread only.
class AssetResults : public QWidget
{
    Q_OBJECT

public:
    class AssetResultsPrivate;

    explicit AssetResults(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AssetResults() override;

    void setPageCount(int count);
    // Counted from 0; a page past the last one shows, and stands for, the last one.
    void setCurrentPage(int page);
    int currentPage() const;

signals:
    void pageChanged(int page);

private:
    AssetResultsPrivate *d;
};
