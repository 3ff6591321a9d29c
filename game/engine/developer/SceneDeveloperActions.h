#pragma once
// The scene's developer commands (KelvaneScene::handle_developer_action)
// installed for the scenes.

namespace talvo::kiln_game::kv_engine {

void install_scene_developer_actions();

} // namespace talvo::kiln_game::kv_engine
