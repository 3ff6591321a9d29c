# The actions debugger modules the start and exit tests load, beside the Lua
# debug window modules in the folders that pose as the program's folder:
# "window" gives a window from its entry, "null" gives none.
foreach(_variant IN ITEMS window null)
  set(_target actions_debugger_module_${_variant})
  add_library(${_target} MODULE ${CMAKE_CURRENT_LIST_DIR}/module/actions_debugger_module.cpp)
  set_target_properties(${_target} PROPERTIES
    OUTPUT_NAME actions_debugger
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules_${_variant})
  target_include_directories(${_target} PRIVATE ${ORVELLE_INCLUDE_TREES}/game_logic/public
    ${ORVELLE_INCLUDE_TREES}/kiln/public ${ORVELLE_INCLUDE_TREES}/talvo/public
    ${ORVELLE_INCLUDE_TREES}/platform_win/public)
  target_compile_options(${_target} PRIVATE ${ORVELLE_WARNINGS})
  target_link_libraries(${_target} PRIVATE ${CMAKE_DL_LIBS})
endforeach()
target_compile_definitions(actions_debugger_module_null PRIVATE ACTIONS_DEBUGGER_MODULE_NO_WINDOW)

if(TARGET game_product_tests)
  add_dependencies(game_product_tests actions_debugger_module_window actions_debugger_module_null)
endif()
