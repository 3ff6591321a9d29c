# The property window modules the tests load, each in a folder of its own
# that poses as the program's folder: "window" gives a window from its entry,
# "null" gives none, "noentry" lacks the entry.
foreach(_variant IN ITEMS window null noentry)
  set(_target property_wnd_module_${_variant})
  add_library(${_target} MODULE ${CMAKE_CURRENT_LIST_DIR}/module/property_wnd_module.cpp)
  set_target_properties(${_target} PROPERTIES
    OUTPUT_NAME property_wnd
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/property_wnd_${_variant})
  target_include_directories(${_target} PRIVATE ${ORVELLE_INCLUDE_TREES}/kiln/public ${ORVELLE_INCLUDE_TREES}/talvo/public)
  target_compile_options(${_target} PRIVATE ${ORVELLE_WARNINGS})
  target_link_libraries(${_target} PRIVATE ${CMAKE_DL_LIBS})
endforeach()
target_compile_definitions(property_wnd_module_null PRIVATE PROPERTY_WND_NO_WINDOW)
target_compile_definitions(property_wnd_module_noentry PRIVATE PROPERTY_WND_NO_ENTRY)

if(TARGET kiln_tests)
  add_dependencies(kiln_tests property_wnd_module_window property_wnd_module_null property_wnd_module_noentry)
  target_compile_definitions(kiln_tests PRIVATE
    ORVELLE_PROPERTY_WND_WINDOW="${CMAKE_CURRENT_BINARY_DIR}/property_wnd_window"
    ORVELLE_PROPERTY_WND_NULL="${CMAKE_CURRENT_BINARY_DIR}/property_wnd_null"
    ORVELLE_PROPERTY_WND_NOENTRY="${CMAKE_CURRENT_BINARY_DIR}/property_wnd_noentry")
endif()
