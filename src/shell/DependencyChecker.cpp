#include "shell/DependencyChecker.h"

#include "platform/Files.h"
#include "shell/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quelm {

QString DependencyChecker::privatePython() {
    return Files::underHome(QStringLiteral("Library/Application Support/VuzedEza/python/bin/python3"));
}

QStringList DependencyChecker::requirementNames(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines) {
        qsizetype end = 0;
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

QString DependencyChecker::checkProgram() {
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
out = [] if sys.version_info >= (3, 12) else ["Python 3.12+"]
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
)py");
}

std::optional<QStringList> DependencyChecker::checkModulesNow(const QString& interpreter, const QStringList& lines) {
    QJsonArray array;
    for (const QString& line : lines) array.append(line);
    const QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    const ShellResult result =
        runLoginShell(shellQuoted(interpreter) + QStringLiteral(" -c ") + shellQuoted(checkProgram()) +
                      QLatin1Char(' ') + shellQuoted(json) + QStringLiteral(" 2>/dev/null"));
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

} // namespace quelm
