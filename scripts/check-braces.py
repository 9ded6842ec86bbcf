#!/usr/bin/env python3
"""Reports if/else chains whose branches mix braced and unbraced bodies.

The rule of this codebase: once any branch of an if/else chain needs braces, every branch of that chain gets
them. A branch needs them when it has them or when its body takes more than one line. A lone `if` (no
`else`) whose body is one line may stay unbraced, and so may a chain of one-line bodies.

    scripts/check-braces.py [--fix] PATH...

PATH is a C++ file or a folder (searched for .cpp, .cc, .h and .hpp files). Each offending chain is printed
as "file:line: ..." with the line of its first `if`; the exit status is 1 when any was found, 2 on a usage
error, else 0. --fix adds the missing braces instead (run clang-format over the files afterwards) and
reports what it changed.
"""

import os
import re
import sys

SUFFIXES = (".cpp", ".cc", ".h", ".hpp")

# A token: (text, start offset, end offset). Comments, preprocessor lines and the contents of string and
# character literals never become tokens that the parser looks at.
IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(')
STRING_PREFIX = re.compile(r'(?:u8|u|U|L)?["\']')


class ParseError(Exception):
    pass


def past_comment(text, i):
    """The offset after the comment at i (a line comment ends before its line break); i when none is."""
    if text.startswith("//", i):
        end = text.find("\n", i)
        return len(text) if end < 0 else end
    if text.startswith("/*", i):
        end = text.find("*/", i + 2)
        return len(text) if end < 0 else end + 2
    return i


def tokenize(text):
    tokens = []
    i = 0
    n = len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "#" and at_line_start:
            # A preprocessor line, continued by backslashes.
            while i < n and text[i] != "\n":
                if text.startswith("\\\n", i):
                    i += 2
                    continue
                after = past_comment(text, i)
                i = after if after != i else i + 1
            continue
        at_line_start = False
        after = past_comment(text, i)
        if after != i:
            i = after
            continue
        raw = RAW_STRING.match(text, i)
        if raw:
            close = ")" + raw.group(1) + '"'
            end = text.find(close, raw.end())
            end = n if end < 0 else end + len(close)
            tokens.append(('""', i, end))
            i = end
            continue
        literal = STRING_PREFIX.match(text, i)
        if literal:
            quote = text[literal.end() - 1]
            j = literal.end()
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            tokens.append(('""', i, j + 1))
            i = j + 1
            continue
        word = IDENT.match(text, i)
        if word:
            tokens.append((word.group(0), i, word.end()))
            i = word.end()
            continue
        if c.isdigit():
            j = i
            while j < n and (text[j].isalnum() or text[j] in "._'" or
                             (text[j] in "+-" and text[j - 1] in "eEpP")):
                j += 1
            tokens.append(("0", i, j))
            i = j
            continue
        if text.startswith("::", i):
            tokens.append(("::", i, i + 2))
            i += 2
            continue
        tokens.append((c, i, i + 1))
        i += 1
    return tokens


OPEN = {"(": ")", "[": "]", "{": "}"}


class Chain:
    """One if/else chain: the offset of its first `if` and, per branch, whether its body is braced, where
    an unbraced body begins (after the condition or the `else`) and where it ends."""

    def __init__(self, start):
        self.start = start
        self.branches = []  # (braced, insert_open_at, body_end_offset)


class Parser:
    def __init__(self, tokens):
        self.tokens = tokens
        self.chains = []
        self.starts = set()

    def text(self, i):
        return self.tokens[i][0] if i < len(self.tokens) else ""

    def skip_group(self, i):
        """i is at an opening bracket; returns the index after its partner."""
        closing = OPEN[self.text(i)]
        stack = [closing]
        i += 1
        while i < len(self.tokens):
            t = self.text(i)
            if t in OPEN:
                stack.append(OPEN[t])
            elif t in (")", "]", "}"):
                if t != stack[-1]:
                    raise ParseError(self.tokens[i][1])
                stack.pop()
                if not stack:
                    return i + 1
            i += 1
        raise ParseError(self.tokens[-1][1] if self.tokens else 0)

    def statement(self, i):
        """Parses the statement at i; returns the index after it."""
        t = self.text(i)
        if t == "":
            raise ParseError(self.tokens[-1][1] if self.tokens else 0)
        if t == "{":
            return self.skip_group(i)
        if t == "if":
            return self.if_chain(i)
        if t in ("for", "while", "switch"):
            return self.statement(self.skip_group(i + 1))
        if t == "do":
            i = self.statement(i + 1)
            if self.text(i) != "while":
                raise ParseError(self.tokens[i][1])
            return self.expression(self.skip_group(i + 1))
        if t == "try":
            i = self.skip_group(i + 1)
            while self.text(i) == "catch":
                i = self.skip_group(self.skip_group(i + 1))
            return i
        if t in ("case", "default") or (IDENT.fullmatch(t) and self.text(i + 1) == ":"):
            # A label before the statement it marks.
            while self.text(i) != ":":
                i += 1
            return self.statement(i + 1)
        return self.expression(i)

    def expression(self, i):
        """An expression or declaration statement: up to its ';' outside any brackets."""
        while i < len(self.tokens):
            t = self.text(i)
            if t == ";":
                return i + 1
            if t in OPEN:
                i = self.skip_group(i)
                continue
            if t in (")", "]", "}"):
                raise ParseError(self.tokens[i][1])
            i += 1
        raise ParseError(self.tokens[-1][1] if self.tokens else 0)

    def if_chain(self, i):
        chain = Chain(self.tokens[i][1])
        self.chains.append(chain)
        self.starts.add(chain.start)
        while True:
            i += 1  # past "if"
            while self.text(i) in ("constexpr", "consteval", "!"):
                i += 1
            if self.text(i) == "(":
                i = self.skip_group(i)
            i = self.branch(chain, i)
            if self.text(i) != "else":
                return i
            if self.text(i + 1) == "if":
                i += 1
                continue
            return self.branch(chain, i + 1)

    def branch(self, chain, i):
        braced = self.text(i) == "{"
        end = self.statement(i)
        chain.branches.append((braced, self.tokens[i - 1][2], self.tokens[end - 1][2]))
        return end

    def run(self):
        # Every `if` that does not continue an `else` heads a chain. One in the unbraced body of another is
        # parsed with it; the walk skips it then.
        for i, token in enumerate(self.tokens):
            if token[0] == "if" and (i == 0 or self.tokens[i - 1][0] != "else"):
                if token[1] not in self.starts:
                    self.if_chain(i)
        return self.chains


def needs_braces(text, branch):
    braced, open_at, end = branch
    # The body begins after the condition or the `else`: one line break there still leaves a one-line body.
    return braced or text.count("\n", open_at, end) > 1


def unbalanced_chains(text):
    """The chains that break the rule, in order, each with what is wrong."""
    found = []
    for chain in Parser(tokenize(text)).run():
        needed = any(needs_braces(text, b) for b in chain.branches)
        unbraced = any(not braced for braced, _, _ in chain.branches)
        if not (needed and unbraced):
            continue
        if len(chain.branches) == 1:
            found.append((chain, "if with a body of several lines has no braces"))
        elif all(not braced for braced, _, _ in chain.branches):
            found.append((chain, "if/else chain with a body of several lines has no braces"))
        else:
            found.append((chain, "if/else chain mixes braced and unbraced branches"))
    return sorted(found, key=lambda f: f[0].start)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def add_braces(text, chains):
    """Braces every unbraced branch of the chains. A comment closing the body's line stays on that line."""
    inserts = []
    for chain in chains:
        for braced, open_at, end in chain.branches:
            if braced:
                continue
            inserts.append((open_at, " {"))
            line_end = text.find("\n", end)
            line_end = len(text) if line_end < 0 else line_end
            rest = text[end:line_end].strip()
            close_at = line_end if rest.startswith("//") else end
            inserts.append((close_at, "\n}"))
    for offset, piece in sorted(inserts, key=lambda p: p[0], reverse=True):
        text = text[:offset] + piece + text[offset:]
    return text


def source_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, files in os.walk(path):
                dirs.sort()
                for name in sorted(files):
                    if name.endswith(SUFFIXES):
                        yield os.path.join(root, name)
        else:
            yield path


def main(argv):
    fix = "--fix" in argv
    paths = [a for a in argv if a != "--fix"]
    if not paths or any(p.startswith("-") for p in paths):
        sys.stderr.write(__doc__)
        return 2
    failed = False
    for path in source_files(paths):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        try:
            found = unbalanced_chains(text)
        except ParseError as e:
            print(f"{path}:{line_of(text, e.args[0])}: cannot follow the statements here; not checked")
            failed = True
            continue
        for chain, problem in found:
            print(f"{path}:{line_of(text, chain.start)}: {problem}{' (braces added)' if fix else ''}")
        if found and fix:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(add_braces(text, [chain for chain, _ in found]))
        failed = failed or (bool(found) and not fix)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
