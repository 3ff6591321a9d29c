/*
 * Stands in for a mini game with a dimmed panel, the game's name and two buttons. Attaching the
 * scene object builds the control under the object's name, gives it a callback to that object and
 * shows it; a button click travels back through the callback as complete or leave. Detaching drops
 * the control, so each attach starts with a new one.
 */
#include "game/engine/mini_games/DefaultMiniGame.h"

#include <cstdint>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "game/engine/mini_games/MiniGameCallback.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "talvo/Text.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln::mini_games {

DefaultMiniGameControl::DefaultMiniGameControl(std::string game_name) : game_name_(std::move(game_name)) {}

void DefaultMiniGameControl::create_content()
{
    // The play area: the window's part of the screen, which lies at the
    // wide-screen offset when the window shows the middle of a wider
    // screen. The whole screen from there would put the panel off-centre.
    set_position(wide_screen_offset());
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // Without an app the size is 0 x 0 and the positions below come out negative, but nothing is
    // dereferenced.
    set_dimensions({app ? app->mWidth : 0, app ? app->mHeight : 0});
    const math::Dimensions2<int> size = dimensions();
    const math::Dimensions2<int> button{100, 30};
    complete_.set_caption("Complete");
    complete_.set_dimensions(button);
    // In an 800 x 600 area the button lies at (350, 300) and ends at y 330; the other starts at y
    // 335, which leaves a gap of 5.
    complete_.set_position({(size.width - button.width) / 2, size.height - 300});
    // The callback is looked up at the click, not captured here, so one set or replaced after the
    // content is created is still used.
    complete_.set_click_handler([this] {
        if (callback())
            callback()->set_complete(true);
    });
    leave_.set_caption("Leave");
    leave_.set_dimensions(button);
    leave_.set_position({(size.width - button.width) / 2, size.height - 265});
    leave_.set_click_handler([this] {
        if (callback())
            callback()->set_leave(true);
    });
    // The control is given pointers to its own members, so the buttons live exactly as long as the
    // control does.
    add_control(&complete_);
    add_control(&leave_);
}

void DefaultMiniGameControl::on_draw(Kiln::Graphics* g)
{
    if (!g)
        return;
    const math::Dimensions2<int> size = dimensions();
    g->SetColor(Kiln::Color(0, 0, 0, 150));
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(Kiln::Color(100, 100, 255, 255));
    g->FillRect((size.width - 500) / 2, (size.height - 500) / 2, 500, 500);
    // The dimming and the square are already drawn here, so a missing font costs only the text.
    const std::shared_ptr<Kiln::SysFont> font = SysFontCache::get("Courier New", 12);
    if (!font)
        return;
    const std::wstring text = talvo::to_wstring("MiniGame: " + game_name_);
    const int x = (size.width - font->StringWidth(text)) / 2;
    // The text is placed by its baseline, hence the added ascent: with height 600, a font height
    // of 18 and an ascent of 14, y is 291 + 14 = 305.
    const int y = (size.height - font->GetHeight()) / 2 + font->GetAscent();
    font->DrawString(*g, x, y, text, Kiln::Color(0, 0, 0, 255), Kiln::IntRect(0, 0, size.width, size.height));
}

} // namespace talvo::kiln::mini_games

namespace talvo::kiln_game::kv_engine {

void DefaultMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    // The version goes before the base record, and load reads the two in the same order.
    write_kind_version(stream);
    BaseMiniGameSceneObject::save(stream);
}

void DefaultMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    read_kind_version(stream);
    BaseMiniGameSceneObject::load(stream);
}

void DefaultMiniGameSceneObject::on_game_attached()
{
    BaseMiniGameSceneObject::on_game_attached();
    control_ = std::make_shared<talvo::kiln::mini_games::DefaultMiniGameControl>(name());
    control_->set_callback(make_mini_game_callback(*this));
    show_control(control_);
}

void DefaultMiniGameSceneObject::on_game_detached()
{
    BaseMiniGameSceneObject::on_game_detached();
    control_.reset();
}

} // namespace talvo::kiln_game::kv_engine
