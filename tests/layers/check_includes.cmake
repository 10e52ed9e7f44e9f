# cmake -DSOURCE_DIR=<checkout> -P check_includes.cmake
# Reads every include line of the tree and fails, naming the file, when
#  - the program's own code includes the file engine (it goes through data/), or
#  - a project header is included without its folder ("report.h" could be
#    report/report.h or reporting/report.h; "report/report.h" cannot).
cmake_minimum_required(VERSION 3.25)
set(program_folders store startup ledger_window report forms)
set(header_folders jet data ui reporting store startup ledger_window report forms tools bench tests)

set(sources "")
foreach(top platform ${program_folders} tools bench tests)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.inc)
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/node_modules/")
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" top ${source})
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(top IN_LIST program_folders AND line MATCHES "include[ \t]*[\"<]jet/")
      list(APPEND faults "${source}: the program's code includes the engine: ${line}")
    endif()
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
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
