// The picture of a scene's particles comes from the running game's gui
// resources: a missing or damaged one is named once in the log with its file,
// the particles' settings and why, however many emitters are made of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/GameResources.h"
#include "game/world/renderables/EffectRenderables.h"
#include "resources/ResourceManager.h"
#include "studio/kiln/ParticleEmitter.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"
#include "support/game/logic/tool_doubles.h"
#include "support/game/world/world_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace particle_pictures_test {

namespace kv = talvo::kiln_game::kv_engine;
namespace gui = talvo::kiln_game::gui;
namespace logic = talvo::kiln_game::logic;

class ParticlePictures : public worldtest::WorldFixture {};

TEST_F(ParticlePictures, APictureLeftOutIsNamedOnceWithTheParticlesAndWhy)
{
    // The single report spans three separate renderables, so what it remembers lies outside them;
    // a report left from before could swallow one expected here.
    talvo::left_out_testing::reset();
    apptest::FakeParts parts;
    tooltest::EngineApp app;
    auto manager = std::make_shared<talvo::resources::ResourceManager>();
    Kiln::RegisterImageResourceLoader(*manager);
    app.mResourceRegistry = manager;
    tooltest::ScreenSystem screens;
    app.screens = &screens;
    auto session = std::make_shared<tooltest::Session>();
    screens.held = session;
    auto game = std::make_shared<worldtest::GameDouble>();
    session->hold(game);

    // The settings are there: only the pictures are in question.
    std::filesystem::create_directories("data/psi");
    core_test::write_file("data/psi/spark.psi", talvo::kiln::ParticleSettings{}.to_bytes());
    std::filesystem::create_directories("data/gui/particles");
    // The PNG signature is whole but no valid chunk follows it, so the file is found and then
    // fails in decoding: the damaged case, not the missing one.
    core_test::write_file("data/gui/particles/cracked.png", "\x89PNG\r\n\x1A\n cut off");
    ImageLib::Image whole;
    ASSERT_TRUE(whole.Allocate(2, 2));
    std::fill(whole.Bits(), whole.Bits() + 4, 0xFFFF0000u);
    ASSERT_TRUE(ImageLib::WritePngFile("data/gui/particles/whole.png", whole));
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    resources->load();
    session->set_resources(resources);

    struct Case {
        const char* image_id;
        bool there;
        const char* line; // empty: none
    };
    const Case cases[] = {
        {"particles/gone", false,
         "The picture \"data/gui/particles/gone\" of the particles \"data/psi/spark.psi\" is left out: it is missing\n"},
        {"particles/cracked", false,
         "The picture \"data/gui/particles/cracked\" is left out: it cannot be read as a picture (it is damaged, or too "
         "large)\n"},
        {"particles/whole", true, ""},
    };
    // Built without arguments, it can reach the pictures only through the application and session
    // linked above.
    kv::EngineSceneObjectEffects effects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image_id);
        // The log keeps growing from case to case, so its length here marks where this case's own
        // text starts.
        const std::size_t before = log_text().size();
        for (int emitter = 0; emitter < 3; ++emitter) {
            const auto particles =
                std::dynamic_pointer_cast<kv::ParticlesRenderable>(effects.make_particles(c.image_id, "data/psi/spark.psi"));
            ASSERT_TRUE(particles);
            ASSERT_NE(particles->particles().emitter(0), nullptr);
            // A failed picture costs the image alone: the renderable and its emitter still exist.
            EXPECT_EQ(particles->particles().emitter(0)->settings().image != nullptr, c.there);
        }
        const std::string text = log_text().substr(before);
        int left_out = 0;
        for (std::size_t at = text.find("left out"); at != std::string::npos; at = text.find("left out", at + 1))
            ++left_out;
        EXPECT_EQ(left_out, *c.line ? 1 : 0) << text;
        if (*c.line) {
            const std::size_t line = text.find("The picture");
            // Text before the message is ignored, but anything logged after it fails the
            // comparison.
            EXPECT_EQ(line == std::string::npos ? text : text.substr(line), c.line);
        }
    }

    // The session lets go first, while the application and its screens are still alive.
    session->set_resources(nullptr);
    session->hold(nullptr);
    resources.reset();
    app.mResourceRegistry.reset();
    talvo::left_out_testing::reset();
}

} // namespace particle_pictures_test
