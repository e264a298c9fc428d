# qv_glob_sources(<out-var> <dir> [EXCLUDE <file>...] [EXCLUDE_DIRS <subdir>...]): every .cpp below
# <dir>, picked up at build time, without the named files and sub-folders, and without fuzz/
# folders (fuzz targets are built on their own, see qv_fuzz_target).
function(qv_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(_src)
  foreach(f IN LISTS _all)
    file(RELATIVE_PATH _rel "${dir}" "${f}")
    if(NOT _rel MATCHES "(^|/)fuzz/")
      list(APPEND _src "${f}")
    endif()
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src "${dir}/${ex}")
  endforeach()
  foreach(sub IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER _src EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qv_library(<name> <dir> [EXCLUDE ...] [EXCLUDE_DIRS ...] LIBS <deps...>): a static library of every
# source below <dir>.
function(qv_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXCLUDE_DIRS;LIBS" ${ARGN})
  qv_glob_sources(_src ${dir} EXCLUDE ${ARG_EXCLUDE} EXCLUDE_DIRS ${ARG_EXCLUDE_DIRS})
  if(_src)
    add_library(${name} STATIC ${_src})
    qv_build_speed(${name})
  else()
    # Nothing written yet: an empty placeholder keeps dependants linking.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC qv_options ${ARG_LIBS})
endfunction()

# qv_fuzz_target(<name> <source> <corpus-dir> LIBS <deps...>): one fuzz entry function
# (LLVMFuzzerTestOneInput) built twice. With QV_FUZZ (clang) <name> is the libFuzzer binary that
# scripts/fuzz runs; with the tests <name>_replay is the same entry under the ordinary compiler,
# and the CTest case fuzz_corpus.<name> runs it over every kept input of <corpus-dir>, so a crash
# found once stays a test in every build, the sanitizer build included.
function(qv_fuzz_target name source corpus)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(QV_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(QV_BUILD_TESTS)
    add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/protocol/fuzz/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz_corpus.${name} COMMAND ${name}_replay ${corpus})
    set_tests_properties(fuzz_corpus.${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
