# SPDX-License-Identifier: GPL-3.0-or-later
# Runs velmaro on a copy of one intersection-point file and compares both
# outputs byte for byte with the expected files that stand beside the input
# (INPUT.axes and INPUT.geo), or in the folder EXPECTED when it is given.
#
#   cmake -DVELMARO=<program> -DINPUT=<file> -DWORK=<folder> [-DEXPECTED=<folder>]
#         -P golden_test.cmake
#
# WORK is emptied first; the outputs stay there, so that a mismatch can be
# inspected with the diff command this script prints.

foreach(var VELMARO INPUT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "golden_test.cmake needs -D${var}=...")
  endif()
endforeach()

get_filename_component(name "${INPUT}" NAME)
if(DEFINED EXPECTED)
  set(expected_dir "${EXPECTED}")
else()
  get_filename_component(expected_dir "${INPUT}" DIRECTORY)
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${INPUT}" DESTINATION "${WORK}")

execute_process(
  COMMAND "${VELMARO}" "${name}"
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE /dev/null
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "velmaro ${name} ended with status ${status}\n"
                      "stdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "velmaro ${name} wrote to stderr:\n${err}")
endif()

set(mismatches 0)
foreach(ext axes geo)
  set(expected "${expected_dir}/${name}.${ext}")
  set(actual "${WORK}/${name}.${ext}")
  if(NOT EXISTS "${actual}")
    message("${name}.${ext} was not written")
    math(EXPR mismatches "${mismatches} + 1")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}"
                  RESULT_VARIABLE different)
  if(different)
    message("${name}.${ext} differs from the expected file:\n"
            "  diff -u ${expected} ${actual}\n"
            "If the change is intended, read that diff, then copy the new file over the "
            "expected one.")
    math(EXPR mismatches "${mismatches} + 1")
  endif()
endforeach()
if(mismatches GREATER 0)
  message(FATAL_ERROR "${mismatches} output(s) of ${name} differ")
endif()
