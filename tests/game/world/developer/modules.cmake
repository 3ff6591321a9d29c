# The editor dialogs module of the developer tools' tests, in a folder of its
# own that poses as the program's folder: its text dialog answers what the
# test scripts.
add_library(name_dialog_module MODULE ${CMAKE_CURRENT_LIST_DIR}/module/name_dialog_module.cpp)
set_target_properties(name_dialog_module PROPERTIES
  OUTPUT_NAME mfc_extentions
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/name_dialog)
target_include_directories(name_dialog_module PRIVATE ${ORVELLE_INCLUDE_TREES}/game_logic/public
  ${ORVELLE_INCLUDE_TREES}/kiln/public ${ORVELLE_INCLUDE_TREES}/talvo/public ${ORVELLE_INCLUDE_TREES}/platform_win/public)
target_compile_options(name_dialog_module PRIVATE ${ORVELLE_WARNINGS})
target_link_libraries(name_dialog_module PRIVATE ${CMAKE_DL_LIBS})

if(TARGET game_world_tests)
  add_dependencies(game_world_tests name_dialog_module)
  target_compile_definitions(game_world_tests PRIVATE
    ORVELLE_NAME_DIALOG_MODULE="${CMAKE_CURRENT_BINARY_DIR}/name_dialog")
endif()
