find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(tl-expected REQUIRED CONFIG)

# Debian's own CMake files name the shared libraries; the client links the archives.
function(import_archives target)
  add_library(${target} INTERFACE IMPORTED)
  foreach(name IN LISTS ARGN)
    find_library(${name}_ARCHIVE lib${name}.a REQUIRED)
    target_link_libraries(${target} INTERFACE "${${name}_ARCHIVE}")
  endforeach()
endfunction()

import_archives(archive::absl_strings absl_strings absl_strings_internal absl_raw_logging_internal
                absl_throw_delegate)
import_archives(archive::re2 re2)
import_archives(archive::utf8proc utf8proc)
