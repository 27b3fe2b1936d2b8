# SPDX-License-Identifier: GPL-3.0-or-later
# Header-only dependencies for the cross build. CGAL and Boost come from
# Debian's headers, but /usr/include itself must not be on the cross
# compiler's path (glibc's headers would be found before mingw's). A folder
# in the build tree holds links to just these two header trees.
set(_velmaro_deps_dir ${CMAKE_BINARY_DIR}/cross-deps/include)
file(MAKE_DIRECTORY ${_velmaro_deps_dir})
foreach(_tree CGAL boost)
  if(NOT EXISTS /usr/include/${_tree})
    message(FATAL_ERROR "/usr/include/${_tree} is missing: run tools/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${_tree} ${_velmaro_deps_dir}/${_tree} SYMBOLIC)
endforeach()
target_include_directories(velmaro_deps SYSTEM INTERFACE ${_velmaro_deps_dir})
