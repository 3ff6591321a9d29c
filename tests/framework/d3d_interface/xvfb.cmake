# The 3-D interface drawing into a real X window, checked against a
# screenshot taken from the X server (tests/framework/d3d_interface/d3ddraw_xvfb_test.cpp).
# Include after d3d_interface_tests is defined.
orvelle_xvfb_test(d3di_real_window_screenshot d3d_interface_tests D3dRealWindow.* SCREEN 1024x768x24)
