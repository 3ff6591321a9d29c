# The developer modules the tests load, each in a folder of its own that
# poses as the program's folder: the actions debugger and the editor
# dialogs together ("full"), and the editor dialogs without their text
# dialog ("notext").
function(_developer_module target output folder)
  add_library(${target} MODULE ${CMAKE_CURRENT_LIST_DIR}/module/developer_module.cpp)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  target_include_directories(${target} PRIVATE ${ORVELLE_INCLUDE_TREES}/game_logic/public
    ${ORVELLE_INCLUDE_TREES}/kiln/public ${ORVELLE_INCLUDE_TREES}/talvo/public ${ORVELLE_INCLUDE_TREES}/platform_win/public)
  target_compile_options(${target} PRIVATE ${ORVELLE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
_developer_module(actions_debugger_module_full actions_debugger developer_full)
target_compile_definitions(actions_debugger_module_full PRIVATE ACTIONS_DEBUGGER_MODULE)
_developer_module(mfc_extentions_module_full mfc_extentions developer_full)
_developer_module(mfc_extentions_module_notext mfc_extentions developer_notext)
target_compile_definitions(mfc_extentions_module_notext PRIVATE NO_TEXT_DIALOG)

if(TARGET game_logic_tests)
  add_dependencies(game_logic_tests actions_debugger_module_full mfc_extentions_module_full mfc_extentions_module_notext)
  target_compile_definitions(game_logic_tests PRIVATE
    ORVELLE_DEVELOPER_MODULES_FULL="${CMAKE_CURRENT_BINARY_DIR}/developer_full"
    ORVELLE_DEVELOPER_MODULES_NOTEXT="${CMAKE_CURRENT_BINARY_DIR}/developer_notext")
endif()
