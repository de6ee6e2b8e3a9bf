#!/usr/bin/env python3
"""Fails when library code reads a number with the C library's locale-bound
parsers.

atof, strtod and their kin read the decimal point of the host program's
locale: under a comma-decimal locale "71230.5" reads 71230. The ato* family
also overflows without a word. Library code reads numbers with ParseDecimal
(runtime/text_utils.h), AnswerInt, AnswerDouble and ToDoubleOrMax
(session/fields/), or std::from_chars where those are out of reach
(runtime/platform/); a strtod_l with an explicit locale passes.

Usage: check_number_parsing.py [ROOT]
Prints every use as FILE:LINE: text and exits 1 on any.
"""
import os
import re
import sys

LIBRARY = ["runtime", "comm", "securelogin", "session", "workers", "api"]
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")
CALL = re.compile(r"(?<![A-Za-z0-9_])(?:std::)?(atoi|atol|atoll|atof|strtod|strtof|strtold|stod|stof|stold)\s*\(")
STRING = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def code_lines(path):
    """The lines of a source with comments and literals blanked out."""
    in_block = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            text = STRING.sub('""', line)
            out = ""
            i = 0
            while i < len(text):
                if in_block:
                    end = text.find("*/", i)
                    if end < 0:
                        i = len(text)
                    else:
                        in_block = False
                        i = end + 2
                elif text.startswith("//", i):
                    break
                elif text.startswith("/*", i):
                    in_block = True
                    i += 2
                else:
                    out += text[i]
                    i += 1
            yield number, out, line.rstrip("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = []
    for folder in LIBRARY:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                for number, code, line in code_lines(path):
                    m = CALL.search(code)
                    if m:
                        problems.append(f"{os.path.relpath(path, root)}:{number}: {m.group(1)} reads in the host's "
                                        f"locale: {line.strip()}")
    for p in problems:
        print(p)
    if problems:
        print(f"check_number_parsing: {len(problems)} locale-bound number read(s); use ParseDecimal, AnswerInt, "
              "AnswerDouble or ToDoubleOrMax", file=sys.stderr)
        return 1
    print("check_number_parsing: every number is read in no locale")
    return 0


if __name__ == "__main__":
    sys.exit(main())
