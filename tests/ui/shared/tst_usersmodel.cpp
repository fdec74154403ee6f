// The users model editable and read-only: which users its rows show, the check boxes and what
// checking does, what each role answers, and the users' pictures.
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "TestFilesService.h"

#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"
#include "ui/shared/UsersModel.h"

#include <QBuffer>

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

Qorm::UserData user(const QString &name, const QImage &thumbnail = QImage())
{
    Qorm::UserData record;
    record.setUserName(name);
    if (!thumbnail.isNull())
        record.setThumbnail(thumbnail);
    return record;
}

QImage flatImage(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QStringList shownNames(const UsersModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.data(model.index(row, 0)).toString());
    return names;
}

} // namespace

class TestUsersModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void secondUserListIgnored();
    void checking();
    void roles();
    void pictures();
    void picturesFetchedOnce();
    void latePicture();

private:
    TestFilesService m_files;
};

void TestUsersModel::initTestCase()
{
    FixtureResources::install();
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
    QCOMPARE(QImage(QStringLiteral(":/users/user_small")).size(), QSize(32, 32));
}

void TestUsersModel::rows_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("shown");

    const QStringList all {"a", "b", "c"};
    QTest::newRow("editable: every user") << true << QStringList {"b"} << all;
    QTest::newRow("read-only: enabled ones in the order of all")
        << false << QStringList {"b", "a"} << QStringList {"a", "b"};
    QTest::newRow("read-only: an unknown name adds an empty row")
        << false << QStringList {"c", "zed"} << QStringList {"c", ""};
    QTest::newRow("read-only: names are case-sensitive") << false << QStringList {"A"} << QStringList {""};
    QTest::newRow("read-only: none enabled") << false << QStringList() << QStringList();
}

void TestUsersModel::rows()
{
    QFETCH(bool, editable);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, shown);

    UsersModel model;
    QVERIFY(!model.editable());
    model.setAllUsers({user("a"), user("b"), user("c")});
    model.setEnabledUsers(enabled);
    model.setEditable(editable);
    QCOMPARE(model.editable(), editable);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(shownNames(model), shown);
    QCOMPARE(model.parent(model.index(0, 0)), QModelIndex());
    QCOMPARE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable), editable);
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
}

void TestUsersModel::secondUserListIgnored()
{
    UsersModel model;
    model.setEditable(true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setAllUsers({user("a"), user("b")});
    QCOMPARE(resets.count(), 1);
    model.setAllUsers({user("x")});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(shownNames(model), (QStringList {"a", "b"}));

    model.setEditable(true);
    QCOMPARE(resets.count(), 1);
    model.refresh();
    QCOMPARE(resets.count(), 2);
}

void TestUsersModel::checking()
{
    UsersModel model;
    model.setAllUsers({user("a"), user("b")});
    model.setEditable(true);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex b = model.index(1, 0);

    QVERIFY(model.setData(b, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(model.setData(b, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(model.enabledUsers(), (QStringList {"b", "b"}));
    QCOMPARE(model.data(b, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QVERIFY(model.setData(b, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(model.enabledUsers(), QStringList());

    // Any other role changes nothing and still reports the index changed.
    QVERIFY(model.setData(b, QStringLiteral("renamed"), Qt::DisplayRole));
    QCOMPARE(model.data(b).toString(), QStringLiteral("b"));
    QCOMPARE(changes.count(), 4);
    QCOMPARE(changes.last().at(0).toModelIndex(), b);
    QVERIFY(!model.setData(QModelIndex(), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(changes.count(), 4);
}

void TestUsersModel::roles()
{
    UsersModel model;
    model.setAllUsers({user("a")});
    model.setEnabledUsers({"a"});
    const QModelIndex a = model.index(0, 0);
    // Read-only: no check state.
    QVERIFY(!model.data(a, Qt::CheckStateRole).isValid());
    QVERIFY(!model.data(a, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(model.index(0, 1)).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QCOMPARE(model.data(a, Qt::DecorationRole).userType(), int(QMetaType::QImage));
    model.setEditable(true);
    QCOMPARE(model.data(a, Qt::CheckStateRole), QVariant(int(Qt::Checked)));
}

void TestUsersModel::pictures()
{
    const QImage fallback(QStringLiteral(":/users/user_small"));
    UsersModel model;
    model.setAllUsers({user("plain"), user("small", flatImage(QSize(20, 10), Qt::red)),
        user("large", flatImage(QSize(320, 160), Qt::blue)), user("tall", flatImage(QSize(40, 400), Qt::green))});
    model.setEditable(true);

    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)), fallback);
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)), fallback);
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(1, 0), Qt::DecorationRole)).size(), QSize(20, 10));
    // Larger ones fit the default picture's size, keeping their shape.
    const QImage large = qvariant_cast<QImage>(model.data(model.index(2, 0), Qt::DecorationRole));
    QCOMPARE(large.size(), QSize(32, 16));
    QCOMPARE(large.pixelColor(16, 8), QColor(Qt::blue));
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(3, 0), Qt::DecorationRole)).size(), QSize(3, 32));
}

void TestUsersModel::picturesFetchedOnce()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    flatImage(QSize(64, 64), Qt::magenta).save(&buffer, "PNG");
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("ada.png"), png);

    Qorm::UserData ada = user("ada");
    ada.setThumbnailID(QStringLiteral("ada.png"));
    Qorm::UserData bob = user("bob");
    bob.setThumbnailID(QStringLiteral("missing.png"));
    UsersModel model;
    model.setAllUsers({ada, bob});
    model.setEditable(true);

    m_files.server().clearRequests();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The default picture until the fetched one has come; asking again starts no second fetch.
    const QImage fallback(QStringLiteral(":/users/user_small"));
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)), fallback);
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)), fallback);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    const QImage fetched = qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole));
    QCOMPARE(fetched.size(), QSize(32, 32));
    QCOMPARE(fetched.pixelColor(16, 16), QColor(Qt::magenta));
    QCOMPARE(m_files.server().requestCount(), 1);
    // Cached by user name: shown again without a request.
    model.data(model.index(0, 0), Qt::DecorationRole);
    QCOMPARE(m_files.server().requestCount(), 1);
    // A picture the service does not have leaves the default one, and is asked for once.
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(1, 0), Qt::DecorationRole)), fallback);
    QTRY_COMPARE(m_files.server().requestCount(), 2);
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(1, 0), Qt::DecorationRole)), fallback);
    QCOMPARE(m_files.server().requestCount(), 2);
    QCOMPARE(changed.count(), 1);
}

// A list shown while the files service answers late: the GUI thread does not wait for it.
void TestUsersModel::latePicture()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    flatImage(QSize(16, 16), Qt::cyan).save(&buffer, "PNG");
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("late.png"), png);
    m_files.setReplyDelay(400);
    Qorm::UserData cy = user("cy");
    cy.setThumbnailID(QStringLiteral("late.png"));
    UsersModel model;
    model.setAllUsers({cy});
    model.setEditable(true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    GuiGapProbe probe(400);
    QCOMPARE(qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)),
        QImage(QStringLiteral(":/users/user_small")));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(
        qvariant_cast<QImage>(model.data(model.index(0, 0), Qt::DecorationRole)).pixelColor(8, 8), QColor(Qt::cyan));
    m_files.setReplyDelay(0);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestUsersModel)
#include "tst_usersmodel.moc"
