/*
 * Draws and edits rectangle holders on a full-screen widget laid over the application. Mouse and
 * key events reach the inner widget, which finds the holder under the pointer or asks the property
 * window for the selection, moves holders through their position, and tells the listeners. A move
 * is gathered step by step in one record, which enters the undo history when it ends with an
 * offset other than zero. Holders and listeners are raw pointers owned elsewhere, so a holder must
 * be removed before it is destroyed. The outer class owns the widget and adds it to, or takes it
 * from, the application's widget manager.
 */
#include "studio/kiln/properties/KilnVisualHoldersManager.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "studio/kiln/properties/SysFontCache.h"

namespace talvo::kiln {

namespace {

KilnVisualHoldersManager* editor_instance = nullptr;

constexpr int key_control = platform::VK_CONTROL;
// The Windows codes of the arrow keys follow one another as left, up, right, down, which the range
// test in OnKeyDown relies on.
constexpr int key_left = platform::VK_LEFT;
constexpr int key_up = platform::VK_LEFT + 1;
constexpr int key_right = platform::VK_LEFT + 2;
constexpr int key_down = platform::VK_LEFT + 3;
// Ctrl with a letter arrives as the letter's place in the alphabet, and Z is the 26th.
constexpr wchar_t ctrl_z = 26;
constexpr int arrow_cursor = 0;

using Holder = RectanglePropertyHolderBase;

}  // namespace

// A set of holders moved together by one offset.
struct HoldersMove {
  std::set<Holder*> holders;
  // The total offset of the move. While a grabbed holder is being dragged, the pair holds the
  // point of the press instead, and the release turns it into the offset.
  int dx = 0;
  int dy = 0;
};

namespace {

void fill_and_outline(Kiln::Graphics& g, int x, int y, int width, int height,
                      const Kiln::Color& fill, const Kiln::Color& outline) {
  // The caller's colour is put back at the end, so drawing one frame does not affect what is drawn
  // after it.
  const Kiln::Color saved = g.GetColor();
  g.SetColor(fill);
  g.FillRect(x, y, width, height);
  g.SetColor(outline);
  g.DrawRect(x, y, width, height);
  g.SetColor(saved);
}

void fill_background(Kiln::Graphics& g, int x, int y, int width, int height) {
  const Kiln::Color saved = g.GetColor();
  g.SetColor(Kiln::Color(0, 0, 0, 180));
  g.FillRect(x, y, width, height);
  g.SetColor(saved);
}

// Each byte becomes one wide character; nothing is decoded.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

// The widget behind the editor, holding all of its state. It takes part in drawing and input only
// between show() and hide(), but holders and listeners can be added at other times too.
class KilnVisualHoldersManager::Impl : public Kiln::Widget {
 public:
  // Stacking order: the back of the list is on top and is hit first.
  std::list<Holder*> holders;
  std::map<Holder*, std::set<KilnVisualHoldersEventListener*>> listeners;
  bool shown = false;
  // Kept so that a listener added while Ctrl is down can be told at once.
  bool control_down = false;
  bool saved_custom_cursors = false;
  // How many times the pointer was shown on opening, so that closing can hide it just as often.
  int saved_cursor_shows = 0;
  int saved_cursor = 0;
  int mouse_x = 0;
  int mouse_y = 0;
  Holder* grabbed = nullptr;
  Holder* hovered = nullptr;
  // The pointer position that the last drag step was measured from, not the point of the press.
  int drag_x = 0;
  int drag_y = 0;
  // Both histories have their newest entry at the back.
  std::list<HoldersMove> undo;
  std::list<HoldersMove> redo;
  // Null while no move is being recorded.
  std::unique_ptr<HoldersMove> current_move;

  Holder* holder_at(int x, int y) const {
    for (auto it = holders.rbegin(); it != holders.rend(); ++it)
      if (contains(**it, x, y)) return *it;
    return nullptr;
  }

  static bool contains(Holder& holder, int x, int y) {
    if (!holder.visible_in_editor()) return false;
    const math::Point2<int> at = holder.absolute_position();
    const math::Dimensions2<int> size = holder.dimensions();
    // The right and bottom edges are outside: a holder at x 10 with width 50 covers 10 to 59. A
    // holder with no width or height is never hit.
    return at.x <= x && x < at.x + size.width && at.y <= y && y < at.y + size.height;
  }

  // The holders of the property window's selected sets, set by set.
  std::vector<Holder*> selected() const {
    // The order matters, because align() takes the first entry as its reference. Holders are
    // matched by the identity of their property set, so two holders on the same set are both
    // selected with it.
    std::vector<Holder*> result;
    std::vector<properties::Properties*> sets;
    PropertyWnd::instance()->selection(sets);
    for (properties::Properties* set : sets)
      for (Holder* holder : holders)
        if (holder->properties() == set) result.push_back(holder);
    return result;
  }

  template <class F>
  void each_listener(const std::vector<Holder*>& of, F f) {
    for (Holder* holder : of) {
      // A lookup that does not insert, so holders without listeners leave no empty entries.
      auto found = listeners.find(holder);
      if (found == listeners.end()) continue;
      for (KilnVisualHoldersEventListener* listener : found->second) f(holder, listener);
    }
  }
  template <class F>
  void every_listener(F f) {
    // A listener registered for three holders is called three times.
    for (auto& [holder, set] : listeners)
      for (KilnVisualHoldersEventListener* listener : set) f(listener);
  }

  bool shift_held() const { return key_held(platform::VK_SHIFT); }
  bool ctrl_held() const { return key_held(key_control); }
  bool key_held(int key) const {
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app && app->mWidgetManager && app->mWidgetManager->keyDown[key];
  }

  static void move_by(Holder* holder, int dx, int dy) {
    // Works on the stored position, while drawing and hit tests use the absolute one.
    const math::Point2<int> at = holder->position();
    holder->set_position({at.x + dx, at.y + dy});
  }

  bool registered(Holder* holder) const {
    return std::find(holders.begin(), holders.end(), holder) != holders.end();
  }

  // Starts a move of the selection when none is being recorded.
  void record_selection(const std::vector<Holder*>& selection) {
    // Later steps join the move already under way, whose holders stay those of its first step.
    if (current_move) return;
    current_move = std::make_unique<HoldersMove>();
    current_move->holders.insert(selection.begin(), selection.end());
  }

  // Ends the recorded move: one that moved enters the undo history.
  void finish_move() {
    if (current_move && (current_move->dx != 0 || current_move->dy != 0)) {
      undo.push_back(*current_move);
      // A new move makes the undone ones meaningless, so they can no longer be redone.
      redo.clear();
    }
    current_move.reset();
  }

  // Clears every place where the raw pointer is kept apart from the holder list itself, which
  // remove_holder handles.
  void forget(Holder* holder) {
    if (hovered == holder) hovered = nullptr;
    if (grabbed == holder) grabbed = nullptr;
    for (std::list<HoldersMove>* history : {&undo, &redo}) {
      for (auto it = history->begin(); it != history->end();) {
        it->holders.erase(holder);
        // A move left without holders is dropped, so that undo does not spend a step on nothing.
        it = it->holders.empty() ? history->erase(it) : std::next(it);
      }
    }
    if (current_move) current_move->holders.erase(holder);
    listeners.erase(holder);
  }

  void Draw(Kiln::Graphics* g) override {
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    const int screen_width = app ? app->GetWidth() : width;
    const int screen_height = app ? app->GetHeight() : height;
    // The selection is painted first, so that the frame of the grabbed or hovered holder lies over
    // it.
    for (Holder* holder : selected()) {
      const math::Point2<int> at = holder->absolute_position();
      const math::Dimensions2<int> size = holder->dimensions();
      fill_and_outline(*g, at.x, at.y, size.width - 1, size.height - 1,
                       Kiln::Color(155, 155, 255, 25), Kiln::Color(0, 0, 255));
    }
    // During a drag the grabbed holder keeps the frame, even when the pointer is over another one.
    Holder* framed = grabbed ? grabbed : hovered;
    if (!framed) return;
    const math::Point2<int> at = framed->absolute_position();
    const math::Dimensions2<int> size = framed->dimensions();
    fill_and_outline(*g, at.x, at.y, size.width - 1, size.height - 1,
                     grabbed ? Kiln::Color(255, 255, 155, 25) : Kiln::Color(255, 255, 255, 25),
                     Kiln::Color(255, 0, 0, 255));
    draw_holder_labels(*g, at, size, framed->id(), screen_width, screen_height);
  }

  void OnMouseMove(int x, int y) override {
    mouse_x = x;
    mouse_y = y;
    hovered = holder_at(x, y);
  }

  void OnMouseDown(int x, int y, int button, int) override {
    if (button == 0) {
      // A move still being recorded, such as a nudge whose key is down, has to end before a holder
      // can be grabbed.
      if (current_move) return;
      drag_x = x;
      drag_y = y;
      // With Shift down nothing new is grabbed, and the drag then moves the whole selection.
      if (!shift_held()) grabbed = holder_at(x, y);
      if (grabbed) {
        current_move = std::make_unique<HoldersMove>();
        current_move->holders.insert(grabbed);
        // The point of the press, which OnMouseUp subtracts from the point of release.
        current_move->dx = x;
        current_move->dy = y;
      }
    } else if (button == 1) {
      // The old selection is told before the window changes it, and the new one at the end of this
      // branch. A holder that stays selected therefore gets both calls.
      each_listener(selected(), [](Holder* holder, KilnVisualHoldersEventListener* listener) {
        listener->on_deselected(holder);
      });
      PropertyWnd* window = PropertyWnd::instance();
      if (Holder* holder = holder_at(x, y)) {
        if (ctrl_held()) {
          window->add_to_selection(holder->properties());
        } else {
          window->select(holder->properties());
          const Kiln::IntPoint absolute = GetAbsolutePosition();
          // Mapping the client area's corner gives its place on the screen. Added to the widget's
          // own offset and the pointer position, it puts the property window at the click. Without
          // a main window the corner stays at 0, 0.
          platform::point origin{0, 0};
          if (const Kiln::KilnAppBase* app = Kiln::GetKilnApp(); app && app->mMainWindow.load())
            platform::client_to_screen(app->mMainWindow.load(), origin);
          window->show_at(holder->properties(), x + absolute.x + origin.x,
                          y + absolute.y + origin.y);
        }
      } else {
        window->clear_selection();
      }
      each_listener(selected(), [](Holder* holder, KilnVisualHoldersEventListener* listener) {
        listener->on_selected(holder);
      });
    }
  }

  void OnMouseDrag(int x, int y) override {
    mouse_x = x;
    mouse_y = y;
    const bool shift = shift_held();
    if (grabbed && !shift) {
      // Each step moves by the distance since the previous event. Pressed at x 100 and dragged to
      // 103 and then 110, the holder moves by 3 and by 7, and a release at 110 records 110 - 100 =
      // 10.
      move_by(grabbed, x - drag_x, y - drag_y);
      drag_x = x;
      drag_y = y;
    } else if (shift) {
      const int dx = x - drag_x;
      const int dy = y - drag_y;
      drag_x = x;
      drag_y = y;
      if (dx == 0 && dy == 0) return;
      const std::vector<Holder*> selection = selected();
      if (grabbed || selection.empty()) return;
      for (Holder* holder : selection) move_by(holder, dx, dy);
      // Here the offset is summed up step by step. The release of the button does not end this
      // move; the next key release does, normally that of Shift.
      record_selection(selection);
      current_move->dx += dx;
      current_move->dy += dy;
    }
  }

  void OnMouseUp(int x, int y, int button, int) override {
    // Only the left button grabs, so only its release ends a grab.
    if (button != 0) return;
    if (current_move && grabbed) {
      current_move->dx = x - current_move->dx;
      current_move->dy = y - current_move->dy;
      finish_move();
    }
    grabbed = nullptr;
  }

  void OnMouseUpAt(int, int) override {}

  void OnMouseWheel(int delta) override {
    // Turning the wheel one way sends the topmost holder under the pointer to the bottom; the
    // other way brings the lowest one there to the top. Repeated turns thus go through all the
    // holders stacked at that point.
    if (delta > 0) {
      for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
        if (!contains(**it, mouse_x, mouse_y)) continue;
        Holder* holder = *it;
        // A reverse iterator's base is one element further on, so the base of the next one is the
        // element itself. The erase makes the loop's iterator unusable, hence the break.
        holders.erase(std::next(it).base());
        holders.push_front(holder);
        break;
      }
    } else if (delta < 0) {
      for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (!contains(**it, mouse_x, mouse_y)) continue;
        Holder* holder = *it;
        holders.erase(it);
        holders.push_back(holder);
        break;
      }
    }
    // The stacking changed without a mouse move, so the hovered holder is looked up again.
    hovered = holder_at(mouse_x, mouse_y);
  }

  void OnKeyDown(int key) override {
    if (key == key_control) {
      control_down = true;
      every_listener([](KilnVisualHoldersEventListener* l) { l->set_control_pressed(true); });
    }
    const bool shift = shift_held();
    // Sent on every key press, whichever key it was, and to the listeners of unselected holders
    // too.
    every_listener([shift](KilnVisualHoldersEventListener* l) { l->set_shift_pressed(shift); });
    const std::vector<Holder*> selection = selected();
    // Ctrl comes before Shift when both are down. With neither, an arrow key moves nothing here
    // and is only passed on to the listeners.
    if (key >= key_left && key <= key_down && !grabbed && !selection.empty()) {
      if (ctrl_held())
        align(selection, key);
      else if (shift)
        nudge(selection, key);
    }
    each_listener(selection, [key](Holder* holder, KilnVisualHoldersEventListener* listener) {
      listener->on_key_down(holder, key);
    });
  }

  void align(const std::vector<Holder*>& selection, int key) {
    Holder* reference = selection.front();
    const math::Point2<int> ref_at = reference->position();
    const math::Dimensions2<int> ref_size = reference->dimensions();
    for (Holder* holder : selection) {
      if (holder == reference) continue;
      math::Point2<int> at = holder->position();
      const math::Dimensions2<int> size = holder->dimensions();
      if (key == key_left) at.x = ref_at.x;
      if (key == key_up) at.y = ref_at.y;
      // Lines up the right edges: with a reference at x 100 and width 50, a holder of width 20
      // goes to 130, so both end at 150.
      if (key == key_right) at.x = ref_at.x + ref_size.width - size.width;
      if (key == key_down) at.y = ref_at.y + ref_size.height - size.height;
      holder->set_position(at);
    }
    // An alignment is recorded as a move of no offset, so it never enters
    // the undo history.
    if (!current_move) current_move = std::make_unique<HoldersMove>();
  }

  // One pixel for each key press event. Repeats while the key is held add up in one record, so
  // five steps to the right become a single undo entry of 5, 0.
  void nudge(const std::vector<Holder*>& selection, int key) {
    const int dx = key == key_left ? -1 : key == key_right ? 1 : 0;
    const int dy = key == key_up ? -1 : key == key_down ? 1 : 0;
    for (Holder* holder : selection) move_by(holder, dx, dy);
    record_selection(selection);
    current_move->dx += dx;
    current_move->dy += dy;
  }

  void OnKeyUp(int key) override {
    // The release of any key ends a nudge or a Shift drag. A grab is left alone, because its
    // record still holds the point of the press.
    if (!grabbed && current_move) finish_move();
    if (key == key_control) {
      control_down = false;
      every_listener([](KilnVisualHoldersEventListener* l) { l->set_control_pressed(false); });
    }
  }

  void OnKeyChar(wchar_t character) override {
    if (character == ctrl_z) {
      // Ctrl+Z undoes and, with Shift, redoes. The entry keeps its original offset in both
      // histories and only the sign differs: a move by 5, 0 is undone with -5, 0 and redone with
      // 5, 0.
      std::list<HoldersMove>& from = shift_held() ? redo : undo;
      std::list<HoldersMove>& to = shift_held() ? undo : redo;
      const int sign = shift_held() ? 1 : -1;
      if (!from.empty()) {
        // A copy, since the original is removed from its list below.
        const HoldersMove entry = from.back();
        for (Holder* holder : entry.holders)
          if (registered(holder)) move_by(holder, sign * entry.dx, sign * entry.dy);
        to.push_back(entry);
        from.pop_back();
      }
    }
    each_listener(selected(), [character](Holder* holder, KilnVisualHoldersEventListener* l) {
      l->on_key_char(holder, character);
    });
  }

  void on_shown() {
    each_listener(selected(), [](Holder* holder, KilnVisualHoldersEventListener* listener) {
      listener->on_selected(holder);
    });
    Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app) return;
    // Saved before the editor puts in its own cursor, so that on_hidden can restore them.
    saved_cursor = app->mCursorNum;
    saved_custom_cursors = app->mCustomCursorsEnabled;
    saved_cursor_shows = 0;
    app->mCursorNum = arrow_cursor;
    app->mCustomCursorsEnabled = false;
    app->ApplyCursor();
    // The display counter shows the pointer from 0 up.
    while (platform::show_cursor(true) < 0 && saved_cursor_shows < 64) ++saved_cursor_shows;
    // The call that ended the loop raised the counter too. From -3 the calls return -2, -1 and 0;
    // the loop counts two of them and this adds the third.
    ++saved_cursor_shows;
  }

  void on_hidden() {
    if (Kiln::KilnAppBase* app = Kiln::GetKilnApp()) {
      for (; saved_cursor_shows > 0; --saved_cursor_shows) platform::show_cursor(false);
      app->mCursorNum = saved_cursor;
      app->mCustomCursorsEnabled = saved_custom_cursors;
      app->ApplyCursor();
    }
    each_listener(selected(), [](Holder* holder, KilnVisualHoldersEventListener* listener) {
      listener->on_deselected(holder);
    });
    // The histories last for one showing of the editor.
    undo.clear();
    redo.clear();
  }
};

// Draws three captions: the position above the top left corner, the last part of the id centred
// over the holder, and the size at the bottom right. Each moves inside the rectangle when there is
// no room for it outside.
void draw_holder_labels(Kiln::Graphics& g, const math::Point2<int>& position,
                        const math::Dimensions2<int>& dimensions, const std::string& id,
                        int screen_width, int screen_height) {
  std::shared_ptr<Kiln::SysFont> font = SysFontCache::get("Courier New", 8);
  if (!font) return;
  const int H = font->GetHeight();
  const int A = font->GetAscent();
  const Kiln::IntRect clip(0, 0, screen_width, screen_height);
  const Kiln::Color white(255, 255, 255, 255);
  const int P_x = position.x;
  const int P_y = position.y;

  // Position label.
  const std::wstring position_text = wide(std::to_string(P_x) + "; " + std::to_string(P_y));
  int W = font->StringWidth(position_text);
  // With a font height of 12, a holder at y 14 still has its label above, starting at 0, while one
  // at y 13 gets it inside.
  const bool above = P_y - H - 2 >= 0;
  int bg_x = above ? P_x : P_x + 1;
  int bg_y = above ? P_y - H - 2 : P_y + 1;
  const int text_y = above ? P_y - 4 : P_y + A + 2;
  fill_background(g, bg_x, bg_y, W + 4, H + 2);
  font->DrawString(g, bg_x + 2, text_y, position_text, white, clip);
  // The right end of the position label, which the name label must not run into.
  const int R1 = bg_x + W + 4;

  // Name label.
  const std::size_t slash = id.rfind('/');
  const std::string name = slash == std::string::npos ? id : id.substr(slash + 1);
  if (!name.empty()) {
    const std::wstring name_text = wide(name);
    W = font->StringWidth(name_text);
    bg_x = P_x + (dimensions.width - W) / 2;
    bg_y = P_y - H - 2;
    if (bg_y < 0) {
      bg_y = P_y + 1;
      ++bg_x;
    }
    // On a narrow holder the centred name would cover the position, so it is pushed to the right
    // of it.
    if (bg_x <= R1) bg_x = R1 + 1;
    fill_background(g, bg_x, bg_y, W + 4, H + 2);
    font->DrawString(g, bg_x + 2, text_y, name_text, white, clip);
  }

  // Size label.
  const std::wstring size_text =
      wide(std::to_string(dimensions.width) + " x " + std::to_string(dimensions.height));
  W = font->StringWidth(size_text);
  const int right = P_x + dimensions.width;
  const int bottom = P_y + dimensions.height;
  // The label needs the font height and two more pixels below the holder; if the screen ends
  // before that, it goes above the bottom edge.
  if (bottom + H + 2 > screen_height) {
    fill_background(g, right - W - 5, bottom - H - 3, W + 4, H + 2);
    font->DrawString(g, right - W - 3, bottom - 3, size_text, white, clip);
  } else {
    fill_background(g, right - W - 4, bottom, W + 4, H + 2);
    font->DrawString(g, right - W - 3, bottom + A + 1, size_text, white, clip);
  }
}

KilnVisualHoldersManager::KilnVisualHoldersManager() : impl_(std::make_unique<Impl>()) {}

KilnVisualHoldersManager::~KilnVisualHoldersManager() {
  // The widget manager holds a plain pointer to the widget, so it has to let go before the widget
  // is freed.
  if (impl_->shown && impl_->manager) impl_->manager->RemoveChild(impl_.get());
  if (editor_instance == this) editor_instance = nullptr;
}

KilnVisualHoldersManager* KilnVisualHoldersManager::instance() { return editor_instance; }

void KilnVisualHoldersManager::set_instance(KilnVisualHoldersManager* editor) {
  editor_instance = editor;
}

bool KilnVisualHoldersManager::is_shown() { return editor_instance && editor_instance->visible(); }

bool KilnVisualHoldersManager::visible() const { return impl_->shown; }

void KilnVisualHoldersManager::show() {
  if (impl_->shown) return;
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  // Without an application the editor stays hidden, and a later call can still show it.
  if (!app || !app->mWidgetManager) return;
  impl_->Resize(0, 0, app->GetWidth(), app->GetHeight());
  app->mWidgetManager->AddChild(impl_.get());
  impl_->shown = true;
  // Key events go to the focused widget, so the editor needs the focus for its shortcuts.
  app->mWidgetManager->SetFocusTo(impl_.get());
  impl_->on_shown();
}

void KilnVisualHoldersManager::hide() {
  if (!impl_->shown) return;
  if (impl_->manager) impl_->manager->RemoveChild(impl_.get());
  impl_->shown = false;
  impl_->on_hidden();
}

void KilnVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
  // Adding a holder again moves it to the top, but also drops its listeners and its part in the
  // undo history.
  remove_holder(holder);
  impl_->holders.push_back(holder);
}

void KilnVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
  // Returns before forgetting anything, so listeners attached ahead of add_holder survive that
  // call.
  if (!impl_->registered(holder)) return;
  impl_->forget(holder);
  impl_->holders.remove(holder);
}

const std::list<RectanglePropertyHolderBase*>& KilnVisualHoldersManager::holders() const {
  return impl_->holders;
}

void KilnVisualHoldersManager::add_listener(RectanglePropertyHolderBase* holder,
                                            KilnVisualHoldersEventListener* listener) {
  // The listener may have missed the key press, so it starts from the current state of Ctrl.
  listener->set_control_pressed(impl_->control_down);
  impl_->listeners[holder].insert(listener);
}

RectanglePropertyHolderBase* KilnVisualHoldersManager::holder_at(int x, int y) const {
  return impl_->holder_at(x, y);
}

RectanglePropertyHolderBase* KilnVisualHoldersManager::hovered() const { return impl_->hovered; }
RectanglePropertyHolderBase* KilnVisualHoldersManager::grabbed() const { return impl_->grabbed; }
std::size_t KilnVisualHoldersManager::undo_count() const { return impl_->undo.size(); }
std::size_t KilnVisualHoldersManager::redo_count() const { return impl_->redo.size(); }
// The editor keeps ownership; the pointer is valid only as long as the editor is.
Kiln::Widget* KilnVisualHoldersManager::widget() const { return impl_.get(); }

}  // namespace talvo::kiln
