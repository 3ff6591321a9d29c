# Sources that compile alone in unity builds (cmake/OrvelleTargets.cmake):
# their file-local names clash with those of sources batched beside them, or
# they define explicit instantiations that others declare extern.
# Paths from the project root.
set(ORVELLE_STAND_ALONE_SOURCES
  framework/core/demo/DemoJumpDialog.cpp
  framework/core/sound/FModInstance.cpp
  framework/graphics/MemoryImageTransform.cpp
  framework/graphics/font/SysFont.cpp
  game/engine/developer/DeepLevelMapControl.cpp
  game/engine/developer/ObjectNamesReport.cpp
  game/engine/interface/GuideControl.cpp
  game/engine/interface/HintIndicator.cpp
  game/engine/mini_games/StarSkyMiniGame.cpp
  game/engine/services/NecessaryObjectsByNameSceneObject.cpp
  game/engine/services/NecessaryObjectsByTypeSceneObject.cpp
  game/engine/session/KelvaneGamePlay.cpp
  game/engine/session/TutorialProfileObject.cpp
  game/gui/menus/PlayerScreens.cpp
  platform/audio/fmod.cpp
  platform/posix/file.cpp
  scripting/bindings/LuaObjectPictures.cpp
  src/d3d/interface/D3DDrawSlots.cpp
  src/d3d/interface/TextureData.cpp
  src/talvo/a3d/AnimationQueries.cpp
  src/talvo/kiln/ConfigValues.cpp
  src/talvo/kiln/Sounds.cpp
  src/talvo/kiln/gui/SkinResources.cpp
  src/talvo/kiln/gui/controls/TextSpot.cpp
  src/talvo/kiln/gui/screens/DefaultLogoScreen.cpp
  src/talvo/kiln/gui/screens/GrmLoadingScreen.cpp
  tests/d3di/d3di_batch_test.cpp
  tests/engine_interface/shyup_test.cpp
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
