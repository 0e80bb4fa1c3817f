#!/usr/bin/env python3
"""Checks that includes and library links run only down the folder order.

Order, lowest first (folders on one line are one level and may not use each other):

    common
    engine          (engine/core lowest; no engine folder uses platform or a system folder)
    platform        (platform/morvath, the core's shared library, uses only common)
    framework
    saves
    input backend services multiplayer crosspromo toolkit
    emulation frontend  (emulation/session below emulation/filters below emulation/play)
    scenes
    servers app

tests/, bench/ and fuzz/ may use anything. Reads every `#include "folder/..."` line below the
folders above and the DEPS and PRIVATE_DEPS of each vh_library call (and the
target_link_libraries of the other libraries) in their CMakeLists.txt files. Prints one line
per violation and exits 1; the ties in TIES are allowed, each for the reason given there.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

LEVELS = [
    ["common"],
    ["engine"],
    ["platform"],
    ["framework"],
    ["saves"],
    ["input", "backend", "services", "multiplayer", "crosspromo", "toolkit"],
    ["emulation", "frontend"],
    ["scenes"],
    ["servers", "app"],
]
RANK = {folder: level for level, folders in enumerate(LEVELS) for folder in folders}
FREE = {"tests", "bench", "fuzz"}
# Subfolders of one folder in their order, lowest first.
SUBORDER = {"emulation": ["session", "filters", "play"]}
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".c"}

# Ties the class structure forces: (file, folder it uses) -> reason. Keep this list short.
TIES = {
    ("backend/AccountManagerCloud.cpp", "input"):
        "the account owns the controller records (input's ControllerConfig) and keeps their "
        "cloud copy",
    ("backend/CMakeLists.txt", "input"):
        "the same tie: the account's library links the controller records",
    ("toolkit/CloudSaveManager.h", "backend"):
        "the toolkit's earlier cloud save keeps the backend client's older cell records",
    ("toolkit/CloudSaveManager.cpp", "backend"):
        "the earlier cloud save syncs through the backend client's older cell calls",
    ("toolkit/Test.cpp", "backend"):
        "the toolkit's backend test screen drives the backend client's older cell calls",
    ("toolkit/CMakeLists.txt", "backend"):
        "the same ties: the toolkit's library links the backend client",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit(rel):
    """The checked unit of a path: <folder>/<sub> for folders with subfolders, else the top folder."""
    parts = rel.split("/")
    if parts[0] in ("engine", "platform", *SUBORDER) and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def top(u):
    return u.split("/")[0]


def sub_rank(u):
    """The place of a subfolder in its folder's SUBORDER; -1 for the folder's own files."""
    parts = u.split("/")
    order = SUBORDER.get(parts[0], [])
    return order.index(parts[1]) if len(parts) > 1 and parts[1] in order else -1


def allowed(src, dst):
    """Whether unit `src` may use unit `dst`."""
    if src == dst:
        return True
    s, d = top(src), top(dst)
    if s in FREE:
        return True
    if d in FREE:
        return False  # production code never uses tests, benchmarks or fuzz targets
    if s not in RANK or d not in RANK:
        return True  # not a folder of the order (resources, generated files, ...)
    if src == "engine/core":
        return d == "common"
    if src == "platform/morvath":
        return d == "common"
    if s == d:
        if s in SUBORDER:
            return sub_rank(dst) <= sub_rank(src)
        return s in ("engine", "platform")  # subfolders of one level
    return RANK[d] < RANK[s]


def check_includes(bad, used):
    for folder in RANK:
        base = ROOT / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            rel = path.relative_to(ROOT).as_posix()
            src = unit(rel)
            for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                dst = unit(m.group(1))
                if top(dst) not in RANK and top(dst) not in FREE:
                    continue
                if allowed(src, dst):
                    continue
                key = (rel, top(dst))
                if key in TIES:
                    used.add(key)
                    continue
                bad.append(f"{rel}:{n}: {src} includes {m.group(1)}")


def cmake_calls(text, names):
    """Yields (command, line, [(token, line)]) for each call of a command in `names`."""
    for m in re.finditer(r"\b(" + "|".join(names) + r")\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        body_start = m.end()
        tokens = []
        for t in re.finditer(r"[^\s()]+", text[body_start:i - 1]):
            line = text.count("\n", 0, body_start + t.start()) + 1
            tokens.append((t.group(0), line))
        yield m.group(1), text.count("\n", 0, m.start()) + 1, tokens


def cmake_lists():
    for folder in list(RANK) + sorted(FREE):
        base = ROOT / folder
        if base.is_dir():
            yield from sorted(base.rglob("CMakeLists.txt"))


def check_links(bad, used):
    # Which folder each library target belongs to.
    owner = {}
    for path in cmake_lists():
        rel = path.relative_to(ROOT).as_posix()
        text = re.sub(r"#[^\n]*", "", path.read_text())
        for cmd, _, tokens in cmake_calls(text, ["vh_library", "add_library"]):
            if tokens:
                owner[tokens[0][0]] = unit(rel)
    for path in cmake_lists():
        rel = path.relative_to(ROOT).as_posix()
        src = unit(rel)
        if top(src) in FREE:
            continue
        text = re.sub(r"#[^\n]*", "", path.read_text())
        for cmd, _, tokens in cmake_calls(text, ["vh_library", "target_link_libraries"]):
            if cmd == "vh_library":
                deps, on = [], False
                for tok, line in tokens[1:]:
                    if tok in ("DEPS", "PRIVATE_DEPS"):
                        on = True
                    elif tok.isupper() and tok.isalpha():
                        on = False
                    elif on:
                        deps.append((tok, line))
            else:
                deps = [(t, l) for t, l in tokens[1:] if t not in ("PUBLIC", "PRIVATE", "INTERFACE")]
            for tok, line in deps:
                dst = owner.get(tok)
                if dst is None or allowed(src, dst):
                    continue
                key = (rel, top(dst))
                if key in TIES:
                    used.add(key)
                    continue
                bad.append(f"{rel}:{line}: {src} links {tok} ({dst})")


def main():
    bad, used = [], set()
    check_includes(bad, used)
    check_links(bad, used)
    for key in sorted(set(TIES) - used):
        bad.append(f"scripts/check_layers.py: tie {key[0]} -> {key[1]} is listed but unused")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layers: {len(bad)} use(s) against the folder order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
