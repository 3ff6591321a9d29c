// The designer's crop and glue tools and the safe rewriting of their pictures.

#include "game/engine/developer/SceneLayoutTools.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageDecoders.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/world/common/InterfaceHelpers.h"
#include "game/world/objects/LampSceneObjects.h"
#include "game/world/renderables/InputMasks.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KelvaneScene.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/ValueText.h"
#include "studio/kiln_game/ImageHelpers.h"
#include "talvo/Log.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

namespace fs = std::filesystem;
using talvo::properties::Properties;
using Objects = std::vector<std::shared_ptr<logic::BaseSceneObject>>;

// Edits a scene's layout in two ways: cropping cuts pictures to the screen, and gluing paints runs
// of neighbouring image objects into one picture. Both first collect the scene's renderable
// objects and record what should change in a LayoutChanges, without touching files or settings. A
// single commit at the end then puts the pictures in place, and only after that changes settings
// and deletes old files. Gluing also reorders the objects by depth beforehand so that longer runs
// form, and renumbers the depth levels afterwards. The picture writer held here is shared by the
// whole program and can be replaced through the testing hook.
testing::PictureWriter& picture_writer()
{
    static testing::PictureWriter writer;
    return writer;
}

bool write_picture(const std::string& path, Kiln::Image* picture)
{
    // An empty writer counts as false, so the PNG saver is used unless a replacement is installed.
    if (const testing::PictureWriter& writer = picture_writer())
        return writer(path, picture);
    return save_image_as_png(path, picture);
}

// An empty path, a folder or a path that cannot be queried all count as no file.
bool file_exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The written file reads back as a picture of the expected size.
bool picture_file_matches(const std::string& path, const Kiln::Image& picture)
{
    // The PNG decoder is used whichever writer ran, so a replacement writer must leave a readable
    // PNG as well. Only the size is compared, not the pixels.
    const std::unique_ptr<ImageLib::Image> read = ImageLib::DecodePngFile(path);
    return read && read->Bits() && read->mWidth == picture.GetWidth() && read->mHeight == picture.GetHeight();
}

// The picture files and settings one use of a tool changes, held until
// every new picture is safely in place.
class LayoutChanges {
public:
    // Keeps one entry per path; the last picture wins. commit relies on this: two entries for one
    // path would share one ".new" file, and the second rename would find it gone.
    void write(const std::string& path, std::shared_ptr<Kiln::Image> picture)
    {
        for (Write& entry : writes_)
            if (entry.path == path) {
                entry.picture = std::move(picture);
                return;
            }
        writes_.push_back({path, std::move(picture)});
    }
    // The path is only noted here. commit skips it when the same path is also written, so a caller
    // may list a file that it replaces.
    void remove_file(const std::string& path) { deletes_.push_back(path); }
    // The holder's own setting of the name, when it has one.
    void set(talvo::properties::PropertyHolder* holder, const std::string& name, const std::string& value)
    {
        // A null holder, or a name the set does not hold itself, is passed over without a word, so
        // the tools change existing settings and do not add new ones.
        Properties* set = holder ? holder->properties() : nullptr;
        if (set && set->own_property(name))
            settings_.push_back({set, name, value});
    }
    // Only the pointer is kept, so the set must live until commit. Settings recorded for the same
    // set are dropped there, whichever was recorded first.
    void remove_set(Properties* set)
    {
        if (set)
            removed_.insert(set);
    }
    bool removing(const Properties* set) const { return removed_.count(const_cast<Properties*>(set)) != 0; }
    // Steps run in the order given, after the settings have changed, and not at all when commit
    // throws.
    void then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Looks at the pictures alone: recorded settings without a picture still count as empty.
    bool empty() const { return writes_.empty(); }

    // Writes, checks and renames the pictures into place, then changes the
    // settings and deletes the old files; throws LayoutWriteError with
    // nothing changed when a picture cannot be put in place.
    void commit()
    {
        // Works in stages so that the step most likely to fail comes first: all pictures are
        // written and checked under ".new" names, then renamed into place, and only then do
        // settings, steps and deletions follow.
        std::vector<std::string> temporaries;
        const auto drop_temporaries = [&] {
            std::error_code error;
            for (const std::string& path : temporaries)
                fs::remove(path, error);
        };
        for (const Write& entry : writes_) {
            // Listed before the writing starts, so that a half-written file is dropped too when
            // the writer fails.
            temporaries.push_back(entry.path + ".new");
            if (!write_picture(temporaries.back(), entry.picture.get()) ||
                !picture_file_matches(temporaries.back(), *entry.picture)) {
                drop_temporaries();
                throw LayoutWriteError(entry.path);
            }
        }
        struct Placed {
            std::string path;
            // True when the former picture waits under ".old", to be renamed back on failure or
            // deleted at the end.
            bool kept_old;
        };
        std::vector<Placed> placed;
        // The old picture is moved aside before the new one takes its name. Both names lie in the
        // same folder, so the renames need no copying between file systems.
        for (std::size_t i = 0; i < writes_.size(); ++i) {
            const std::string& path = writes_[i].path;
            std::error_code error;
            const bool had_old = file_exists(path);
            if (had_old)
                fs::rename(path, path + ".old", error);
            if (!error)
                fs::rename(temporaries[i], path, error);
            if (error) {
                if (had_old && file_exists(path + ".old")) {
                    std::error_code ignored;
                    fs::rename(path + ".old", path, ignored);
                }
                // Entries already in place are undone last to first: the new picture is removed
                // and the former one, if there was one, gets its name back. A path that had no
                // picture before ends without one.
                for (auto back = placed.rbegin(); back != placed.rend(); ++back) {
                    std::error_code ignored;
                    fs::remove(back->path, ignored);
                    if (back->kept_old)
                        fs::rename(back->path + ".old", back->path, ignored);
                }
                // Temporaries that were already renamed are no longer there; removing a missing
                // file is not an error for std::filesystem.
                drop_temporaries();
                throw LayoutWriteError(path);
            }
            placed.push_back({path, had_old});
        }
        // The property is looked up again by name at this point, and settings are applied in the
        // order recorded, so a later value for the same name replaces an earlier one.
        for (const Setting& setting : settings_)
            if (Properties* set = setting.set; !removing(set))
                if (talvo::properties::Property* property = set->own_property(setting.name))
                    property->set_value(setting.value);
        for (Properties* set : removed_)
            set->set_changed();
        for (const auto& step : steps_)
            step();
        // The new layout stands from here on, so a failure to delete a leftover file is ignored
        // rather than undone.
        std::error_code ignored;
        for (const Placed& entry : placed)
            if (entry.kept_old)
                fs::remove(entry.path + ".old", ignored);
        // Gluing lists the first object's own picture for deletion and also writes the glued
        // picture to that path; without this test the new picture would be deleted right after it
        // was put in place.
        for (const std::string& path : deletes_)
            if (std::none_of(writes_.begin(), writes_.end(), [&](const Write& w) { return w.path == path; }))
                fs::remove(path, ignored);
    }

private:
    struct Write {
        std::string path;
        std::shared_ptr<Kiln::Image> picture;
    };
    struct Setting {
        // Not owned; it has to stay valid from the recording call until commit.
        Properties* set;
        std::string name;
        std::string value;
    };
    std::vector<Write> writes_;
    std::vector<std::string> deletes_;
    std::vector<Setting> settings_;
    std::set<Properties*> removed_;
    std::vector<std::function<void()>> steps_;
};

// The source's pixel at (x, y) as 0xAARRGGBB.
std::uint32_t pixel_of(Kiln::Image& source, Kiln::MemoryImage* memory, int x, int y)
{
    // Rows lie one after another, so in a picture 100 wide the pixel (5, 2) is at index 205. No
    // range is checked: the callers clip their loops to the picture first.
    if (memory)
        return memory->GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(memory->GetWidth()) +
                                 static_cast<std::size_t>(x)];
    return source.ReadPixel(x, y).ToInt();
}

// Null when the picture is no memory image or has no bits; pixel_of then falls back to ReadPixel.
// Callers ask once per picture, which keeps the cast out of the pixel loops.
Kiln::MemoryImage* bits_of(Kiln::Image& picture)
{
    auto* memory = dynamic_cast<Kiln::MemoryImage*>(&picture);
    return memory && memory->GetBits() ? memory : nullptr;
}

// The source drawn over the canvas (width x height bits) with its top-left
// corner at (x, y), blending by the source's alpha.
void draw_over(std::vector<std::uint32_t>& canvas, int width, int height, Kiln::Image& source, int x, int y)
{
    Kiln::MemoryImage* memory = bits_of(source);
    const int source_width = source.GetWidth();
    const int source_height = source.GetHeight();
    // Starting at -x and -y skips what lies left of or above the canvas: with x = -3 the first
    // column read is 3, and it lands on canvas column 0. The second condition of each loop cuts
    // the right and bottom edges.
    for (int row = std::max(0, -y); row < source_height && row + y < height; ++row)
        for (int column = std::max(0, -x); column < source_width && column + x < width; ++column) {
            const std::uint32_t top = pixel_of(source, memory, column, row);
            const std::uint32_t top_alpha = top >> 24;
            if (top_alpha == 0)
                continue;
            std::uint32_t& under = canvas[static_cast<std::size_t>(row + y) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(column + x)];
            // An opaque pixel hides what is under it, so it is copied without the rounding of the
            // blend below.
            if (top_alpha == 255) {
                under = top;
                continue;
            }
            const std::uint32_t under_alpha = under >> 24;
            const std::uint32_t under_weight = under_alpha * (255 - top_alpha);
            // Both weights are kept multiplied by 255 to stay in whole numbers. Alpha 128 over an
            // opaque pixel gives 32640 + 32385 = 65025, which is 255 after the division. It cannot
            // be 0 here, since fully transparent pixels were skipped, so dividing by it is
            // allowed.
            const std::uint32_t alpha = top_alpha * 255 + under_weight; // times 255
            std::uint32_t result = ((alpha + 127) / 255) << 24;
            // Takes the three colour bytes in turn and divides by the combined alpha, because the
            // stored colours are not premultiplied. With the weights above, 200 over 100 gives
            // 150. The largest sum stays near 16.6 million, well within 32 bits.
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t a = (top >> shift) & 0xFFu;
                const std::uint32_t b = (under >> shift) & 0xFFu;
                result |= ((a * top_alpha * 255 + b * under_weight + alpha / 2) / alpha) << shift;
            }
            under = result;
        }
}

// With a width or height of 0 the picture is created but no bits are set.
std::shared_ptr<Kiln::MemoryImage> memory_picture(const std::vector<std::uint32_t>& bits, int width, int height)
{
    auto picture = std::make_shared<Kiln::MemoryImage>();
    picture->Create(width, height);
    if (width > 0 && height > 0)
        picture->SetBits(bits.data(), width, height);
    return picture;
}

// Throws std::logic_error when there is no application; the overloads that take a screen size do
// not need one.
ScreenRect application_screen()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    if (!app)
        throw std::logic_error("The layout tools need the application's screen size");
    return {app->GetWidth(), app->GetHeight()};
}

math::Point2<int> plus(Kiln::IntPoint a, math::Point2<int> b) { return {a.x + b.x, a.y + b.y}; }

// --- gluing -----------------------------------------------------------------------

struct PlacedItem {
    // Positions are in screen pixels. An item is either a picture with an optional shadow, or,
    // when box_only is set, just a box with no picture. The picture may also be missing without
    // box_only, which rules the object out for gluing.
    std::shared_ptr<Kiln::Image> picture;
    std::shared_ptr<Kiln::Image> shadow;
    math::Point2<int> position{0, 0};
    math::Point2<int> shadow_position{0, 0};
    bool box_only = false;
    int box_width = 0;
    int box_height = 0;
    // Not owned; the GlueEntry holding this item keeps the object alive.
    logic::BaseSceneObject* object = nullptr;
};

using AnimationBoxes = std::map<const logic::BaseSceneObject*, Rect>;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int round_away(float value) { return static_cast<int>(std::lround(value)); }

// The box the animation covers over its play time, sampled every 0.01 s;
// empty (all 0) when the play time is 0.
Rect animation_box(Animation3dSceneObjectRenderable& renderable)
{
    Rect box;
    const float play_time = renderable.play_time();
    const float was = renderable.time();
    bool first = true;
    // The time is computed from the step number rather than summed up, so rounding errors do not
    // grow. A play time of 0.025 is sampled at 0, 0.01 and 0.02; the end itself is not sampled.
    for (int step = 0; static_cast<float>(step) * 0.01f < play_time; ++step) {
        renderable.set_time(static_cast<float>(step) * 0.01f);
        const FloatRect at = renderable.bounding_box();
        const Rect rounded{round_away(at.left), round_away(at.top), round_away(at.right), round_away(at.bottom)};
        // The first sample replaces the box; joining it with the initial zeros would stretch the
        // box to the screen's corner.
        if (first) {
            box = rounded;
            first = false;
            continue;
        }
        box.left = std::min(box.left, rounded.left);
        box.top = std::min(box.top, rounded.top);
        box.right = std::max(box.right, rounded.right);
        box.bottom = std::max(box.bottom, rounded.bottom);
    }
    // Sampling moves the live renderable's clock, so the time it had is put back.
    renderable.set_time(was);
    return box;
}

// Picks what stands for the object, in a fixed order: a material's input mask, then a still image
// with its shadow, then the box of an animation. A material without a mask goes on to the later
// cases. When none fits, the item has only its object pointer.
PlacedItem make_placed_item(logic::BaseSceneObject& object, AnimationBoxes& boxes)
{
    PlacedItem item;
    item.object = &object;
    const auto* renderable_object = dynamic_cast<const RenderableSceneObjectFace*>(&object);
    if (!renderable_object)
        return item;
    const Kiln::IntPoint position = renderable_object->rounded_position();
    if (const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(&object); material && material->input_mask()) {
        std::shared_ptr<Kiln::Image> mask = material->input_mask();
        if (const auto* bits = dynamic_cast<const InputMaskImage*>(mask.get()))
            mask = bits->to_memory_image();
        item.picture = std::move(mask);
        item.position = plus(position, {material->mask_offset().x, material->mask_offset().y});
        return item;
    }
    const std::shared_ptr<SceneObjectRenderableInterface> renderable = renderable_object->renderable();
    if (auto* picture = dynamic_cast<SceneObjectRenderable*>(renderable.get()); picture && picture->image()) {
        item.picture = picture->image();
        item.position = {position.x, position.y};
        item.shadow = picture->shadow_image();
        item.shadow_position = plus(position, {picture->shadow_offset().x, picture->shadow_offset().y});
        return item;
    }
    if (auto* animated = dynamic_cast<Animation3dSceneObjectRenderable*>(renderable.get());
        animated && animated->animation()) {
        // Sampling steps through the whole play time, so the result is kept per object for the
        // length of one glue call.
        auto found = boxes.find(&object);
        if (found == boxes.end())
            found = boxes.emplace(&object, animation_box(*animated)).first;
        const Rect& box = found->second;
        // The sampled box is the animation's place on the screen.
        item.box_only = true;
        item.position = {box.left, box.top};
        item.box_width = box.right - box.left;
        item.box_height = box.bottom - box.top;
    }
    return item;
}

// Splits the value of each property, whatever its name, and takes each piece as a possible object
// name. This errs on the side of too many names: a value that merely equals an object's name also
// keeps that object from being glued. A manager that is not found adds nothing.
void add_referenced_names(std::set<std::string>& names, const std::string& manager_id)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(manager_id) : nullptr;
    if (!manager)
        return;
    std::vector<std::string> items;
    for (const auto& [id, set] : manager->sets())
        for (const auto& [name, property] : set->properties()) {
            talvo::kiln::split_list(items, property->value());
            names.insert(items.begin(), items.end());
        }
}

std::set<std::string> collect_referenced_names(const KelvaneScene& scene)
{
    std::set<std::string> names;
    add_referenced_names(names, scene.name());
    add_referenced_names(names, common_scene_name());
    return names;
}

// Accepts a shown image object with a real picture that no setting mentions. Gluing paints the
// object into another one, so a hidden object would become visible, and a name used elsewhere
// would lose its own object. The checks also establish that the object has a holder and a property
// set, which glue_run uses without asking again.
bool can_glue(const PlacedItem& item, const std::set<std::string>& referenced)
{
    const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(item.object);
    if (!object || !object->shown() || referenced.count(object->name()) || !item.picture || item.box_only)
        return false;
    if (dynamic_cast<const MaterialSceneObjectFace*>(item.object))
        return false;
    const talvo::properties::PropertyHolder* holder = object->prop_holder();
    Properties* set = holder ? holder->properties() : nullptr;
    const talvo::properties::Property* type = set ? set->property("object_type") : nullptr;
    return type && type->value() == "image";
}

// Opaque throughout, so that the whole box counts when it is compared with a picture. Negative
// sizes count as 0 for the buffer.
std::shared_ptr<Kiln::Image> black_box(int width, int height)
{
    return memory_picture(std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(width, 0)) *
                                                         static_cast<std::size_t>(std::max(height, 0)),
                                                     0xFF000000u),
                          width, height);
}

bool placed_items_overlap(const PlacedItem& a, const PlacedItem& b)
{
    // Two boxes need no pixels. Sharing an edge is not an overlap: a box from 0 to 10 and one
    // starting at 10 give 10 - 10 = 0, which is less than 1.
    if (a.box_only && b.box_only) {
        const int left = std::max(a.position.x, b.position.x);
        const int top = std::max(a.position.y, b.position.y);
        const int right = std::min(a.position.x + a.box_width, b.position.x + b.box_width);
        const int bottom = std::min(a.position.y + a.box_height, b.position.y + b.box_height);
        return right - left >= 1 && bottom - top >= 1;
    }
    const auto picture_of = [](const PlacedItem& item) {
        if (!item.box_only)
            return item.picture;
        // An empty box yields no picture, and the comparison below treats a missing picture as no
        // overlap.
        return item.box_width > 0 && item.box_height > 0 ? black_box(item.box_width, item.box_height) : nullptr;
    };
    const std::shared_ptr<Kiln::Image> a_picture = picture_of(a);
    const std::shared_ptr<Kiln::Image> b_picture = picture_of(b);
    const std::shared_ptr<Kiln::Image>& a_shadow = a.shadow;
    const std::shared_ptr<Kiln::Image>& b_shadow = b.shadow;
    const auto overlap = [](const std::shared_ptr<Kiln::Image>& x, math::Point2<int> x_at,
                            const std::shared_ptr<Kiln::Image>& y,
                            math::Point2<int> y_at) { return x && y && images_overlap(x.get(), x_at, y.get(), y_at, 1, 8); };
    // Shadows count like pictures, because swapping an object with a shadow it touches would
    // change what is seen on top.
    return overlap(a_picture, a.position, b_picture, b.position) ||
           overlap(a_shadow, a.shadow_position, b_picture, b.position) ||
           overlap(a_picture, a.position, b_shadow, b.shadow_position) ||
           overlap(a_shadow, a.shadow_position, b_shadow, b.shadow_position);
}

struct GlueEntry {
    std::shared_ptr<logic::BaseSceneObject> object;
    PlacedItem item;
    bool glueable = false;
};

// Sinks each glueable object below the non-glueable object before it
// when it overlaps nothing it passes, so runs grow and the scene looks the
// same.
void sink_glueable_objects(std::vector<GlueEntry>& list)
{
    // Handles one non-glueable object, the barrier, at a time. For a list N, A, B with A and B
    // glueable, A clear of N and B overlapping N, the result is A, N, B. Both groups keep their
    // inner order.
    for (std::size_t s = 0; s < list.size(); ++s) {
        if (list[s].glueable)
            continue;
        std::vector<GlueEntry> moved;
        std::vector<GlueEntry> stay;
        stay.push_back(std::move(list[s]));
        for (std::size_t p = s + 1; p < list.size(); ++p) {
            // The check runs against everything that stays, not just the barrier: a glueable
            // object that could not pass becomes an obstacle for those after it, or two
            // overlapping pictures would trade places.
            const bool free = list[p].glueable && std::none_of(stay.begin(), stay.end(), [&](const GlueEntry& barrier) {
                                  return placed_items_overlap(list[p].item, barrier.item);
                              });
            (free ? moved : stay).push_back(std::move(list[p]));
        }
        // The entries from s on have all been moved out, so the tail is dropped and rebuilt with
        // the passing objects in front.
        list.resize(s);
        for (GlueEntry& entry : moved)
            list.push_back(std::move(entry));
        for (GlueEntry& entry : stay)
            list.push_back(std::move(entry));
        // Lands on the barrier's new index; the loop's own increment then goes on to the entry
        // after it.
        s += moved.size();
    }
}

// Glues the run into its first object's picture file; false when the run
// is shorter than 2 or lies off the screen.
bool glue_run(const std::vector<GlueEntry*>& run, const ScreenRect& screen, LayoutChanges& changes)
{
    // The early returns here and below come before anything is recorded, so a refused run leaves
    // its objects and files as they were.
    if (run.size() < 2)
        return false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool first = true;
    const auto take = [&](const std::shared_ptr<Kiln::Image>& picture, math::Point2<int> at) {
        if (!picture)
            return;
        const int r = at.x + picture->GetWidth();
        const int b = at.y + picture->GetHeight();
        // The first picture sets the box, so that the initial zeros do not pull its corner to (0,
        // 0).
        left = first ? at.x : std::min(left, at.x);
        top = first ? at.y : std::min(top, at.y);
        right = first ? r : std::max(right, r);
        bottom = first ? b : std::max(bottom, b);
        first = false;
    };
    for (const GlueEntry* entry : run) {
        take(entry->item.picture, entry->item.position);
        take(entry->item.shadow, entry->item.shadow_position);
    }
    int width = right - left;
    int height = bottom - top;
    // Clips the joint box to the screen, right and bottom first. With left = -20, right = 900 and
    // a screen 800 wide, the width goes from 920 to 820 here, and to 800 once the 20 columns left
    // of the screen are taken off.
    if (left + width > screen.width)
        width = screen.width - left;
    if (top + height > screen.height)
        height = screen.height - top;
    const math::Point2<int> origin{std::max(left, 0), std::max(top, 0)};
    if (left < 0)
        width += left;
    if (top < 0)
        height += top;
    if (width <= 0 || height <= 0)
        return false;

    // Zero is fully transparent, so gaps between the pictures stay see-through.
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // The list runs from the lowest depth to the highest, and each shadow goes down before its own
    // picture, so later objects cover earlier ones.
    for (const GlueEntry* entry : run) {
        const PlacedItem& item = entry->item;
        if (item.shadow) {
            draw_over(canvas, width, height, *item.shadow, item.shadow_position.x - origin.x,
                      item.shadow_position.y - origin.y);
            changes.remove_file(object_shadow_image_path(*entry->object));
        }
        draw_over(canvas, width, height, *item.picture, item.position.x - origin.x, item.position.y - origin.y);
        changes.remove_file(object_image_path(*entry->object));
    }
    // The first object carries the glued picture: it gets the new corner and size, while the sets
    // of the others are marked for removal. The casts need no null check because only entries
    // accepted by can_glue get into a run.
    const auto* head = dynamic_cast<const RenderableSceneObjectFace*>(run.front()->object.get());
    changes.set(head->prop_holder(), "position", kiln::int_pair_text(math::Point2<int>{origin.x, origin.y}));
    changes.set(head->prop_holder(), "dimensions", kiln::int_pair_text(math::Point2<int>{width, height}));
    for (std::size_t i = 1; i < run.size(); ++i) {
        const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(run[i]->object.get());
        changes.remove_set(object->prop_holder()->properties());
    }
    changes.write(object_image_path(*run.front()->object), memory_picture(canvas, width, height));
    return true;
}

} // namespace

LayoutWriteError::LayoutWriteError(const std::string& path)
    : std::runtime_error("Could not write the picture " + path + "; no file or setting was changed"), path_(path)
{
}

// Changes position and picture only when it returns true. At x = -10 a picture 50 wide on a screen
// 800 wide is cut to 40 columns, read from column 10 on, and its position becomes 0.
bool crop_to_screen(math::Point2<int>& position, std::shared_ptr<Kiln::Image>& picture, const ScreenRect& screen)
{
    if (!picture)
        return false;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    const int left = std::max(position.x, 0);
    const int top = std::max(position.y, 0);
    // Never less than left, so a picture wholly off the screen gives size 0 instead of a negative
    // one: at x = 900 on a screen 800 wide both edges are 900. The function still returns true
    // then, and callers have to check the size.
    const int right = std::max(std::min(position.x + width, screen.width), left);
    const int bottom = std::max(std::min(position.y + height, screen.height), top);
    if (left == position.x && top == position.y && right == position.x + width && bottom == position.y + height)
        return false;
    const int cut_width = right - left;
    const int cut_height = bottom - top;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(cut_width) * static_cast<std::size_t>(cut_height), 0);
    Kiln::MemoryImage* memory = bits_of(*picture);
    for (int y = 0; y < cut_height; ++y)
        for (int x = 0; x < cut_width; ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(cut_width) + static_cast<std::size_t>(x)] =
                pixel_of(*picture, memory, x + left - position.x, y + top - position.y);
    picture = memory_picture(bits, cut_width, cut_height);
    position = {left, top};
    return true;
}

bool crop_scene_objects(KelvaneScene& scene) { return crop_scene_objects(scene, application_screen()); }

bool crop_scene_objects(KelvaneScene& scene, const ScreenRect& screen)
{
    Objects objects;
    collect_renderable_scene_objects(objects, scene);
    LayoutChanges changes;
    for (const std::shared_ptr<logic::BaseSceneObject>& entry : objects) {
        const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(entry.get());
        // Only still pictures are cropped; darkness objects and other kinds of renderable are
        // passed over.
        if (!object || dynamic_cast<const DarknessSceneObject*>(entry.get()))
            continue;
        const auto renderable = std::dynamic_pointer_cast<SceneObjectRenderable>(object->renderable());
        if (!renderable)
            continue;
        talvo::properties::PropertyHolder* holder = object->prop_holder();
        const Kiln::IntPoint rounded = object->rounded_position();
        math::Point2<int> current{rounded.x, rounded.y};

        std::shared_ptr<Kiln::Image> picture = renderable->image();
        const std::string picture_path = object_image_path(*entry);
        // A picture wholly off the screen would leave nothing to write: it
        // stays as it is.
        math::Point2<int> position = current;
        // crop_to_screen works on local copies, so an empty result is simply dropped: current
        // keeps the old position and the renderable its picture.
        if (picture && picture->GetWidth() > 1 && picture->GetHeight() > 1 && file_exists(picture_path) &&
            crop_to_screen(position, picture, screen) && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
            changes.set(holder, "position", kiln::int_pair_text(math::Point2<int>{position.x, position.y}));
            changes.set(holder, "dimensions",
                        kiln::int_pair_text(math::Point2<int>{picture->GetWidth(), picture->GetHeight()}));
            // The live renderable gets the cut picture only once its file is in place; the
            // captured pointers keep both alive until then.
            changes.then([renderable, picture] { renderable->set_image(picture); });
            changes.write(picture_path, picture);
            const auto* material = dynamic_cast<const MaterialSceneObjectFace*>(entry.get());
            // The mask is placed relative to the object, so its offset takes up the object's move:
            // when the position goes from -10 to 0, an offset of 0 becomes -10 and the mask stays
            // where it was on the screen.
            if (material && material->input_mask() && (position.x != current.x || position.y != current.y)) {
                const Kiln::IntPoint offset = material->mask_offset();
                changes.set(holder, "input_offset",
                            kiln::int_pair_text(
                                math::Point2<int>{offset.x + current.x - position.x, offset.y + current.y - position.y}));
            }
            current = position;
        }

        std::shared_ptr<Kiln::Image> shadow = renderable->shadow_image();
        const std::string shadow_path = object_shadow_image_path(*entry);
        if (!shadow || !file_exists(shadow_path))
            continue;
        // The present offset still refers to the position before cropping, hence rounded and not
        // current.
        math::Point2<int> shadow_position = plus(rounded, {renderable->shadow_offset().x, renderable->shadow_offset().y});
        const bool cut =
            crop_to_screen(shadow_position, shadow, screen) && shadow->GetWidth() > 0 && shadow->GetHeight() > 0;
        // A crop that leaves nothing has already changed the position, so it is worked out afresh.
        if (!cut)
            shadow_position = plus(rounded, {renderable->shadow_offset().x, renderable->shadow_offset().y});
        // Measured from the object's new corner, and recorded even when the shadow is uncut, since
        // the object itself may have moved. With the object going from -10 to 0, a shadow offset
        // of 15 becomes 5.
        changes.set(holder, "shadow_offset",
                    kiln::int_pair_text(math::Point2<int>{shadow_position.x - current.x, shadow_position.y - current.y}));
        if (cut) {
            changes.then([renderable, shadow] { renderable->set_shadow_image(shadow); });
            changes.write(shadow_path, shadow);
        }
    }
    // Without a new picture no object has moved, so any shadow offsets recorded above equal the
    // present ones and can be dropped.
    if (changes.empty())
        return false;
    changes.commit();
    return true;
}

bool glue_scene_objects(KelvaneScene& scene) { return glue_scene_objects(scene, application_screen()); }

bool glue_scene_objects(KelvaneScene& scene, const ScreenRect& screen)
{
    const std::set<std::string> referenced = collect_referenced_names(scene);
    Objects objects;
    collect_renderable_scene_objects(objects, scene);
    // Depth order is what the sinking and painting below rely on; objects on the same level keep
    // the order in which they were collected.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return deep_level_of(*a) < deep_level_of(*b); });
    AnimationBoxes boxes;
    std::vector<GlueEntry> list;
    for (const std::shared_ptr<logic::BaseSceneObject>& object : objects) {
        GlueEntry entry{object, make_placed_item(*object, boxes), false};
        // An object whose picture file is missing is not glued, though it still takes part as an
        // obstacle.
        entry.glueable = can_glue(entry.item, referenced) && file_exists(object_image_path(*object));
        list.push_back(std::move(entry));
    }
    sink_glueable_objects(list);

    LayoutChanges changes;
    bool glued = false;
    for (std::size_t i = 0; i < list.size();) {
        if (!list[i].glueable) {
            ++i;
            continue;
        }
        // Holds pointers into the list, so the list must not grow or be reordered while runs are
        // being glued.
        std::vector<GlueEntry*> run;
        for (; i < list.size() && list[i].glueable; ++i)
            run.push_back(&list[i]);
        // The call stands before the || so that later runs are still glued after a first success.
        glued = glue_run(run, screen, changes) || glued;
    }
    if (!glued)
        return false;
    // Sinking has changed the order, so the levels are written anew from the list: three remaining
    // objects with a level of their own get 0, 10 and 20. Objects glued into another one use up no
    // level.
    int level = 0;
    for (const GlueEntry& entry : list) {
        const auto* object = dynamic_cast<const RenderableSceneObjectFace*>(entry.object.get());
        talvo::properties::PropertyHolder* holder = object ? object->prop_holder() : nullptr;
        Properties* set = holder ? holder->properties() : nullptr;
        if (!set || changes.removing(set) || !set->own_property("deep_level"))
            continue;
        changes.set(holder, "deep_level", std::to_string(level));
        level += 10;
    }
    changes.commit();
    return true;
}

namespace testing {

// Hands back the writer that was in force, so a test can restore it afterwards; an empty writer
// brings the PNG saver back.
PictureWriter set_layout_picture_writer(PictureWriter writer) { return std::exchange(picture_writer(), std::move(writer)); }

} // namespace testing

} // namespace talvo::kiln_game::kv_engine
