# How the tree compiles fast enough for CI (two cores, no cache): a fast linker for every target,
# and unity batches, applied to each library and test program by qv_build_speed(). README.md gives
# the figures and scripts/build-time measures them. Both are plain CMake and compiler features;
# neither changes what a source means. (Precompiled headers were tried and left out: with unity
# batches they saved less than building them cost, and under g++ 12 they turn std::string's
# inlined copies into -Warray-bounds errors.)

# Linker (QV_LINKER): lld links the large test programs three to four times faster than the
# default bfd (the end-to-end test program of
# a sanitizer build with full debug information: 6.4 s against 1.7 s). Empty keeps the
# compiler's default; a linker the compiler cannot use is reported and left out.
set(QV_LINKER "lld" CACHE STRING "Linker passed as -fuse-ld= (lld, mold, gold, bfd; empty: the compiler's default)")
if(QV_LINKER)
  include(CheckLinkerFlag)
  string(MAKE_C_IDENTIFIER "QV_HAS_LINKER_${QV_LINKER}" _qv_has_linker)
  check_linker_flag(CXX "-fuse-ld=${QV_LINKER}" ${_qv_has_linker})
  if(${_qv_has_linker})
    add_link_options("-fuse-ld=${QV_LINKER}")
  else()
    message(WARNING "QV_LINKER=${QV_LINKER} does not work with this compiler: using its default "
                    "linker (scripts/install-deps installs lld)")
  endif()
endif()

# Unity batches (QV_UNITY): each target compiles its sources in batches, one translation unit per
# batch, so that the headers, templates and inline functions they share (JSON, gtest, Asio, the
# standard library) are parsed, instantiated and code-generated once per batch instead of once per
# source. A batch holds up to QV_UNITY_BATCH sources of one folder (folders with fewer than half
# that many join their parent's), so a new source changes only the batches of its folder. Both
# passes of scripts/test use it; a developer's own build (the default, QV_UNITY=OFF) compiles
# every source on its own, which checks each file's includes.
#
# Two sources in one batch are one translation unit: a helper or constant that each defines for
# itself (unnamed namespace, static, or a type of the same name) would be defined twice there
# ("redefinition of '{anonymous}::...'"). cmake/unity_batches.py therefore reads every source's
# namespace-scope names at configure time and only batches sources whose names differ; a source
# that defines a macro or has a namespace-wide `using namespace` is compiled on its own. Should a
# clash still get through (a declaration the reader does not see), scripts/test names the two
# sources, and scripts/check-unity checks every batch in a few minutes: rename the helper, or add
# the source's path (from the top of the tree) to QV_UNITY_ALONE.
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (QV_UNITY)")
# Paths of sources to compile on their own whatever their names (none needed today).
set(QV_UNITY_ALONE)
if(QV_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

# qv_build_speed(<target>): unity batches for one library or test program of ours. Each batch is
# a file in the build folder that includes its sources by their path from the top of the tree
# (CMake's own UNITY_BUILD writes absolute paths, which would make every clone in another folder
# miss ccache's direct mode); the batched sources stay in the target, marked as not compiled.
function(qv_build_speed target)
  if(NOT QV_UNITY)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Within a batch g++ takes the sources for headers and warns of their unnamed-namespace types.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  get_target_property(_sources ${target} SOURCES)
  set(_batched)
  foreach(src IN LISTS _sources)
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${src}")
    if(src MATCHES "\\.cpp$" AND NOT _rel IN_LIST QV_UNITY_ALONE)
      list(APPEND _batched "${src}")
    endif()
  endforeach()
  if(NOT _batched)
    return()
  endif()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_batches.py ${QV_UNITY_BATCH}
            ${PROJECT_SOURCE_DIR} ${_batched}
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_batches.py failed for ${target}")
  endif()
  # A source whose names change may need another batch: configure again when one is edited.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_batched})
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_groups)
  foreach(line IN LISTS _lines)
    if(line MATCHES "^([^\t]+)\t([^\t]+)$")  # a source without a batch compiles on its own
      list(APPEND _groups ${CMAKE_MATCH_2})
      list(APPEND _members_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _groups)
  foreach(group IN LISTS _groups)
    list(LENGTH _members_${group} _n)
    if(_n LESS 2)
      continue()
    endif()
    set(_text "// Unity batch of ${target} (cmake/BuildSpeed.cmake): these sources as one unit.\n")
    foreach(src IN LISTS _members_${group})
      file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${src}")
      string(APPEND _text "#include \"${_rel}\"\n")
    endforeach()
    set(_file "${CMAKE_CURRENT_BINARY_DIR}/qv_unity/${target}/${group}.cpp")
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${_file}" CONTENT "${_text}")
    target_sources(${target} PRIVATE "${_file}")
    set_source_files_properties(${_members_${group}} TARGET_DIRECTORY ${target}
                                PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()
