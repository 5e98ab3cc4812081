# The editor under Wine in real windows, on a virtual X display (xvfb-run):
# - editorhost opens the editor of each deliverable in a host window, drives
#   it with window messages and saves a picture of it into artifacts/ (which
#   CI keeps); each file of scenarios/ adds one more check of the editor,
#   run for both deliverables;
# - editor_backend_check runs the Win32 backend of the graphics kit on its
#   own: mouse, keys, cursor, scale, resources, message box, file dialogs.
# Included from this folder's CMakeLists.txt after the Wine test helpers exist.
file(GLOB TARVO_EDITOR_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenarios/*.cpp)
add_executable(editorhost
  ${CMAKE_CURRENT_LIST_DIR}/EditorHostMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorScenario.cpp
  ${TARVO_EDITOR_SCENARIOS}
  ${CMAKE_CURRENT_LIST_DIR}/Vst3Host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vst2Host.cpp)
target_include_directories(editorhost PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(editorhost PRIVATE kit_vst3 kit_graphics shell32 user32 gdi32 version tarvo_warnings)

add_executable(editor_backend_check
  ${CMAKE_CURRENT_LIST_DIR}/EditorBackendCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorBackendCheck.rc)
target_include_directories(editor_backend_check PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(editor_backend_check PRIVATE kit_graphics_win tarvo_warnings)

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(TARVO_ARTIFACTS ${CMAKE_BINARY_DIR}/artifacts)
  file(MAKE_DIRECTORY ${TARVO_ARTIFACTS})
  # The window tests have a Wine prefix of their own: Wine's desktop belongs
  # to the X display of the process that started its server, so they must not
  # share a server with the other Wine tests, which run without a display.
  set(TARVO_WINE_WINDOW_ENV
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-window
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
  add_test(NAME wine_window_prefix
    COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -P ${CMAKE_CURRENT_LIST_DIR}/WinePrefix.cmake)
  set_tests_properties(wine_window_prefix PROPERTIES FIXTURES_SETUP wine_window
                       ENVIRONMENT "${TARVO_WINE_WINDOW_ENV}" TIMEOUT 300 RESOURCE_LOCK wine_window)
  # One at a time: each has its own X display, and the prefix's server must
  # end with it.
  function(tarvo_wine_window_test name)
    add_test(NAME ${name}
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/editor-xvfb.sh ${CMAKE_CROSSCOMPILING_EMULATOR} ${ARGN})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_window ENVIRONMENT "${TARVO_WINE_WINDOW_ENV}"
                         TIMEOUT 600 RESOURCE_LOCK wine_window)
  endfunction()
  tarvo_wine_window_test(editor_backend $<TARGET_FILE:editor_backend_check>
                         ${CMAKE_CURRENT_BINARY_DIR}/editor_backend_scratch)
  if(TARGET Tarvo.vst3)
    tarvo_wine_window_test(vst3_editor $<TARGET_FILE:editorhost> $<TARGET_FILE:Tarvo.vst3>
                           ${TARVO_ARTIFACTS}/editor_vst3.png)
  endif()
  if(TARGET Tarvo.dll)
    tarvo_wine_window_test(vst2_editor $<TARGET_FILE:editorhost> $<TARGET_FILE:Tarvo.dll>
                           ${TARVO_ARTIFACTS}/editor_vst2.png)
  endif()
  foreach(_scenario_file ${TARVO_EDITOR_SCENARIOS})
    get_filename_component(_scenario ${_scenario_file} NAME_WE)
    if(TARGET Tarvo.vst3)
      tarvo_wine_window_test(vst3_editor_${_scenario} $<TARGET_FILE:editorhost> $<TARGET_FILE:Tarvo.vst3>
                             ${TARVO_ARTIFACTS} ${_scenario})
    endif()
    if(TARGET Tarvo.dll)
      tarvo_wine_window_test(vst2_editor_${_scenario} $<TARGET_FILE:editorhost> $<TARGET_FILE:Tarvo.dll>
                             ${TARVO_ARTIFACTS} ${_scenario})
    endif()
  endforeach()
else()
  message(STATUS "xvfb-run not found: the editor window tests are left out")
endif()
