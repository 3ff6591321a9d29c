# The 3-D interface drawing into a real X window, checked against a
# screenshot taken from the X server (tests/framework/d3d_interface/d3ddraw_xvfb_test.cpp),
# started under xvfb-run; reported as skipped where xvfb-run is missing.
# Include after d3d_interface_tests is defined.
if(TARGET d3d_interface_tests)
  find_program(ORVELLE_XVFB_RUN xvfb-run)
  if(ORVELLE_XVFB_RUN)
    add_test(NAME d3di_real_window_screenshot
             COMMAND ${ORVELLE_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                     $<TARGET_FILE:d3d_interface_tests> --gtest_filter=D3dRealWindow.*)
    # The display libraries keep allocations until the process ends.
    set_tests_properties(d3di_real_window_screenshot PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=x11;ORVELLE_REAL_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0"
      TIMEOUT 120)
  else()
    add_test(NAME d3di_real_window_screenshot
             COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run not found: skipped")
    set_tests_properties(d3di_real_window_screenshot PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
  endif()
endif()
