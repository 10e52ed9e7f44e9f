# The writing half of the Jet engine: sort codes and index keys, the write
# path (journal, transactions, locks), creation, row and index maintenance.
if(NOT TARGET jet)
  add_library(jet STATIC)
  haldrin_publish_headers(jet jet FROM ${CMAKE_CURRENT_LIST_DIR})
endif()
target_sources(jet PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/general_legacy_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault_injection.cpp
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
