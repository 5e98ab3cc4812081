# The help page travels inside the deliverables as one byte array. This file
# serves two uses:
#  - included from a CMakeLists.txt it defines tarvo_use_help_page(target),
#    which lets the target include the generated "resources/HelpPage.h";
#  - run with cmake -P (INPUT, OUTPUT set) it writes that header.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Thirty-two bytes a line keeps the header readable.
  string(REGEX REPLACE "((0x..,){32})" "\\1\n  " bytes "${bytes}")
  file(WRITE "${OUTPUT}.tmp"
"#pragma once
// Generated from resources/help.html at build time. Do not edit.
#include <array>

// The help page: XHTML, UTF-8 with a byte-order mark. Its size() is the
// page's length.
inline constexpr std::array<unsigned char, ${size}> kHelpPage = {{
  ${bytes}
}};
")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

if(NOT TARGET tarvo_help_page)
  set(_help_in ${PROJECT_SOURCE_DIR}/resources/help.html)
  set(_help_dir ${PROJECT_BINARY_DIR}/generated)
  set(_help_out ${_help_dir}/resources/HelpPage.h)
  add_custom_command(
    OUTPUT ${_help_out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_help_in} -DOUTPUT=${_help_out} -P ${PROJECT_SOURCE_DIR}/resources/help-page.cmake
    DEPENDS ${_help_in} ${PROJECT_SOURCE_DIR}/resources/help-page.cmake
    COMMENT "Embedding the help page")
  add_custom_target(tarvo_help_page DEPENDS ${_help_out})
  set_property(GLOBAL PROPERTY TARVO_HELP_PAGE_DIR ${_help_dir})
endif()

function(tarvo_use_help_page target)
  get_property(_dir GLOBAL PROPERTY TARVO_HELP_PAGE_DIR)
  target_include_directories(${target} PRIVATE ${_dir})
  add_dependencies(${target} tarvo_help_page)
endfunction()
