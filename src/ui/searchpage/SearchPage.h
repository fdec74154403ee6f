#pragma once

#include <QWidget>

namespace Search {
class Description;
}

// The page on which the user builds and runs searches; so far an empty page that runs none.
class SearchPage : public QWidget
{
    Q_OBJECT

public:
    explicit SearchPage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SearchPage() override;

    void initialise();
    void setActive(bool active);
    bool isActive() const;

signals:
    void search(const Search::Description &description);

private:
    bool m_active = false;
};
