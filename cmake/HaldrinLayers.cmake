# The layers of the program, as the compiler sees them.
#
# haldrin_publish_headers(<target> <prefix> [FROM <folder>])
#   Gives <target> an include root of its own in the build tree holding a
#   single link, <prefix> -> <folder> (default: the calling folder), and
#   publishes that root to the target and its users. Code includes the
#   target's headers as "<prefix>/name.h", and sees only the headers of the
#   targets it links: a layer that does not link the engine cannot include it.
function(haldrin_publish_headers target prefix)
  cmake_parse_arguments(P "" "FROM" "" ${ARGN})
  if(NOT P_FROM)
    set(P_FROM ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${P_FROM} ${root}/${prefix} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The headers each layer must never see, as <target>:<header> pairs. A target
# sees only the headers of the libraries it links, so each pair holds as long
# as the target does not link the header's library; the layers tests prove
# every pair by compiling an include of the header with the target's include
# folders, and check the include lines of the target's sources.
set(HALDRIN_HIDDEN_HEADERS
  # The program's own code reaches the file engine only through data/.
  store:jet/database.h
  startup:jet/database.h
  ledger_window:jet/database.h
  report:jet/database.h
  forms:jet/database.h
  # The report engine stands beside the window layer and the datasets, not on
  # them: it reads rows through its own row source ...
  reporting:ui/form.h
  reporting:data/dataset.h
  # ... and places its preview by the centring rule it shares with the window
  # layer, which stands beneath both and knows neither.
  placement:ui/form.h
  placement:reporting/report.h
  placement:data/dataset.h
  placement:jet/database.h
)

# haldrin_split_hidden_header(<entry> <target-var> <header-var> <library-var>)
#   Splits an entry of HALDRIN_HIDDEN_HEADERS into the target, the header and
#   the library that publishes the header (its folder).
function(haldrin_split_hidden_header entry target_var header_var library_var)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 target)
  list(GET parts 1 header)
  string(REGEX MATCH "^[^/]+" library ${header})
  set(${target_var} ${target} PARENT_SCOPE)
  set(${header_var} ${header} PARENT_SCOPE)
  set(${library_var} ${library} PARENT_SCOPE)
endfunction()
