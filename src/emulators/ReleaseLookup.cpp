/*
 * Decides how each installed emulator is updated and looks up a newer stable release through a
 * GitHub-style releases API. lookUpUpdate reads the installed version and starts a Lookup. The
 * Lookup issues requests through the shared Http object and hands each response body to
 * readRelease, or to the RPCS3 branch, which tries two repositories in turn. readRelease turns the
 * release JSON into an EmulatorUpdate and attaches a download only when the URL points into the
 * emulator's own repository and any digest is well-formed. Results reach the caller's callback at
 * most once, and never after cancel() or once the context object is gone.
 */
#include "emulators/ReleaseLookup.h"

#include "emulators/EmulatorLookup.h"
#include "emulators/Emulators.h"
#include "emulators/InstalledVersion.h"
#include "emulators/ReleaseAssets.h"
#include "emulators/ShadPS4Install.h"
#include "platform/Http.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace quelm {

// Maps an emulator id to its "owner/repo". Being in this table is also what makes lookUpUpdate
// look an emulator up; RPCS3 is handled apart.
const QHash<QString, QString>& releaseRepositories() {
    static const QHash<QString, QString> table{
        {EmulatorID::pcsx2, QStringLiteral("PCSX2/pcsx2")},
        {EmulatorID::mgba, QStringLiteral("mgba-emu/mgba")},
        {EmulatorID::melonds, QStringLiteral("melonDS-emu/melonDS")},
        {EmulatorID::ppsspp, QStringLiteral("hrydgard/ppsspp")},
        {EmulatorID::xemu, QStringLiteral("xemu-project/xemu")},
        {EmulatorID::azahar, QStringLiteral("azahar-emu/azahar")},
        {EmulatorID::cemu, QStringLiteral("cemu-project/Cemu")},
        {EmulatorID::flycast, QStringLiteral("flyinghead/flycast")},
        {EmulatorID::shadps4, QStringLiteral("shadps4-emu/shadPS4")},
    };
    return table;
}

// Tried in this order; the first repository whose release yields an RPCS3 build version gives the
// answer.
const QStringList& rpcs3Repositories() {
    static const QStringList list{QStringLiteral("RPCS3/rpcs3-binaries-mac-arm64"),
                                  QStringLiteral("RPCS3/rpcs3-binaries-mac")};
    return list;
}

const QSet<QString>& selfUpdatingEmulators() {
    static const QSet<QString> set{EmulatorID::duckstation, EmulatorID::dolphin, EmulatorID::openemu};
    return set;
}

// Flatpaks update through flatpak, and loose programs by where they live. Bundles update by
// themselves, are checked against releases, or are left to something else; AppImages the same,
// except that only DuckStation updates itself.
UpdateRoad updateRoadOf(const EmulatorDescriptor& def, const QString& app) {
    const EmulatorInstall install = EmulatorInstall::fromPath(app);
    const bool hasReleases = releaseRepositories().contains(def.id) || def.id == EmulatorID::rpcs3;
    switch (install.kind) {
    case InstallKind::flatpak: return UpdateRoad::flatpak;
    case InstallKind::program: {
        // The system's own folders hold what its packages installed; /usr/local and the home folder what
        // was built or copied by hand.
        const QString path = install.path;
        // "/usr/bin/foo" gives packageManager, while "/usr/local/bin/foo" or a path in the home
        // folder gives elsewhere.
        const bool system =
            (path.startsWith(QLatin1String("/usr/")) && !path.startsWith(QLatin1String("/usr/local/"))) ||
            path.startsWith(QLatin1String("/bin/"));
        return system ? UpdateRoad::packageManager : UpdateRoad::elsewhere;
    }
    case InstallKind::bundle:
        if (selfUpdatingEmulators().contains(def.id)) return UpdateRoad::itself;
        return hasReleases ? UpdateRoad::checked : UpdateRoad::elsewhere;
    case InstallKind::appImage:
        // Of the emulators that update themselves, only DuckStation's AppImage does so on this system.
        if (def.id == EmulatorID::duckstation) return UpdateRoad::itself;
        return hasReleases ? UpdateRoad::checked : UpdateRoad::elsewhere;
    }
    return UpdateRoad::elsewhere;
}

// Keeps each descriptor whose app is found. Sorting is case-sensitive, so "Zeta" comes before
// "alpha".
QList<std::pair<const EmulatorDescriptor*, QString>> installedEmulatorApps() {
    QList<std::pair<const EmulatorDescriptor*, QString>> out;
    for (auto it = Emulators::all().cbegin(); it != Emulators::all().cend(); ++it)
        if (const std::optional<QString> app = Emulators::lookup().appPath(it.key())) out.append({&it.value(), *app});
    // Plain character order: capitals before small letters.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first->name, b.first->name, Qt::CaseSensitive) < 0;
    });
    return out;
}

namespace {

// Nothing when the bundle's Info.plist is missing, unreadable, or not a dictionary at its top.
std::optional<QVariantMap> infoDictionary(const QString& app) {
    const std::optional<QVariant> plist = Plist::readFile(app + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return plist->toMap();
}

// Only string entries count; an entry stored as a number gives nothing.
std::optional<QString> textEntry(const QVariantMap& info, const char* key) {
    const QVariant value = info.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

std::optional<QString> stringField(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<QUrl> pageOf(const QJsonObject& release) {
    const std::optional<QString> text = stringField(release, "html_url");
    if (!text) return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // A scheme is required, so a relative link is refused.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// Non-object entries are dropped. The index chosen in readRelease is taken from this filtered
// array and read back from the same array, so the two stay in step.
QJsonArray assetObjects(const QJsonObject& release) {
    QJsonArray out;
    const QJsonValue value = release.value(QLatin1String("assets"));
    if (!value.isArray()) return out;
    for (const QJsonValue& asset : value.toArray())
        if (asset.isObject()) out.append(asset);
    return out;
}

std::optional<QJsonObject> releaseObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// The "sha256:<hex>" digest of an asset: nothing when absent, an empty text when it is there but is not
// a SHA-256 in hex (such an asset is never downloaded).
std::optional<QString> assetDigest(const QJsonObject& asset) {
    const std::optional<QString> digest = stringField(asset, "digest");
    if (!digest || !digest->trimmed().startsWith(QLatin1String("sha256:"), Qt::CaseInsensitive)) return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // mid(7) drops the seven characters of "sha256:". "sha256:AB…" with 64 hex digits gives the
    // digest in lower case; 63 digits give an empty text.
    const QString sum = digest->trimmed().mid(7);
    return hex.match(sum).hasMatch() ? sum.toLower() : QString();
}

EmulatorUpdate makeUpdate(const EmulatorDescriptor& def, const QString& app, const QString& installed,
                          const QString& latest, const QUrl& page) {
    EmulatorUpdate update;
    update.def = &def;
    update.app = app;
    update.installed = installed;
    update.latest = latest;
    update.page = page;
    return update;
}

} // namespace

// The emulator-specific reading wins; only bundles fall back to CFBundleVersion from their
// Info.plist.
std::optional<QString> installedVersion(const QString& app) {
    if (std::optional<QString> version = Emulators::installedVersionOf(app)) return version;
    if (EmulatorInstall::fromPath(app).kind != InstallKind::bundle) return std::nullopt;
    const std::optional<QVariantMap> info = infoDictionary(app);
    return info ? textEntry(*info, "CFBundleVersion") : std::nullopt;
}

// Compares numbers part by part, padding the shorter list with zeros: "1.10" is newer than "1.9",
// and "1.2" is not newer than "1.2.0". A text without numbers on either side is never newer, so an
// unreadable version never offers an update.
bool isNewerVersion(const QString& a, const QString& b) {
    const QList<qint64> x = versionNumbers(a);
    const QList<qint64> y = versionNumbers(b);
    if (x.isEmpty() || y.isEmpty()) return false;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = i < x.size() ? x[i] : 0;
        const qint64 q = i < y.size() ? y[i] : 0;
        if (p != q) return p > q;
    }
    return false;
}

// Splits a text into runs of letters: "v2.0-rc1" gives "v" and "rc".
QStringList letterWords(const QString& text) {
    QStringList out;
    QString run;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c)) {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            out << run;
            run.clear();
        }
    }
    if (!run.isEmpty()) out << run;
    return out;
}

// The release's own prerelease and draft flags come first. Then the tag and name are split into
// letter words, and any word in the set marks a prerelease: "v1.0-beta2" fails, while "prepare"
// does not, because only whole words are matched.
bool isStableRelease(const QJsonObject& release, const QString& tag) {
    if (release.value(QLatin1String("prerelease")).toBool(false)) return false;
    if (release.value(QLatin1String("draft")).toBool(false)) return false;
    static const QSet<QString> preRelease{
        QStringLiteral("rc"),      QStringLiteral("beta"),    QStringLiteral("alpha"),
        QStringLiteral("preview"), QStringLiteral("nightly"), QStringLiteral("dev"),
        QStringLiteral("pre"),     QStringLiteral("test"),    QStringLiteral("canary")};
    const QString text = (tag + QLatin1Char(' ') + stringField(release, "name").value_or(QString())).toLower();
    const QStringList words = letterWords(text);
    return std::none_of(words.cbegin(), words.cend(), [](const QString& w) { return preRelease.contains(w); });
}

// The first "a.b.c-d" in the text, for example "0.0.34-17000" out of a longer name; nothing when
// there is none.
std::optional<QString> rpcs3VersionText(const QString& text) {
    static const QRegularExpression build(QStringLiteral(R"(\d+\.\d+\.\d+-\d+)"));
    const QRegularExpressionMatch m = build.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(0);
}

// A user default can point lookups at another host. Trailing slashes are removed so that "/repos/"
// is appended cleanly.
QString releaseAPIHost() {
    QString host = UserDefaults::standard()
                       .string(QStringLiteral("githubAPIHost"))
                       .value_or(QStringLiteral("https://api.github.com"))
                       .trimmed();
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

// An empty QUrl is the refusal signal that callers test with isEmpty(). It is returned for a
// repository that is not owner/repo or a host that does not give an http(s) URL with a host name.
QUrl latestReleaseURL(const QString& repository) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_.-]+/[A-Za-z0-9_.-]+$"));
    if (!shape.match(repository).hasMatch()) return QUrl();
    const QUrl url(releaseAPIHost() + QStringLiteral("/repos/") + repository + QStringLiteral("/releases/latest"),
                   QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty()) return QUrl();
    return url;
}

bool isAcceptedDownloadURL(const QUrl& url, const QString& repository) {
    const QString prefix = QLatin1Char('/') + repository + QStringLiteral("/releases/download/");
    const QString path = url.path(QUrl::FullyDecoded);
    return url.isValid() && url.scheme() == u"https" && url.host() == u"github.com" && url.userInfo().isEmpty() &&
           (url.port() == -1 || url.port() == 443) && path.startsWith(prefix) && path.size() > prefix.size() &&
           !path.contains(QLatin1String("/../")) && !path.contains(QLatin1String("/./")) && !url.hasQuery() &&
           !url.hasFragment();
}

// Three outcomes: {nothing, error} when the body is not a release object (an API error record has
// no tag or page); {} when the release is not stable or not newer; otherwise an update, with a
// download only when the checks below pass.
UpdateLookup readRelease(const EmulatorDescriptor& def, const QString& app, const QString& installed,
                         const QByteArray& body) {
    const std::optional<QJsonObject> release = releaseObject(body);
    if (!release) return {std::nullopt, true};
    const std::optional<QString> tag = stringField(*release, "tag_name");
    const std::optional<QUrl> page = pageOf(*release);
    if (!tag || !page) return {std::nullopt, true}; // an error record (not found, rate limit)
    if (!isStableRelease(*release, *tag) || !isNewerVersion(*tag, installed)) return {};

    EmulatorUpdate update = makeUpdate(def, app, installed, *tag, *page);
    const QJsonArray assets = assetObjects(*release);
    // shadPS4 is installed as its Linux AppImage and bundles as their archives; any other AppImage is
    // only told about: its row opens the release's page.
    const bool bundle = EmulatorInstall::fromPath(app).kind == InstallKind::bundle;
    // shadPS4 always takes its Linux build, bundles take the best Mac archive, and any other
    // install gets no download.
    const std::optional<qsizetype> chosen = def.id == EmulatorID::shadps4 ? ShadPS4::linuxBuildIndex(assets)
                                            : bundle                      ? bestMacAssetIndex(assets)
                                                                          : std::nullopt;
    if (const std::optional<qsizetype> i = chosen) {
        const QJsonObject asset = assets.at(*i).toObject();
        const QUrl url(asset.value(QLatin1String("browser_download_url")).toString(), QUrl::StrictMode);
        const std::optional<QString> digest = assetDigest(asset);
        // Only the repository's own release downloads are installed, and never against a damaged digest.
        if (isAcceptedDownloadURL(url, releaseRepositories().value(def.id)) && (!digest || !digest->isEmpty())) {
            update.download = url;
            update.sha256 = digest;
        }
    }
    return {update, false};
}

namespace {

// One lookup under way: its current request and what runs when it ends.
class Lookup final : public UpdateLookupCall, public std::enable_shared_from_this<Lookup> {
public:
    // def_ keeps a reference, so the descriptor must outlive the lookup; the catalogue's
    // descriptors are passed in.
    Lookup(const EmulatorDescriptor& def, QString app, QObject* context, std::function<void(UpdateLookup)> done)
        : def_(def),
          app_(std::move(app)),
          context_(context),
          done_(std::move(done)) {}

    // The flag is set first, so a response already on its way is dropped in request()'s callback
    // and finish() does nothing afterwards.
    void cancel() override {
        cancelled_ = true;
        if (call_) call_->cancel();
        call_.reset();
    }

    // A repository whose URL is refused ends the lookup as an error without any request.
    void startGeneral(const QString& installed) {
        const QUrl url = latestReleaseURL(releaseRepositories().value(def_.id));
        if (url.isEmpty()) return finish({std::nullopt, true});
        request(url, [this, installed](const HttpResponse& response) {
            if (response.error) return finish({std::nullopt, true});
            finish(readRelease(def_, app_, installed, response.body));
        });
    }

    // Recurses over the repositories. A refused URL, a failed request, or a release without an
    // RPCS3 version moves on to the next; running past the last one ends with an error.
    void startRPCS3(const QString& installed, int index) {
        if (index >= rpcs3Repositories().size()) return finish({std::nullopt, true});
        const QUrl url = latestReleaseURL(rpcs3Repositories().at(index));
        if (url.isEmpty()) return startRPCS3(installed, index + 1);
        request(url, [this, installed, index](const HttpResponse& response) {
            // Candidates are searched in order: release name, tag, then each asset name; the first
            // that holds a build version is used.
            const std::optional<QJsonObject> release = response.error ? std::nullopt : releaseObject(response.body);
            const std::optional<QUrl> page = release ? pageOf(*release) : std::nullopt;
            std::optional<QString> latest;
            if (page) {
                QStringList candidates;
                if (auto name = stringField(*release, "name")) candidates << *name;
                if (auto tag = stringField(*release, "tag_name")) candidates << *tag;
                for (const QJsonValue& asset : assetObjects(*release))
                    if (auto name = stringField(asset.toObject(), "name")) candidates << *name;
                for (const QString& text : candidates)
                    if ((latest = rpcs3VersionText(text))) break;
            }
            if (!latest) return startRPCS3(installed, index + 1);
            // A found but not newer version ends with no update and no error. A newer one opens
            // the app instead of carrying a download.
            if (!isNewerVersion(*latest, installed)) return finish({});
            EmulatorUpdate update = makeUpdate(def_, app_, installed, *latest, *page);
            update.opensApp = true;
            finish({update, false});
        });
    }

    // Runs done at most once: it is moved out and cleared before being called. It is skipped after
    // cancel() or when the context QObject has been destroyed.
    void finish(UpdateLookup result) {
        if (cancelled_ || !context_ || !done_) return;
        auto done = std::move(done_);
        done_ = nullptr;
        done(std::move(result));
    }

private:
    // Both a 60-second timeout and a 30-second overall deadline apply, and answers are capped at 8
    // MiB.
    void request(const QUrl& url, std::function<void(const HttpResponse&)> then) {
        HttpRequest r;
        r.url = url;
        r.timeoutSeconds = 60;
        r.deadlineSeconds = 30; // a server that trickles its answer never keeps the page waiting
        r.userAgent = kHttpUserAgent;
        r.headers = {{"Accept", "application/vnd.github+json"}};
        r.maxBytes = 8 * 1024 * 1024;
        // The call keeps this lookup alive until its answer is handled.
        auto self = shared_from_this();
        call_ = Http::shared().get(r, context_, [self, then = std::move(then)](const HttpResponse& response) {
            // Cleared before then() runs, because then() may start the next RPCS3 request and
            // store a new call_ that must not be wiped.
            self->call_.reset();
            if (!self->cancelled_) then(response);
        });
    }

    const EmulatorDescriptor& def_;
    QString app_;
    QPointer<QObject> context_;
    std::function<void(UpdateLookup)> done_;
    std::shared_ptr<HttpCall> call_;
    bool cancelled_ = false;
};

} // namespace

// The handle is created first so it can be returned in every case. When no installed version can
// be read, finish({}) runs the callback synchronously, before lookUpUpdate returns.
std::shared_ptr<UpdateLookupCall> lookUpUpdate(const EmulatorDescriptor& def, const QString& app, QObject* context,
                                               std::function<void(UpdateLookup)> done) {
    auto lookup = std::make_shared<Lookup>(def, app, context, std::move(done));
    if (def.id == EmulatorID::rpcs3) {
        QStringList parts;
        // RPCS3's version is searched for in its short version string, its bundle version and
        // finally its path, joined with blanks.
        if (const std::optional<QVariantMap> info = infoDictionary(app)) {
            if (auto v = textEntry(*info, "CFBundleShortVersionString")) parts << *v;
            if (auto v = textEntry(*info, "CFBundleVersion")) parts << *v;
        }
        parts << app;
        const std::optional<QString> installed = rpcs3VersionText(parts.join(QLatin1Char(' ')));
        if (!installed) {
            lookup->finish({});
            return lookup;
        }
        lookup->startRPCS3(*installed, 0);
        return lookup;
    }
    // Only emulators with a repository are looked up; any other emulator finishes at once with no
    // update.
    const std::optional<QString> installed =
        releaseRepositories().contains(def.id) ? installedVersion(app) : std::nullopt;
    if (!installed) {
        lookup->finish({});
        return lookup;
    }
    lookup->startGeneral(*installed);
    return lookup;
}

} // namespace quelm
