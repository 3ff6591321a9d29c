# The application in a real X window (tests/framework/core/app/app_smoke_test.cpp),
# started under xvfb-run; reported as skipped where xvfb-run is missing.
# Include after framework_core_tests is defined.
if(TARGET framework_core_tests)
  find_program(ORVELLE_XVFB_RUN xvfb-run)
  if(ORVELLE_XVFB_RUN)
    add_test(NAME framework_real_window_smoke
             COMMAND ${ORVELLE_XVFB_RUN} -a $<TARGET_FILE:framework_core_tests> --gtest_filter=AppSmoke.*)
    # The display libraries keep allocations until the process ends.
    set_tests_properties(framework_real_window_smoke PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=x11;ORVELLE_REAL_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0"
      TIMEOUT 120)
  else()
    add_test(NAME framework_real_window_smoke
             COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run not found: skipped")
    set_tests_properties(framework_real_window_smoke PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
  endif()
endif()
