# The test host's VST2 side and the checks of Tarvo.dll under Wine. Included
# from this folder's CMakeLists.txt after the testhost target and the Wine
# test helpers exist.
target_sources(testhost PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Vst2Host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vst2Hosted.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vst2Checks.cpp)

if(TARGET Tarvo.dll)
  foreach(group module programs setup audio bypass state midi fuzz reset tail)
    tarvo_wine_test(vst2_${group} testhost check $<TARGET_FILE:Tarvo.dll> ${group})
  endforeach()
  # The deliverable carries its runtime and exports the entry under both names.
  add_test(NAME vst2_imports_exports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFILE=$<TARGET_FILE:Tarvo.dll>
            -DEXPORTS=VSTPluginMain,main -P ${CMAKE_CURRENT_LIST_DIR}/CheckDll.cmake)
endif()
