#pragma once

// The single-line text input of the GUI layer: the framework's edit widget,
// read from the skin with a background picture and skin colours, with
// callbacks when the text is entered (Enter) and when it changed, and a
// filter of typed characters. One listener serves every edit box and finds
// the box by its widget id. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "framework/core/widgets/EditWidget.h"

namespace Kiln {
class Font;
class Graphics;
class Image;
class WidgetContainer;
}  // namespace Kiln

namespace talvo::kiln {

namespace impl {
class EBListener;
}

class EditBox : public Kiln::EditWidget {
 public:
  using EnterCallback = std::function<void(const std::wstring&)>;
  using ChangeCallback = std::function<void()>;
  using CharFilter = std::function<bool(wchar_t)>;

  // Registers the box under a new id and adds it to the parent (which may
  // be null).
  explicit EditBox(Kiln::WidgetContainer* parent);
  // The same, placed, coloured and given its font and background by the
  // skin path. Throws std::logic_error without a main skin.
  EditBox(Kiln::WidgetContainer* parent, const std::string& path);
  ~EditBox() override;

  // The framework's update, then the change callback when the text differs
  // from the one seen at the last update.
  void Update() override;
  // The background picture at (0, 0) under the edit widget.
  void Draw(Kiln::Graphics* g) override;
  void OnKeyChar(wchar_t ch) override;

  virtual bool allow_key(int key);
  // The character filter's answer; true without a filter.
  virtual bool allow_char(wchar_t ch);
  virtual bool allow_text(const std::wstring& text);

  void set_text(const std::wstring& text);
  const std::wstring& text() const;
  // -1 means no limit.
  void set_max_chars(int count);
  void set_max_pixels(int pixels);
  void set_font(std::shared_ptr<Kiln::Font> font);
  void set_background_color(const Kiln::Color& color);
  void set_border_color(const Kiln::Color& color);
  void set_text_color(const Kiln::Color& color);
  void set_hilite_color(const Kiln::Color& color);
  void set_hilite_text_color(const Kiln::Color& color);
  void set_background_image(std::shared_ptr<Kiln::Image> image);
  const std::shared_ptr<Kiln::Image>& background_image() const;
  const std::string& path() const;

  void set_enter_callback(EnterCallback callback);
  void set_change_callback(ChangeCallback callback);
  void set_char_filter(CharFilter filter);

  // The box registered under the id, or null.
  static EditBox* find(int id);
  // The listener every edit box reports to.
  static Kiln::EditListener& listener();

 private:
  friend class impl::EBListener;
  struct Record;
  void load_from_skin(const std::string& path);

  std::unique_ptr<Record> record_;
};

}  // namespace talvo::kiln
