// Gives the shortcut registry a fuzzed stored override and toolbar list, in each form a store
// may give them back (string list, variant list, lone string, a database row's bytes), and
// checks that a command never gets a key nobody can press, that its action carries exactly its
// keys, and that the toolbar list is read and rewritten whole.
//
// Input: a byte choosing the override's form, a byte choosing the toolbar list's form, two bytes
// (big-endian) of the override's length, the override's bytes, then the toolbar list's bytes
// (items separated by newlines in the text forms).
#include "FuzzSupport.h"
#include "SettingsFuzzStore.h"
#include "database/settings/SettingValue.h"
#include "ui/shortcuts/KeySequences.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMap>

#include <cstdint>

namespace {

SettingsFuzzStore *store = nullptr;
ShortCuts *registry = nullptr;

QVariant stored(uint8_t form, const QByteArray &bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    switch (form % 6) {
    case 0:
        return lines;
    case 1: {
        QVariantList items;
        for (const QString &line : lines)
            items << line;
        return items;
    }
    case 2:
        return QString::fromUtf8(bytes);
    case 3: {
        // Key sequences, texts and numbers mixed, as a variant list written by any client.
        QVariantList items;
        for (int i = 0; i < lines.size(); ++i) {
            if (i % 3 == 0)
                items << QVariant::fromValue(QKeySequence::fromString(lines.at(i), QKeySequence::PortableText));
            else if (i % 3 == 1)
                items << lines.at(i);
            else
                items << lines.at(i).size();
        }
        return items;
    }
    case 4:
        return Qorm::dataToQVariant(bytes);
    default:
        return QVariant();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The registry's warnings about bad stored keys would bury the run's own output.
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    store = installSettingsFuzzStore();
    static ShortCuts shortCuts;
    registry = &shortCuts;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray rest = fuzzBytes(data, size, 4);
    const int length = (data[2] << 8) | data[3];
    const QByteArray keysText = rest.left(length);
    const QByteArray toolbarText = rest.mid(length);

    store->values.clear();
    const QString id = QStringLiteral("fuzz/command");
    const QVariant keysValue = stored(data[0], keysText);
    if (keysValue.isValid())
        store->values.insert(QStringLiteral("shortcuts/") + id, keysValue);
    const QVariant toolbarValue = stored(data[1], toolbarText);
    if (toolbarValue.isValid())
        store->values.insert(QStringLiteral("shortcuts/toolbars/1"), toolbarValue);

    const QList<QKeySequence> defaults {QKeySequence(Qt::Key_F7), QKeySequence(Qt::CTRL | Qt::Key_F7)};
    registry->createAction(id, QStringLiteral("Fuzz"), QString(), QIcon(), defaults);
    const ShortCut record = registry->getShortCutByID(id);
    check(record.isValid());
    for (const QKeySequence &key : record.currentKeySeqs())
        check(KeySequences::isUsable(key));
    check(record.action()->shortcuts() == record.currentKeySeqs());
    check(record.defaultKeySeqs() == defaults);

    for (const ShortCut &onToolbar : registry->getShortCutsForToolbar(1))
        check(onToolbar.isValid());
    const int before = registry->getShortCutsForToolbar(1).size();
    registry->assignToToolbarAtEnd(1, QStringLiteral("misc/undo"));
    const QList<ShortCut> after = registry->getShortCutsForToolbar(1);
    check(!after.isEmpty() && after.last().id() == QLatin1String("misc/undo"));
    check(after.size() <= before + 1);
    check(store->values.value(QStringLiteral("shortcuts/toolbars/1")).userType() == QMetaType::QStringList);

    registry->removeShortCut(id);
    return 0;
}
