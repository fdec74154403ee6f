// Folder listings of ingest servers as the server directory tree takes them: every answer of the
// fuzzed servers (connection, listings with any names and flags, failures, folder making) comes
// from the input, from the event loop as the real client's answers do. The tree is walked as a
// view walks it, paths are resolved, folders selected and made. A folder name that is not a
// single name is refused before any server is asked; the rows stay a tree whose every row knows
// its parent, and no row below a server's top is named "..", "." or holds a separator.
#include "FuzzSupport.h"
#include "services/serverfolders/ServerDirectoryClient.h"
#include "ui/serverfolders/ServerDirectoryTreeModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <memory>

namespace {

// The input in order; runs dry with zeros.
class Input
{
public:
    void reset(const uint8_t *data, size_t size)
    {
        m_data = data;
        m_size = size;
        m_at = 0;
    }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool empty() const { return m_at >= m_size; }
    // Up to 31 bytes as UTF-8, so that names hold any character a server may send.
    QString text()
    {
        const int length = byte() % 32;
        QByteArray bytes;
        for (int i = 0; i < length && !empty(); ++i)
            bytes.append(char(byte()));
        return QString::fromUtf8(bytes);
    }

private:
    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
    size_t m_at = 0;
};

Input input;
int makeCalls = 0;

class FuzzClient : public ServerDirectoryClient
{
public:
    void connectToServer(const QString &, quint16, const Done<Version> &done) override
    {
        if (input.byte() & 1)
            later(done, Answer<Version>::failed({QStringLiteral("QRPC::ConnectFailedException"), input.text()}));
        else
            later(done, Answer<Version>::of(Version()));
    }

    void getDirectoryListing(const QString &, const QString &, const Done<QList<Entry>> &done) override
    {
        const uint8_t head = input.byte();
        if (head & 1) {
            later(done, Answer<QList<Entry>>::failed({QStringLiteral("DirectoryListingException"), input.text()}));
            return;
        }
        QList<Entry> entries;
        for (int i = 0; i < (head >> 1) % 8 && !input.empty(); ++i) {
            Entry entry;
            entry.name = input.text();
            const uint8_t flags = input.byte();
            entry.hasSubdirectories = flags & 1;
            entry.secondFlag = flags & 2;
            entries << entry;
        }
        later(done, Answer<QList<Entry>>::of(entries));
    }

    void makeDirectory(const QString &, const QString &, const Done<bool> &done) override
    {
        ++makeCalls;
        const uint8_t answer = input.byte();
        if (answer & 1)
            later(done, Answer<bool>::failed({QStringLiteral("DirectoryCreationException"), input.text()}));
        else
            later(done, Answer<bool>::of(answer & 2));
    }

private:
    template<typename Value>
    void later(const Done<Value> &done, const Answer<Value> &answer)
    {
        QTimer::singleShot(0, &m_context, [done, answer] { done(answer); });
    }

    QObject m_context;
};

bool safeListedName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Asks every row's listing and text, as an expanded view does; bounded by the rows it visits.
void walk(ServerDirectoryTreeModel &model, const QModelIndex &parent, int &budget)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows && budget > 0; ++row, --budget) {
        const QModelIndex index = model.index(row, 0, parent);
        check(index.isValid() && model.parent(index) == parent);
        // Below the top rows, every row is a folder name the server may be sent back.
        const auto *node = static_cast<const ServerDirectoryTreeModel::Directory *>(index.internalPointer());
        check(!parent.isValid() || safeListedName(node->name));
        model.data(index, Qt::DisplayRole);
        model.data(index, Qt::DecorationRole);
        model.hasChildren(index);
        if (model.canFetchMore(index))
            model.fetchMore(index);
        walk(model, index, budget);
    }
}

bool singleName(const QString &name)
{
    if (name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    ServerDirectoryClient::installMaker([] { return std::make_unique<FuzzClient>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    input.reset(data + 1, size - 1);
    makeCalls = 0;
    const QHostAddress first(QStringLiteral("127.0.0.1"));
    const QHostAddress second(QStringLiteral("127.0.0.2"));
    QList<QHostAddress> servers {first};
    if (data[0] & 1)
        servers << second;
    Qorm::MediaSpaceData space;
    space.setName((data[0] & 2) ? QStringLiteral("Media") : QString());
    {
        ServerDirectoryTreeModel model(servers, 4000, space);
        for (int round = 0; round < 4 && !input.empty(); ++round) {
            settle();
            int budget = 256;
            walk(model, QModelIndex(), budget);
            settle();
            const QString path = input.text();
            bool found = false;
            model.find((input.byte() & 1) ? second : first, path, [&found](const QModelIndex &) { found = true; });
            model.index(first, path);
            settle();
            // A row of the first level or below, picked by the input.
            QModelIndex pick = model.index(0, 0);
            for (int depth = input.byte() % 4; depth > 0 && pick.isValid(); --depth)
                pick = model.index(input.byte() % 8, 0, pick);
            if (pick.isValid())
                model.setData(pick, QVariant(), Qt::UserRole);
            model.data(pick, Qt::UserRole);
            model.getSelectedDir();
            const QString name = input.text();
            const int before = makeCalls;
            const bool asked = model.createDir(name, [](bool, const QString &) {});
            if (asked)
                check(singleName(name) && !name.isEmpty());
            else
                check(makeCalls == before);
            settle();
        }
        // Answers still on their way when the model goes are dropped with their clients.
    }
    settle();
    return 0;
}
