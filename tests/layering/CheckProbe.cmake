# Runs the layering check on probe/, a tree that breaks its floors on purpose: the check must
# fail, report every wrong include, and report nothing that is right.
#   cmake -P tests/layering/CheckProbe.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/probe
                        -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(expected
  [[src/accounts/ui/AccountPanel.cpp: includes "links/LinkList.h" (links is beside accounts)]]
  [[src/common/Probe.h: includes "store/Thing.h" (store is above common)]]
  [[src/common/Quiet.h: includes <accounts/Account.h> (accounts is above common)]]
  [[src/journal/Undo.cpp: includes "upload/StockRun.h" (upload is above journal)]]
  [[src/strays/: on no floor of src/layers.txt]]
)

set(faults)
if(result EQUAL 0)
  list(APPEND faults "the check passed the probe")
endif()
string(REPLACE "\n" ";" lines "${output}")
set(reported)
foreach(line IN LISTS lines)
  if(line MATCHES "^src/")
    list(APPEND reported "${line}")
  endif()
endforeach()
foreach(line IN LISTS expected)
  if(NOT line IN_LIST reported)
    list(APPEND faults "not reported: ${line}")
  endif()
endforeach()
foreach(line IN LISTS reported)
  if(NOT line IN_LIST expected)
    list(APPEND faults "reported wrongly: ${line}")
  endif()
endforeach()

if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(NOTICE "${faults}\n\nThe check said:\n${output}")
  message(FATAL_ERROR "The layering check misjudged its probe.")
endif()
