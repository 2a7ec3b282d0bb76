# The layout of every CMakeLists.txt, checked by the lint label (cmake-format --check).
with section("parse"):
    # The project's own helpers, so that their keywords start lines as CMake's own do.
    additional_commands = {
        "lm_add_test": {"pargs": 1, "flags": ["GUI"], "kwargs": {"SOURCES": "*", "LIBS": "*"}},
        "lm_add_fuzzer": {"pargs": 1, "kwargs": {"SOURCES": "*", "LIBS": "*"}},
    }

with section("format"):
    line_width = 100
    tab_size = 2
    max_pargs_hwrap = 64
    max_lines_hwrap = 8
    max_subgroups_hwrap = 3
    dangle_parens = False
    command_case = "canonical"
    keyword_case = "unchanged"
    line_ending = "unix"

with section("markup"):
    # Comments are prose: never reflowed.
    enable_markup = False
