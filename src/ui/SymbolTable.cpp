#include "ui/SymbolTable.h"

#include "platform/Log.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace quelm {

namespace {
// Symbol name, glyph, and the icon font's own name of the glyph.
const QList<SymbolGlyph> kTable = {
    {"checkmark.circle.fill", 0xe86c}, // check_circle
    {"exclamationmark.triangle.fill", 0xe002}, // warning
    {"heart.fill", 0xe87d}, // favorite
    {"heart.slash", 0xeac2}, // heart_broken
    {"heart", 0xe87e}, // favorite_border
    {"flame", 0xe80e}, // whatshot
    {"textformat", 0xe262}, // text_fields
    {"heart.circle.fill", 0xea70}, // volunteer_activism
    {"gamecontroller.fill", 0xea28}, // sports_esports
    {"gamecontroller", 0xea28}, // sports_esports
    {"play.fill", 0xe037}, // play_arrow
    {"play.circle.fill", 0xe1c4}, // play_circle
    {"play.circle", 0xe039}, // play_circle_outline
    {"camera.fill", 0xe412}, // photo_camera
    {"camera.viewfinder", 0xe3b4}, // center_focus_strong
    {"chevron.right", 0xe5cc}, // chevron_right
    {"chevron.left", 0xe5cb}, // chevron_left
    {"chevron.down", 0xe5cf}, // expand_more
    {"chevron.up", 0xe5ce}, // expand_less
    {"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    {"xmark", 0xe5cd}, // close
    {"xmark.circle.fill", 0xe5c9}, // cancel
    {"xmark.octagon.fill", 0xe160}, // report
    {"shippingbox.fill", 0xe1a1}, // inventory_2
    {"shippingbox", 0xe1a1}, // inventory_2
    {"clock.fill", 0xe8b5}, // schedule
    {"clock.arrow.circlepath", 0xe889}, // history
    {"clock.badge.exclamationmark", 0xf1bb}, // pending_actions
    {"checkmark.seal.fill", 0xef76}, // verified
    {"info.circle.fill", 0xe88e}, // info
    {"info.circle", 0xe88f}, // info_outline
    {"folder.fill", 0xe2c7}, // folder
    {"folder", 0xe2c8}, // folder_open
    {"folder.badge.plus", 0xe2cc}, // create_new_folder
    {"plus.rectangle.on.folder.fill", 0xe2cc}, // create_new_folder
    {"arrow.down.circle.fill", 0xf000}, // download_for_offline
    {"arrow.down.circle", 0xf090}, // download
    {"arrow.down.app.fill", 0xe62a}, // system_update
    {"questionmark.circle.fill", 0xe887}, // help
    {"questionmark", 0xeb8b}, // question_mark
    {"rectangle.on.rectangle", 0xe3e0}, // filter_none
    {"gearshape.fill", 0xe8b8}, // settings
    {"globe", 0xe894}, // language
    {"checkmark", 0xe5ca}, // check
    {"keyboard", 0xe312}, // keyboard
    {"tv.fill", 0xe333}, // tv
    {"tv", 0xe333}, // tv
    {"cpu.fill", 0xe322}, // memory
    {"cpu", 0xe322}, // memory
    {"arrow.clockwise", 0xe5d5}, // refresh
    {"arrow.counterclockwise", 0xe166}, // undo
    {"arrow.uturn.backward", 0xe166}, // undo
    {"slider.horizontal.3", 0xe429}, // tune
    {"magnifyingglass", 0xe8b6}, // search
    {"plus.magnifyingglass", 0xe8ff}, // zoom_in
    {"minus.magnifyingglass", 0xe900}, // zoom_out
    {"lock.shield.fill", 0xe32a}, // security
    {"checkmark.shield.fill", 0xe8e8}, // verified_user
    {"exclamationmark.shield.fill", 0xf012}, // gpp_bad
    {"exclamationmark.octagon.fill", 0xe000}, // error
    {"line.3.horizontal", 0xe5d2}, // menu
    {"line.3.horizontal.circle.fill", 0xe9bd}, // menu_open
    {"wrench.and.screwdriver.fill", 0xe869}, // build
    {"hammer.fill", 0xea3c}, // construction
    {"waveform", 0xe1b8}, // graphic_eq
    {"sun.max.fill", 0xe430}, // wb_sunny
    {"timer", 0xe425}, // timer
    {"hourglass", 0xe88b}, // hourglass_empty
    {"square.stack.fill", 0xe53b}, // layers
    {"rectangle.stack.fill", 0xe53b}, // layers
    {"square.grid.3x3.fill", 0xe5c3}, // apps
    {"square.grid.2x2.fill", 0xe9b0}, // grid_view
    {"square.dashed", 0xe3c2}, // crop_free
    {"square.and.arrow.down.fill", 0xe171}, // save_alt
    {"square.and.arrow.down", 0xe171}, // save_alt
    {"square.and.arrow.down.on.square.fill", 0xe161}, // save
    {"photo.fill", 0xe3f4}, // image
    {"photo", 0xe3f4}, // image
    {"photo.badge.plus", 0xe43e}, // add_photo_alternate
    {"pencil", 0xe3c9}, // edit
    {"key.fill", 0xe0da}, // vpn_key
    {"internaldrive.fill", 0xe1db}, // storage
    {"externaldrive.fill", 0xe1c2}, // sd_storage
    {"doc.fill", 0xe873}, // description
    {"doc.text.fill", 0xef42}, // article
    {"doc.badge.plus", 0xe89c}, // note_add
    {"checkmark.square.fill", 0xe834}, // check_box
    {"square", 0xe835}, // check_box_outline_blank
    {"calendar.badge.plus", 0xe878}, // event
    {"calendar", 0xe935}, // calendar_today
    {"bookmark.fill", 0xe866}, // bookmark
    {"arrow.up.right", 0xf1e1}, // north_east
    {"arrow.up.forward.app", 0xe89e}, // open_in_new
    {"arrow.up.right.square", 0xe89e}, // open_in_new
    {"arrow.up.forward.app.fill", 0xe89e}, // open_in_new
    {"trophy.fill", 0xea23}, // emoji_events
    {"trash", 0xe872}, // delete
    {"stop.fill", 0xe047}, // stop
    {"sparkles", 0xe65f}, // auto_awesome
    {"sparkle", 0xe65f}, // auto_awesome
    {"safari", 0xe87a}, // explore
    {"rectangle.portrait.and.arrow.right", 0xe9ba}, // logout
    {"plus.circle.fill", 0xe147}, // add_circle
    {"plus.circle", 0xe148}, // add_circle_outline
    {"plus", 0xe145}, // add
    {"person.crop.circle.fill", 0xe853}, // account_circle
    {"person.2.fill", 0xe7ef}, // group
    {"person.crop.circle.badge.checkmark", 0xe174}, // how_to_reg
    {"minus.circle", 0xe15d}, // remove_circle_outline
    {"lock.open.fill", 0xe898}, // lock_open
    {"lock.fill", 0xe897}, // lock
    {"ladybug.fill", 0xe868}, // bug_report
    {"ladybug", 0xe868}, // bug_report
    {"repeat", 0xe040}, // repeat
    {"crop", 0xe3be}, // crop
    {"film.fill", 0xe02c}, // movie
    {"chart.bar.fill", 0xe26b}, // bar_chart
    {"chart.line.uptrend.xyaxis", 0xe8e5}, // trending_up
    {"bubble.left.and.bubble.right.fill", 0xe0bf}, // forum
    {"ellipsis.bubble.fill", 0xe0b7}, // chat
    {"bolt.fill", 0xea0b}, // bolt
    {"terminal", 0xeb8e}, // terminal
    {"tag.fill", 0xf05b}, // sell
    {"speedometer", 0xe9e4}, // speed
    {"gauge.with.dots.needle.67percent", 0xe9e4}, // speed
    {"display.quality", 0xe052}, // hd
    {"puzzlepiece.extension.fill", 0xe87b}, // extension
    {"power", 0xe8ac}, // power_settings_new
    {"paperplane.fill", 0xe163}, // send
    {"paintpalette.fill", 0xe40a}, // palette
    {"opticaldisc.fill", 0xe019}, // album
    {"lightbulb.fill", 0xe0f0}, // lightbulb
    {"house.fill", 0xe88a}, // home
    {"flag.checkered", 0xf06e}, // sports_score
    {"envelope.fill", 0xe0be}, // email
    {"envelope", 0xe0e1}, // mail_outline
    {"ellipsis", 0xe5d3}, // more_horiz
    {"dpad.fill", 0xe30f}, // gamepad
    {"circle.dotted", 0xe836}, // radio_button_unchecked
    {"circle", 0xe836}, // radio_button_unchecked
    {"building.2", 0xe0af}, // business
    {"book.fill", 0xea19}, // menu_book
    {"arrow.up.arrow.down", 0xe8d5}, // swap_vert
    {"arrow.triangle.branch", 0xe0b6}, // call_split
    {"arrow.right.circle.fill", 0xeaaa}, // arrow_circle_right
    {"arrow.right.circle", 0xeaaa}, // arrow_circle_right
    {"app.fill", 0xe5c3}, // apps
    {"antenna.radiowaves.left.and.right", 0xe1e2}, // wifi_tethering
    {"quote.opening", 0xe244}, // format_quote
    {"1.circle.fill", 0xe400}, // looks_one
    {"2.circle.fill", 0xe401}, // looks_two
    {"3.circle.fill", 0xe3fb}, // looks_3
    {"4.circle.fill", 0xe3fd}, // looks_4
};

// What loading the icon font from a path gave: its family, or nothing (logged once).
QHash<QString, QString>& loadedFonts() {
    static QHash<QString, QString> families;
    return families;
}
} // namespace

const QList<SymbolGlyph>& symbolTable() { return kTable; }

std::optional<char32_t> cutOutSymbolCodepoint(const QString& name) {
    // Filled circles that the icon font has no glyph of its own for: the inner glyph is cut out of a disc.
    if (name == QLatin1String("line.3.horizontal.circle.fill")) return char32_t(0xe5d2); // menu
    return std::nullopt;
}

std::optional<char32_t> symbolCodepoint(const QString& name) {
    static const QHash<QString, char32_t> byName = [] {
        QHash<QString, char32_t> map;
        for (const SymbolGlyph& g : kTable) map.insert(QString::fromLatin1(g.name), g.codepoint);
        return map;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.cend()) return std::nullopt;
    return *it;
}

QString iconFontPath() {
    if (const IconFontFile* file = IconFontFile::replacement.get()) return file->path;
    return IconFontFile().path;
}

QString iconFontFamily() {
    const QString path = iconFontPath();
    QHash<QString, QString>& loaded = loadedFonts();
    if (const auto found = loaded.constFind(path); found != loaded.constEnd()) return *found;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    loaded.insert(path, QString());
    if (!QFile::exists(path)) {
        Log::system(QStringLiteral("Quelm: the icon font is not installed at %1 (Debian package "
                                   "fonts-material-design-icons-iconfont); symbols are drawn as plain marks")
                        .arg(path));
        return {};
    }
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        Log::system(QStringLiteral("Quelm: the icon font at %1 could not be loaded; symbols are drawn as plain marks")
                        .arg(path));
        return {};
    }
    loaded.insert(path, families.first());
    return families.first();
}

} // namespace quelm
