#include "studio/kiln_gui/controls/EditorSelecters.h"

#include <stdexcept>

#include "framework/core/app/App.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "platform/win/win_window.h"
#include "studio/kiln/Paths.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Text.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln {

namespace {

constexpr int escape_key = 27;

Skin& main_skin() {
  Skin* s = skin();
  if (!s) throw std::logic_error("SkinTextPropertyValueSelecter: no main skin");
  return *s;
}

}  // namespace

// Skin texts ----------------------------------------------------------------

std::shared_ptr<SkinTextPropertyValueSelecter> SkinTextPropertyValueSelecter::create(
    Callback callback) {
  return std::make_shared<SkinTextPropertyValueSelecter>(std::move(callback));
}

SkinTextPropertyValueSelecter::SkinTextPropertyValueSelecter(Callback callback)
    : callback_(std::move(callback)) {}

const char* SkinTextPropertyValueSelecter::text(const std::string& path) {
  current_ = to_narrow_string(main_skin().text(path));
  return current_.c_str();
}

void SkinTextPropertyValueSelecter::set_text(const std::string& path, const std::string& text,
                                             bool keep_document) {
  std::wstring wide = to_wstring(text);
  for (auto at = wide.find(L"\r\n"); at != std::wstring::npos; at = wide.find(L"\r\n", at + 2))
    wide.replace(at, 2, L"\\n");
  if (!keep_document) {
    Skin& s = main_skin();
    s.write_text(path, wide);
    s.save_document();
  }
  if (callback_) callback_(wide);
}

// Positions on the window ---------------------------------------------------

PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::ObjectSelecterControl(
    const std::string& value_text, Origin origin_function, const std::string& property_path,
    bool use_common_manager)
    : origin(std::move(origin_function)) {
  if (!parse_int_pair(value_text, initial)) initial = {0, 0};
  cursor = initial;
  if (!property_path.empty())
    property_holder = std::make_shared<KilnPropertyHolder>(property_path, use_common_manager);
}

PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::~ObjectSelecterControl() = default;

math::Point2<int> PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::origin_point()
    const {
  return origin ? origin() : math::Point2<int>{0, 0};
}

EventFilterResult PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::filter_event(
    const events::Event&) {
  EventFilterResult result;
  result.set();
  return result;
}

EventProcessResult PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::process_event(
    const events::Event& event) {
  EventProcessResult result;
  result.set();
  const math::Point2<int> o = origin_point();
  if (const auto* moved = dynamic_cast<const PositionEvent*>(&event)) {
    cursor = moved->position();
    if (property_holder) {
      const std::string text = int_pair_text(math::Point2<int>{cursor.x - o.x, cursor.y - o.y});
      if (properties::Property* position = property_holder->find_or_add_property("position", text))
        position->set_value(text);
    }
  } else if (dynamic_cast<const SelectPressEvent*>(&event)) {
    value = int_pair_text(math::Point2<int>{cursor.x - o.x, cursor.y - o.y});
    selected = true;
  } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
    if (key->key() == escape_key) cancelled = true;
  }
  return result;
}

void PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::on_draw(Kiln::Graphics* g) {
  if (!g) return;
  const Kiln::Color saved = g->GetColor();
  const math::Dimensions2<int> size = dimensions();
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  const int app_width = app ? app->GetWidth() : size.width;
  const int app_height = app ? app->GetHeight() : size.height;
  const Kiln::IntRect clip(0, 0, app_width, app_height);
  const Kiln::Color black(0, 0, 0, 255);

  const std::shared_ptr<Kiln::SysFont> font = SysFontCache::get("Courier New", 12);
  const math::Point2<int> o = origin_point();
  const std::wstring label =
      to_wstring(int_pair_text(math::Point2<int>{cursor.x - o.x, cursor.y - o.y}));
  const int label_width = font->StringWidth(label);
  const int font_height = font->GetHeight();
  const int ascent = font->GetAscent();
  int x = std::max(cursor.x - label_width / 2, 0);
  int y = cursor.y - 10;
  if (cursor.y - 10 - ascent < 0) y = cursor.y + ascent + 10;
  if (x + label_width > app_width) x = app_width - label_width;

  g->SetColor(Kiln::Color(255, 255, 255, 100));
  g->FillRect(0, 0, size.width, size.height);
  const std::wstring caption = L"Select Position Mode";
  font->DrawString(*g, (size.width - font->StringWidth(caption)) / 2,
                   (size.height - font_height) / 2, caption, black, clip);
  g->SetColor(Kiln::Color(255, 255, 255, 255));
  g->FillRect(x, y - ascent, label_width, font_height);
  font->DrawString(*g, x, y, label, black, clip);

  if (Kiln::ImageGraphics* lines = Kiln::ImageGraphics::Of(g)) {
    auto cross = [lines](const math::Point2<int>& p, const Kiln::Color& colour) {
      lines->SetColor(colour);
      lines->DrawLine(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
      lines->DrawLine(p.x + 5, p.y - 5, p.x - 5, p.y + 5);
    };
    cross({initial.x + o.x, initial.y + o.y}, black);
    cross(cursor, Kiln::Color(255, 0, 0, 255));
  }
  g->SetColor(saved);
}

std::shared_ptr<PositionOnWindowPropertyValueSelecter>
PositionOnWindowPropertyValueSelecter::create(Origin origin, const std::string& property_path,
                                              bool use_common_manager) {
  return std::make_shared<PositionOnWindowPropertyValueSelecter>(
      std::move(origin), math::Point2<int>{0, 0}, property_path, use_common_manager);
}

std::shared_ptr<PositionOnWindowPropertyValueSelecter>
PositionOnWindowPropertyValueSelecter::create_at(const math::Point2<int>& origin,
                                                 const std::string& property_path,
                                                 bool use_common_manager) {
  return std::make_shared<PositionOnWindowPropertyValueSelecter>(Origin(), origin, property_path,
                                                                 use_common_manager);
}

PositionOnWindowPropertyValueSelecter::PositionOnWindowPropertyValueSelecter(
    Origin origin, const math::Point2<int>& origin_point, const std::string& property_path,
    bool use_common_manager)
    : origin_point_(origin_point),
      origin_(std::move(origin)),
      property_path_(property_path),
      use_common_manager_(use_common_manager) {}

PositionOnWindowPropertyValueSelecter::~PositionOnWindowPropertyValueSelecter() { end_selection(); }

void PositionOnWindowPropertyValueSelecter::start_selection(const std::string& value) {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app || !app->mWidgetManager)
    throw std::logic_error("PositionOnWindowPropertyValueSelecter: no application window");
  // A selection still running ends first, so that its control leaves the
  // window.
  end_selection();
  if (!origin_) origin_ = [point = origin_point_] { return point; };
  control_ =
      std::make_shared<ObjectSelecterControl>(value, origin_, property_path_, use_common_manager_);
  control_->widget()->Resize(0, 0, app->GetWidth(), app->GetHeight());
  app->mWidgetManager->AddChild(control_->widget());
  app->mWidgetManager->MoveToTop(control_->widget());
  saved_custom_cursors_ = app->mCustomCursorsEnabled;
  app->mCursorNum = 0;
  app->mCustomCursorsEnabled = false;
  app->ApplyCursor();
}

void PositionOnWindowPropertyValueSelecter::end_selection() {
  if (!control_) return;
  control_->detach();
  control_.reset();
  if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
    app->mCustomCursorsEnabled = saved_custom_cursors_;
    app->ApplyCursor();
  }
}

bool PositionOnWindowPropertyValueSelecter::selected() { return control_ && control_->selected; }

std::string PositionOnWindowPropertyValueSelecter::selected_value() {
  return control_ ? control_->value : std::string();
}

bool PositionOnWindowPropertyValueSelecter::cancelled() {
  if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp()) platform::set_focus(app->mMainWindow);
  return !control_ || control_->cancelled;
}

}  // namespace talvo::kiln
