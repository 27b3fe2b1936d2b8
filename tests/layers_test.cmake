# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source file includes headers of its own layer and of the
# layers below it only. Run with -DSOURCE=<the project's root>.
set(order base model geometry output tables plan app)
# What each folder may include besides the layers below it.
set(allowed_console app console)
set(allowed_kit kit)
set(allowed_res res)

set(failures "")
foreach(folder IN ITEMS ${order} console kit)
  list(FIND order ${folder} rank)
  if(rank GREATER_EQUAL 0)
    list(SUBLIST order 0 ${rank} allowed)
    list(APPEND allowed ${folder})
  else()
    set(allowed ${allowed_${folder}})
  endif()
  file(GLOB sources ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cc)
  foreach(file IN LISTS sources)
    # Tests (and a test's header, foo_test.h) may use the shared test
    # fixtures; the Windows program's own files under app/ use the kit and
    # the resources.
    get_filename_component(name ${file} NAME)
    set(mine ${allowed})
    if(name MATCHES "_test[.](cc|h)$")
      list(APPEND mine tests)
      # The kit's tests run with the program's resources linked in.
      if(folder STREQUAL "kit")
        list(APPEND mine res)
      endif()
    endif()
    if(folder STREQUAL "app" AND name MATCHES "^(main_dlg|about_dlg|summary_dlg|win_window|win_main|resources_test)")
      list(APPEND mine kit res)
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target ${line})
      list(FIND mine ${target} found)
      if(found LESS 0)
        string(APPEND failures "${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes from a layer above:\n${failures}")
endif()
