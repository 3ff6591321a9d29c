#pragma once
// Skins over the graphics parts with the software rasterizer installed, for
// the controls that draw 3-D animations into pictures.

#include "framework/core/app/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "support/studio/kiln/skin_fixture.h"

namespace guitest {

class RasterSkinFixture : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
  }
  void TearDown() override {
    Kiln::GetGraphicsParts() = {};
    Kiln::SetSoftwareTriangleDrawer(nullptr);
    SkinFixture::TearDown();
  }
};

}  // namespace guitest
