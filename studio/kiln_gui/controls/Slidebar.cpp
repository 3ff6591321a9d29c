#include "studio/kiln_gui/controls/Slidebar.h"

#include <map>
#include <stdexcept>

#include "framework/core/widgets/Widget.h"
#include "studio/kiln/gui/Skin.h"

namespace talvo::kiln {

namespace impl {

// Serves every slidebar: the framework reports by slider id.
class Listener : public Kiln::SliderListener {
 public:
  void OnSliderValueChanged(int id, double value) override;
};

}  // namespace impl

namespace {

// The value times 100, truncated; a value set from a whole percentage
// through a float (0.26f is a little below 0.26) still gives it back.
int percent_of(double value) { return static_cast<int>(value * 100 + 1e-4); }

struct SlidebarRegistry {
  std::map<int, Slidebar*> slidebars;
  int counter = 0;
  impl::Listener listener;
};

SlidebarRegistry& slidebar_registry() {
  static SlidebarRegistry instance;
  return instance;
}

// Ids start at 1 and are never reused.
int next_slidebar_id() { return ++slidebar_registry().counter; }

}  // namespace

struct Slidebar::Record {
  Record(Slidebar* slider, Kiln::WidgetContainer* container, std::string skin_path)
      : path(std::move(skin_path)), parent(container), owner(slider) {}

  std::string path;
  ChangeCallback on_change;
  Kiln::WidgetContainer* parent;
  Slidebar* owner;
};

void impl::Listener::OnSliderValueChanged(int id, double value) {
  Slidebar* slidebar = Slidebar::find(id);
  if (!slidebar || !slidebar->record_->on_change) return;
  const Slidebar::ChangeCallback callback = slidebar->record_->on_change;
  callback(percent_of(value));
}

Slidebar::Slidebar(Kiln::WidgetContainer* parent, std::shared_ptr<Kiln::Image> track,
                   std::shared_ptr<Kiln::Image> thumb)
    : Slidebar(parent, Images{std::move(track), std::move(thumb)}, std::string()) {}

Slidebar::Slidebar(Kiln::WidgetContainer* parent, const std::string& path)
    : Slidebar(parent, skin_images(path), path) {
  Skin* s = skin();
  const math::Point2<int> at = s->position(path);
  const math::Dimensions2<int> size = s->dimensions(path);
  Resize(at.x, at.y, size.width, size.height);
}

Slidebar::Slidebar(Kiln::WidgetContainer* parent, Images images, const std::string& path)
    : Kiln::Slider(std::move(images.track), std::move(images.thumb), next_slidebar_id(),
                   &slidebar_registry().listener),
      record_(std::make_unique<Record>(this, parent, path)) {
  slidebar_registry().slidebars[id] = this;
  if (parent) parent->AddChild(this);
}

Slidebar::Images Slidebar::skin_images(const std::string& path) {
  Skin* s = skin();
  if (!s) throw std::logic_error("Slidebar: no main skin for \"" + path + "\"");
  Images images;
  images.thumb = s->image(path + "/thumb");
  images.track = s->find_image(path + "/track");
  return images;
}

Slidebar::~Slidebar() {
  slidebar_registry().slidebars.erase(id);
  if (record_->parent && record_->parent->HasChild(this)) record_->parent->RemoveChild(this);
  record_.reset();
}

void Slidebar::Draw(Kiln::Graphics* g) { Kiln::Slider::Draw(g); }

void Slidebar::set_percent(int percent) { SetValue(percent / 100.0); }

int Slidebar::percent() const { return percent_of(value); }

void Slidebar::set_value(float v) { SetValue(v); }

void Slidebar::set_change_callback(ChangeCallback callback) {
  record_->on_change = std::move(callback);
}

const std::string& Slidebar::path() const { return record_->path; }

Slidebar* Slidebar::find(int id) {
  const auto it = slidebar_registry().slidebars.find(id);
  return it == slidebar_registry().slidebars.end() ? nullptr : it->second;
}

Kiln::SliderListener& Slidebar::listener() { return slidebar_registry().listener; }

}  // namespace talvo::kiln
