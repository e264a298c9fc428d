# How the tree compiles fast enough for CI (two cores, no cache): a fast linker for every target,
# and unity batches, applied to each library and test program by qv_build_speed(). README.md gives
# the figures and scripts/build-time measures them. Both are plain CMake and compiler features;
# neither changes what a source means. (Precompiled headers were tried and left out: with unity
# batches they saved less than building them cost, and under g++ 12 they turn std::string's
# inlined copies into -Warray-bounds errors at -O2.)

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
# batch, so that the templates and inline functions they share (JSON, gtest, the standard library)
# are parsed, instantiated and code-generated once per batch instead of once per source. A batch
# holds up to QV_UNITY_BATCH sources of one folder, in name order: a new source changes only the
# batches of its own folder. Both passes of scripts/test use it; a developer's own build (the
# default, QV_UNITY=OFF) compiles every source on its own, which checks each file's includes.
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (QV_UNITY)")
# Sources that cannot share a batch: a helper or constant in an unnamed namespace with the same
# name as one in another source of its batch (the unity build fails with "redefinition of
# '{anonymous}::...'"), or code that a header of another source would change. Each is compiled
# on its own. scripts/test names the clashing sources when a batch fails, and scripts/check-unity
# checks every batch in a few minutes: rename the new source's helper (best), or add its path
# from the top of the tree here.
set(QV_UNITY_ALONE
    app/EditorAutoPlay.cpp
    engine/core/SceneManager.cpp
    engine/render/QuadBuilder.cpp
    engine/render/SoftwareBlitter.cpp
    game/board/GameLogicShape.cpp
    game/editor/NodeEditor.cpp
    game/effects/NumberSprite.cpp
    game/services/SceneController.cpp
    server/GameRulesBattle.cpp
    server/ServerApp.cpp
    tools/attack/Holders.cpp
    tests/engine/render/SoftwareFrameTest.cpp
    tests/game/screens/PopupNodeTest.cpp
    tests/game/screens/RosterScreenshotTest.cpp
    tests/game/services/PoolManagerTest.cpp
    tests/server/HttpLimitsTest.cpp
    tests/server/VerifiedReportTest.cpp
)

# qv_build_speed(<target>): the above, for one target of ours.
function(qv_build_speed target)
  get_target_property(_sources ${target} SOURCES)
  if(QV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Within a batch g++ takes the sources for headers and warns of their unnamed-namespace types.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    list(SORT _sources)
    foreach(src IN LISTS _sources)
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${src}")
      if(_rel IN_LIST QV_UNITY_ALONE)
        continue()  # no group: compiled on its own
      endif()
      get_filename_component(_dir "${_rel}" DIRECTORY)
      string(MAKE_C_IDENTIFIER "${_dir}" _dir)
      if(NOT DEFINED _n_${_dir})
        set(_n_${_dir} 0)
      endif()
      math(EXPR _batch "${_n_${_dir}} / ${QV_UNITY_BATCH}")
      math(EXPR _n_${_dir} "${_n_${_dir}} + 1")
      set_source_files_properties("${src}" TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "${_dir}_${_batch}")
    endforeach()
  endif()
endfunction()
