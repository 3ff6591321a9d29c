#include "studio/kiln_gui/controls/EditBox.h"

#include <map>
#include <stdexcept>

#include "framework/core/widgets/Widget.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/gui/Skin.h"

namespace talvo::kiln {

namespace impl {

// Serves every edit box: the framework reports by widget id.
class EBListener : public Kiln::EditListener {
 public:
  void OnEditText(int id, const std::wstring& text) override;
  bool AllowKey(int id, int key) override;
  bool AllowChar(int id, wchar_t c) override;
  bool AllowText(int id, const std::wstring& text) override;
};

}  // namespace impl

namespace {

struct EditRegistry {
  std::map<int, EditBox*> boxes;
  int counter = 0;
  impl::EBListener listener;
};

EditRegistry& registry() {
  static EditRegistry instance;
  return instance;
}

// Ids start at 1 and are never reused.
int next_id() { return ++registry().counter; }

}  // namespace

struct EditBox::Record {
  Record(EditBox* box, Kiln::WidgetContainer* container, std::string skin_path)
      : path(std::move(skin_path)), parent(container), owner(box) {}
  // Takes the box out of its container.
  ~Record() {
    if (parent && parent->HasChild(owner)) parent->RemoveChild(owner);
  }

  std::string path;
  std::shared_ptr<Kiln::Image> background_image;
  EnterCallback on_enter;
  ChangeCallback on_change;
  std::wstring last_text;
  CharFilter char_filter;
  Kiln::WidgetContainer* parent;
  EditBox* owner;
};

namespace impl {

void EBListener::OnEditText(int id, const std::wstring&) {
  EditBox* box = EditBox::find(id);
  if (!box || !box->record_->on_enter) return;
  // A copy: the callback may destroy the box.
  const EditBox::EnterCallback callback = box->record_->on_enter;
  const std::wstring text = box->text();
  callback(text);
}

bool EBListener::AllowKey(int id, int key) {
  EditBox* box = EditBox::find(id);
  return box && box->allow_key(key);
}

bool EBListener::AllowChar(int id, wchar_t c) {
  EditBox* box = EditBox::find(id);
  return box && box->allow_char(c);
}

bool EBListener::AllowText(int id, const std::wstring& text) {
  EditBox* box = EditBox::find(id);
  return box && box->allow_text(text);
}

}  // namespace impl

EditBox::EditBox(Kiln::WidgetContainer* parent)
    : Kiln::EditWidget(next_id(), &registry().listener),
      record_(std::make_unique<Record>(this, parent, std::string())) {
  registry().boxes[id] = this;
  if (parent) parent->AddChild(this);
}

EditBox::EditBox(Kiln::WidgetContainer* parent, const std::string& path)
    : Kiln::EditWidget(next_id(), &registry().listener),
      record_(std::make_unique<Record>(this, parent, path)) {
  registry().boxes[id] = this;
  try {
    load_from_skin(path);
  } catch (...) {
    registry().boxes.erase(id);
    throw;
  }
  if (parent) parent->AddChild(this);
}

EditBox::~EditBox() {
  registry().boxes.erase(id);
  record_.reset();
}

void EditBox::load_from_skin(const std::string& path) {
  Skin* s = skin();
  if (!s) throw std::logic_error("EditBox: no main skin for \"" + path + "\"");
  const math::Point2<int> at = s->position(path);
  const math::Dimensions2<int> size = s->dimensions(path);
  Resize(at.x, at.y, size.width, size.height);
  SetFont(s->find_font(path + "/font"));
  record_->background_image = s->find_image(path);
  SetColorAt(COLOR_BKG, Kiln::Color(0, 0, 0, 0));
  SetColorAt(COLOR_OUTLINE, Kiln::Color(0, 0, 0, 0));
  auto colour_from = [&](int entry, const std::string& node) {
    if (s->value_exist(path + node, "color")) SetColorAt(entry, s->color(path + node));
  };
  if (!record_->background_image) {
    colour_from(COLOR_BKG, "/background");
    colour_from(COLOR_OUTLINE, "/border");
  }
  colour_from(COLOR_TEXT, "/text");
  colour_from(COLOR_HILITE, "/hilite");
  colour_from(COLOR_HILITE_TEXT, "/hilite_text");
}

void EditBox::Update() {
  Kiln::EditWidget::Update();
  if (Kiln::EditWidget::text != record_->last_text) {
    record_->last_text = Kiln::EditWidget::text;
    if (record_->on_change) {
      ChangeCallback callback = record_->on_change;
      callback();
    }
  }
}

void EditBox::Draw(Kiln::Graphics* g) {
  if (record_->background_image) draw_shared_image(record_->background_image, g, 0, 0);
  Kiln::EditWidget::Draw(g);
}

void EditBox::OnKeyChar(wchar_t ch) { Kiln::EditWidget::OnKeyChar(ch); }

bool EditBox::allow_key(int) { return true; }

bool EditBox::allow_char(wchar_t ch) { return !record_->char_filter || record_->char_filter(ch); }

bool EditBox::allow_text(const std::wstring&) { return true; }

void EditBox::set_text(const std::wstring& text) { SetText(text, true); }
const std::wstring& EditBox::text() const { return Kiln::EditWidget::text; }
void EditBox::set_max_chars(int count) { maxChars = count; }
void EditBox::set_max_pixels(int pixels) { maxPixels = pixels; }
void EditBox::set_font(std::shared_ptr<Kiln::Font> font) { SetFont(std::move(font)); }
void EditBox::set_background_color(const Kiln::Color& color) { SetColorAt(COLOR_BKG, color); }
void EditBox::set_border_color(const Kiln::Color& color) { SetColorAt(COLOR_OUTLINE, color); }
void EditBox::set_text_color(const Kiln::Color& color) { SetColorAt(COLOR_TEXT, color); }
void EditBox::set_hilite_color(const Kiln::Color& color) { SetColorAt(COLOR_HILITE, color); }
void EditBox::set_hilite_text_color(const Kiln::Color& color) {
  SetColorAt(COLOR_HILITE_TEXT, color);
}
void EditBox::set_background_image(std::shared_ptr<Kiln::Image> image) {
  record_->background_image = std::move(image);
}
const std::shared_ptr<Kiln::Image>& EditBox::background_image() const {
  return record_->background_image;
}
const std::string& EditBox::path() const { return record_->path; }
void EditBox::set_enter_callback(EnterCallback callback) {
  record_->on_enter = std::move(callback);
}
void EditBox::set_change_callback(ChangeCallback callback) {
  record_->on_change = std::move(callback);
}
void EditBox::set_char_filter(CharFilter filter) { record_->char_filter = std::move(filter); }

EditBox* EditBox::find(int id) {
  const auto it = registry().boxes.find(id);
  return it == registry().boxes.end() ? nullptr : it->second;
}

Kiln::EditListener& EditBox::listener() { return registry().listener; }

}  // namespace talvo::kiln
