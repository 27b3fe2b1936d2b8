# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program velmaro.exe (cross-built with mingw-w64), its
# resources, the zip for Windows users, and its tests under Wine.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Resources made at build time: the icon, the link cursor, and the string
# table from the one message catalogue app/messages.inc.
set(VELMARO_RES_OUT ${CMAKE_BINARY_DIR}/res)
set(VELMARO_GENERATED_RES
  ${VELMARO_RES_OUT}/velmaro.ico ${VELMARO_RES_OUT}/link.cur ${VELMARO_RES_OUT}/strings.rc)
set(_make_res ${PROJECT_SOURCE_DIR}/tools/make_resources.py)
add_custom_command(
  OUTPUT ${VELMARO_GENERATED_RES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMARO_RES_OUT}
  COMMAND Python3::Interpreter ${_make_res} icon ${VELMARO_RES_OUT}/velmaro.ico
  COMMAND Python3::Interpreter ${_make_res} cursor ${VELMARO_RES_OUT}/link.cur
  COMMAND Python3::Interpreter ${_make_res} strings ${PROJECT_SOURCE_DIR}/app/messages.inc
          ${VELMARO_RES_OUT}/strings.rc
  DEPENDS ${_make_res} ${PROJECT_SOURCE_DIR}/app/messages.inc
  COMMENT "Making the icon, the cursor and the string table"
  VERBATIM)
set(VELMARO_RC ${PROJECT_SOURCE_DIR}/res/velmaro.rc)
set_source_files_properties(${VELMARO_RC} PROPERTIES
  OBJECT_DEPENDS "${VELMARO_GENERATED_RES};${PROJECT_SOURCE_DIR}/res/velmaro.manifest;${PROJECT_SOURCE_DIR}/res/resource.h")

# Every Windows program here uses the wide-character API.
add_library(velmaro_unicode INTERFACE)
target_compile_definitions(velmaro_unicode INTERFACE UNICODE _UNICODE NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)

# Our window kit: modal dialogs, the hyperlink, the open-file dialog,
# window centring and text conversion.
add_library(velmaro_kit STATIC
  kit/dialog.cc
  kit/file_dialog.cc
  kit/hyperlink.cc
  kit/text.cc
  kit/window.cc
)
target_include_directories(velmaro_kit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmaro_kit
  PUBLIC velmaro_unicode comctl32 comdlg32 shell32 ole32 advapi32 gdi32 user32
  PRIVATE velmaro_warnings)

# The program's windows; shared by velmaro.exe and its unit tests.
add_library(velmaro_win STATIC
  app/about_dlg.cc
  app/main_dlg.cc
  app/summary_dlg.cc
  app/win_window.cc
)
target_link_libraries(velmaro_win PUBLIC velmaro_app velmaro_kit PRIVATE velmaro_warnings)

add_executable(velmaro WIN32 app/win_main.cc ${VELMARO_RC})
target_include_directories(velmaro PRIVATE ${PROJECT_SOURCE_DIR}/res ${VELMARO_RES_OUT})
target_link_libraries(velmaro PRIVATE velmaro_win velmaro_warnings)
# The Unicode entry point wWinMain.
target_compile_options(velmaro PRIVATE -municode)
target_link_options(velmaro PRIVATE -municode)

# The console program for the Windows command line and scripts, with the
# same options and the same bytes in every file it writes as on Linux.
add_executable(velmaro_cli ${PROJECT_SOURCE_DIR}/console/main.cc ${PROJECT_SOURCE_DIR}/console/console_window.cc)
set_target_properties(velmaro_cli PROPERTIES OUTPUT_NAME velmaro-cli)
target_link_libraries(velmaro_cli PRIVATE velmaro_app velmaro_unicode velmaro_warnings)
# The Unicode entry point wmain.
target_compile_options(velmaro_cli PRIVATE -municode)
target_link_options(velmaro_cli PRIVATE -municode)

# The zip for Windows users: the two programs, the example files and a
# short text on the input format.
install(TARGETS velmaro velmaro_cli RUNTIME DESTINATION .)
file(GLOB _velmaro_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt)
install(FILES ${_velmaro_examples} DESTINATION examples)
# Windows line ends for the text, so that every editor there shows it.
configure_file(${PROJECT_SOURCE_DIR}/docs/input-format.txt ${CMAKE_BINARY_DIR}/input-format.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/input-format.txt DESTINATION .)
# The licence travels with the programs, which carry the libraries inside.
configure_file(${PROJECT_SOURCE_DIR}/COPYING ${CMAKE_BINARY_DIR}/COPYING.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/COPYING.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Velmaro)
set(CPACK_PACKAGE_VENDOR "Velmaro developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "velmaro-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
# GoogleTest's own install rules stay out of the zip.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(INSTALL_GMOCK OFF CACHE BOOL "" FORCE)

# Tests of the Windows side, defined once tests/ has made GoogleTest.
function(velmaro_windows_tests)
  if(NOT BUILD_TESTING)
    return()
  endif()
  include(GoogleTest)
  # Unit tests of the kit and the resources, with the program's resources
  # linked in.
  add_executable(velmaro_win_tests
    kit/kit_test.cc
    app/resources_test.cc
    ${VELMARO_RC})
  target_include_directories(velmaro_win_tests PRIVATE ${PROJECT_SOURCE_DIR}/res ${VELMARO_RES_OUT})
  target_link_libraries(velmaro_win_tests PRIVATE velmaro_win velmaro_warnings GTest::gtest_main)
  gtest_discover_tests(velmaro_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

  # The end-to-end driver: starts velmaro.exe and works it through its
  # windows. A shell fixture prepares its files (and the console build's
  # outputs of every example for comparison) and cleans up after it.
  add_executable(velmaro_driver tests/windows/driver.cc tests/windows/driver_test.cc
                 tests/windows/further_outputs_test.cc tests/windows/windows_user_test.cc)
  target_link_libraries(velmaro_driver PRIVATE velmaro_app velmaro_kit velmaro_warnings
                        GTest::gtest)
  add_dependencies(velmaro_driver velmaro velmaro_cli)
  set(work ${CMAKE_BINARY_DIR}/e2e)
  set(VELMARO_CONSOLE ${PROJECT_SOURCE_DIR}/build/release/velmaro CACHE FILEPATH
      "The console build whose outputs velmaro.exe must match")
  find_program(VELMARO_OBJDUMP NAMES ${VELMARO_MINGW_TRIPLE}-objdump REQUIRED)
  add_test(NAME windows.imports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VELMARO_OBJDUMP} -DEXE=$<TARGET_FILE:velmaro>
                   -P ${PROJECT_SOURCE_DIR}/tests/windows/imports_test.cmake)
  # velmaro-cli.exe against the Linux console build on every example.
  add_test(NAME windows.cli
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/cli_test.sh $<TARGET_FILE:velmaro_cli>
                   ${VELMARO_CONSOLE} ${PROJECT_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/cli)
  add_test(NAME windows.cli_all_outputs
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/cli_test.sh $<TARGET_FILE:velmaro_cli>
                   ${VELMARO_CONSOLE} ${PROJECT_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/cli_all
                   --curves --stations=20 --sides=-8,-4,4,8 --locate=surveyed.txt --xlsx --landxml --dxf --plan)
  set_tests_properties(windows.cli windows.cli_all_outputs PROPERTIES TIMEOUT 600)
  add_test(NAME windows.zip
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
                   -P ${PROJECT_SOURCE_DIR}/tests/windows/zip_test.cmake)

  add_test(NAME windows.prepare
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/fixture.sh prepare ${work}
                   ${VELMARO_CONSOLE} ${PROJECT_SOURCE_DIR}/examples)
  add_test(NAME windows.cleanup
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/fixture.sh cleanup ${work})
  set_tests_properties(windows.prepare PROPERTIES FIXTURES_SETUP velmaro_e2e)
  set_tests_properties(windows.cleanup PROPERTIES FIXTURES_CLEANUP velmaro_e2e)
  gtest_discover_tests(velmaro_driver DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_PREFIX "windows."
    EXTRA_ARGS --exe=$<TARGET_FILE:velmaro> --work=${work}
               --shots=${CMAKE_BINARY_DIR}/screenshots --source=${PROJECT_SOURCE_DIR}
    PROPERTIES FIXTURES_REQUIRED velmaro_e2e RUN_SERIAL TRUE TIMEOUT 240)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velmaro_windows_tests)
