# Sources that compile alone in unity builds (cmake/OrvelleTargets.cmake):
# their file-local names clash with those of sources batched beside them, or
# they define explicit instantiations that others declare extern.
# Paths from the project root.
set(ORVELLE_STAND_ALONE_SOURCES
  framework/core/demo/DemoJumpDialog.cpp
  framework/core/sound/FModInstance.cpp
  framework/d3d_interface/D3DDrawSlots.cpp
  framework/d3d_interface/TextureData.cpp
  framework/graphics/MemoryImageTransform.cpp
  framework/graphics/font/SysFont.cpp
  game/engine/developer/DeepLevelMapControl.cpp
  game/engine/developer/ObjectNamesReport.cpp
  game/engine/interface/GuideControl.cpp
  game/engine/interface/HintIndicator.cpp
  game/engine/mini_games/StarSkyMiniGame.cpp
  game/engine/session/KelvaneGamePlay.cpp
  game/engine/session/TutorialProfileObject.cpp
  game/gui/menus/PlayerScreens.cpp
  game/world/services/NecessaryObjectsByNameSceneObject.cpp
  game/world/services/NecessaryObjectsByTypeSceneObject.cpp
  platform/audio/fmod.cpp
  platform/posix/file.cpp
  scripting/bindings/LuaObjectPictures.cpp
  studio/a3d/AnimationQueries.cpp
  studio/kiln/ConfigValues.cpp
  studio/kiln/Sounds.cpp
  studio/kiln/gui/SkinResources.cpp
  studio/kiln_gui/controls/TextSpot.cpp
  studio/kiln_gui/screens/DefaultLogoScreen.cpp
  studio/kiln_gui/screens/GrmLoadingScreen.cpp
  tests/d3d_interface/d3di_batch_test.cpp
  tests/game_engine/interface/shyup_test.cpp
  tests/game_logic/action_queries_test.cpp
  tests/game_logic/conditions_test.cpp
  tests/kiln_gui/push_buttons_test.cpp
  tests/platform/d3d9_device_test.cpp
  tests/platform/d3d9_factory_test.cpp
  tests/platform/d3d9_pipeline_blit_test.cpp
  tests/platform/d3d9_pipeline_clear_test.cpp
  tests/platform/d3d9_pipeline_geometry_test.cpp
  tests/platform/d3d9_pipeline_present_test.cpp
  tests/platform/d3d9_resource_test.cpp
)
