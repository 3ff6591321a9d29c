# The application in a real X window (tests/framework/core/app/app_smoke_test.cpp).
# Include after framework_core_tests is defined.
orvelle_xvfb_test(framework_real_window_smoke framework_core_tests AppSmoke.*)
