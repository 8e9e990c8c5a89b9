// Fuzzes the configuration editors with arbitrary texts, sections, keys and values, and checks what
// they promise: merging again changes nothing, lines before the section stay, the old text stays whole
// when a section is appended, a YAML edit changes or adds exactly one line, and Cemu's edit leaves a
// document that takes the same folder again without change.

#include "emulators/ConfigEditors.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quelm;

namespace {

void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "property broken: %s\ninput text: %s\n", what, text.toUtf8().constData());
    std::abort();
}

// Input: a mode byte, then NUL-separated fields (text, section, separator, then key/value pairs).
QList<QString> fields(const uint8_t* data, size_t size) {
    QList<QString> out;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            out << QString::fromUtf8(reinterpret_cast<const char*>(data + start), qsizetype(i - start));
            start = i + 1;
        }
    }
    return out;
}

QString trimmed(QString s) {
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t')) s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t')) s.chop(1);
    return s;
}

// The offset where the section's header line starts, as the merge finds it; -1 when absent.
qsizetype headerOffset(const QString& text, const QString& section) {
    const QString header = u'[' + section + u']';
    qsizetype offset = 0;
    for (const QString& raw : text.split(u'\n')) {
        QString line = raw;
        if (line.endsWith(u'\r')) line.chop(1);
        if (trimmed(line) == header) return offset;
        offset += raw.size() + 1;
    }
    return -1;
}

void fuzzINI(const QList<QString>& f) {
    const QString text = f.value(0), section = f.value(1), separator = f.value(2);
    INIPairs pairs;
    for (qsizetype i = 3; i + 1 < f.size(); i += 2) pairs.append({f[i], f[i + 1]});
    const QString once = ControllerSetup::mergeINI(text, section, pairs, separator);
    if (ControllerSetup::mergeINI(once, section, pairs, separator) != once)
        fail("mergeINI twice differs from once", text);
    if (once == text) return;
    const qsizetype header = headerOffset(text, section);
    if (header < 0) {
        if (!once.startsWith(text)) fail("appending a section changed the old text", text);
    } else if (once.left(header) != text.left(header)) {
        fail("lines before the section changed", text);
    }
    if (once.count(u'\n') < text.count(u'\n')) fail("a line was lost", text);
}

void fuzzYAML(const QList<QString>& f) {
    const QString text = f.value(0), section = f.value(1), key = f.value(2), value = f.value(3);
    const auto once = Emulators::setYAMLValueInText(text, section, key, value);
    if (!once) return;
    const auto twice = Emulators::setYAMLValueInText(*once, section, key, value);
    if (!twice || *twice != *once) fail("setYAMLValue twice differs from once", text);
    const qsizetype added = once->count(u'\n') - text.count(u'\n');
    if (added != 0 && added != 1) fail("setYAMLValue changed the number of lines by more than one", text);
}

void fuzzCemu(const QList<QString>& f) {
    const QString text = f.value(0), gamePath = f.value(1);
    const auto once = Emulators::addCemuGamePathInText(text, gamePath);
    if (!once) return;
    const auto twice = Emulators::addCemuGamePathInText(*once, gamePath);
    if (!twice || *twice != *once) fail("addCemuGamePath twice differs from once", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QList<QString> f = fields(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: fuzzINI(f); break;
    case 1: fuzzYAML(f); break;
    default: fuzzCemu(f); break;
    }
    return 0;
}
