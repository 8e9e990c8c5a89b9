#!/usr/bin/env python3
"""Lists the member definitions in src/ that sit outside their class's own files.

A class Foo's members are defined in Foo.cpp or in Foo<Something>.cpp (GuideOverlayMenu.cpp for
GuideOverlay), beside the header that declares Foo. A class declared in a source file itself (a helper in
its unnamed namespace) may define its members there. A nested class belongs to the outermost class that
holds it; a name qualified only by namespaces is a free function and is not checked.

Prints one line per definition out of place (file:line: Class::member) and exits 1 when there is any.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

CLASS_RE = re.compile(
    r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\([^)]*\)\s*)?(?:[A-Z_]+_EXPORT\s+)?(\w+)"
    r"(?:\s+final)?\s*(?::(?!:)[^;{()]*)?\{")
# A definition starts a line (namespaces are not indented): a qualified name followed by its parameters,
# or a qualified static data member given its value.
FUNCTION_RE = re.compile(
    r"^(?!return\b|using\b|namespace\b|#)(?=[^\s/])[^(){};=]*?(?<![\w:])((?:\w+::)+)(~?\w+|operator\b[^(]*)\s*\(")
DATA_RE = re.compile(r"^(?!return\b|using\b|namespace\b|#)[^\s/(){};=][^(){};=]*?(?<![\w:])((?:\w+::)+)(\w+)\s*(?:=|\{|;)")


def strip_comments_and_strings(text):
    """Blanks comments and string and character literals, keeping the lines where they are."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read(path):
    with open(path, encoding="utf-8") as f:
        return strip_comments_and_strings(f.read())


def sources():
    for base, dirs, files in os.walk(SRC):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(base, name)


def belongs(stem, name):
    """Whether a file named stem is one of name's files: name itself, or name followed by a part's name."""
    return stem == name or (stem.startswith(name) and stem[len(name)].isupper())


def main():
    texts = {path: read(path) for path in sources()}
    homes = {}  # class name -> (folder, header name) of each header that declares it
    for path, text in texts.items():
        if path.endswith(".h"):
            home = (os.path.dirname(path), os.path.splitext(os.path.basename(path))[0])
            for m in CLASS_RE.finditer(text):
                homes.setdefault(m.group(1), set()).add(home)
    misplaced = []
    for path, text in sorted(texts.items()):
        if not path.endswith(".cpp"):
            continue
        own = {m.group(1) for m in CLASS_RE.finditer(text)}
        stem = os.path.splitext(os.path.basename(path))[0]
        folder = os.path.dirname(path)
        for number, line in enumerate(text.split("\n"), 1):
            m = FUNCTION_RE.match(line) or DATA_RE.match(line)
            if not m:
                continue
            scopes = [s for s in m.group(1).split("::") if s]
            classes = [s for s in scopes if s in homes or s in own]
            if not classes:
                continue  # a free function of a namespace
            cls = classes[0]
            if cls in own and cls not in homes:
                continue  # a helper class of this file
            if any(home == folder and (belongs(stem, header) or belongs(stem, cls))
                   for home, header in homes.get(cls, ())):
                continue
            name = "::".join(scopes) + "::" + m.group(2).strip()
            misplaced.append(f"{os.path.relpath(path, ROOT)}:{number}: {name}")
    if misplaced:
        print("Members defined outside their class's own files (Foo's members go in Foo.cpp or Foo<Part>.cpp):")
        for line in misplaced:
            print("  " + line)
        return 1
    print("Every member is defined in its class's own files.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
