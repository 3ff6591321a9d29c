# Sources that compile alone in unity builds (cmake/OrvelleTargets.cmake),
# each with its reason. Paths from the project root.
set(ORVELLE_STAND_ALONE_SOURCES
  # X11 headers define macros (None, Bool, Status...) that break the sources after it.
  platform/win/win_x11.cpp
)
