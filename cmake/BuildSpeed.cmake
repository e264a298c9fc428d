# How the tree compiles fast enough for CI (two cores, no cache): precompiled headers and unity
# batches, applied to each library and test program by qv_build_speed(). README.md gives the
# figures. Both are plain CMake features; neither changes what a source means.

# Precompiled headers (QV_PCH): the third-party headers that most sources include and that cost
# the most to parse, compiled once per target and force-included into each of its sources. Only
# third-party and standard headers belong here: a header of ours would rebuild every source on
# each edit of it. Test programs add gtest.
set(QV_PCH_HEADERS <nlohmann/json.hpp>)
set(QV_PCH_TEST_HEADERS <gtest/gtest.h>)

# Unity batches (QV_UNITY): each target compiles its sources in batches, one translation unit per
# batch, so that the templates and inline functions they share (JSON, gtest, the standard library)
# are instantiated, instrumented and code-generated once per batch instead of once per source. A
# batch holds up to QV_UNITY_BATCH sources of one folder, in name order: a new source changes only
# the batches of its own folder. The sanitizer pass of scripts/test uses it; the Release pass
# compiles every source on its own, which keeps each file checked by itself (its own includes,
# its own helpers).
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (QV_UNITY)")
# Sources that cannot share a batch: a helper or constant in an unnamed namespace with the same
# name as one in another source of its batch (the unity build fails with "redefinition of
# '{anonymous}::...'"), or code that a header of another source would change. Each is compiled
# on its own. Add a source here (its path from the top of the tree), or rename its helper.
set(QV_UNITY_ALONE
    app/EditorAutoPlay.cpp
    engine/core/SceneManager.cpp
    engine/render/QuadBuilder.cpp
    engine/render/SoftwareBlitter.cpp
    game/board/GameLogicShape.cpp
    game/editor/NodeEditor.cpp
    game/effects/NumberSprite.cpp
    game/services/SceneController.cpp
    tests/game/screens/PopupNodeTest.cpp
    tests/game/screens/RosterScreenshotTest.cpp
    tests/game/services/PoolManagerTest.cpp
)

# qv_build_speed(<target> [NO_PCH]): the above, for one target of ours.
function(qv_build_speed target)
  get_target_property(_sources ${target} SOURCES)
  list(LENGTH _sources _count)
  get_target_property(_type ${target} TYPE)
  if(QV_PCH AND NOT "NO_PCH" IN_LIST ARGN AND _count GREATER_EQUAL 4)
    # (Building the header costs about as much as compiling two sources: none for fewer.)
    set(_headers ${QV_PCH_HEADERS})
    if(_type STREQUAL "EXECUTABLE")
      list(APPEND _headers ${QV_PCH_TEST_HEADERS})
    endif()
    target_precompile_headers(${target} PRIVATE ${_headers})
    if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Lets ccache hash the sources that use the precompiled header.
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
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
