# cmake -DWINE=/usr/lib/wine/wine64 -P WinePrefix.cmake
# Makes the Wine prefix named by $WINEPREFIX when it does not exist yet
# (about ten seconds); an existing prefix is left as it is.
if(EXISTS "$ENV{WINEPREFIX}/system.reg")
  message(STATUS "Wine prefix $ENV{WINEPREFIX} is ready")
  return()
endif()
message(STATUS "creating the Wine prefix $ENV{WINEPREFIX}")
execute_process(COMMAND ${WINE} wineboot.exe -i RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
  message(FATAL_ERROR "wineboot did not create the prefix (exit ${rc})")
endif()
