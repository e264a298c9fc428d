# qv_glob_sources(<out-var> <dir> [EXCLUDE <file>...]): every .cpp below <dir>, picked up at build time.
function(qv_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _src "${dir}/${ex}")
  endforeach()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qv_library(<name> <dir> [NO_PCH] [EXCLUDE ...] LIBS <deps...>): a static library of every source
# below <dir>; NO_PCH keeps the precompiled headers out of it (cmake/BuildSpeed.cmake).
function(qv_library name dir)
  cmake_parse_arguments(ARG "NO_PCH" "" "EXCLUDE;LIBS" ${ARGN})
  qv_glob_sources(_src ${dir} EXCLUDE ${ARG_EXCLUDE})
  if(_src)
    add_library(${name} STATIC ${_src})
    if(ARG_NO_PCH)
      qv_build_speed(${name} NO_PCH)
    else()
      qv_build_speed(${name})
    endif()
  else()
    # Nothing written yet: an empty placeholder keeps dependants linking.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC qv_options ${ARG_LIBS})
endfunction()

