# Fails when a folder includes one it may not: dependencies point down only (game/README.md).
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckLayers.cmake
# Scans every .h/.cpp under the folders of the table for #include "<folder>/..." lines. An
# include of the file's own folder is always allowed; one of a folder not in the file's row fails.
# Every folder of game/ needs a row: a new folder fails until it is placed here.
cmake_minimum_required(VERSION 3.25)

# The one table of allowed edges. "<folder>|<folders it may include, besides itself>", bottom up.
set(kLayers
    "protocol|"
    "engine|protocol"
    "game/rules|"
    "game/shared|engine protocol game/rules"
    "game/effects|engine protocol game/shared game/rules"
    "game/board|engine protocol game/shared game/rules game/effects"
    "game/services|engine protocol game/shared game/rules game/effects game/board"
    "game/battle|engine protocol game/shared game/rules game/effects game/services game/board"
    "game/arena|engine protocol game/shared game/rules game/effects game/services game/board game/battle"
    "game/screens|engine protocol game/shared game/rules game/effects game/services game/board game/battle game/arena"
    "game/editor|engine protocol game/shared game/rules game/effects game/services game/board game/battle game/arena game/screens"
    "app|engine protocol game/shared game/rules game/effects game/services game/board game/battle game/arena game/screens game/editor"
    "server|protocol game/rules")
# Top folders whose includes are checked. tools/, tests/ and bench/ sit above everything.
set(kCheckedTops engine protocol game app server)
# Include prefixes that name a folder of ours (anything else, e.g. a third-party header, is skipped).
set(kOurTops engine protocol game app server tools tests bench)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers: pass -DSOURCE_DIR=<source tree>")
endif()

set(_known "")
foreach(row IN LISTS kLayers)
  string(REPLACE "|" ";" _parts "${row}")
  list(GET _parts 0 _unit)
  list(LENGTH _parts _n)
  set(_allowed "")
  if(_n GREATER 1)
    list(GET _parts 1 _allowed)
    separate_arguments(_allowed UNIX_COMMAND "${_allowed}")
  endif()
  set(_allow_${_unit} ${_allowed})
  list(APPEND _known ${_unit})
endforeach()

# The folder a path (relative to the tree, or an include) belongs to: "game/<folder>" inside game/,
# else its top folder.
function(unit_of path out)
  string(REGEX MATCH "^[^/]+" _top "${path}")
  if(_top STREQUAL "game")
    string(REGEX MATCH "^game/[^/]+" _unit "${path}")
    if(_unit STREQUAL "" OR _unit MATCHES "\\.(h|cpp)$")
      set(_unit "game")
    endif()
  else()
    set(_unit "${_top}")
  endif()
  set(${out} "${_unit}" PARENT_SCOPE)
endfunction()

set(_bad 0)
set(_files "")
foreach(top IN LISTS kCheckedTops)
  file(GLOB_RECURSE _found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.h"
       "${SOURCE_DIR}/${top}/*.cpp")
  list(APPEND _files ${_found})
endforeach()
list(SORT _files)
list(LENGTH _files _count)

foreach(file IN LISTS _files)
  unit_of("${file}" _from)
  if(NOT _from IN_LIST _known)
    message("layers: ${file}: ${_from} has no row in the layer table (cmake/CheckLayers.cmake)")
    set(_bad 1)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" _inc "${line}")
    string(REGEX MATCH "^[^/]+" _inctop "${_inc}")
    if(NOT _inctop IN_LIST kOurTops OR NOT _inc MATCHES "/")
      continue()
    endif()
    unit_of("${_inc}" _to)
    if(_to STREQUAL _from OR _to IN_LIST _allow_${_from})
      continue()
    endif()
    string(REPLACE ";" " " _may "${_allow_${_from}}")
    if(_may STREQUAL "")
      set(_may "nothing else")
    endif()
    message("layers: ${file} includes ${_inc}: ${_from} may include ${_may}")
    set(_bad 1)
  endforeach()
endforeach()

if(_bad)
  message(FATAL_ERROR "layers: a folder includes one it may not (the table: cmake/CheckLayers.cmake)")
endif()
message("layers: ${_count} files, every include points down")
