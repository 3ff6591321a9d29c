/*
 * Builds seed inputs in memory by running real scene objects and hand-ordered fields through an
 * OStream over a string buffer. A caller needs just the list function, which makes every object
 * with small fixed arguments, serialises it and puts the selector byte in front. Each record gets
 * a stream of its own, so no seed depends on bytes or references written for another. The exit
 * rectangles have no object here to save them, so their layout is spelled out value by value.
 */
#pragma once
// The records of containers, their fader and frame, scene buttons and
// objects carried in hand, written by reference, and of a scene's exit
// rectangles: what the seed writer makes and the fuzz target reads.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/BaseObjects.h"
#include "game/world/objects/ButtonSceneObject.h"
#include "game/world/objects/CameraSceneObject.h"
#include "game/world/objects/ContainerSceneObjects.h"
#include "game/world/objects/GrassCutterSceneObject.h"
#include "game/world/objects/LampSceneObjects.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/services/BlinksSceneObject.h"
#include "game/world/services/ClickPenaltySceneObject.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace fuzz::container_records {

namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// The first byte chooses the record: 0 a scene object by reference, 1 the
// exit rectangles.
inline std::string write(const std::shared_ptr<logic::BaseSceneObject>& object)
{
    // The null second argument leaves the stream with the buffer alone; str() then copies the
    // bytes out, so the result outlives both locals.
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream out(&buffer, nullptr);
    talvo::io::write_shared_ref(out, object);
    return buffer.str();
}

inline std::string exit_rects_record()
{
    std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
    talvo::io::OStream s(&buffer, nullptr);
    // The sequence of calls is the record format: moving, dropping or adding one shifts everything
    // a reader takes after it. The braces fix each number as 32 bits wide.
    s.write_value(std::int32_t{0});
    s.write_value(std::int32_t{1});
    s.write_string("door");
    s.write_value(std::int32_t{0});
    s.write_string("street");
    s.write_string("fade");
    s.write_string("exit_scene_door");
    for (std::int32_t value : {10, 20, 100, 50, 3, 4})
        s.write_value(value);
    s.write_value(std::int32_t{1});
    // The action goes out through write_shared but the conditions below through plain write, so
    // the two calls are not interchangeable.
    talvo::kiln_game::NamedProperties::write_shared(s, std::make_shared<talvo::kiln_game::NamedProperties>("play_sound"));
    talvo::kiln_game::NamedProperties conditions("condition");
    conditions.set_string("conditions", "have_marks_1");
    talvo::kiln_game::NamedProperties::write(s, conditions);
    return buffer.str();
}

inline std::vector<std::string> seeds()
{
    std::vector<std::string> out;
    auto container = std::make_shared<kv::ContainerSceneObject>("chest", 3);
    // The count-and-character constructor is needed for a zero byte: a "\0" literal converted to a
    // string would stop at its terminator and add nothing.
    out.push_back(std::string(1, '\0') + write(container));
    auto fader = std::make_shared<kv::ContainerFaderSceneObject>();
    // Same name as the container above, though that object is not part of this record.
    fader->set_container_name("chest");
    out.push_back(std::string(1, '\0') + write(fader));
    out.push_back(std::string(1, '\0') +
                  write(std::make_shared<kv::ContainerFrameSceneObject>("chest", "wood", talvo::math::Point2<int>{1, 2},
                                                                        talvo::math::Dimensions2<int>{3, 4})));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::ButtonSceneObject>("lever", 1)));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::ObjectInHandSceneObject>("key", 2)));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::CameraSceneObject>("camera", 4)));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::ClickPenaltySceneObject>()));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::GrassCutterSceneObject>("grass", 2)));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::BlinksSceneObject>()));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::LanternSceneObject>()));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::UltraVioletLanternSceneObject>()));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::DarknessSceneObject>("dark", 5)));
    out.push_back(std::string(1, '\0') + write(std::make_shared<kv::UltraVioletSceneObject>("violet", 5)));
    out.push_back(std::string(1, '\1') + exit_rects_record());
    return out;
}

} // namespace fuzz::container_records
