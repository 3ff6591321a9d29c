# The Lua debug window modules the tests load, each in a folder of its own
# that poses as the program's folder: "window" gives a window from its entry,
# "null" gives none.
foreach(_variant IN ITEMS window null)
  set(_target lua_debug_module_${_variant})
  add_library(${_target} MODULE ${CMAKE_CURRENT_LIST_DIR}/module/lua_debug_module.cpp)
  set_target_properties(${_target} PROPERTIES
    OUTPUT_NAME LuaDebug
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules_${_variant})
  target_include_directories(${_target} PRIVATE ${ORVELLE_INCLUDE_TREES}/scripting/public)
  # Without unique symbols, so that the module unloads with its owner
  # whatever the loading program defines.
  target_compile_options(${_target} PRIVATE ${ORVELLE_WARNINGS} -fno-gnu-unique)
  target_link_libraries(${_target} PRIVATE ${CMAKE_DL_LIBS})
endforeach()
target_compile_definitions(lua_debug_module_null PRIVATE LUA_DEBUG_MODULE_NO_WINDOW)

foreach(_tests IN ITEMS scripting_tests platform_module_tests game_product_tests)
  if(TARGET ${_tests})
    add_dependencies(${_tests} lua_debug_module_window lua_debug_module_null)
    target_compile_definitions(${_tests} PRIVATE
      ORVELLE_TEST_MODULES_WINDOW="${CMAKE_CURRENT_BINARY_DIR}/modules_window"
      ORVELLE_TEST_MODULES_NULL="${CMAKE_CURRENT_BINARY_DIR}/modules_null")
  endif()
endforeach()
