#!/usr/bin/env python3
"""Lifts a 30 FPS cap in the code of a Unity game for Quelm's native Switch build.

Usage: quelm_force60.py <build tool checkout> <folder of the game's .nsp files>

It looks at the game's main executable: the "main" entry of each plain PFS0 container (.nsp) in the
folder, or a loose "main" / "exefs/main" file. The executable is an NSO module; its code segment must be
stored uncompressed. In the code it looks for the call that sets Unity's Application.targetFrameRate to
30: the instruction "mov w0, #30" directly followed by a "bl". When every such call goes to one and the
same function, the argument of each becomes 60 (the module's code hash is renewed when the module carries
one), after the container is copied once to "<name>.quelm60.bak". Several different targets are left
alone: the cap cannot be told apart from other calls.

The last line printed is one JSON object: {"ok": bool, "field": str, "build_id": str, "error": str}.
"""
import hashlib
import json
import os
import shutil
import struct
import sys

MOV_W0_30 = 0x528003C0
MOV_W0_60 = 0x52800780
FIELD = "Application.targetFrameRate"


def answer(ok, field="", build_id="", error=""):
    print(json.dumps({"ok": ok, "field": field, "build_id": build_id, "error": error}))
    return 0


def pfs0_main(path):
    """(offset, size) of the "main" entry of a PFS0 container, or None."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        head = f.read(16)
        if len(head) < 16 or head[:4] != b"PFS0":
            return None
        count, strings = struct.unpack_from("<II", head, 4)
        if count > 4096 or strings > 1 << 20:
            return None
        table = f.read(24 * count + strings)
        if len(table) < 24 * count + strings:
            return None
    names = table[24 * count:]
    data = 16 + 24 * count + strings
    for i in range(count):
        offset, length, name_at = struct.unpack_from("<QQI", table, 24 * i)
        end = names.find(b"\0", name_at)
        name = names[name_at:end if end >= 0 else len(names)]
        if name == b"main" and data + offset + length <= size:
            return data + offset, length
    return None


def candidates(folder):
    """(file, offset, size) of each main executable found."""
    found = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.lower().endswith(".nsp"):
            entry = pfs0_main(path)
            if entry:
                found.append((path, entry[0], entry[1]))
    for loose in ("main", os.path.join("exefs", "main")):
        path = os.path.join(folder, loose)
        if os.path.isfile(path):
            found.append((path, 0, os.path.getsize(path)))
    return found


def patch(path, offset, size):
    with open(path, "rb") as f:
        f.seek(offset)
        nso = bytearray(f.read(size))
    if len(nso) < 0x100 or nso[:4] != b"NSO0":
        return None, "The game's main executable is not an NSO module."
    flags = struct.unpack_from("<I", nso, 0x0C)[0]
    text_at, _, text_size = struct.unpack_from("<III", nso, 0x10)
    build_id = nso[0x40:0x60].rstrip(b"\0").hex().upper()
    if flags & 1:
        return build_id, "The game's code is compressed; Quelm can only patch an uncompressed module."
    if text_at + text_size > len(nso):
        return build_id, "The game's main executable is cut short."
    sites = {}
    for at in range(text_at, text_at + text_size - 7, 4):
        first, second = struct.unpack_from("<II", nso, at)
        if first == MOV_W0_30 and second >> 26 == 0b100101:
            imm = second & 0x3FFFFFF
            if imm & 0x2000000:
                imm -= 1 << 26
            target = at + 4 - text_at + imm * 4
            sites.setdefault(target, []).append(at)
    if not sites:
        return build_id, "No 30 FPS frame cap was found in the game's code."
    if len(sites) > 1:
        return build_id, "Several calls could be the frame cap; nothing was changed."
    for at in next(iter(sites.values())):
        struct.pack_into("<I", nso, at, MOV_W0_60)
    if flags & 8:  # the loader checks the code's hash
        nso[0xA0:0xC0] = hashlib.sha256(bytes(nso[text_at:text_at + text_size])).digest()
    backup = path + ".quelm60.bak"
    if not os.path.exists(backup):
        shutil.copy2(path, backup)
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(nso)
    return build_id, None


def main(argv):
    if len(argv) != 3:
        return answer(False, error="Usage: quelm_force60.py <nxnative folder> <game folder>")
    checkout, folder = argv[1], argv[2]
    if not os.path.isdir(checkout):
        return answer(False, error="The nxnative folder does not exist.")
    if not os.path.isdir(folder):
        return answer(False, error="The game folder does not exist.")
    found = candidates(folder)
    if not found:
        return answer(False, error="No readable game executable in the .nsp files (a plain PFS0 with a \"main\" entry).")
    last_error, last_id = None, ""
    for path, offset, size in found:
        try:
            build_id, error = patch(path, offset, size)
        except OSError as e:
            build_id, error = "", str(e)
        if error is None:
            return answer(True, field=FIELD, build_id=build_id)
        last_error, last_id = error, build_id or last_id
    return answer(False, build_id=last_id, error=last_error)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
