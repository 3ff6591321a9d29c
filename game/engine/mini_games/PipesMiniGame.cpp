#include "game/engine/mini_games/PipesMiniGame.h"

#include <algorithm>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/engine/mini_games/StandAloneGames.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionExecutor.h"
#include "game/logic/Actions.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "game/world/services/ObjectControllers.h"
#include "game/world/services/ServiceStreams.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "studio/kiln_gui/controls/ControlPropertyHolder.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {
namespace {

constexpr float quarter_turn = 1.5707964f;

} // namespace

// --- the control ------------------------------------------------------------------------

PipesMiniGameControl::PipesMiniGameControl(PipesMiniGameSceneObject& host) : host_(&host)
{
    const std::string node = host.node_path();
    const std::string manager = host.manager_id();
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    holder_ = std::make_unique<talvo::kiln::PropertyControlHolder>(
        *this, node, math::Point2<int>{0, 0}, math::Dimensions2<int>{app ? app->GetWidth() : 0, app ? app->GetHeight() : 0},
        manager);
    board_offset_ = talvo::properties::get_offset(
        *holder_, "board_offset", {0, 0}, talvo::kiln::make_vector_value_updater(&board_offset_, [this] { place_cells(); }));
    holder_->get_string(
        "background", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& name) { set_background(name); }));
    submit_button_ = make_button("submit_button/submit_%state%", submit_holder_);
    failed_submit_button_ = make_button("submit_button/failed_submit_%state%", failed_submit_holder_);
    update_submit_buttons();
}

PipesMiniGameControl::~PipesMiniGameControl() { controllers_.stop_all(); }

std::shared_ptr<talvo::kiln::ImagePushButton>
PipesMiniGameControl::make_button(const std::string& sound_pattern,
                                  std::shared_ptr<talvo::kiln::PropertyControlHolder>& holder)
{
    auto button = std::make_shared<talvo::kiln::ImagePushButton>(this, "", host_->manager_id());
    const std::shared_ptr<GameResources> resources = object_game_resources(host_);
    const std::shared_ptr<Kiln::Image> normal = resources->image("buttons/pipes_normal");
    button->set_normal_image(normal);
    button->set_active_image(resources->image("buttons/pipes_active"));
    button->set_selected_image(resources->image("buttons/pipes_selected"));
    button->set_disabled_image(normal);
    button->use_hand_cursor();
    button->set_sound(sound_pattern);
    if (KelvaneSceneFace* scene = engine_scene(*host_)) {
        const std::shared_ptr<KelvaneSceneFace> current = current_scene(dynamic_cast<const KelvaneGameFace*>(scene->game()));
        if (current.get() == scene)
            if (SceneSoundPlayer player = make_scene_sound_player(current))
                button->set_sound_handler(std::move(player));
    }
    button->set_click_handler([this] { on_submit_click(); });
    holder =
        std::make_shared<talvo::kiln::PropertyControlHolder>(*button, host_->node_path() + "/submit", host_->manager_id());
    if (normal)
        holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    return button;
}

talvo::kiln::EventFilterResult PipesMiniGameControl::filter_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventFilterResult result;
    result.set(dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event) != nullptr ||
               dynamic_cast<const talvo::kiln::ContextPressEvent*>(&event) != nullptr);
    return result;
}

talvo::kiln::EventProcessResult PipesMiniGameControl::process_event(const talvo::kiln::events::Event& event)
{
    talvo::kiln::EventProcessResult result;
    if (event.handled_by())
        return result;
    int direction = 0;
    const talvo::kiln::CursorEvent* press = nullptr;
    if ((press = dynamic_cast<const talvo::kiln::SelectPressEvent*>(&event)))
        direction = 1;
    else if ((press = dynamic_cast<const talvo::kiln::ContextPressEvent*>(&event)))
        direction = -1;
    if (!press || !inside(press->position()))
        return result;
    const math::Point2<int> at = press->position();
    const math::Point2<int> origin = absolute_position();
    const pipes::PipeNodePosition cell = cell_at({at.x - origin.x, at.y - origin.y});
    if (!host_->board().is_chain_endpoint(cell))
        rotate_cell(direction, cell);
    result.set(true);
    return result;
}

void PipesMiniGameControl::on_draw(Kiln::Graphics* g)
{
    if (g)
        layers_.draw(*g);
}

void PipesMiniGameControl::update(float dt)
{
    controllers_.update(dt);
    layers_.update(dt);
}

void PipesMiniGameControl::set_background(const std::string& name)
{
    background_name_ = name;
    std::shared_ptr<ImageRenderable> background = background_renderable_.lock();
    if (!background) {
        background = std::make_shared<ImageRenderable>(nullptr, 0);
        background_renderable_ = background;
        layers_.add(background, 0);
    }
    const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(*host_);
    background->set_image(resources ? resources->image(name) : nullptr);
}

void PipesMiniGameControl::set_board_offset(const math::Vector2<int>& offset)
{
    board_offset_ = offset;
    place_cells();
}

void PipesMiniGameControl::place_cells()
{
    for (std::size_t x = 0; x < cell_renderables_.size(); ++x)
        for (std::size_t y = 0; y < cell_renderables_[x].size(); ++y)
            if (const std::shared_ptr<ImageRenderable> picture = cell_renderables_[x][y].lock())
                picture->set_position({static_cast<int>(x) * cell_width_ + board_offset_.x,
                                       static_cast<int>(y) * cell_height_ + board_offset_.y});
}

void PipesMiniGameControl::build_board()
{
    cell_renderables_.clear();
    layers_.clear();
    set_background(background_name_);
    const pipes::PipesBoard& board = host_->board();
    cell_renderables_.assign(board.width(), std::vector<std::weak_ptr<ImageRenderable>>(board.height()));
    cell_width_ = 0;
    cell_height_ = 0;
    for (std::uint32_t y = 0; y < board.height(); ++y)
        for (std::uint32_t x = 0; x < board.width(); ++x) {
            if (board.is_chain_endpoint({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}))
                continue;
            const auto found = host_->pipe_images().find(board.cell(x, y));
            if (found == host_->pipe_images().end() || !found->second)
                continue;
            if (cell_width_ == 0 || cell_height_ == 0) {
                cell_width_ = found->second->GetWidth();
                cell_height_ = found->second->GetHeight();
            }
            auto picture = std::make_shared<ImageRenderable>(found->second, 0);
            picture->set_position(
                {static_cast<int>(x) * cell_width_ + board_offset_.x, static_cast<int>(y) * cell_height_ + board_offset_.y});
            cell_renderables_[x][y] = picture;
            layers_.add(picture, 1);
        }
}

std::shared_ptr<ImageRenderable> PipesMiniGameControl::cell_renderable(std::uint32_t x, std::uint32_t y) const
{
    if (x >= cell_renderables_.size() || y >= cell_renderables_[x].size())
        return nullptr;
    return cell_renderables_[x][y].lock();
}

pipes::PipeNodePosition PipesMiniGameControl::cell_at(const math::Point2<int>& point) const
{
    if (cell_width_ == 0 || cell_height_ == 0)
        return {0, 0};
    return {(point.x - board_offset_.x) / cell_width_, (point.y - board_offset_.y) / cell_height_};
}

void PipesMiniGameControl::rotate_cell(int direction, const pipes::PipeNodePosition& cell)
{
    if (turning_cells_.count(cell))
        return;
    pipes::PipesBoard& board = host_->board();
    if (!board.contains(cell))
        return;
    if (const KelvaneSceneFace* scene = engine_scene(*host_))
        play_scene_sound("pipe_rotate", *scene, false);
    board.cell(cell.x, cell.y).rotate(direction);
    update_submit_buttons();
    const std::shared_ptr<ImageRenderable> picture = cell_renderable(cell.x, cell.y);
    if (!picture)
        return;
    turning_cells_.insert(cell);
    auto turn = std::make_shared<RotateImageController>(picture, direction * quarter_turn, 0.125f);
    turn->set_on_complete([this, cell] { on_rotation_finished(cell); });
    controllers_.add(turn);
}

void PipesMiniGameControl::on_rotation_finished(const pipes::PipeNodePosition& cell) { turning_cells_.erase(cell); }

void PipesMiniGameControl::update_submit_buttons()
{
    const bool connected = host_->board().all_chains_connected();
    if (submit_button_)
        submit_button_->set_visible(connected);
    if (failed_submit_button_)
        failed_submit_button_->set_visible(!connected);
}

void PipesMiniGameControl::on_submit_click() { host_->submit(); }

void PipesMiniGameControl::show_hint()
{
    const std::string id = holder_->get_string("hint_image_id", "");
    const math::Vector2<int> offset = talvo::properties::get_offset(*holder_, "hint_image_offset", {0, 0});
    const float seconds = holder_->get_float("hint_time", 5.0f);
    const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(*host_);
    std::shared_ptr<Kiln::Image> image = resources ? resources->image(id) : nullptr;
    if (!image)
        return;
    auto picture = std::make_shared<FadableImageRenderable>(std::move(image));
    picture->set_position(PointI{offset.x, offset.y});
    layers_.add(picture, 2);
    picture->set_alpha(0.0f);
    const std::weak_ptr<FadableImageRenderable> weak = picture;
    auto appear = std::make_shared<AlphaImageRenderableController>(weak, 0.0f, 1.0f, 1.0f);
    appear->on_complete = [this, weak, seconds] {
        controllers_.add(std::make_shared<WaiterController>(seconds, [this, weak] {
            auto vanish = std::make_shared<AlphaImageRenderableController>(weak, 1.0f, 0.0f, 1.0f);
            vanish->on_complete = [weak] {
                if (const std::shared_ptr<FadableImageRenderable> gone = weak.lock())
                    gone->remove();
            };
            controllers_.add(vanish);
        }));
    };
    controllers_.add(appear);
}

// --- the scene object -------------------------------------------------------------------------

PipesMiniGameSceneObject::PipesMiniGameSceneObject() = default;

PipesMiniGameSceneObject::PipesMiniGameSceneObject(const std::string& name) : name_(name) {}

PipesMiniGameSceneObject::~PipesMiniGameSceneObject()
{
    // The screen may still hold the fades; their ends must not reach here.
    for (const auto& fade : {fade_in_, fade_out_})
        if (fade) {
            fade->on_complete = nullptr;
            fade->remove();
        }
}

std::string PipesMiniGameSceneObject::node_path() const { return "root/scenes/" + manager_id() + "/mini_games/" + name_; }

std::string PipesMiniGameSceneObject::manager_id() const { return scene() ? scene()->name() : std::string(); }

void PipesMiniGameSceneObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::uint32_t{0});
    stream.write_string(name_);
    board_.write(stream);
    service_io::write_byte(stream, complete_);
}

void PipesMiniGameSceneObject::load(talvo::io::IStream& stream)
{
    service_io::read<std::uint32_t>(stream);
    name_ = service_io::read_string(stream);
    board_.read(stream);
    complete_ = service_io::read_byte(stream);
    loaded_ = true;
}

void PipesMiniGameSceneObject::on_game_attached()
{
    BaseSceneObject::on_game_attached();
    pipe_images_.clear();
    control_.reset();
    board_holder_.reset();
    chains_holder_.reset();
    cell_holders_.clear();
    fade_in_.reset();
    fade_out_.reset();
    enable_scene_input(scene(), false);
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr)) {
        hint->set_hint_handler([this](const std::weak_ptr<logic::BaseSceneObject>& object) { return hint_handler(object); });
        hint_price_ = hint->direct_hint_price();
    }
}

void PipesMiniGameSceneObject::on_game_detached()
{
    if (HintHandlerFace* hint = find_hint_handler_holder(scene() ? scene()->game() : nullptr))
        hint->set_hint_handler({});
    enable_scene_input(scene(), true);
    for (auto* fade : {&fade_in_, &fade_out_})
        if (*fade) {
            (*fade)->on_complete = nullptr;
            (*fade)->remove();
            fade->reset();
        }
    pipe_images_.clear();
    control_.reset();
    board_holder_.reset();
    chains_holder_.reset();
    cell_holders_.clear();
    start_holder_.reset();
    actions_holder_.reset();
    wrong_submit_holder_.reset();
    BaseSceneObject::on_game_detached();
}

void PipesMiniGameSceneObject::load_pipe_images()
{
    pipe_images_.clear();
    const std::shared_ptr<SceneResourcesObject> resources = stand_alone_resources(*this);
    if (!resources)
        return;
    const struct {
        const char* suffix;
        pipes::PipeConnectors drawn;
        int copies;
    } pieces[] = {
        {"/lr", {0, 1, 0, 1}, 1},
        {"/lrb", {0, 1, 1, 1}, 3},
        {"/ltrb", {1, 1, 1, 1}, 0},
        {"/rb", {0, 1, 1, 0}, 3},
    };
    for (const auto& piece : pieces) {
        std::shared_ptr<Kiln::Image> image = resources->image("mini_games/" + name_ + piece.suffix);
        if (!image)
            continue;
        pipes::PipeConnectors record = piece.drawn;
        pipe_images_[record] = image;
        for (int i = 0; i < piece.copies; ++i) {
            image = pipes::rotate_image_clockwise(*image);
            record.rotate(1);
            pipe_images_[record] = image;
        }
    }
}

void PipesMiniGameSceneObject::set_board_dimensions(const math::Dimensions2<int>& dimensions)
{
    const auto clamp = [](int value) {
        return static_cast<std::uint32_t>(std::clamp(value, 0, static_cast<int>(pipes::max_board_size)));
    };
    board_.resize(clamp(dimensions.width), clamp(dimensions.height));
    cell_holders_.clear();
    const std::string board_node = node_path() + "/board";
    for (std::uint32_t y = 0; y < board_.height(); ++y)
        for (std::uint32_t x = 0; x < board_.width(); ++x) {
            auto holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(
                board_node + "/y_" + std::to_string(y) + "/x_" + std::to_string(x), manager_id());
            holder->get_string("connectors", "0; 0; 0; 0",
                               talvo::properties::make_string_property_value_updater(
                                   [this, x, y](const std::string& text) { set_cell_connectors(text, x, y); }));
            cell_holders_.push_back(std::move(holder));
        }
}

void PipesMiniGameSceneObject::set_cell_connectors(const std::string& text, std::uint32_t x, std::uint32_t y)
{
    const std::vector<int> values = talvo::kiln::parse_ints(text);
    if (values.size() != 4 || x >= board_.width() || y >= board_.height())
        return;
    board_.cell(x, y) = pipes::PipeConnectors(values[0], values[1], values[2], values[3]);
    if (control_)
        control_->build_board();
}

void PipesMiniGameSceneObject::set_chain_count(int count)
{
    count = std::min(count, static_cast<int>(pipes::max_chains));
    board_.clear_chains();
    if (count < 1)
        return;
    const std::string chains_node = node_path() + "/target_chains";
    for (int k = 1; k <= count; ++k) {
        talvo::kiln::KilnPropertyHolder holder(chains_node + "/target_" + std::to_string(k), manager_id());
        const math::Point2<int> start = talvo::properties::get_position(holder, "start", {0, 0});
        const math::Point2<int> end = talvo::properties::get_position(holder, "end", {0, 0});
        const int type = holder.get_int("type", 0);
        board_.add_chain({type, {start.x, start.y}, {end.x, end.y}});
    }
}

std::shared_ptr<talvo::kiln::KilnPropertyHolder> PipesMiniGameSceneObject::bind_list(const std::string& child,
                                                                                     ActionPackets& list)
{
    const std::string path = node_path() + child;
    const std::string manager = manager_id();
    auto holder = std::make_shared<talvo::kiln::KilnPropertyHolder>(path, manager);
    holder->get_string("actions", "",
                       talvo::properties::make_string_property_value_updater(
                           [&list, path, manager](const std::string& text) { enum_actions(text, path, manager, list); }));
    return holder;
}

void PipesMiniGameSceneObject::run(const ActionPackets& packets)
{
    if (KelvaneSceneFace* owner = engine_scene(*this); owner && !packets.empty())
        dispatch_custom_actions(packets, owner);
}

void PipesMiniGameSceneObject::reveal_control()
{
    if (control_)
        control_->set_visible(true);
}

void PipesMiniGameSceneObject::create_control()
{
    load_pipe_images();
    if (!loaded_) {
        board_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(node_path() + "/board", manager_id());
        set_board_dimensions(talvo::properties::get_dimensions(
            *board_holder_, "dimensions", {0, 0},
            talvo::kiln::make_dimensions_value_updater(
                [this](const math::Dimensions2<int>& dimensions) { set_board_dimensions(dimensions); })));
        chains_holder_ = std::make_shared<talvo::kiln::KilnPropertyHolder>(node_path() + "/target_chains", manager_id());
        set_chain_count(chains_holder_->get_int(
            "count", 0, talvo::kiln::make_int_value_updater([this](int count) { set_chain_count(count); })));
    }
    control_ = std::make_shared<PipesMiniGameControl>(*this);
    logic::scene_object_dispatcher(*this).dispatch(logic::AttachControlAction(control_.get(), 1, -1));
    control_->build_board();
    if (!loaded_) {
        control_->update(0.0f);
        fade_in_ = make_control_fader(*control_, 0.0f, 1.0f, 2.0f, [this] { reveal_control(); });
        control_->hide();
        logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fade_in_, 0, 2));
    }
    start_holder_ = bind_list("/on_start_actions", start_actions_);
    actions_holder_ = bind_list("/actions", actions_);
    wrong_submit_holder_ = bind_list("/wrong_submit_actions", wrong_submit_actions_);
}

void PipesMiniGameSceneObject::start_fade_out()
{
    fade_out_ = make_control_fader(*control_, 1.0f, 0.0f, 2.0f, [this] { leave_ = true; });
    control_->stop_controllers();
    control_->hide();
    logic::scene_object_dispatcher(*this).dispatch(AddRenderableAction(fade_out_, 0, 2));
}

void PipesMiniGameSceneObject::on_update(float elapsed)
{
    if (fade_in_ && fade_in_->is_removed())
        fade_in_.reset();
    if (fade_out_ && fade_out_->is_removed())
        fade_out_.reset();
    if (control_) {
        if (start_pending_ && !loaded_) {
            start_pending_ = false;
            run(start_actions_);
        }
        control_->update(elapsed);
    } else if (resources_ready(*this)) {
        create_control();
    }
    if (complete_ && control_ && !fade_out_ && !leave_)
        start_fade_out();
    if (leave_) {
        run(actions_);
        if (logic::BaseScene* owner = scene()) {
            // Keeps this object alive to the end of the call.
            const std::shared_ptr<logic::BaseSceneObject> self = owner->remove_object(this);
        }
    }
}

void PipesMiniGameSceneObject::submit()
{
    complete_ = board_.all_chains_connected();
    if (!complete_)
        run(wrong_submit_actions_);
}

float PipesMiniGameSceneObject::hint_handler(const std::weak_ptr<logic::BaseSceneObject>&)
{
    // Nothing shown costs nothing.
    if (!control_)
        return 0.0f;
    control_->show_hint();
    return hint_price_;
}

} // namespace talvo::kiln_game::kv_engine
