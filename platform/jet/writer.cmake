# The writing half of the Jet engine: sort codes and index keys, the write
# path (journal, transactions, locks), creation, row and index maintenance.
if(NOT TARGET jet)
  add_library(jet STATIC)
  haldrin_publish_headers(jet jet FROM ${CMAKE_CURRENT_LIST_DIR})
endif()
target_sources(jet PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/general_legacy_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_transaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_locks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lock_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_page_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usage_map_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_index_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_page_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_blob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_page_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_value_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database_creator.cpp
)

# The write path's points (write_points.h) are defined apart from the engine,
# once for the program and once for tests. Every executable gets the program's
# silent ones, which always flush; only one that sets the target property
# HALDRIN_FAULT_INJECTION (the tests, the write benchmark) gets the hook that
# fails, kills or skips the flushes. The program and jettool never set it.
add_library(jet_write_points STATIC ${CMAKE_CURRENT_LIST_DIR}/write_points.cpp)
add_library(jet_fault_injection STATIC ${CMAKE_CURRENT_LIST_DIR}/fault_injection.cpp)
foreach(points jet_write_points jet_fault_injection)
  target_include_directories(${points} PRIVATE $<TARGET_PROPERTY:jet,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(${points} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
target_link_libraries(jet INTERFACE
  "$<IF:$<BOOL:$<TARGET_PROPERTY:HALDRIN_FAULT_INJECTION>>,jet_fault_injection,jet_write_points>")
