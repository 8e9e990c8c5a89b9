#pragma once

#include "library/PackedText.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <optional>

namespace quelm {

// The maker of a console. The raw value is its display name.
enum class Maker { nintendo, sony, sega, microsoft, atari, nec, philips, other };

// "Nintendo", "Sony", "Sega", "Microsoft", "Atari", "NEC", "Philips", "Mac".
QString rawValue(Maker maker);
// The maker as the screens name it: its raw value, the native games' "Native" (translated) for `other`.
QString makerName(Maker maker);
// The maker whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
std::optional<Maker> makerFromRawValue(QStringView raw);
// All makers in case order.
const QList<Maker>& allMakers();
// The maker's accent colour: opaque sRGB, made afresh on each call.
QColor color(Maker maker);

// How a console's games are played.
enum class Engine {
    nxnative, // rebuilt into native applications by the outside recompilation tool; no emulator
    emulator, // played in one of the console's emulators
    unavailable, // no way to play it yet; no extensions, no emulators, a note says so
    nativeApp, // native Mac applications (".app" bundles) started directly
};

// Where BIOS or firmware files of a console go.
struct BiosDest {
    enum class Kind { folder, ps3Firmware };
    Kind kind = Kind::folder;
    QString path; // folder: relative to the home folder; empty for ps3Firmware

    static BiosDest folder(const QString& relativePath) { return BiosDest{Kind::folder, relativePath}; }
    static BiosDest ps3Firmware() { return BiosDest{Kind::ps3Firmware, QString()}; }
    bool isFolder() const { return kind == Kind::folder; }

    friend bool operator==(const BiosDest&, const BiosDest&) = default;
};

// The BIOS or firmware a console needs.
struct BiosReq {
    QString label; // what the files are called
    QString hint; // the file names meant
    bool required = true;
    BiosDest dest;

    friend bool operator==(const BiosReq&, const BiosReq&) = default;
};

// One console of the catalogue. Equal, and hashed, by id alone.
struct Console {
    QString id;
    QString name;
    QString shortName; // the short label for badges and tags
    Maker maker = Maker::other;
    int year = 0;
    bool handheld = false;
    Engine engine = Engine::emulator;
    QStringList extensions; // lowercase, without the dot
    QStringList emulators; // emulator ids in order of preference; the first is the default
    std::optional<BiosReq> bios;
    std::optional<QString> note;

    // The name as the screens show it: the catalogue's own, translated where the tables hold it (the native
    // games' "Native ports"). Files, folders and reports keep `name`.
    QString shownName() const;

    // The 38 consoles in ascending order of year. Built once (thread-safe) on first use.
    static const QList<Console>& catalog();
    // The console whose id equals `id` exactly (case-sensitive, no trimming); nothing otherwise.
    static std::optional<Console> find(QStringView id);
    template <std::same_as<PackedText> Text>
    static std::optional<Console> find(const Text& id) {
        return findPacked(id);
    }
    static std::optional<Console> findPacked(const PackedText& id);

    friend bool operator==(const Console& a, const Console& b) { return a.id == b.id; }
};

inline size_t qHash(const Console& console, size_t seed = 0) noexcept { return qHash(console.id, seed); }

} // namespace quelm

template <>
struct std::hash<quelm::Console> {
    size_t operator()(const quelm::Console& c) const noexcept { return qHash(c.id); }
};
