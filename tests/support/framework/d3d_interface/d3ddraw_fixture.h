#pragma once
// Fixture of the drawing tests: the 3-D interface started with the real
// screen image, a rasteriser that notes every draw call (primitive, vertices,
// texture and states) before the device's own draws it, and readers of the
// presented frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/d3d/Vertices.h"
#include "framework/d3d_interface/AppCursor.h"
#include "framework/d3d_interface/D3DDrawing.h"
#include "framework/d3d_interface/RenderTargetImage.h"
#include "framework/d3d_interface/ScreenImage.h"
#include "support/framework/d3d_interface/d3di_fixture.h"

namespace d3ddraw_test {

namespace d3d9 = platform::d3d9;

// One draw call as the device saw it.
struct DrawnCall {
    d3d9::primitive_type type = d3d9::pt_triangle_list;
    std::uint32_t primitives = 0;
    std::uint32_t fvf = 0;
    std::vector<_D3DTLVERTEX> screenVertices; // fvf 0x2C4
    std::vector<_D3DVERTEX> vertices;         // fvf 0x2C2
    d3d9::texture* texture0 = nullptr;
    d3d9::surface* target = nullptr;
    std::uint32_t srcBlend = 0;
    std::uint32_t fillMode = 0;
    std::uint32_t stage0TransformFlags = 0;
};

// Notes every call, then hands it to the device's own rasteriser.
class RecordingRasterizer : public d3d9::rasterizer {
public:
    explicit RecordingRasterizer(d3d9::rasterizer* next) : mNext(next) {}

    void draw(const d3d9::draw_call& call) override
    {
        DrawnCall c;
        c.type = call.type;
        c.primitives = call.primitive_count;
        c.fvf = call.fvf;
        for (std::uint32_t i = 0; i < call.vertex_count; ++i) {
            const std::uint8_t* p = call.vertices + static_cast<std::size_t>(i) * call.stride;
            if (call.fvf == _D3DTLVERTEX::fvf && call.stride == sizeof(_D3DTLVERTEX)) {
                _D3DTLVERTEX v;
                std::memcpy(&v, p, sizeof v);
                c.screenVertices.push_back(v);
            } else if (call.fvf == _D3DVERTEX::fvf && call.stride == sizeof(_D3DVERTEX)) {
                _D3DVERTEX v;
                std::memcpy(&v, p, sizeof v);
                c.vertices.push_back(v);
            }
        }
        c.texture0 = call.state->textures[0];
        c.target = call.render_target;
        c.srcBlend = call.state->render[d3d9::rs_src_blend];
        c.fillMode = call.state->render[d3d9::rs_fill_mode];
        c.stage0TransformFlags = call.state->stage[0][d3d9::tss_texture_transform_flags];
        calls.push_back(std::move(c));
        if (mNext)
            mNext->draw(call);
    }

    std::vector<DrawnCall> calls;

private:
    d3d9::rasterizer* mNext;
};

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// An application whose ApplyCursor is the real one.
class CursorApp : public apptest::TestApp {
public:
    void ApplyCursor() override
    {
        ++applies;
        Kiln::ApplyAppCursor(*this);
    }
    int applies = 0;
};

// A widget manager that draws a fixed scene instead of widgets.
class SceneWidgetManager : public Kiln::WidgetManager {
public:
    explicit SceneWidgetManager(Kiln::KilnAppBase* owner) : WidgetManager(owner) {}

    bool DrawScreen() override
    {
        std::unique_ptr<Kiln::Graphics> face = Kiln::MakeGraphics(screenImage);
        Kiln::ImageGraphics* g = Kiln::ImageGraphics::Of(face.get());
        if (!g)
            return false;
        if (scene)
            scene(*g);
        ++draws;
        return true;
    }

    bool UpdateFrame() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
        return WidgetManager::UpdateFrame();
    }

    std::function<void(Kiln::ImageGraphics&)> scene;
    std::function<void()> onUpdate;
    int updates = 0;
    int draws = 0;
};

class D3dDrawTest : public d3di_test::D3diTest {
protected:
    void SetUp() override
    {
        D3diTest::SetUp();
        screenMaker = &Kiln::MakeD3dScreenImage;
        Kiln::InstallD3DImages();
    }

    void TearDown() override
    {
        if (app && d3d && d3d->HasDevice())
            Direct3DDevice().set_rasterizer(Direct3DDevice().default_rasterizer());
        recorder.reset();
        Kiln::SetScreenImageTest(nullptr);
        Kiln::GetGraphicsParts().makeRenderTarget = {};
        D3diTest::TearDown();
    }

    // The interface with the real screen image; calls are recorded.
    Kiln::D3dScreenImage& StartScreen(int clientWidth = 160, int clientHeight = 120, int logicalWidth = 160,
                                      int logicalHeight = 120)
    {
        Start(clientWidth, clientHeight, logicalWidth, logicalHeight);
        EXPECT_TRUE(started);
        recorder = std::make_unique<RecordingRasterizer>(Direct3DDevice().default_rasterizer());
        Direct3DDevice().set_rasterizer(recorder.get());
        return Screen();
    }

    Kiln::D3dScreenImage& Screen() { return *dynamic_cast<Kiln::D3dScreenImage*>(d3d->GetScreenImage()); }

    std::vector<DrawnCall>& Calls() { return recorder->calls; }

    // Ends the frame and presents; the presented back buffer.
    d3d9::frame Present()
    {
        d3d->Flush();
        return Direct3DDevice().last_presented();
    }

    // Fills the whole screen in one colour with a Graphics of its own.
    void ClearScreen(const Kiln::Color& color)
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(color);
        g.FillRect(0, 0, d3d->GetScreenImage()->GetWidth(), d3d->GetScreenImage()->GetHeight());
    }

    // An image whose left `split` columns are one colour and the rest
    // another.
    static std::unique_ptr<Kiln::MemoryImage> MakeSplitImage(int width, int height, int split, std::uint32_t left,
                                                             std::uint32_t right)
    {
        auto image = std::make_unique<Kiln::MemoryImage>();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = x < split ? left : right;
        image->SetBits(pixels.data(), width, height);
        return image;
    }

    // A 160 x 120 application, initialised, whose widget manager (in
    // `widgets`) draws a scene.
    CursorApp& InitSceneApp(SceneWidgetManager*& widgets)
    {
        Kiln::GetAppParts().makeWidgetManager = [&widgets](Kiln::KilnAppBase& owner) {
            auto w = std::make_unique<SceneWidgetManager>(&owner);
            widgets = w.get();
            return std::unique_ptr<Kiln::WidgetManager>(std::move(w));
        };
        auto owned = std::make_unique<CursorApp>();
        CursorApp& a = *owned;
        app = std::move(owned);
        a.mCompanyName = "Studio";
        a.mProductName = "Draw";
        a.mWidth = 160;
        a.mHeight = 120;
        a.Init();
        return a;
    }

    // An 8 x 8 red atlas whose top-right 4 x 4 quarter is green.
    static std::shared_ptr<Kiln::MemoryImage> MakeQuarterAtlas()
    {
        std::shared_ptr<Kiln::MemoryImage> atlas = MakeImage(8, 8, kRed);
        std::uint32_t* bits = atlas->GetBits();
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x)
                bits[y * 8 + x] = kGreen;
        atlas->MarkBitsChanged();
        return atlas;
    }

    std::unique_ptr<RecordingRasterizer> recorder;
};

// A presented pixel without its (undefined) alpha byte.
inline std::uint32_t Rgb(const d3d9::frame& f, int x, int y)
{
    return f.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) & 0x00FFFFFF;
}

} // namespace d3ddraw_test
