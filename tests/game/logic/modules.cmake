# The developer modules the tests load, each in a folder of its own that
# poses as the program's folder: the actions debugger and the editor
# dialogs together ("full"), the editor dialogs without their text dialog
# ("notext"), and the editor tools' stand-in whose text dialog answers what
# the test scripts ("name_dialog").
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

add_library(name_dialog_module MODULE ${CMAKE_CURRENT_LIST_DIR}/module/name_dialog_module.cpp)
set_target_properties(name_dialog_module PROPERTIES
  OUTPUT_NAME mfc_extentions
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/name_dialog)
target_include_directories(name_dialog_module PRIVATE ${ORVELLE_INCLUDE_TREES}/game_logic/public
  ${ORVELLE_INCLUDE_TREES}/kiln/public ${ORVELLE_INCLUDE_TREES}/talvo/public ${ORVELLE_INCLUDE_TREES}/platform_win/public)
target_compile_options(name_dialog_module PRIVATE ${ORVELLE_WARNINGS})
target_link_libraries(name_dialog_module PRIVATE ${CMAKE_DL_LIBS})

if(TARGET game_logic_tests)
  add_dependencies(game_logic_tests actions_debugger_module_full mfc_extentions_module_full mfc_extentions_module_notext
    name_dialog_module)
  target_compile_definitions(game_logic_tests PRIVATE
    ORVELLE_DEVELOPER_MODULES_FULL="${CMAKE_CURRENT_BINARY_DIR}/developer_full"
    ORVELLE_DEVELOPER_MODULES_NOTEXT="${CMAKE_CURRENT_BINARY_DIR}/developer_notext"
    ORVELLE_NAME_DIALOG_MODULE="${CMAKE_CURRENT_BINARY_DIR}/name_dialog")
endif()
