# Whether an executable holds the switch that turns the engine's flushes off:
#   cmake -DBINARY=file -DEXPECT=absent|present -P check_flush_switch.cmake
# The program and jettool must lack it; a test executable holds it, which
# shows the probe would find it.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -C ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${BINARY}")
endif()
string(REGEX MATCH "jet::skipFlushesForTests" found "${symbols}")
if(EXPECT STREQUAL "absent" AND found)
  message(FATAL_ERROR "${BINARY} can run without flushing: it holds ${found}")
elseif(EXPECT STREQUAL "present" AND NOT found)
  message(FATAL_ERROR "${BINARY} lacks jet::skipFlushesForTests; the probe cannot tell")
endif()
