# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the zip for Windows users with CPack and checks what it holds.
#   cmake -DBUILD=<build dir> -DEXAMPLES=<examples dir> -P zip_test.cmake
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB zips ${BUILD}/package/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one zip in ${BUILD}/package, found: ${zips}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${zips}")
endif()
get_filename_component(top ${zips} NAME_WE)
string(REGEX REPLACE "\\.zip$" "" top "${top}")
file(GLOB examples RELATIVE ${EXAMPLES} ${EXAMPLES}/*.txt)
set(expected velmaro.exe velmaro-cli.exe input-format.txt COPYING.txt)
foreach(example IN LISTS examples)
  list(APPEND expected examples/${example})
endforeach()
foreach(entry IN LISTS expected)
  string(FIND "${listing}" "/${entry}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${zips} lacks ${entry}; it holds:\n${listing}")
  endif()
endforeach()
# Nothing else: no test program, no library of GoogleTest.
string(REGEX MATCHALL "[^\n]+\\.(exe|a|dll|lib|h)\n" binaries "${listing}")
list(LENGTH binaries binary_count)
if(NOT binary_count EQUAL 2)
  message(FATAL_ERROR "${zips} holds more than velmaro.exe and velmaro-cli.exe:\n${listing}")
endif()
message(STATUS "${zips}:\n${listing}")
