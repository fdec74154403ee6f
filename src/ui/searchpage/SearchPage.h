#pragma once

#include <QWidget>

namespace Search {
class Description;
}

// The search tab of the media browser: a quick-search line with its history and the named
// searches, one of them current. Running either emits search(); the searches, the last quick
// search and the history are kept in the settings.
class SearchPage : public QWidget
{
    Q_OBJECT

public:
    class SearchPagePrivate;

    explicit SearchPage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SearchPage() override;

    // Loads the saved state; once, after the page is in its tab.
    void initialise();
    // Active gives the quick-search line the focus; inactive does nothing.
    void setActive(bool active);
    bool isActive() const;

signals:
    void search(const Search::Description &description);

private:
    SearchPagePrivate *d;
};
