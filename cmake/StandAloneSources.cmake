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
  platform/win/win_x11.cpp
  scripting/bindings/LuaObjectPictures.cpp
  studio/a3d/AnimationQueries.cpp
  studio/kiln/ConfigValues.cpp
  studio/kiln/Sounds.cpp
  studio/kiln/gui/SkinResources.cpp
  studio/kiln_gui/controls/TextSpot.cpp
  studio/kiln_gui/screens/DefaultLogoScreen.cpp
  studio/kiln_gui/screens/GrmLoadingScreen.cpp
)
