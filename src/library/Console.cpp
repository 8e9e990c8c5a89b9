/*
 * Holds the fixed console catalogue and the helpers for each maker's name and colour. kMakerNames
 * pairs each Maker with its raw text, and rawValue and makerFromRawValue read that one table in
 * both directions. makerName shows that raw text except for `other`, which gets a translated label
 * instead. makeCatalog builds every Console through row, and Console::catalog keeps the result in
 * a single function-local static. find and findPacked scan that same list and return copies of the
 * match.
 */
#include "library/Console.h"

#include "l10n/Localization.h"
#include "platform/RawValues.h"

using namespace Qt::Literals::StringLiterals;

namespace quelm {

namespace {
// The table holds all eight makers, each once. The raw text for `other` is "Mac", while the
// screens show a translated "Native" for it through makerName.
constexpr RawName<Maker> kMakerNames[] = {
    {Maker::nintendo, u"Nintendo"},   {Maker::sony, u"Sony"},   {Maker::sega, u"Sega"},
    {Maker::microsoft, u"Microsoft"}, {Maker::atari, u"Atari"}, {Maker::nec, u"NEC"},
    {Maker::philips, u"Philips"},     {Maker::other, u"Mac"},
};
} // namespace

// makerFromRawValue reads this exact text back. makerName's label for `other` comes from localized
// and is not in the table.
QString rawValue(Maker maker) { return rawValueIn(kMakerNames, maker); }

QString makerName(Maker maker) {
    // Only `other` is translated; every other maker shows its raw text in any language.
    if (maker == Maker::other) return localized(u"Native"_s);
    return rawValue(maker);
}

const QList<Maker>& allMakers() {
    // Built once in a function-local static, in the enum's declaration order. Every call returns a
    // reference to that same list.
    static const QList<Maker> all{Maker::nintendo, Maker::sony, Maker::sega,    Maker::microsoft,
                                  Maker::atari,    Maker::nec,  Maker::philips, Maker::other};
    return all;
}

std::optional<Maker> makerFromRawValue(QStringView raw) { return fromRawValueIn(kMakerNames, raw); }

// Each call builds a new QColor from float channels between 0 and 1. The trailing return is
// reached only for a value outside the enum, and it gives a default-constructed, invalid colour.
QColor color(Maker maker) {
    switch (maker) {
    case Maker::nintendo: return QColor::fromRgbF(0.9f, 0.16f, 0.2f);
    case Maker::sony: return QColor::fromRgbF(0.2f, 0.38f, 0.95f);
    case Maker::sega: return QColor::fromRgbF(0.1f, 0.55f, 0.95f);
    case Maker::microsoft: return QColor::fromRgbF(0.25f, 0.7f, 0.25f);
    case Maker::atari: return QColor::fromRgbF(0.85f, 0.45f, 0.15f);
    case Maker::nec: return QColor::fromRgbF(0.6f, 0.35f, 0.85f);
    case Maker::philips: return QColor::fromRgbF(0.2f, 0.65f, 0.7f);
    case Maker::other: return QColor::fromRgbF(0.35f, 0.62f, 1.0f);
    }
    return {};
}

namespace {

// Takes every field by value and moves the strings and lists into the aggregate, so each
// brace-built argument in makeCatalog is made once and not copied again. Aggregate initialisation
// is positional, so the order here must match Console's field order. Reordering fields in the
// struct would silently swap values, or fail to compile where the types differ.
Console row(QString id, QString name, QString shortName, Maker maker, int year, bool handheld, Engine engine,
            QStringList extensions, QStringList emulators, std::optional<BiosReq> bios, std::optional<QString> note) {
    return Console{
        std::move(id), std::move(name),       std::move(shortName), maker,           year,           handheld,
        engine,        std::move(extensions), std::move(emulators), std::move(bios), std::move(note)};
}

// Rows run in ascending year, with ties kept in the order written, which is the order catalog()
// promises. Each of the three Engine::unavailable rows has empty extension and emulator lists and
// a note saying why. The Engine::nxnative and Engine::nativeApp rows list no emulators either.
// Many rows share extensions such as "zip", "bin", "iso", "cue" and "chd", so an extension alone
// does not pick a console. All extensions are written lowercase without a dot.
QList<Console> makeCatalog() {
    // A BiosReq with required set to false marks files that help but are not needed. Folder
    // destinations are relative to the home folder. The one ps3Firmware destination carries no
    // path. Adding a console means adding one row here in year order, and updating the count in
    // catalog's header comment.
    return {
        row(u"a2600"_s, u"Atari 2600"_s, u"2600"_s, Maker::atari, 1977, false, Engine::emulator,
            {u"a26"_s, u"bin"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"a5200"_s, u"Atari 5200"_s, u"5200"_s, Maker::atari, 1982, false, Engine::emulator,
            {u"a52"_s, u"bin"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s},
            BiosReq{u"Atari 5200 BIOS"_s, u"5200.rom"_s, true,
                    BiosDest::folder(u"Library/Application Support/OpenEmu/BIOS"_s)},
            std::nullopt),
        row(u"nes"_s, u"Nintendo (NES)"_s, u"NES"_s, Maker::nintendo, 1983, false, Engine::emulator,
            {u"nes"_s, u"fds"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"sms"_s, u"Master System"_s, u"SMS"_s, Maker::sega, 1985, false, Engine::emulator, {u"sms"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"a7800"_s, u"Atari 7800"_s, u"7800"_s, Maker::atari, 1986, false, Engine::emulator,
            {u"a78"_s, u"bin"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"tg16"_s, u"TurboGrafx-16"_s, u"TG16"_s, Maker::nec, 1987, false, Engine::emulator, {u"pce"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"genesis"_s, u"Genesis / Mega Drive"_s, u"MD"_s, Maker::sega, 1988, false, Engine::emulator,
            {u"md"_s, u"gen"_s, u"smd"_s, u"bin"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt,
            std::nullopt),
        row(u"tgcd"_s, u"TurboGrafx-CD"_s, u"TG-CD"_s, Maker::nec, 1988, false, Engine::emulator, {u"cue"_s, u"chd"_s},
            {u"openemu"_s, u"retroarch"_s},
            BiosReq{u"System Card BIOS"_s, u"syscard3.pce"_s, true,
                    BiosDest::folder(u"Library/Application Support/OpenEmu/BIOS"_s)},
            std::nullopt),
        row(u"gb"_s, u"Game Boy"_s, u"GB"_s, Maker::nintendo, 1989, true, Engine::emulator, {u"gb"_s, u"zip"_s},
            {u"mgba"_s, u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"lynx"_s, u"Atari Lynx"_s, u"LYNX"_s, Maker::atari, 1989, true, Engine::emulator, {u"lnx"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s},
            BiosReq{u"Lynx BIOS"_s, u"lynxboot.img"_s, true,
                    BiosDest::folder(u"Library/Application Support/OpenEmu/BIOS"_s)},
            std::nullopt),
        row(u"snes"_s, u"Super Nintendo"_s, u"SNES"_s, Maker::nintendo, 1990, false, Engine::emulator,
            {u"sfc"_s, u"smc"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"gg"_s, u"Game Gear"_s, u"GG"_s, Maker::sega, 1990, true, Engine::emulator, {u"gg"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"cdi"_s, u"CD-i"_s, u"CD-i"_s, Maker::philips, 1991, false, Engine::unavailable, {}, {}, std::nullopt,
            u"No simple CD-i emulator on Mac yet."_s),
        row(u"segacd"_s, u"Sega CD / Mega-CD"_s, u"MCD"_s, Maker::sega, 1991, false, Engine::emulator,
            {u"cue"_s, u"chd"_s, u"iso"_s}, {u"openemu"_s, u"retroarch"_s},
            BiosReq{u"Sega CD BIOS"_s, u"bios_CD_U.bin / bios_CD_E.bin / bios_CD_J.bin"_s, true,
                    BiosDest::folder(u"Library/Application Support/OpenEmu/BIOS"_s)},
            std::nullopt),
        row(u"jaguar"_s, u"Atari Jaguar"_s, u"JAG"_s, Maker::atari, 1993, false, Engine::emulator,
            {u"j64"_s, u"jag"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"32x"_s, u"Sega 32X"_s, u"32X"_s, Maker::sega, 1994, false, Engine::emulator, {u"32x"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"saturn"_s, u"Sega Saturn"_s, u"SAT"_s, Maker::sega, 1994, false, Engine::emulator,
            {u"cue"_s, u"chd"_s, u"iso"_s}, {u"openemu"_s, u"retroarch"_s},
            BiosReq{u"Saturn BIOS"_s, u"sega_101.bin / mpr-17933.bin"_s, true,
                    BiosDest::folder(u"Library/Application Support/OpenEmu/BIOS"_s)},
            std::nullopt),
        row(u"ps1"_s, u"PlayStation"_s, u"PS1"_s, Maker::sony, 1994, false, Engine::emulator,
            {u"iso"_s, u"chd"_s, u"cue"_s, u"bin"_s, u"img"_s, u"m3u"_s, u"pbp"_s},
            {u"duckstation"_s, u"openemu"_s, u"retroarch"_s},
            BiosReq{u"PS1 BIOS"_s, u"scph5501.bin, scph1001.bin…"_s, true,
                    BiosDest::folder(u"Library/Application Support/DuckStation/bios"_s)},
            std::nullopt),
        row(u"vb"_s, u"Virtual Boy"_s, u"VB"_s, Maker::nintendo, 1995, true, Engine::emulator, {u"vb"_s, u"zip"_s},
            {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"jaguarcd"_s, u"Jaguar CD"_s, u"JCD"_s, Maker::atari, 1995, false, Engine::unavailable, {}, {},
            std::nullopt, u"No simple Jaguar CD emulator on Mac yet."_s),
        row(u"n64"_s, u"Nintendo 64"_s, u"N64"_s, Maker::nintendo, 1996, false, Engine::emulator,
            {u"z64"_s, u"n64"_s, u"v64"_s, u"zip"_s}, {u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"gbc"_s, u"Game Boy Color"_s, u"GBC"_s, Maker::nintendo, 1998, true, Engine::emulator,
            {u"gbc"_s, u"gb"_s, u"zip"_s}, {u"mgba"_s, u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"dc"_s, u"Dreamcast"_s, u"DC"_s, Maker::sega, 1998, false, Engine::emulator,
            {u"gdi"_s, u"cdi"_s, u"chd"_s, u"cue"_s}, {u"flycast"_s},
            BiosReq{u"Dreamcast BIOS (optional)"_s, u"dc_boot.bin, dc_flash.bin"_s, false,
                    BiosDest::folder(u"Library/Application Support/Flycast/data"_s)},
            std::nullopt),
        row(u"ps2"_s, u"PlayStation 2"_s, u"PS2"_s, Maker::sony, 2000, false, Engine::emulator,
            {u"iso"_s, u"chd"_s, u"cso"_s, u"bin"_s, u"gz"_s}, {u"pcsx2"_s},
            BiosReq{u"PS2 BIOS"_s, u"SCPH-xxxxx.bin"_s, true,
                    BiosDest::folder(u"Library/Application Support/PCSX2/bios"_s)},
            std::nullopt),
        row(u"gba"_s, u"Game Boy Advance"_s, u"GBA"_s, Maker::nintendo, 2001, true, Engine::emulator,
            {u"gba"_s, u"zip"_s}, {u"mgba"_s, u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"gc"_s, u"GameCube"_s, u"GC"_s, Maker::nintendo, 2001, false, Engine::emulator,
            {u"iso"_s, u"rvz"_s, u"gcm"_s, u"ciso"_s, u"gcz"_s}, {u"dolphin"_s}, std::nullopt, std::nullopt),
        row(u"xbox"_s, u"Xbox"_s, u"XBOX"_s, Maker::microsoft, 2001, false, Engine::emulator, {u"iso"_s, u"xiso"_s},
            {u"xemu"_s},
            BiosReq{u"Xbox system files"_s, u"mcpx_1.0.bin, flash BIOS (.bin), hard disk (.qcow2)"_s, true,
                    BiosDest::folder(u"Library/Application Support/xemu/xemu"_s)},
            u"After dropping the files, select them once in xemu's settings (Machine → System)."_s),
        row(u"nds"_s, u"Nintendo DS"_s, u"DS"_s, Maker::nintendo, 2004, true, Engine::emulator, {u"nds"_s, u"zip"_s},
            {u"melonds"_s, u"openemu"_s, u"retroarch"_s}, std::nullopt, std::nullopt),
        row(u"psp"_s, u"PSP"_s, u"PSP"_s, Maker::sony, 2004, true, Engine::emulator,
            {u"iso"_s, u"cso"_s, u"pbp"_s, u"chd"_s}, {u"ppsspp"_s, u"openemu"_s, u"retroarch"_s}, std::nullopt,
            std::nullopt),
        row(u"x360"_s, u"Xbox 360"_s, u"360"_s, Maker::microsoft, 2005, false, Engine::unavailable, {}, {},
            std::nullopt, u"No Xbox 360 emulator on Mac yet. Some games exist as native ports (recompilations)."_s),
        row(u"wii"_s, u"Wii / WiiWare"_s, u"Wii"_s, Maker::nintendo, 2006, false, Engine::emulator,
            {u"iso"_s, u"rvz"_s, u"wbfs"_s, u"wad"_s, u"ciso"_s, u"gcz"_s}, {u"dolphin"_s}, std::nullopt, std::nullopt),
        row(u"ps3"_s, u"PlayStation 3"_s, u"PS3"_s, Maker::sony, 2006, false, Engine::emulator,
            {u"iso"_s, u"bin"_s, u"pkg"_s}, {u"rpcs3"_s},
            BiosReq{u"PS3 firmware"_s, u"PS3UPDAT.PUP (from Sony's official site)"_s, true, BiosDest::ps3Firmware()},
            u"For a game folder, drop its EBOOT.BIN (in PS3_GAME/USRDIR)."_s),
        row(u"3ds"_s, u"Nintendo 3DS"_s, u"3DS"_s, Maker::nintendo, 2011, true, Engine::emulator,
            {u"3ds"_s, u"cci"_s, u"cxi"_s, u"cia"_s, u"3dsx"_s, u"app"_s}, {u"azahar"_s}, std::nullopt, std::nullopt),
        row(u"wiiu"_s, u"Wii U"_s, u"WiiU"_s, Maker::nintendo, 2012, false, Engine::emulator,
            {u"wud"_s, u"wux"_s, u"wua"_s, u"rpx"_s, u"iso"_s}, {u"cemu"_s}, std::nullopt, std::nullopt),
        row(u"ps4"_s, u"PlayStation 4"_s, u"PS4"_s, Maker::sony, 2013, false, Engine::emulator, {u"bin"_s, u"elf"_s},
            {u"shadps4"_s},
            BiosReq{u"PS4 firmware modules (recommended)"_s,
                    u"libSceNgs2.sprx, libSceFont.sprx, libSceJson.sprx… from your PS4"_s, false,
                    BiosDest::folder(u"Library/Application Support/shadPS4/sys_modules"_s)},
            u"Drop the game's folder (it holds eboot.bin and sce_sys). Only decrypted dumps of your own games work: store .pkg files don't."_s),
        row(u"switch"_s, u"Nintendo Switch"_s, u"Switch"_s, Maker::nintendo, 2017, false, Engine::nxnative,
            {u"nsp"_s, u"nsz"_s, u"xci"_s, u"xcz"_s}, {}, std::nullopt,
            u"No emulator: the game is recompiled into a real native Mac app with nxnative."_s),
        row(u"switch2"_s, u"Nintendo Switch 2"_s, u"Switch 2"_s, Maker::nintendo, 2025, false, Engine::nxnative, {}, {},
            std::nullopt,
            u"No emulator: nxnative rebuilds the game into a native Mac app, from a folder of the game's files (base/exefs, base/romfs) dumped from your own Switch 2. Mac only for now."_s),
        row(u"native"_s, u"Native ports"_s, u"APP"_s, Maker::other, 2026, false, Engine::nativeApp, {u"app"_s}, {},
            std::nullopt,
            u"Games already recompiled into Mac apps (Zelda 64: Recompiled, Ship of Harkinian, Bloodborne…). Drop the .app here."_s),
    };
}

} // namespace

// The reference returned stays valid for the rest of the program, and the list behind it is const,
// so no caller can change the catalogue.
const QList<Console>& Console::catalog() {
    // A function-local static: made exactly once, even when first asked for from several threads.
    static const QList<Console> catalog = makeCatalog();
    return catalog;
}

// localized runs on every call, not when the catalogue is built. The text therefore follows the
// translation tables as they are at the time of the call.
QString Console::shownName() const { return localized(name); }

// A linear scan of the catalogue in year order, returning the first row whose id matches. The
// optional holds a copy, so changes to the returned Console never reach the catalogue. The ids in
// makeCatalog are all different, so at most one row can match.
std::optional<Console> Console::find(QStringView id) {
    for (const Console& c : catalog()) {
        if (c.id == id) return c;
    }
    return std::nullopt;
}

// The same scan for PackedText ids, comparing with PackedText's operator== against each QString
// id. The header's template find routes only PackedText arguments here, because std::same_as
// blocks conversions. Every other text type goes to the QStringView overload.
std::optional<Console> Console::findPacked(const PackedText& id) {
    for (const Console& c : catalog()) {
        if (id == c.id) return c;
    }
    return std::nullopt;
}

} // namespace quelm
