#!/usr/bin/env python3
"""Flags lambdas that capture by value inside a co_await expression.

GCC 12 destroys such a lambda's captured values twice when the lambda is created inside the
co_await operand (for example `co_await engine::Until([text] { ... })`). Capture by reference
or `this` there, or build the lambda in a statement of its own and pass it in.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["common", "engine", "platform", "framework", "saves", "emulation", "input", "backend", "frontend",
           "multiplayer", "services", "crosspromo", "toolkit", "scenes", "app", "tests", "bench", "fuzz"]
CAPTURE = re.compile(r"\[([^\[\]]*)\]\s*(?:\(|\{|mutable|->)")
SAFE_ITEM = re.compile(r"^(&\w*|this|\*this)?$")


def co_await_spans(text):
    """Yields (line, operand text) for each co_await, up to the end of its statement."""
    for m in re.finditer(r"\bco_await\b", text):
        end = text.find(";", m.end())
        yield text.count("\n", 0, m.start()) + 1, text[m.end():end if end >= 0 else len(text)]


def main():
    bad = []
    for folder in FOLDERS:
        base = ROOT / folder
        if not base.exists():
            continue
        for path in base.rglob("*"):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or "build" in path.parts:
                continue
            text = path.read_text(errors="replace")
            for line, operand in co_await_spans(text):
                for cap in CAPTURE.finditer(operand):
                    items = [i.strip() for i in cap.group(1).split(",")]
                    if not all(SAFE_ITEM.match(i) for i in items):
                        bad.append(f"{path.relative_to(ROOT)}:{line}: lambda capturing by value in co_await: [{cap.group(1)}]")
    for b in bad:
        print(b)
    print(f"{len(bad)} lambda(s) capturing by value inside co_await" if bad else "no by-value captures inside co_await")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
