# The one reader of the program's version: STEDLITE_VERSION_BIN in
# resources/version.h (four numbers, as the version record takes them),
# turned into every other form the build and the release need.
#
#   stedlite_version(HEADER)   sets, in the caller's scope:
#     STEDLITE_VERSION_DOTTED  1.0.0.0   (manifest, release archive, README.TXT)
#     STEDLITE_VERSION_ABOUT   1.00.00   (the About box: major, then minor and
#                                         release in two digits each)
#
# Run as a script (cmake -DHEADER=FILE -P cmake/version.cmake) it prints
# both forms, one "NAME=VALUE" a line, so that the reader can be tried on
# any header.
function(stedlite_version header)
  file(STRINGS ${header} line REGEX "^#define[ \t]+STEDLITE_VERSION_BIN[ \t]")
  if(NOT line MATCHES
     "^#define[ \t]+STEDLITE_VERSION_BIN[ \t]+([0-9]+)[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*([0-9]+)[ \t]*$")
    message(FATAL_ERROR "${header} gives no STEDLITE_VERSION_BIN of four numbers")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(release ${CMAKE_MATCH_3})
  set(build ${CMAKE_MATCH_4})
  # Each a 16-bit half of the record's fixed version.
  foreach(part major minor release build)
    if(${part} GREATER 65535)
      message(FATAL_ERROR "${header}: STEDLITE_VERSION_BIN's ${part} number ${${part}} is over 65535")
    endif()
  endforeach()
  set(STEDLITE_VERSION_DOTTED "${major}.${minor}.${release}.${build}" PARENT_SCOPE)
  foreach(part minor release)
    if(${part} LESS 10)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(STEDLITE_VERSION_ABOUT "${major}.${minor}.${release}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED HEADER)
    message(FATAL_ERROR "usage: cmake -DHEADER=FILE -P cmake/version.cmake")
  endif()
  stedlite_version(${HEADER})
  message("STEDLITE_VERSION_DOTTED=${STEDLITE_VERSION_DOTTED}")
  message("STEDLITE_VERSION_ABOUT=${STEDLITE_VERSION_ABOUT}")
endif()
