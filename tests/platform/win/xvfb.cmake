# The window layer over SDL in a real X server
# (tests/platform/win/win_replaced_window_test.cpp).
# Include after platform_win_tests is defined.
orvelle_xvfb_test(platform_win_real_display platform_win_tests RealDisplay*)
