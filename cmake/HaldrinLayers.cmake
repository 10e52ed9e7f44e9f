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
