/*
 * Tracks whether the tools a build needs are present, as a fixed list of rows whose ok value is
 * unknown, true or false, and keeps a private Python virtual environment holding the required
 * modules. refresh walks the rows one at a time through checkRow, each check finishing
 * asynchronously before the next begins; finishRefresh may then start one automatic module install
 * per requirement list. installModules sets settingUpPython_, which makes checks skip the python
 * row, builds or reuses the environment through setUpPython, then refreshes again and puts any
 * failure on that row. activeRefreshes_ counts overlapping refreshes, so checkingChanged fires
 * only when the first starts and the last ends. installerScript builds a separate shell script,
 * run in a terminal, for the system-wide tools.
 */
#include "shell/DependencyChecker.h"

#include "l10n/Localization.h"
#include "platform/Background.h"
#include "platform/Files.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace quelm {

namespace {

// The shell checks: row id to command.
const QList<std::pair<QString, QString>>& shellChecks() {
    // A row passes when its command exits with status 0; checkRow discards the output. The "tools"
    // row uses brew list, which fails if any one of the four formulas is absent.
    static const QList<std::pair<QString, QString>> checks = {
        {QStringLiteral("brew"), QStringLiteral("command -v brew")},
        {QStringLiteral("git"), QStringLiteral("command -v git")},
        {QStringLiteral("tools"), QStringLiteral("brew list --formula xcodegen zstd spirv-cross glslang")},
        {QStringLiteral("dotnet"), QStringLiteral("command -v dotnet")},
        {QStringLiteral("xcode"), QStringLiteral("xcrun metal -v")},
    };
    return checks;
}

// Returns the first matching command, or nullopt for rows such as "python" and "nxnative" that
// checkRow handles in their own branches.
std::optional<QString> shellCheck(const QString& id) {
    for (const auto& [rowID, command] : shellChecks())
        if (rowID == id) return command;
    return std::nullopt;
}

// The order here is the order checkRow visits the rows, so "nxnative" is checked last; the two
// trailing fields start empty, so every row begins with no ok value.
QList<DepItem> initialItems() {
    const auto row = [](const char* id, const QString& label) {
        return DepItem{QString::fromLatin1(id), label, {}, {}};
    };
    return {
        row("brew", QStringLiteral("Homebrew")),
        row("git", QStringLiteral("git")),
        row("python", localized(QStringLiteral("Python 3.12+ and nxnative's modules"))),
        row("tools", QStringLiteral("xcodegen, zstd, spirv-cross, glslang")),
        row("dotnet", QStringLiteral(".NET SDK")),
        row("xcode", QStringLiteral("Xcode tools (Metal compiler and toolchain)")),
        row("nxnative", QStringLiteral("nxnative")),
    };
}

// Only ASCII letters count; a word starting with a digit, an underscore or a non-ASCII letter is
// not kept as a name.
bool isNameStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The words of a fragment that can be distribution names: not options, starting with a letter.
QStringList nameWords(const QString& fragment) {
    // splitShellWords never returns an empty word, so front() always has a character. Example: "-U
    // lz4 'capstone>=5' 3rd" keeps lz4 and capstone>=5, dropping the option and the word starting
    // with a digit.
    QStringList kept;
    for (const QString& word : DependencyChecker::splitShellWords(fragment))
        if (!word.startsWith(u'-') && isNameStart(word.front())) kept << word;
    return kept;
}

// A string stored in UserDefaults under either key replaces its default; repositoryAddress and
// installerScript read them on each call.
constexpr const char* kRepositoryKey = "nxnativeRepository";
constexpr const char* kDefaultRepository = "https://github.com/nxnative/nxnative.git";
constexpr const char* kRawHostKey = "githubRawHost";
constexpr const char* kDefaultRawHost = "https://raw.githubusercontent.com";

} // namespace

// Example: major 3, minor 12 gives "Python 3.12+", which the check program prints as the problem
// when the interpreter is older.
QString PythonFloor::label() const { return QStringLiteral("Python %1.%2+").arg(major).arg(minor); }

QStringList DependencyChecker::Environment::defaultPythonCandidates() { return fixedPythonCandidates(); }

DependencyChecker::DependencyChecker(QObject* parent)
    : DependencyChecker(Environment{}, parent) {}

DependencyChecker::DependencyChecker(Environment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      items_(initialItems()) {}

// Returns a copy of the first row with that id, so changing it does not touch items_; updateItem
// is the way to change a row.
std::optional<DepItem> DependencyChecker::item(const QString& id) const {
    for (const DepItem& row : items_)
        if (row.id == id) return row;
    return std::nullopt;
}

bool DependencyChecker::allOK() const {
    // A row whose ok has no value fails ok == true, so allOK stays false while any check is still
    // pending.
    return std::all_of(items_.begin(), items_.end(), [](const DepItem& row) { return row.ok == true; });
}

QList<DepItem> DependencyChecker::missing() const {
    // Only rows known to fail are returned; pending rows are left out, so this can be empty while
    // allOK() is false.
    QList<DepItem> rows;
    for (const DepItem& row : items_)
        if (row.ok == false) rows << row;
    return rows;
}

void DependencyChecker::updateItem(const QString& id, const std::function<void(DepItem&)>& change) {
    // Only the first row with the id is changed, and itemsChanged fires only when the row differs
    // afterwards, so a check that finds the same state stays silent; an unknown id changes
    // nothing.
    for (DepItem& row : items_) {
        if (row.id != id) continue;
        const DepItem before = row;
        change(row);
        if (!(row == before)) Q_EMIT itemsChanged();
        return;
    }
}

void DependencyChecker::setPythonDetail(const QString& detail) {
    updateItem(QStringLiteral("python"), [&](DepItem& row) { row.detail = detail; });
}

void DependencyChecker::setSettingUpPython(bool on) {
    // The signal fires only on a real change of the flag.
    if (settingUpPython_ == on) return;
    settingUpPython_ = on;
    Q_EMIT settingUpPythonChanged();
}

// ---- checks ------------------------------------------------------------------------------------------

void DependencyChecker::refresh(const std::optional<QString>& toolFolder, std::function<void()> done) {
    // The post-increment makes only the first of overlapping refreshes emit checkingChanged. The
    // requirement lines are read once here and carried through every row and into finishRefresh.
    if (activeRefreshes_++ == 0) Q_EMIT checkingChanged();
    checkRow(0, toolFolder, requirements(toolFolder), std::move(done));
}

void DependencyChecker::checkRow(int index, std::optional<QString> toolFolder, QStringList lines,
                                 std::function<void()> done) {
    // Once index passes the last row the pass ends; because each row calls the next from its
    // completion callback, rows are checked strictly one after another.
    if (index >= items_.size()) {
        finishRefresh(toolFolder, lines, std::move(done));
        return;
    }
    const QString id = items_[index].id;
    // Everything is captured by value because next runs from a callback after checkRow has
    // returned.
    const auto next = [this, index, toolFolder, lines, done] { checkRow(index + 1, toolFolder, lines, done); };
    if (id == QLatin1String("nxnative")) {
        // This row is ok exactly when a tool folder was given; the folder's contents are not
        // checked here.
        updateItem(id, [&](DepItem& row) { row.ok = toolFolder.has_value(); });
        next();
    } else if (id == QLatin1String("python")) {
        // While an install runs, the python row is left as installModules set it and the pass
        // moves on.
        if (settingUpPython_) {
            next();
            return;
        }
        findPython3(
            this, lines,
            [this, id, next](const PythonChoice& choice) {
                // An install that started meanwhile owns the row until its own closing check.
                if (!settingUpPython_) {
                    updateItem(id, [&](DepItem& row) {
                        // Example: path /usr/bin/python3 with problems lz4 and nsz gives the
                        // detail "/usr/bin/python3 – missing: lz4, nsz" in English.
                        row.ok = choice.problems.isEmpty();
                        row.detail = choice.problems.isEmpty() ? choice.path
                                                               : choice.path + QStringLiteral(" – ") +
                                                                     format(localized(QStringLiteral("missing: %@")),
                                                                            choice.problems.join(QStringLiteral(", ")));
                    });
                }
                next();
            },
            environment_.pythonCandidates, environment_.floor);
    } else if (const std::optional<QString> command = shellCheck(id)) {
        // All output goes to /dev/null; only the exit status decides the row.
        run(this, *command + QStringLiteral(" >/dev/null 2>&1"), [this, id, next](const ShellResult& result) {
            updateItem(id, [&](DepItem& row) { row.ok = result.status == 0; });
            next();
        });
    } else {
        next();
    }
}

void DependencyChecker::finishRefresh(const std::optional<QString>& toolFolder, const QStringList& lines,
                                      std::function<void()> done) {
    // Emitted before any automatic install starts, so checking can end while settingUpPython
    // becomes true.
    if (--activeRefreshes_ == 0) Q_EMIT checkingChanged();
    const auto finish = [done] {
        if (done) done();
    };
    // The joined lines form the key in autoTried_, so each requirement list triggers at most one
    // automatic install until installEverything clears the set.
    const QString key = lines.join(u' ');
    const std::optional<DepItem> python = item(QStringLiteral("python"));
    // An automatic install starts only when the python row is known to fail: a pending row
    // (nullopt != false) or a passing one skips it, as does a running install.
    if (!python || python->ok != false || settingUpPython_ || autoTried_.contains(key)) {
        finish();
        return;
    }
    const auto install = [this, toolFolder, finish] {
        installModules(toolFolder, {}, [finish](const std::optional<QString>&) { finish(); });
    };
    // With the private interpreter already there, the install goes ahead; otherwise it starts only
    // if a base Python meeting the floor is found, and if none is, the key is not recorded, so a
    // later refresh looks again.
    if (isExecutableFile(privatePython())) {
        install();
        return;
    }
    runInBackground(
        this,
        [candidates = environment_.baseCandidates, floor = environment_.floor] {
            return findBasePythonNow(candidates, floor);
        },
        [install, finish](const std::optional<QString>& base) {
            if (base)
                install();
            else
                finish();
        });
}

// ---- the private Python ------------------------------------------------------------------------------

void DependencyChecker::installModules(const std::optional<QString>& toolFolder, const QStringList& extra,
                                       std::function<void(std::optional<QString>)> then) {
    // A second install while one runs, or a missing python row, reports nullopt at once and
    // changes nothing.
    if (settingUpPython_ || !item(QStringLiteral("python"))) {
        then(std::nullopt);
        return;
    }
    setSettingUpPython(true);
    const QStringList lines = requirements(toolFolder);
    // The key is recorded before the install, so the refresh that follows it cannot start another
    // automatic attempt for the same list even if this one fails; extra lines are installed but
    // not part of the key.
    autoTried_.insert(lines.join(u' '));
    // Clearing ok shows the row as pending and keeps finishRefresh from treating it as failed.
    updateItem(QStringLiteral("python"), [](DepItem& row) { row.ok.reset(); });
    setUpPython(lines + extra, [this, toolFolder, then](const std::optional<QString>& message) {
        // Cleared before refreshing, so that refresh checks the python row again instead of
        // skipping it.
        setSettingUpPython(false);
        refresh(toolFolder, [this, message, then] {
            const std::optional<DepItem> python = item(QStringLiteral("python"));
            // The install's message goes on the row only when the fresh check did not find Python
            // passing; a passing check wins over the install error.
            if (message && python && python->ok != true)
                updateItem(QStringLiteral("python"), [&](DepItem& row) {
                    row.ok = false;
                    row.detail = *message;
                });
            then(message);
        });
    });
}

void DependencyChecker::setUpPython(const QStringList& lines, std::function<void(std::optional<QString>)> then) {
    const QString folder = environmentFolder();
    const QString interpreter = privatePython();
    const PythonFloor floor = environment_.floor;

    // Installs the lines into the environment, which exists by now.
    const auto fill = [this, lines, interpreter, then] {
        setPythonDetail(format(localized(QStringLiteral("Installing the Python modules (%@)…")),
                               requirementNames(lines).join(QStringLiteral(", "))));
        const QString failedText = localized(QStringLiteral("The Python modules couldn't be installed: %@"));
        runInBackground(
            this,
            [lines, interpreter, failedText]() -> std::optional<QString> {
                const QString pip = shellQuoted(interpreter) +
                                    QStringLiteral(" -m pip install --disable-pip-version-check --no-input --quiet ");
                runLoginShell(pip + QStringLiteral("--upgrade pip 2>&1")); // a failed upgrade stops nothing
                QStringList quoted;
                // Each requirement is quoted on its own, so a line such as "backports.zstd;
                // python_version < '3.14'" reaches pip as one argument instead of being split by
                // the shell.
                for (const QString& line : lines) quoted << shellQuoted(line);
                const ShellResult result = runLoginShell(pip + quoted.join(u' ') + QStringLiteral(" 2>&1"));
                if (result.status != 0) return format(failedText, outputTail(result.output));
                return std::nullopt;
            },
            then);
    };

    // Creates the environment from a base interpreter.
    const auto create = [this, folder, interpreter, floor, fill, then] {
        // Without a base interpreter nothing is created and then receives this message.
        const QString noBase = localized(
            QStringLiteral("No Python 3.12 or newer on this Mac yet: click “Install everything”, it installs one."));
        runInBackground(
            this, [candidates = environment_.baseCandidates, floor] { return findBasePythonNow(candidates, floor); },
            [this, folder, interpreter, noBase, fill, then](const std::optional<QString>& base) {
                if (!base) {
                    then(noBase);
                    return;
                }
                setPythonDetail(localized(QStringLiteral("Creating Quelm's Python…")));
                const QString failedText = localized(QStringLiteral("Quelm's Python couldn't be created: %@"));
                runInBackground(
                    this,
                    [base = *base, folder, interpreter, failedText]() -> std::optional<QString> {
                        // Only the parent folder is made; venv creates the environment folder
                        // itself.
                        Files::makeFolder(QFileInfo(folder).absolutePath());
                        const ShellResult result = runLoginShell(shellQuoted(base) + QStringLiteral(" -m venv ") +
                                                                 shellQuoted(folder) + QStringLiteral(" 2>&1"));
                        // Creation counts as done only if venv exits with 0 and the interpreter
                        // file is executable afterwards.
                        if (result.status != 0 || !isExecutableFile(interpreter))
                            return format(failedText, outputTail(result.output));
                        return std::nullopt;
                    },
                    [fill, then](const std::optional<QString>& failure) {
                        if (failure)
                            then(failure);
                        else
                            fill();
                    });
            });
    };

    // An environment whose interpreter no longer answers is removed first and made anew.
    runInBackground(
        this,
        [folder, interpreter, floor] {
            // With an empty list the check program fails only when the interpreter cannot run it
            // at all; an interpreter below the floor still prints a list and is kept, while a dead
            // one has its folder removed so create rebuilds it.
            if (QFileInfo(folder).isDir() && !checkModulesNow(interpreter, {}, floor)) QDir(folder).removeRecursively();
            return isExecutableFile(interpreter);
        },
        [fill, create](bool ready) {
            if (ready)
                fill();
            else
                create();
        });
}

// ---- the Terminal installer --------------------------------------------------------------------------

QString DependencyChecker::installerScript(const QString& destination) const {
    // The destination is quoted once and reused in the test, mkdir and clone lines.
    const QString q = shellQuoted(destination);
    QStringList quotedCandidates;
    for (const QString& path : environment_.baseCandidates) quotedCandidates << shellQuoted(path);
    const QString python = QStringLiteral("\"$(for p in ") + quotedCandidates.join(u' ') +
                           QStringLiteral("; do [ -x \"$p\" ] && echo \"$p\" && break; done; true)\"");
    // Trailing slashes are chopped so the host with or without them yields one slash before the
    // installer path.
    QString rawHost = UserDefaults::standard()
                          .string(QString::fromLatin1(kRawHostKey))
                          .value_or(QString::fromLatin1(kDefaultRawHost));
    while (rawHost.endsWith(u'/')) rawHost.chop(1);
    const QString brewInstaller = shellQuoted(rawHost + QStringLiteral("/Homebrew/install/HEAD/install.sh"));

    QStringList s;
    s << QStringLiteral("echo '=== Quelm: installing the Switch build tools ==='");
    // The Homebrew, Xcode, .NET and Python steps run only on macOS; the clone step after fi runs
    // on any system.
    s << QStringLiteral("if [ \"$(uname -s)\" = Darwin ]; then");
    s << QStringLiteral("  if ! command -v brew >/dev/null 2>&1; then");
    s << QStringLiteral("    /bin/bash -c \"$(curl -fsSL ") + brewInstaller + QStringLiteral(")\"");
    s << QStringLiteral("    eval \"$(/opt/homebrew/bin/brew shellenv)\"");
    s << QStringLiteral("  fi");
    s << QStringLiteral("  # The Metal compiler comes only with the full Xcode, not with the command line tools.");
    s << QStringLiteral("  if ! xcrun metal -v >/dev/null 2>&1; then");
    s << QStringLiteral("    XC=\"$(ls -d /Applications/Xcode*.app 2>/dev/null | head -1)\"");
    s << QStringLiteral("    if [ -z \"$XC\" ]; then");
    s << QStringLiteral("      echo ''");
    s << QStringLiteral(
        "      echo '→ Xcode is needed (free, on the App Store). Opening its page: install it, open it once,'");
    s << QStringLiteral("      echo '  then click “Install everything” in Quelm again.'");
    // The script only opens the store page and goes on; later steps run without the Metal
    // compiler.
    s << QStringLiteral("      open 'macappstore://apps.apple.com/app/id497799835'");
    s << QStringLiteral("    else");
    s << QStringLiteral("      if ! xcode-select -p 2>/dev/null | grep -q \"$XC\"; then");
    s << QStringLiteral("        echo \"→ Using $XC for the build tools (your Mac password may be asked)\"");
    s << QStringLiteral("        sudo xcode-select -s \"$XC/Contents/Developer\"");
    s << QStringLiteral("      fi");
    // "|| true" lets the script continue when accepting the licence or the first-launch step
    // fails.
    s << QStringLiteral("      sudo xcodebuild -license accept >/dev/null 2>&1 || true");
    s << QStringLiteral("      xcodebuild -runFirstLaunch >/dev/null 2>&1 || true");
    s << QStringLiteral("      echo \"→ Downloading Xcode's Metal toolchain (needed to compile the games' shaders)\"");
    s << QStringLiteral("      xcodebuild -downloadComponent MetalToolchain");
    s << QStringLiteral("    fi");
    s << QStringLiteral("  fi");
    s << QStringLiteral("  brew install git xcodegen zstd spirv-cross glslang");
    // The .NET SDK is installed only when no dotnet command exists.
    s << QStringLiteral("  command -v dotnet >/dev/null 2>&1 || brew install --cask dotnet-sdk");
    s << QStringLiteral(
        "  # Quelm makes its own Python environment from a Python 3.12+ and installs nxnative's modules in it");
    s << QStringLiteral(
        "  # itself; macOS's own Python (3.9) is too old, so Homebrew's is installed when there is none.");
    // The inline Python exits 0 only for version 3.12 or newer.
    s << QStringLiteral("  if ! ") + python +
             QStringLiteral(" -c \"import sys; sys.exit(sys.version_info < (3, 12))\" >/dev/null 2>&1; then");
    s << QStringLiteral("    brew install python@3.13");
    s << QStringLiteral("  fi");
    s << QStringLiteral("else");
    s << QStringLiteral("  echo 'Homebrew, Xcode, the .NET SDK and python@3.13 are Mac tools: not available on this "
                        "system.'");
    s << QStringLiteral("fi");
    // The clone runs only when the destination lacks scripts/build_ipa_from_nsp.py.
    s << QStringLiteral("if [ ! -f ") + q + QStringLiteral("/scripts/build_ipa_from_nsp.py ]; then");
    s << QStringLiteral("  mkdir -p \"$(dirname ") + q + QStringLiteral(")\"");
    s << QStringLiteral("  git clone ") + shellQuoted(repositoryAddress()) + QLatin1Char(' ') + q;
    s << QStringLiteral("fi");
    s << QStringLiteral("echo ''");
    s << QStringLiteral(
        "echo '=== Done! Go back to Quelm: it checks again and installs the Python modules by itself. ==='");
    // Lines are joined with newlines and the script ends with one.
    return s.join(u'\n') + u'\n';
}

std::optional<QString> DependencyChecker::installEverything(const QString& destination) {
    // Returns runInTerminal's problem text, nullopt meaning none.
    std::optional<QString> problem =
        runInTerminal(installerScript(destination), QStringLiteral("install-switch-tools"));
    // Clearing autoTried_ lets the next refresh start an automatic module install again for any
    // requirement list.
    autoTried_.clear();
    // destination is passed as the tool folder, so the "nxnative" row turns ok on this refresh
    // whether or not the clone has happened.
    refresh(destination);
    return problem;
}

// ---- readers -----------------------------------------------------------------------------------------

QString DependencyChecker::environmentFolder() {
    return Files::underHome(QStringLiteral("Library/Application Support/VuzedEza/python"));
}

// The venv's interpreter; setUpPython treats the environment as ready only when this file is
// executable.
QString DependencyChecker::privatePython() { return environmentFolder() + QStringLiteral("/bin/python3"); }

const QStringList& DependencyChecker::defaultBaseCandidates() {
    // Tried in order and the first that runs with venv and ensurepip at the floor wins, so
    // Homebrew's 3.13 beats 3.14 and 3.12 and the system's /usr/bin interpreters come last.
    static const QStringList candidates = {
        QStringLiteral("/opt/homebrew/opt/python@3.13/bin/python3.13"),
        QStringLiteral("/opt/homebrew/opt/python@3.14/bin/python3.14"),
        QStringLiteral("/opt/homebrew/opt/python@3.12/bin/python3.12"),
        QStringLiteral("/usr/local/opt/python@3.13/bin/python3.13"),
        QStringLiteral("/usr/local/opt/python@3.14/bin/python3.14"),
        QStringLiteral("/usr/local/opt/python@3.12/bin/python3.12"),
        QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.13/bin/python3"),
        QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin/python3"),
        QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.12/bin/python3"),
        QStringLiteral("/opt/homebrew/bin/python3"),
        QStringLiteral("/usr/local/bin/python3"),
        // This system's own interpreters.
        QStringLiteral("/usr/bin/python3.14"),
        QStringLiteral("/usr/bin/python3.13"),
        QStringLiteral("/usr/bin/python3.12"),
        QStringLiteral("/usr/bin/python3"),
    };
    return candidates;
}

const QStringList& DependencyChecker::builtInRequirements() {
    // Used when there is no tool folder, its README cannot be opened, or the README has no usable
    // install line; text after ';' is an environment marker.
    static const QStringList lines = {
        QStringLiteral("lz4"),       QStringLiteral("capstone>=5,<6"),
        QStringLiteral("fonttools"), QStringLiteral("nsz"),
        QStringLiteral("zbic"),      QStringLiteral("backports.zstd; python_version < '3.14'"),
    };
    return lines;
}

QStringList DependencyChecker::requirements(const std::optional<QString>& toolFolder) {
    if (!toolFolder) return builtInRequirements();
    QFile file(*toolFolder + QStringLiteral("/README.md"));
    if (!file.open(QIODevice::ReadOnly)) return builtInRequirements();
    // A README larger than this is not the build tool's.
    constexpr qint64 kMaxReadme = 4 * 1024 * 1024;
    // Reads at most 4 MiB; a longer file is cut there, not rejected.
    return requirementsFromReadme(QString::fromUtf8(file.read(kMaxReadme)));
}

QStringList DependencyChecker::requirementsFromReadme(const QString& text) {
    static const QString marker = QStringLiteral("-m pip install ");
    // The first line containing the marker decides, using its last occurrence; if that line yields
    // no names the built-in list is used, even if later lines would have some. Example: "python3
    // -m pip install lz4 nsz --upgrade" gives lz4, nsz.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype at = line.lastIndexOf(marker);
        if (at < 0) continue;
        const QStringList kept = nameWords(line.mid(at + marker.size()));
        return kept.isEmpty() ? builtInRequirements() : kept;
    }
    return builtInRequirements();
}

QStringList DependencyChecker::requirementNames(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines) {
        qsizetype end = 0;
        // Keeps each line's leading run of letters, digits, '_', '.' and '-': "capstone>=5,<6"
        // gives capstone and "backports.zstd; python_version < '3.14'" gives backports.zstd; a
        // line starting with any other character is dropped.
        while (end < line.size()) {
            const QChar c = line[end];
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-')))
                break;
            ++end;
        }
        if (end > 0) names << line.left(end);
    }
    return names;
}

QStringList DependencyChecker::splitShellWords(const QString& text) {
    QStringList words;
    QString current;
    QChar quote;
    // Spaces and tabs split words outside quotes; quote characters are removed, there are no
    // backslash escapes, and an unclosed quote runs to the end. Example: a 'b c'd gives "a" and "b
    // cd"; '' alone gives no word.
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u' ' || c == u'\t') {
            if (!current.isEmpty()) words << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) words << current;
    return words;
}

QString DependencyChecker::outputTail(const QString& output) {
    QStringList lines;
    for (const QString& line : output.split(u'\n'))
        if (!line.trimmed().isEmpty()) lines << line;
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" · "));
}

QStringList DependencyChecker::modulesFromLog(const QStringList& lines) {
    static const QString marker = QStringLiteral("pip install ");
    QStringList names;
    // After the last "pip install " in a line, the text is cut at the first ')' and then at the
    // first ';', and words starting with an ASCII letter are added once each in first-seen order.
    // Example: "(pip install lz4 nsz) done" gives lz4, nsz; options starting with '-' are dropped.
    for (const QString& line : lines) {
        const qsizetype at = line.lastIndexOf(marker);
        if (at < 0) continue;
        QString rest = line.mid(at + marker.size());
        if (const qsizetype paren = rest.indexOf(u')'); paren >= 0) rest.truncate(paren);
        if (const qsizetype semi = rest.indexOf(u';'); semi >= 0) rest.truncate(semi);
        for (const QString& word : splitShellWords(rest))
            if (isNameStart(word.front()) && !names.contains(word)) names << word;
    }
    return names;
}

QString DependencyChecker::repositoryAddress() {
    return UserDefaults::standard()
        .string(QString::fromLatin1(kRepositoryKey))
        .value_or(QString::fromLatin1(kDefaultRepository));
}

QString DependencyChecker::checkProgram(PythonFloor floor) {
    // The program prints a JSON list of problems: the floor label if the interpreter is older,
    // each requirement not installed by its name, and each whose installed version fails a
    // condition as name plus condition. Lines whose python_version marker excludes this
    // interpreter are skipped, versions compare as up to three integers padded with zeros, "~="
    // acts as ">=", and unmatched conditions are ignored. Example: capstone 6.0.0 against
    // "capstone>=5,<6" fails "<6" and lists "capstone>=5,<6".
    return QStringLiteral(R"py(import json, re, sys
from importlib import metadata
ops = {"<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b, "<": lambda a, b: a < b,
       ">": lambda a, b: a > b, "==": lambda a, b: a == b, "!=": lambda a, b: a != b, "~=": lambda a, b: a >= b}
def vt(v):
    t = [int(x) for x in re.findall(r"\d+", v)[:3]]
    return t
def cmp(op, a, b):
    n = max(len(a), len(b)); a = a + [0] * (n - len(a)); b = b + [0] * (n - len(b))
    return ops[op](a, b)
out = [] if sys.version_info >= (%1, %2) else ["%3"]
for line in json.loads(sys.argv[1]):
    req, _, marker = line.partition(";")
    m = re.fullmatch(r"\s*python_version\s*(<=|>=|==|!=|<|>)\s*(['\"])([0-9.]+)\2\s*", marker) if marker else None
    if m and not cmp(m.group(1), list(sys.version_info[:2]), vt(m.group(3))[:2]):
        continue
    n = re.match(r"\s*([A-Za-z0-9_.-]+)", req)
    if not n:
        continue
    name, cond = n.group(1), req[n.end():].strip()
    try:
        have = metadata.version(name)
    except Exception:
        out.append(name); continue
    ok = True
    for part in cond.split(",") if cond else []:
        p = re.fullmatch(r"(>=|<=|==|!=|~=|>|<)\s*([0-9.]+)", part.strip())
        if p and not cmp(p.group(1), vt(have), vt(p.group(2))):
            ok = False
    if not ok:
        out.append(name + cond)
print(json.dumps(out))
)py")
        .arg(floor.major)
        .arg(floor.minor)
        .arg(floor.label());
}

std::optional<QStringList> DependencyChecker::checkModulesNow(const QString& interpreter, const QStringList& lines,
                                                              PythonFloor floor) {
    QJsonArray array;
    for (const QString& line : lines) array.append(line);
    // The requirements travel as one quoted compact JSON array in sys.argv[1].
    const QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    const ShellResult result =
        runLoginShell(shellQuoted(interpreter) + QStringLiteral(" -c ") + shellQuoted(checkProgram(floor)) +
                      QLatin1Char(' ') + shellQuoted(json) + QStringLiteral(" 2>/dev/null"));
    // nullopt means the interpreter could not answer: a failing exit, no output, or a last line
    // that is not a JSON array of strings; an empty list means nothing is missing. Only the last
    // line is parsed, so earlier login-shell output does not matter.
    if (result.status != 0) return std::nullopt;
    const QStringList outputLines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (outputLines.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(outputLines.last().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QStringList missing;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString()) return std::nullopt;
        missing << v.toString();
    }
    return missing;
}

std::optional<QString> DependencyChecker::findBasePythonNow(const QStringList& candidates, PythonFloor floor) {
    // A candidate passes only if it is executable and can import sys, venv and ensurepip at or
    // above the floor; each test blocks on a shell, so callers run this through runInBackground.
    const QString test = QStringLiteral(" -c 'import sys, venv, ensurepip; sys.exit(sys.version_info < (%1, %2))' "
                                        ">/dev/null 2>&1")
                             .arg(floor.major)
                             .arg(floor.minor);
    for (const QString& path : candidates)
        if (isExecutableFile(path) && runLoginShell(shellQuoted(path) + test).status == 0) return path;
    return std::nullopt;
}

} // namespace quelm
