// Fuzzes the 60 FPS patch readers: RPCS3's YAML patch list (both passes, anchors, serial lines), the
// patch configuration editor, and the PS4 patch XML reader and writer. Checks what they promise: a
// quoted YAML text reads back whole; enabling the chosen patches twice gives the same text, and taking
// them out after enabling them gives what taking them out gives at once; an XML patch file written
// again is well-formed and serves the same serials.

#include "emulators/PatchText.h"
#include "emulators/PatchXml.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quelm;
using namespace quelm::FPSPatch;

namespace {

void fail(const char* what, const QByteArray& input) {
    std::fprintf(stderr, "property broken: %s\ninput: %s\n", what, input.constData());
    std::abort();
}

void yamlSide(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    const QList<PS3PatchEntry> entries = parsePS3PatchList(text);
    std::optional<QString> serial;
    QString title;
    if (!entries.isEmpty()) {
        if (!entries.first().serials.isEmpty()) serial = entries.first().serials.firstKey();
        if (!entries.first().titles.isEmpty()) title = entries.first().titles.first();
    }
    const QList<PS3Patch> chosen = choosePS3Patches(entries, serial, title);
    for (const PS3Patch& patch : chosen) {
        if (!mentions60FPS(patch.name)) fail("a chosen patch does not speak of 60 FPS", bytes);
        requiredVblankRate(patch.notes);
        for (const QString& s : {patch.name, patch.title, patch.hash})
            if (yamlKeyText(QStringLiteral("  ") + yamlQuoted(s) + QLatin1Char(':')) != s)
                fail("quoted text does not read back", bytes);
    }
    if (yamlKeyText(yamlQuoted(text) + QLatin1Char(':')) != text) fail("quoted input does not read back", bytes);
    yamlScalar(text);

    // The input as a patch configuration, edited for the patches it chose as a patch list.
    const QString on = editPatchConfig(text, chosen, serial, true);
    if (editPatchConfig(on, chosen, serial, true) != on) fail("enabling twice changes the text", bytes);
    const QString off = editPatchConfig(text, chosen, serial, false);
    if (editPatchConfig(on, chosen, serial, false) != off) fail("taking out after enabling differs", bytes);
    if (!on.endsWith(QLatin1Char('\n')) || !off.endsWith(QLatin1Char('\n'))) fail("no final line feed", bytes);
}

void xmlSide(const QByteArray& bytes) {
    const auto ids = patchTitleIDs(bytes);
    auto document = parseXml(bytes);
    if (!document) return;
    for (XmlNode* element : document->metadata()) {
        const QString name = element->attribute(QStringLiteral("Name")).value_or(QString());
        element->removeAttribute(QStringLiteral("isEnabled"));
        element->setAttribute(QStringLiteral("isEnabled"),
                              mentions60FPS(name) ? QStringLiteral("true") : QStringLiteral("false"));
    }
    const QByteArray written = serializeXml(*document);
    const auto again = parseXml(written);
    if (!again) fail("the written document is not well-formed", written);
    if (again->metadata().size() != document->metadata().size()) fail("patches lost on writing", bytes);
    if (ids && patchTitleIDs(written) != ids) fail("serials changed on writing", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    yamlSide(bytes);
    xmlSide(bytes);
    return 0;
}
