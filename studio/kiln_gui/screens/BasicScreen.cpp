#include "studio/kiln_gui/screens/BasicScreen.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/core/widgets/FaderEffect.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/screens/GrmLoadingScreen.h"
#include "studio/kiln_gui/screens/InactiveScreenDrawer.h"
#include "studio/kiln_gui/screens/ScreenEffect.h"
#include "studio/kiln_gui/screens/ScreenSystem.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

constexpr int vk_return = 13;
constexpr int vk_escape = 27;
constexpr int all_widget_flags = 63;

// The root's masks reach its whole subtree, since every traversal applies a
// widget's masks to the flags its children inherit.
void set_widget_flags(Kiln::Widget& widget, int add, int remove) {
  widget.flagsSet = (widget.flagsSet | add) & ~remove;
  widget.flagsClear = (widget.flagsClear | remove) & ~add;
}

resources::GroupResourceManager& required_group_manager() {
  resources::GroupResourceManager* manager = group_resource_manager();
  if (!manager)
    throw std::logic_error("There is no group resource manager for the screen's groups");
  return *manager;
}

math::Point2<int> negated_offset() {
  const math::Point2<std::int32_t> offset = wide_screen_offset();
  return {-offset.x, -offset.y};
}

// The root centred on the game screen, less the wide-screen offset.
math::Point2<int> centred_position(const Control& root) {
  const math::Dimensions2<int> screen = skin_screen_size();
  const math::Dimensions2<int> own = root.dimensions();
  const math::Point2<std::int32_t> offset = wide_screen_offset();
  return {screen.width / 2 - own.width / 2 - offset.x,
          screen.height / 2 - own.height / 2 - offset.y};
}

bool has_a3d_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".a3d";
}

}  // namespace

// BasicScreen -------------------------------------------------------------------

struct BasicScreen::Impl {
  std::string skin_path;
  std::string resource_group;
  std::set<std::string> groups;
  std::unique_ptr<ScreenControl> root;
  std::shared_ptr<ScreenEffect> push_effect;
  std::unique_ptr<ScreenEffectControl> effect_control;
  std::shared_ptr<ScreenEffect> pop_effect;
  // Lets a loading screen's completion function see whether the screen that
  // waits for it still exists.
  std::shared_ptr<int> life = std::make_shared<int>(0);
};

BasicScreen::BasicScreen() : impl_(std::make_unique<Impl>()) {
  impl_->root = std::make_unique<ScreenControl>(std::string(), this);
  setup();
}

BasicScreen::BasicScreen(const std::string& skin_path) : impl_(std::make_unique<Impl>()) {
  impl_->skin_path = skin_path;
  if (!skin_path.empty()) {
    ProfileBlock block("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
    Skin* main = skin();
    if (!main) throw std::logic_error("There is no main skin to load the screen's resources");
    main->load_resources(skin_path);
  }
  impl_->root = std::make_unique<ScreenControl>(skin_path, this);
  setup();
}

BasicScreen::BasicScreen(const std::string& skin_path, std::unique_ptr<ScreenControl> root)
    : impl_(std::make_unique<Impl>()) {
  impl_->skin_path = skin_path;
  if (!skin_path.empty()) {
    ProfileBlock block("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
    Skin* main = skin();
    if (!main) throw std::logic_error("There is no main skin to load the screen's resources");
    main->load_resources(skin_path);
  }
  if (!root) root = std::make_unique<ScreenControl>(skin_path, this);
  if (!root->screen()) root->set_screen(this);
  impl_->root = std::move(root);
  if (!skin_path.empty()) impl_->root->set_skin_path(skin_path);
  setup();
}

BasicScreen::~BasicScreen() {
  ProfileBlock block("BasicScreen_Impl_::~BasicScreen_Impl_()");
  for (const std::shared_ptr<ScreenEffect>* effect : {&impl_->push_effect, &impl_->pop_effect})
    if (*effect) (*effect)->set_effect_control(nullptr);
  impl_->effect_control.reset();
  impl_->root.reset();
  if (!impl_->skin_path.empty())
    if (Skin* main = skin()) main->unload_resources(impl_->skin_path);
}

void BasicScreen::setup() {
  ScreenControl& root = *impl_->root;
  root.set_position(negated_offset());
  impl_->effect_control.reset();
  impl_->effect_control = std::make_unique<ScreenEffectControl>();
  impl_->effect_control->set_position(negated_offset());
  impl_->effect_control->set_dimensions(skin_screen_size());
  set_widget_flags(*root.widget(), 0, all_widget_flags);
}

ScreenControl& BasicScreen::control() {
  if (!impl_->root) throw_logic_error(TALVO_SOURCE_LOCATION, "There is no control installed.");
  return *impl_->root;
}

const ScreenControl& BasicScreen::control() const {
  if (!impl_->root) throw_logic_error(TALVO_SOURCE_LOCATION, "There is no control installed.");
  return *impl_->root;
}

math::Dimensions2<int> BasicScreen::dimensions() const { return control().dimensions(); }

const std::string& BasicScreen::skin_path() const { return impl_->skin_path; }

const std::string& BasicScreen::resource_group() const { return impl_->resource_group; }

const std::set<std::string>& BasicScreen::groups() const { return impl_->groups; }

const std::shared_ptr<ScreenEffect>& BasicScreen::push_effect() const { return impl_->push_effect; }

const std::shared_ptr<ScreenEffect>& BasicScreen::pop_effect() const { return impl_->pop_effect; }

ScreenEffectControl& BasicScreen::effect_control() const { return *impl_->effect_control; }

void BasicScreen::set_resource_group(const std::string& name) {
  if (in_system() && !impl_->resource_group.empty()) required_group_manager().pop_group();
  impl_->resource_group = name;
  if (in_system() && !name.empty()) required_group_manager().push_group(name);
}

// Hooks of the stack.

void BasicScreen::on_pushed() {
  if (!impl_->resource_group.empty()) required_group_manager().push_group(impl_->resource_group);
}

void BasicScreen::on_popped() {
  if (!impl_->resource_group.empty()) required_group_manager().pop_group();
}

void BasicScreen::on_start() {
  impl_->groups.clear();
  collect_groups(impl_->groups);
  if (!impl_->groups.empty()) {
    if (std::shared_ptr<GrmLoadingScreen> loading = create_loading_screen()) {
      loading->set_groups(impl_->groups);
      const std::weak_ptr<int> alive = impl_->life;
      loading->set_done([this, alive] {
        if (!alive.expired()) on_resources_ready();
      });
      if (screens::ScreenSystem* stack = system()) {
        stack->push(loading);
        return;
      }
    }
  }
  on_resources_ready();
}

void BasicScreen::on_stop() { control().deactivate(); }

void BasicScreen::on_activated() {
  set_widget_flags(*control().widget(), all_widget_flags, 0);
  if (impl_->groups.empty()) return;
  resources::GroupResourceManager& manager = required_group_manager();
  for (const std::string& name : impl_->groups) manager.get_group(name)->start_timer();
}

void BasicScreen::on_deactivated() {
  if (impl_->push_effect) {
    end_effect(impl_->push_effect);
    control().set_visible(true);
  }
  set_widget_flags(*control().widget(), 0, all_widget_flags);
}

void BasicScreen::on_focus() {
  if (auto* screens = dynamic_cast<ScreenSystem*>(system())) screens->set_cursor(0);
  control().set_centered(transparent());
}

void BasicScreen::update() {
  if (impl_->push_effect && !impl_->push_effect->running()) {
    end_effect(impl_->push_effect);
    control().set_visible(true);
    on_push_effect_finished();
  }
  if (impl_->pop_effect && !impl_->pop_effect->running()) {
    end_effect(impl_->pop_effect);
    on_pop_effect_finished();
    control().set_visible(false);
    // Only this screen: a screen pushed over it meanwhile stays.
    close();
  }
}

void BasicScreen::end_effect(std::shared_ptr<ScreenEffect>& slot) {
  const std::shared_ptr<ScreenEffect> effect = std::move(slot);
  slot.reset();
  Kiln::Widget* widget = impl_->effect_control->widget();
  if (Kiln::WidgetManager* manager = widget->manager) manager->RemoveChild(widget);
  if (impl_->effect_control->effect() == effect.get()) impl_->effect_control->set_effect(nullptr);
  effect->set_effect_control(nullptr);
  effect->set_active(false);
  effect->finish();
}

void BasicScreen::show_effect(const std::shared_ptr<ScreenEffect>& effect) {
  if (Kiln::WidgetManager* manager = control().widget()->manager)
    manager->AddChild(impl_->effect_control->widget());
  impl_->effect_control->set_effect(effect.get());
  effect->set_effect_control(impl_->effect_control.get());
}

void BasicScreen::start_push_effect() {
  std::shared_ptr<ScreenEffect> effect = create_push_effect();
  if (!effect) return;
  impl_->push_effect = effect;
  show_effect(effect);
  effect->start();
  effect->set_active(true);
  control().set_visible(false);
}

void BasicScreen::close_with_effect(bool pop_when_no_effect) {
  if (impl_->pop_effect) return;
  std::shared_ptr<ScreenEffect> effect = create_pop_effect();
  if (!effect) {
    if (pop_when_no_effect) close();
    return;
  }
  impl_->pop_effect = effect;
  show_effect(effect);
  control().set_visible(false);
  effect->start();
  effect->set_active(true);
}

void BasicScreen::layout() {
  ScreenControl& root = control();
  root.set_position(transparent() ? centred_position(root) : negated_offset());
}

void BasicScreen::on_resources_ready() { control().activate(); }

std::shared_ptr<GrmLoadingScreen> BasicScreen::create_loading_screen() {
  return std::make_shared<GrmLoadingScreen>();
}

void BasicScreen::collect_groups(std::set<std::string>& groups) {
  if (!impl_->resource_group.empty()) groups.insert(impl_->resource_group);
}

void BasicScreen::set_mouse_blocked(bool blocked) {
  ScreenControl& root = control();
  if (blocked)
    set_widget_flags(*root.widget(), 0, Kiln::WIDGETFLAGS_ALLOW_MOUSE);
  else
    set_widget_flags(*root.widget(), Kiln::WIDGETFLAGS_ALLOW_MOUSE, 0);
  root.invalidate();
}

void BasicScreen::show_control(bool show) { control().set_visible(show); }

// ScreenControl -----------------------------------------------------------------

struct ScreenControl::Impl {
  std::string skin_path;
  std::string heatmap_group;
  std::string heatmap_location;
  bool dims_background = true;
  std::shared_ptr<Kiln::Image> background;
  std::shared_ptr<a3d::AnimationRender> render = std::make_shared<a3d::AnimationRender>();
  std::shared_ptr<Kiln::Image> kept;
  bool centered = false;
  std::shared_ptr<InactiveScreenDrawer> drawer;
  bool drawer_wanted = true;
};

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path, lang_property_manager_id),
      screen_(screen),
      impl_(std::make_unique<Impl>()) {
  impl_->skin_path = skin_path;
}

ScreenControl::~ScreenControl() = default;

const std::string& ScreenControl::skin_path() const { return impl_->skin_path; }

EventFilterResult ScreenControl::filter_event(const events::Event& event) {
  if (!impl_->heatmap_location.empty() && screen_ && screen_->is_top())
    if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
      const math::Point2<int> at = press->position();
      const math::Point2<std::int32_t> offset = wide_screen_offset();
      WebStatistics::instance().heatmap(impl_->heatmap_group, impl_->heatmap_location,
                                        at.x + offset.x, at.y + offset.y);
    }
  EventFilterResult result;
  result.set();
  return result;
}

EventProcessResult ScreenControl::process_event(const events::Event& event) {
  EventProcessResult result;
  if (!screen_ || !screen_->focused()) return result;
  if (screen_->transparent()) result.set();
  if (!screen_->is_top()) return result;
  result.set();
  if (event.handled_by()) return result;
  if (dynamic_cast<const SelectPressEvent*>(&event)) {
    screen_->on_click();
  } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
    if (key->key() == vk_return)
      screen_->on_enter();
    else if (key->key() == vk_escape)
      screen_->on_escape();
  }
  return result;
}

void ScreenControl::on_mouse_move(int x, int y) {
  if (screen_) screen_->on_mouse_move(x, y);
}

void ScreenControl::on_activate() {
  Control::on_activate();
  load_background();
}

void ScreenControl::on_update(float seconds) {
  if (impl_->render->has_animation()) impl_->render->update(seconds);
  if (impl_->drawer) {
    impl_->drawer->follow_screen();
  } else if (impl_->drawer_wanted && screen_) {
    impl_->drawer = create_inactive_screen_drawer(*screen_);
    if (!impl_->drawer) impl_->drawer_wanted = false;
  }
}

void ScreenControl::on_draw(Kiln::Graphics* g) {
  if (const Kiln::KilnAppBase* application = app(); application && application->mWireframe) {
    const Kiln::Color previous = g->GetColor();
    g->SetColor(Kiln::Color(100, 100, 100, 255));
    const math::Point2<int> at = position();
    const math::Dimensions2<int> size = dimensions();
    g->FillRect(at.x, at.y, size.width, size.height);
    g->SetColor(previous);
  }
  update_dimming();
  if (impl_->render->has_animation()) {
    impl_->render->render(*g);
    if (screen_) screen_->draw(g);
    return;
  }
  if (const std::shared_ptr<Kiln::Image>& image = impl_->background) {
    const math::Dimensions2<int> size = dimensions();
    if (image->GetWidth() == size.width && image->GetHeight() == size.height) {
      g->DrawImage(image.get(), 0, 0);
    } else if (Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g)) {
      graphics->DrawImageStretched(image.get(), 0, 0, size.width, size.height);
    }
  }
  if (screen_) screen_->draw(g);
}

void ScreenControl::update_dimming() {
  Kiln::WidgetManager* manager = widget()->manager;
  if (!manager || !screen_) return;
  Kiln::Widget* own = widget();
  if (impl_->dims_background) {
    if (screen_->transparent() && screen_->is_top() && manager->fadedWidget != own)
      manager->SetFaderEffect(own, std::make_shared<Kiln::BlackWidgetsFaderEffect>());
  } else if (manager->fadedWidget && manager->fadedWidget != own && screen_->is_top() &&
             !screen_->transparent()) {
    manager->SetFaderEffect(nullptr, nullptr);
  }
}

void ScreenControl::load_background() {
  const std::string& path = impl_->skin_path;
  if (path.empty()) return;
  const std::string animation_path = path + "/backgroundA3D-image";
  const std::string image_path = path + "/background-image";
  Skin* common = common_skin();
  Skin* main = skin();
  bool from_common = false;
  if (common) {
    std::shared_ptr<a3d::AnimationRender> render = common->animation_render(animation_path);
    impl_->render = render ? render : std::make_shared<a3d::AnimationRender>();
    if (impl_->render->has_animation()) return;
    const std::string file = common->get_string(animation_path, "path", {});
    if (!file.empty()) {
      from_common = true;
      if (talvo::file_exists(file.c_str())) {
        if (has_a3d_extension(file)) {
          impl_->render->set_animation(load_a3d_animation(file));
        } else {
          impl_->background = impl_->kept = common->get_image(file);
        }
      } else if (talvo::file_exists((file + ".a3d").c_str())) {
        impl_->render->set_animation(load_a3d_animation(file + ".a3d"));
      } else {
        impl_->background = impl_->kept = common->get_image(file);
      }
    }
  }
  if (!from_common && !impl_->background && main) {
    if (!main->get_string(image_path, "path", {}).empty())
      impl_->background = main->image_by_path(image_path);
    else
      impl_->background = main->find_image(path + "/background");
  }
  if (dimensions() == math::Dimensions2<int>{0, 0} && impl_->background)
    set_dimensions({impl_->background->GetWidth(), impl_->background->GetHeight()});
}

void ScreenControl::set_heatmap_names(const std::string& group, const std::string& location) {
  impl_->heatmap_group = group;
  impl_->heatmap_location = location;
}

void ScreenControl::set_skin_path(const std::string& path) {
  impl_->skin_path = path;
  load_background();
}

void ScreenControl::set_centered(bool centered) {
  impl_->centered = centered;
  if (centered) set_position(centred_position(*this));
}

bool ScreenControl::centered() const { return impl_->centered; }

void ScreenControl::set_dims_background(bool dims) { impl_->dims_background = dims; }

bool ScreenControl::dims_background() const { return impl_->dims_background; }

const std::shared_ptr<Kiln::Image>& ScreenControl::background_image() const {
  return impl_->background;
}

const std::shared_ptr<a3d::AnimationRender>& ScreenControl::background_render() const {
  return impl_->render;
}

const std::shared_ptr<InactiveScreenDrawer>& ScreenControl::inactive_screen_drawer() const {
  return impl_->drawer;
}

}  // namespace talvo::kiln
