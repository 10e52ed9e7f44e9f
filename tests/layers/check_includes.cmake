# cmake -DSOURCE_DIR=<checkout> -P check_includes.cmake
# Reads every include line of the tree and fails, naming the file, when
#  - a target's sources include a header that cmake/HaldrinLayers.cmake
#    hides from it (the program's code including the file engine, the report
#    engine including the window layer, ...), or
#  - a project header is included without its folder ("report.h" could be
#    report/report.h or reporting/report.h; "report/report.h" cannot).
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/HaldrinLayers.cmake)
set(program_folders store startup ledger_window report forms)
set(header_folders jet data placement ui reporting store startup ledger_window report forms tools bench tests)

# The folder of a target's sources: platform/<target> or <target>.
function(source_folder_of target out)
  if(IS_DIRECTORY ${SOURCE_DIR}/platform/${target})
    set(${out} platform/${target} PARENT_SCOPE)
  else()
    set(${out} ${target} PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(pair IN LISTS HALDRIN_HIDDEN_HEADERS)
  haldrin_split_hidden_header(${pair} target header hidden)
  source_folder_of(${target} folder)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.inc)
  foreach(source IN LISTS found)
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${hidden}/")
    foreach(line IN LISTS lines)
      list(APPEND faults "${source}: ${target} includes ${hidden}/, which it must not see: ${line}")
    endforeach()
  endforeach()
endforeach()

set(sources "")
foreach(top platform ${program_folders} tools bench tests)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.inc)
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/node_modules/")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]*)\"")
      set(name ${CMAKE_MATCH_1})
      string(REGEX MATCH "^[^/]+/" folder "${name}")
      string(REGEX REPLACE "/$" "" folder "${folder}")
      if(NOT folder OR NOT folder IN_LIST header_folders)
        list(APPEND faults "${source}: include without its folder: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES faults)
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
