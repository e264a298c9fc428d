# qv_glob_sources(<out-var> <dir> [EXCLUDE <file>...] [EXCLUDE_DIRS <subdir>...]): every .cpp below
# <dir>, picked up at build time, without the named files and sub-folders.
function(qv_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${dir}/*.cpp")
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
  else()
    # Nothing written yet: an empty placeholder keeps dependants linking.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC qv_options ${ARG_LIBS})
endfunction()
