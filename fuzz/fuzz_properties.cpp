// Property trees through their public interface: the input is a program of
// calls on a manager, its sets, their properties and holders bound to them
// (the property file reader of the core reads nothing yet).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace fuzz_properties {
namespace {

using namespace talvo::properties;

// Set ids and property names overlap on purpose: parent links name sets.
const char* const kTexts[] = {"root",  "root/a", "root/a/b", "style", "style/old", "base",
                              "color", "size",   "active",   "true",  "7",         ""};
// Taken from the table itself, so a new text is reachable at once; it also changes the modulus in
// Text() and with it the meaning of existing inputs.
constexpr std::size_t kTextCount = sizeof kTexts / sizeof kTexts[0];
constexpr std::size_t kMaxHolders = 8;
constexpr int kMaxCalls = 512;

// Cursor over borrowed bytes. Past the end Byte() gives 0, so a call cut short still gets
// operands: Text() yields "root" and Flag() false.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool More() const { return mPos < mSize; }
    std::uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    // Uses one byte; with 12 texts, 14 gives index 2, "root/a/b", and 11 gives the empty name.
    std::string Text() { return kTexts[Byte() % kTextCount]; }
    bool Flag() { return Byte() & 1; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

class Recorder : public PropertyValueUpdaterBase {
public:
    void update(const std::string& value) override { mLast = value; }

private:
    std::string mLast;
};

// Reads the property during the notification, so a property already freed at that point is touched
// here.
class Listener : public PropertyManagerEvents {
public:
    void on_property_changed(Property* property) override { mLast = property->value(); }

private:
    std::string mLast;
};

struct Holder {
    int serial; // a holder's base is always an older holder: no cycle of owners
    std::shared_ptr<PropertyHolder> holder;
};

// Interprets the bytes as calls: one byte picks the operation, the following ones its operands.
// Results are not compared, so a problem shows only as a crash or a sanitizer report.
void run(Input& in)
{
    PropertyManager manager;
    Listener listener;
    manager.add_listener(&listener);
    std::vector<Holder> holders;
    int serial = 0;
    // Uses one byte; an even one passes a null updater, so lookups run with and without a bound
    // receiver.
    const auto updater = [&]() -> PropertyValueUpdaterPtr { return in.Flag() ? std::make_shared<Recorder>() : nullptr; };
    // With no holders it returns null without using a byte. The raw pointer is good only until the
    // holders change.
    const auto pick_holder = [&]() -> PropertyHolder* {
        return holders.empty() ? nullptr : holders[in.Byte() % holders.size()].holder.get();
    };

    for (int calls = 0; in.More() && calls < kMaxCalls; ++calls) {
        // 0 to 2 act on the manager, 3 and 4 make and drop holders, 5 to 8 use a holder, 9 sets a
        // base, and 10 to 13 work on a set. A byte of 27 gives 13.
        const std::uint8_t op = in.Byte() % 14;
        if (op <= 2) {
            const std::string id = in.Text();
            if (op == 0)
                manager.create(id);
            else if (op == 1)
                manager.remove(id);
            else
                manager.add(std::make_shared<Properties>(id));
        } else if (op == 3) {
            // The id is read even when the list is full, so the limit does not shift the bytes of
            // later calls.
            const std::string id = in.Text();
            if (holders.size() < kMaxHolders)
                holders.push_back({serial++, std::make_shared<PropertyHolder>(&manager, id)});
        } else if (op == 4) {
            if (!holders.empty())
                holders.erase(holders.begin() + in.Byte() % holders.size());
        } else if (op <= 8) {
            PropertyHolder* holder = pick_holder();
            const std::string name = in.Text();
            const std::string text = in.Text();
            if (!holder)
                continue;
            // The flag byte is read for operation 6 alone: set picks get_int, clear falls through
            // to get_float.
            if (op == 5)
                holder->get_string(name, text, updater());
            else if (op == 6 && in.Flag())
                holder->get_int(name, 3, updater());
            else if (op == 6)
                holder->get_float(name, 0.5f, updater());
            else if (op == 7)
                holder->link_parent(name, text);
            else
                holder->link_parent_or_create(name, text);
        } else if (op == 9) {
            if (holders.empty())
                continue;
            Holder& derived = holders[in.Byte() % holders.size()];
            const Holder& base = holders[in.Byte() % holders.size()];
            // Serials 5 and 2 link the newer to the older; 2 and 5, or the same holder picked
            // twice, pass null instead.
            derived.holder->set_base(base.serial < derived.serial ? base.holder : nullptr);
        } else {
            Properties* set = manager.find(in.Text());
            const std::string name = in.Text();
            const std::string text = in.Text();
            if (!set)
                continue;
            // May be null. Linking, adding and removing work without a property; the other
            // operations check it first.
            Property* property = set->property(name);
            if (op == 10) {
                if (property)
                    property->set_value(text);
            } else if (op == 11) {
                if (in.Flag())
                    set->link_parent(text);
                else
                    set->unlink_parent(text);
            } else if (op == 12) {
                if (in.Flag())
                    set->add_property(std::make_shared<Property>(name, text));
                else
                    set->remove_property(name);
            } else if (property) {
                switch (in.Byte() % 4) {
                case 0:
                    property->set_default(text);
                    break;
                case 1:
                    property->set_changed(in.Flag());
                    break;
                case 2:
                    property->set_parent_link(in.Flag());
                    break;
                default:
                    set->set_changed();
                    property->has_saved_link();
                    property->is_default();
                    std::set<std::string> names;
                    manager.child_names(set->id(), names);
                    break;
                }
            }
        }
    }
    // Holders were given a pointer to the manager, so they go while it is still alive. The
    // listener is declared after the manager and is destroyed before it, hence the explicit
    // removal.
    holders.clear();
    manager.remove_listener(&listener);
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_properties)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_properties)(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    // Manager, sets and holders live inside this call, so no state carries over between inputs and
    // a failing input reproduces alone.
    run(in);
    return 0;
}

} // namespace fuzz_properties
