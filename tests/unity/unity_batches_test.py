#!/usr/bin/env python3
"""cmake/unity_batches.py on small sources: which share a batch, which do not, which go alone.

Run as `unity_batches_test.py <path of unity_batches.py>` (CTest case unity_batches)."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "cmake", "unity_batches.py")
spec = importlib.util.spec_from_file_location("unity_batches", SCRIPT)
ub = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ub)

# Sources that clashed in real unity batches, reduced, each with its twin.
CLASHING = {
    "anonymous helper function": "namespace qv {\nnamespace {\nint clampInt(long v) { return int(v); }\n}  // namespace\n}\n",
    "anonymous constant": "namespace qv {\nnamespace {\nconstexpr double kTimeEpsilon = 1e-9;\n}\n}\n",
    "anonymous struct and alias": "namespace {\nstruct SurfaceDeleter {\n  void operator()(int*) const {}\n};\nusing Surface = int;\n}\n",
    "function template": "namespace {\ntemplate <class T, class U = int>\nbool contains(const T& v, const U& x) { return v == x; }\n}\n",
    "static function": "static int pixel(int x, int y) { return x + y; }\n",
    "array constant": "namespace {\nconst char* const kNames[] = {\"a\", \"b\"};\n}\n",
    "unscoped enum value": "namespace {\nenum Side { kLeftSide, kRightSide };\n}\n",
}

# What must not be taken for a name that the source defines.
NOT_NAMES = [
    "// int helper() in a comment\nconst char* text = \"int helper() {\";\n",
    "struct Game;\nvoid Game::helper() {}\nint Game::count = 0;\n",
    "helper::helper() {}\nhelper::~helper() {}\nstruct helper::Part {\n  int x;\n};\n",
    "TEST(Suite, helper) {\n  int helper = 1;\n  (void)helper;\n}\n",
    "TEST(Suite, other) {}\nINSTANTIATE_TEST_SUITE_P(All, Fixture, values);\n",
    "class Widget : public Base {\n  int helper() { return 1; }\n};\n",
    "auto f = R\"x(int helper() {)x\";\n",
]


def batches(files):
    """files: {name: text} -> {name: batch or None}"""
    with tempfile.TemporaryDirectory() as top:
        paths = []
        for name, text in files.items():
            path = os.path.join(top, "dir", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            paths.append(path)
        out = subprocess.run([sys.executable, SCRIPT, "8", top] + paths, check=True,
                             capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        src, batch = line.split("\t")[:2]
        result[os.path.basename(src)] = batch or None
    return result


class UnityBatches(unittest.TestCase):
    def test_sources_that_define_the_same_name_never_share_a_batch(self):
        for what, text in CLASHING.items():
            with self.subTest(what):
                b = batches({"a.cpp": text, "b.cpp": text})
                self.assertIsNotNone(b["a.cpp"])
                self.assertNotEqual(b["a.cpp"], b["b.cpp"])

    def test_a_helper_never_shares_a_batch_with_a_source_that_calls_that_name(self):
        helper = "namespace {\nSetup SetupOf(unsigned long seed) { return {}; }\n}\n"
        caller = "#include \"Fixtures.h\"\nTEST(Boss, Starts) { auto s = SetupOf(3, 1u); }\n"
        member = "TEST(Boss, Member) { auto s = fixture.SetupOf(3); auto t = test::SetupOf(1); }\n"
        b = batches({"a.cpp": helper, "b.cpp": caller, "c.cpp": member})
        self.assertNotEqual(b["a.cpp"], b["b.cpp"])
        self.assertEqual(b["a.cpp"], b["c.cpp"])

    def test_comments_strings_members_and_test_macros_are_not_names(self):
        for text in NOT_NAMES:
            with self.subTest(text):
                names, _ = ub.names_of(text)
                self.assertNotIn("helper", names)
                self.assertNotIn("TEST", names)

    def test_macros_and_using_namespace_compile_alone(self):
        b = batches({
            "macro.cpp": "#define QV_FAST inline\nint a() { return 1; }\n",
            "using.cpp": "using namespace qv;\nint b() { return 1; }\n",
            "plain.cpp": "int c() { return 1; }\n",
        })
        self.assertIsNone(b["macro.cpp"])
        self.assertIsNone(b["using.cpp"])
        self.assertIsNotNone(b["plain.cpp"])

    def test_small_folders_batch_with_their_parent_and_full_ones_keep_their_own(self):
        files = {f"e2e/play/p.cpp": "int p() { return 1; }\n", "e2e/sound/s.cpp": "int s() { return 1; }\n"}
        files.update({f"board/b{i}.cpp": f"int b{i}() {{ return 1; }}\n" for i in range(4)})
        b = batches(files)
        self.assertEqual(b["p.cpp"], b["s.cpp"])
        self.assertEqual(len({b[f"b{i}.cpp"] for i in range(4)}), 1)
        self.assertNotEqual(b["b0.cpp"], b["p.cpp"])

    def test_a_batch_holds_at_most_the_batch_size(self):
        b = batches({f"s{i:02}.cpp": f"int f{i}() {{ return {i}; }}\n" for i in range(17)})
        sizes = sorted([list(b.values()).count(x) for x in set(b.values())])
        self.assertEqual(sizes, [1, 8, 8])

    def test_names_found(self):
        cases = [
            ("namespace qv::server {\nnamespace {\n"
             "std::chrono::steady_clock::duration seconds(double s) { return {}; }\n"
             "AddressLimits::Key addressKey(const tcp::endpoint& e) { return {}; }\n"
             "}  // namespace\n"
             "ServerApp::ServerApp(Settings s) : settings_(s), port_{0} {}\n"
             "ServerApp::~ServerApp() {}\n"
             "}\n", {"seconds", "addressKey"}),
            # A brace in a parameter list closes nothing around it.
            ("void place(int x, Vec size = {0, 0}) {}\nnamespace {\nint helperOf() { return 1; }\n}\n"
             "int after = 1;\n", {"place", "helperOf", "after"}),
        ]
        for text, expected in cases:
            with self.subTest(text):
                names, _ = ub.names_of(text)
                self.assertEqual(names, expected)


if __name__ == "__main__":
    unittest.main()
