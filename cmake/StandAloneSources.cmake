# Sources that compile alone in unity builds (cmake/OrvelleTargets.cmake):
# their file-local names clash with those of sources batched beside them,
# they define explicit instantiations that others declare extern, or their
# system headers' macros would reach the sources batched after them.
# Paths from the project root.
set(ORVELLE_STAND_ALONE_SOURCES
  # X11 headers define macros (None, Bool, Status...) that break the sources after it.
  platform/win/win_x11.cpp
  tests/framework/core/resources/resource_manager_test.cpp
  tests/framework/d3d_interface/d3ddraw_xvfb_test.cpp
  tests/framework/d3d_interface/d3di_batch_test.cpp
  tests/framework/graphics/image_test.cpp
  tests/game/engine/interface/contour_board_test.cpp
  tests/game/engine/interface/journal_test.cpp
  tests/game/engine/interface/tasks_control_test.cpp
  tests/game/engine/interface/zoomed_content_test.cpp
  tests/game/engine/mini_games/shyup_test.cpp
  tests/game/engine/mini_games/star_sky_test.cpp
  tests/game/engine/session/scene_actions_test.cpp
  tests/game/logic/action_queries_test.cpp
  tests/game/logic/conditions_test.cpp
  tests/game/world/objects/material_object_test.cpp
  tests/game/world/objects/renderable_object_test.cpp
  tests/game/world/services/blinks_test.cpp
  tests/game/world/services/click_penalty_test.cpp
  tests/game/world/services/completion_test.cpp
  tests/game/world/services/cover_mask_test.cpp
  tests/game/world/services/exit_rects_test.cpp
  tests/game/world/services/task_lists_test.cpp
  tests/game/world/services/triggers_test.cpp
  tests/game/world/services/zoomed_objects_test.cpp
  tests/platform/d3d9/d3d9_device_test.cpp
  tests/platform/d3d9/d3d9_factory_test.cpp
  tests/platform/d3d9/d3d9_pipeline_blit_test.cpp
  tests/platform/d3d9/d3d9_pipeline_clear_test.cpp
  tests/platform/d3d9/d3d9_pipeline_geometry_test.cpp
  tests/platform/d3d9/d3d9_pipeline_present_test.cpp
  tests/platform/d3d9/d3d9_resource_test.cpp
  tests/studio/kiln_gui/controls/push_buttons_test.cpp
  tests/studio/kiln_gui/controls/spots_test.cpp
  tests/studio/kiln_gui/screens/inactive_drawer_test.cpp
  tests/studio/kiln_gui/screens/logo_screen_test.cpp
  tests/talvo/timer_test.cpp
)
