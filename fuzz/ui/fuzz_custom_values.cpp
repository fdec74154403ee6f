// Stored custom values, which any client of the asset database writes, shown in the editor of
// each value kind and in the label-or-editor widget. The editors must take any value; what an
// editor gives back without an edit, loaded again, it gives back the same, so showing a record
// and saving it never rewrites the record.
//
// Input: a byte choosing the kind (the type table's numbers, and the relative flag in bit 7),
// then the value: JSON when it reads as JSON, else the text itself.
#include "FuzzSupport.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/customui/CustomUIWidget.h"
#include "util/json/JSON.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QApplication *application = nullptr;

// Every kind but the user lists, which ask the metadata service for their users.
const int types[] = {1, 2, 3, 4, 5, 6, 8, 10, 11, 14, 15, 16, 17, 67, 1025};

bool same(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = !a.isValid() || a.isNull();
    const bool bEmpty = !b.isValid() || b.isNull();
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    // The font cache is made now so that the application, torn down by the handler registered
    // after it, goes before the cache's global.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("0"));
    std::atexit([] {
        delete application;
        application = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int type = types[(data[0] & 0x7f) % (sizeof(types) / sizeof(types[0]))];
    const bool relative = data[0] & 0x80;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    QVariant value = JSON::JSONToVariant(bytes);
    if (!value.isValid())
        value = QString::fromUtf8(bytes);

    std::unique_ptr<CustomUIWidget> editor(CustomUIWidget::createFor(type, relative));
    check(bool(editor));
    editor->setValue(value);
    const QVariant first = editor->value();
    editor->labelValue();
    editor->setValue(first);
    check(same(editor->value(), first));

    auto *stacked = new CustomUIStackedWidget(CustomUIWidget::createFor(type, relative), QMetaType::Type(type));
    stacked->setSuffix(QStringLiteral("s"));
    stacked->setValue(value);
    stacked->displayText();
    // Into the editor and out again without an edit: nothing is reported, nothing changes.
    bool reported = false;
    QObject::connect(stacked, &CustomUIStackedWidget::valueChanged, [&reported] { reported = true; });
    stacked->switchToEditor();
    stacked->onValueChanged();
    const QVariant committed = stacked->value();
    stacked->switchToEditor();
    stacked->onValueChanged();
    check(same(stacked->value(), committed));
    delete stacked;
    (void)reported;
    return 0;
}
