# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries of the deliverables: dxflib writes the CAD drawing,
# libxlsxwriter (with zlib) the Excel workbook. On Linux they are Debian's
# packages (libdxflib-dev, libxlsxwriter-dev); the Windows build links the
# static libraries that tools/cross-libraries.sh cross-built from Debian's
# sources into build/cross-libs.
if(CMAKE_CROSSCOMPILING)
  set(VELMARO_CROSS_LIBS ${PROJECT_SOURCE_DIR}/build/cross-libs CACHE PATH
      "Where tools/cross-libraries.sh put the cross-built dxflib and libxlsxwriter")
  foreach(_lib dxflib xlsxwriter)
    if(NOT EXISTS ${VELMARO_CROSS_LIBS}/lib/lib${_lib}.a)
      message(FATAL_ERROR "${VELMARO_CROSS_LIBS}/lib/lib${_lib}.a is missing: run tools/install-deps.sh")
    endif()
  endforeach()
  find_library(VELMARO_ZLIB NAMES libz.a z REQUIRED)
  add_library(velmaro_dxflib STATIC IMPORTED)
  set_target_properties(velmaro_dxflib PROPERTIES
    IMPORTED_LOCATION ${VELMARO_CROSS_LIBS}/lib/libdxflib.a
    INTERFACE_INCLUDE_DIRECTORIES ${VELMARO_CROSS_LIBS}/include/dxflib)
  add_library(velmaro_xlsxwriter STATIC IMPORTED)
  set_target_properties(velmaro_xlsxwriter PROPERTIES
    IMPORTED_LOCATION ${VELMARO_CROSS_LIBS}/lib/libxlsxwriter.a
    INTERFACE_INCLUDE_DIRECTORIES ${VELMARO_CROSS_LIBS}/include
    INTERFACE_LINK_LIBRARIES ${VELMARO_ZLIB})
else()
  find_path(VELMARO_DXFLIB_INCLUDE dl_dxf.h PATH_SUFFIXES dxflib REQUIRED)
  find_library(VELMARO_DXFLIB_LIBRARY dxflib REQUIRED)
  find_path(VELMARO_XLSXWRITER_INCLUDE xlsxwriter.h REQUIRED)
  find_library(VELMARO_XLSXWRITER_LIBRARY xlsxwriter REQUIRED)
  add_library(velmaro_dxflib UNKNOWN IMPORTED)
  set_target_properties(velmaro_dxflib PROPERTIES
    IMPORTED_LOCATION ${VELMARO_DXFLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VELMARO_DXFLIB_INCLUDE})
  # zlib also for the workbook's own change to one of its members.
  find_package(ZLIB REQUIRED)
  add_library(velmaro_xlsxwriter UNKNOWN IMPORTED)
  set_target_properties(velmaro_xlsxwriter PROPERTIES
    IMPORTED_LOCATION ${VELMARO_XLSXWRITER_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VELMARO_XLSXWRITER_INCLUDE}
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()
