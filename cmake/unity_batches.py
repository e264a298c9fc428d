#!/usr/bin/env python3
"""Sorts a target's sources into unity batches that cannot clash by name.

Usage: unity_batches.py <batch-size> <top-dir> <source>...
Prints one line per source: "<source>\t<batch>", or "<source>\t" (empty) for a source that must be
compiled on its own, with the reason after a second tab.

Two sources of one batch become one translation unit, so a name that each defines for itself (a
helper or constant in an unnamed namespace, a static function, a type or constant of the same name
in a namespace) is defined twice there, and a helper of one can be taken for a function that the
other calls. For each source this collects every name it declares at namespace scope and every
name it uses unqualified (over-counting is harmless: it only splits batches), and puts a source
only into a batch of its own folder where no source defines a name that it defines or uses, and
none uses a name that it defines. A folder with fewer than half a batch of sources counts as part
of its parent folder. A source that defines a macro or has a
namespace-wide `using namespace` would change the sources after it, so it is compiled alone.
"""
import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
# Comments, string and character literals (raw strings first), and preprocessor lines.
NOISE = re.compile(
    r'R"(?P<d>[^(\s]{0,16})\((?:.|\n)*?\)(?P=d)"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'"
    r"|//[^\n]*"
    r"|/\*(?:.|\n)*?\*/"
    r"|^[ \t]*#(?:\\\n|[^\n])*",
    re.M,
)
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "consteval", "constexpr", "constinit",
    "decltype", "double", "enum", "explicit", "extern", "float", "friend", "inline", "int", "long",
    "noexcept", "operator", "short", "signed", "static", "static_assert", "struct", "template",
    "thread_local", "typedef", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "namespace", "return", "final", "override", "requires", "concept",
    "nullptr", "true", "false", "this", "sizeof", "alignof", "new", "delete", "if", "else", "for",
    "while", "do", "switch", "case", "default", "break", "continue", "goto", "try", "catch",
    "throw", "co_await", "co_return", "co_yield", "static_cast", "const_cast", "dynamic_cast",
    "reinterpret_cast", "typeid", "public", "private", "protected", "mutable", "wchar_t",
    "char8_t", "char16_t", "char32_t",
}


def names_of(text):
    """Names declared at namespace scope, or None with a reason for a source to compile alone."""
    if re.search(r"^[ \t]*#[ \t]*(define|undef)\b", text, re.M):
        return None, "defines a macro"
    tokens = TOKEN.findall(NOISE.sub(lambda m: '""' if m.group(0).startswith(("\"", "R")) else " ", text))
    names = set()
    stack = []  # kind of each open brace: "ns", "enum" (unscoped), "inner" (in parentheses), "other"
    head = []  # tokens of the namespace-scope statement so far
    named = False  # its declared name is already taken
    paren = 0
    angle_skip = 0
    for i, tok in enumerate(tokens):
        at_ns_scope = all(k == "ns" for k in stack)
        if not at_ns_scope:
            if stack[-1] == "enum" and re.match(r"[A-Za-z_]", tok):
                names.add(tok)  # an unscoped enum's values are namespace-scope names
            if tok == "{":
                stack.append("other")
            elif tok == "}":
                kind = stack.pop()
                if kind != "inner" and all(k == "ns" for k in stack):
                    head, named, paren = [], False, 0
            continue
        if tok == "{" and paren > 0:
            stack.append("inner")  # a brace inside parentheses: a default argument, a lambda
            continue
        if tok == "{" and paren == 0:
            if head[:1] == ["namespace"] or head[:2] == ["extern", '""'] or head[:3] == ["inline", "namespace"]:
                stack.append("ns")
            else:
                if not named:
                    kw = next((j for j, t in enumerate(head) if t in ("struct", "class", "union", "enum")), None)
                    if kw is not None:
                        rest = [t for t in head[kw + 1:] if t not in ("class", "struct")]
                        nested = len(rest) > 1 and rest[1] == "::"  # struct Battle::Counted {
                        if rest and re.match(r"[A-Za-z_]", rest[0]) and rest[0] not in KEYWORDS and not nested:
                            names.add(rest[0])
                    elif head and re.match(r"[A-Za-z_]", head[-1]) and head[-1] not in KEYWORDS:
                        if len(head) < 2 or head[-2] != "::":
                            names.add(head[-1])
                unscoped_enum = "enum" in head and not ({"class", "struct"} & set(head))
                stack.append("enum" if unscoped_enum else "other")
            head, named, paren = [], False, 0
            continue
        if tok == "}":
            if stack:
                stack.pop()
            head, named, paren = [], False, 0
            continue
        if tok == ";" and paren == 0:
            if head[:2] == ["using", "namespace"]:
                return None, "has a namespace-wide using namespace"
            if not named and head and head[0] not in ("using", "namespace", "template", "static_assert"):
                kw = next((j for j, t in enumerate(head) if t in ("struct", "class", "union", "enum")), None)
                if kw is not None and kw + 1 < len(head) and head[-1] == head[kw + 1]:
                    pass  # a forward declaration names nothing new
                elif re.match(r"[A-Za-z_]", head[-1]) and head[-1] not in KEYWORDS and (len(head) < 2 or head[-2] != "::"):
                    names.add(head[-1])
            elif not named and head[:1] == ["using"] and "=" in head:
                names.add(head[1])
            head, named, paren = [], False, 0
            continue
        if tok == "(":
            if paren == 0 and not named and head:
                prev = head[-1]
                # (a destructor's name follows "::~")
                qualified = len(head) >= 2 and (head[-2] == "::" or (head[-2] == "~" and head[-3:-2] == ["::"]))
                if re.match(r"[A-Za-z_]", prev) and prev not in KEYWORDS and not qualified:
                    if not prev.isupper():  # TEST(...), INSTANTIATE_...(...) are macros, not names
                        names.add(prev)
                    named = True
                elif "operator" in head[-3:]:
                    names.add("operator" + "".join(head[head.index("operator") + 1:]))
                    named = True
                elif qualified:
                    named = True  # an out-of-line member or a function of a namespace
            paren += 1
        elif tok == ")":
            paren = max(0, paren - 1)
        elif tok in ("=", "[") and paren == 0 and not named and head:
            if head[0] == "template":
                pass  # a default template argument
            elif head[:1] == ["using"]:
                names.add(head[1])
                named = True
            elif head[0] == "namespace":
                named = True  # an alias may be repeated
            elif re.match(r"[A-Za-z_]", head[-1]) and head[-1] not in KEYWORDS and (len(head) < 2 or head[-2] != "::"):
                names.add(head[-1])
                named = True
        if tok == "template" and not head:
            angle_skip = 0
        head.append(tok)
        # A template's parameter list is no declaration of its own: forget it once it closes.
        if head[0] == "template":
            if tok == "<":
                angle_skip += 1
            elif tok == ">":
                angle_skip -= 1
                if angle_skip == 0:
                    head = []
    return names, ""


def uses_of(text):
    """Names a source uses unqualified: a helper of another source with such a name would join
    their overload set or hide what the source means (seen: a test's SetupOf(uint64_t) taken for
    the shared SetupOf(int, uint64_t) of another test), so those two sources never share a batch."""
    tokens = TOKEN.findall(NOISE.sub(" ", text))
    used = set()
    for i, tok in enumerate(tokens):
        if not re.match(r"[A-Za-z_]", tok) or tok in KEYWORDS:
            continue
        before = tokens[i - 1] if i else ""
        if before in (".", "::") or (before == ">" and i > 1 and tokens[i - 2] == "-"):
            continue  # a member or a qualified name: no helper of another source is found so
        used.add(tok)
    return used


def main():
    size = int(sys.argv[1])
    top = sys.argv[2]
    batches = {}  # folder -> list of [names defined, names used, count]
    out = []
    sources = sorted(sys.argv[3:])
    folder_of = {src: os.path.dirname(os.path.relpath(src, top)) for src in sources}
    # A folder with only a few sources batches with its parent folder's: the end-to-end tests, one
    # or two sources in each of a dozen folders, would otherwise each be a batch of their own.
    while True:
        counts = {}
        for f in folder_of.values():
            counts[f] = counts.get(f, 0) + 1
        small = {f for f, n in counts.items() if n < size // 2 and f}
        if not small:
            break
        folder_of = {src: os.path.dirname(f) if f in small else f for src, f in folder_of.items()}
    for src in sources:
        try:
            with open(src, encoding="utf-8", errors="replace") as f:
                text = f.read()
            names, why = names_of(text)
        except OSError as e:
            names, why = None, str(e)
        if names is None:
            out.append(f"{src}\t\t{why}")
            continue
        used = uses_of(text)
        folder = folder_of[src]
        slots = batches.setdefault(folder, [])
        for n, slot in enumerate(slots):
            defined, seen, count = slot
            if count < size and not (names & (defined | seen)) and not (defined & used):
                slot[0] |= names
                slot[1] |= used
                slot[2] += 1
                break
        else:
            n = len(slots)
            slots.append([set(names), set(used), 1])
        out.append(f"{src}\t{re.sub(r'[^A-Za-z0-9]', '_', folder)}_{n}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
