// The persistent type names of the animation classes.

#include "studio/a3d/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/TextureControllers.h"
#include "support/studio/a3d/a3d_bytes.h"
#include "talvo/Factory.h"

namespace registry_test {

using a3d_test::Bytes;
using a3d_test::Reader;
using namespace talvo::g;
using namespace talvo::kiln::a3d;

namespace {

// One row of the name table. Several rows may lead to the same type, but a type has just one row
// with own set, because a save can write only one name.
struct NameCase {
  const char* name;
  // A reference, since type_info cannot be copied; the objects behind typeid live until the
  // program ends.
  const std::type_info& type;
  bool own;  // the class's own name (written by its save)
};

// The method controllers carry the full signature of their setter in the type name, calling
// convention included. This is the spelling that a save writes, and both the table and the stream
// test below use it.
const std::string color_thiscall =
    "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
    "talvo::kiln::a3d::RgbaF,{public: void __thiscall "
    "talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::kiln::a3d::RgbaF),0}>";
// The 64-bit spelling of the same controller: __cdecl replaces __thiscall, and __ptr64 follows the
// parameter list. It is accepted when reading but not written, so its row has own set to false.
const std::string color_64 =
    "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
    "talvo::kiln::a3d::RgbaF,{public: void __cdecl "
    "talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::kiln::a3d::RgbaF) __ptr64,0}>";

}  // namespace

// Checks the mapping in both directions: from name to factory to object for every row, and from
// type back to name for the rows a save uses.
TEST(AnimationRegistry, EveryNameCreatesItsClass) {
  register_animation_classes();
  register_animation_classes();  // again is harmless
  // Rows with own set to false are accepted aliases. Some use the 64-bit signature, others place
  // RgbaF or the visibility controllers in talvo::g instead of talvo::kiln::a3d. Adding a spelling
  // takes a row with own false; changing a row with own true changes what saves write.
  const NameCase cases[] = {
      {"class talvo::kiln::a3d::Material", typeid(Material), true},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<float> >",
       typeid(LinearInterpolator<LinearKey<float>>), true},
      {"class talvo::kiln::a3d::MeshMorph", typeid(MeshMorph), true},
      {"class talvo::kiln::a3d::TextureTransformationController",
       typeid(TextureTransformationController), true},
      {"class talvo::kiln::a3d::TextureAnimationController", typeid(TextureAnimationController),
       true},
      {"class talvo::kiln::a3d::TextureSequence", typeid(TextureSequence), true},
      {"class talvo::kiln::a3d::TextureSwitcher", typeid(TextureSwitcher), true},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
       "talvo::math::Vector3<float> > >",
       typeid(LinearInterpolator<LinearKey<Vector3f>>), true},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
       "talvo::math::Quaternion<float> > >",
       typeid(LinearInterpolator<LinearKey<Quaternionf>>), true},
      {"class talvo::kiln::a3d::DiscreteTextureTransformationController",
       typeid(DiscreteTextureTransformationController), true},
      {"class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
       "talvo::math::Vector3<float> > >",
       typeid(DiscreteInterpolator<DiscreteKey<Vector3f>>), true},
      {"class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
       "talvo::math::Quaternion<float> > >",
       typeid(DiscreteInterpolator<DiscreteKey<Quaternionf>>), true},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearFloatKey>",
       typeid(LinearInterpolator<LinearFloatKey>), true},
      {"class talvo::kiln::a3d::Map", typeid(Map), true},
      {"class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
       "std::basic_string<char,struct "
       "std::char_traits<char>,class std::allocator<char> > > >",
       typeid(DiscreteInterpolator<DiscreteKey<std::string>>), true},
      {"class talvo::kiln::a3d::Camera", typeid(Camera), true},
      {"class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteFloatKey>",
       typeid(DiscreteInterpolator<DiscreteFloatKey>), true},
      {"class talvo::kiln::a3d::Fog", typeid(Fog), true},
      {"class talvo::kiln::a3d::MapVideoTextureController", typeid(MapVideoTextureController),
       true},
      {color_thiscall.c_str(), typeid(MaterialColorController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
       "talvo::g::RgbaF,{public: void "
       "__thiscall talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::g::RgbaF),0}>",
       typeid(MaterialColorController), false},
      {color_64.c_str(), typeid(MaterialColorController), false},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<struct "
       "talvo::kiln::a3d::RgbaF> >",
       typeid(LinearInterpolator<LinearKey<RgbaF>>), true},
      {"class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<struct talvo::g::RgbaF> >",
       typeid(LinearInterpolator<LinearKey<RgbaF>>), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
       "talvo::kiln::a3d::RgbaF,{public: void "
       "__thiscall talvo::kiln::a3d::Fog::set_color(struct talvo::kiln::a3d::RgbaF),0}>",
       typeid(FogColorController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
       "talvo::g::RgbaF,{public: void "
       "__thiscall talvo::kiln::a3d::Fog::set_color(struct talvo::g::RgbaF),0}>",
       typeid(FogColorController), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
       "talvo::kiln::a3d::RgbaF,{public: void "
       "__cdecl talvo::kiln::a3d::Fog::set_color(struct talvo::kiln::a3d::RgbaF) __ptr64,0}>",
       typeid(FogColorController), false},
      {"class talvo::kiln::a3d::VisibilityController", typeid(VisibilityController), true},
      {"class talvo::g::VisibilityController", typeid(VisibilityController), false},
      {"class talvo::kiln::a3d::DiscreteVisibilityController", typeid(DiscreteVisibilityController),
       true},
      {"class talvo::g::DiscreteVisibilityController", typeid(DiscreteVisibilityController), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::MeshMorph,float,{public: "
       "void __thiscall "
       "talvo::kiln::a3d::MeshMorph::set_morph_time(float),0}>",
       typeid(MorphTimeController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::MeshMorph,float,{public: "
       "void __cdecl "
       "talvo::kiln::a3d::MeshMorph::set_morph_time(float) __ptr64,0}>",
       typeid(MorphTimeController), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,float,{public: "
       "void __thiscall "
       "talvo::kiln::a3d::Material::set_alpha(float),0}>",
       typeid(MaterialAlphaController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,float,{public: "
       "void __cdecl "
       "talvo::kiln::a3d::Material::set_alpha(float) __ptr64,0}>",
       typeid(MaterialAlphaController), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,float,{public: void "
       "__thiscall "
       "talvo::kiln::a3d::Fog::set_density(float),0}>",
       typeid(FogDensityController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,float,{public: void "
       "__cdecl "
       "talvo::kiln::a3d::Fog::set_density(float) __ptr64,0}>",
       typeid(FogDensityController), false},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Camera,float,{public: void "
       "__thiscall "
       "talvo::kiln::a3d::Camera::set_fov(float),0}>",
       typeid(CameraFovController), true},
      {"class talvo::g::MethodLinearController<class talvo::kiln::a3d::Camera,float,{public: void "
       "__cdecl "
       "talvo::kiln::a3d::Camera::set_fov(float) __ptr64,0}>",
       typeid(CameraFovController), false},
  };
  for (const NameCase& c : cases) {
    // The lookup goes by the complete text, so one differing blank or namespace makes it return
    // null. The assertion ends the test there, before the pointer is used.
    talvo::AbstractFactory* f = talvo::find_factory(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    void* made = f->create_obj();
    // The factory hands out an untyped pointer, and only the factory knows the concrete class, so
    // it must do the conversion to the common base. A direct cast from void* would be wrong
    // wherever that base is not at the start of the object.
    talvo::io::Object* object = f->as_object(made);
    ASSERT_NE(object, nullptr) << c.name;
    // Compares the dynamic type exactly. A dynamic_cast would also accept a derived class and so
    // could hide a name bound to the wrong factory.
    EXPECT_TRUE(typeid(*object) == c.type) << c.name;
    // Takes the pointer that create_obj returned, not the converted one. The object must not be
    // used after this, which is why the type check comes first.
    f->destroy(made);
    // Aliases are left out because the reverse lookup yields one name per type.
    // MaterialColorController, for example, has three rows, and only the __thiscall one with
    // talvo::kiln::a3d::RgbaF comes back.
    if (c.own) {
      EXPECT_EQ(talvo::persistent_type_name(c.type), c.name)
          << "the save writes the first name of its row";
    }
  }
  // These classes have no entry of their own, so a stream that named one as a record could not be
  // resolved to a factory.
  for (const char* none : {"class talvo::kiln::a3d::Object", "class talvo::kiln::a3d::Mesh",
                           "class talvo::g::TransformationController",
                           "class talvo::g::DiscreteTransformationController"})
    EXPECT_EQ(talvo::find_factory(none), nullptr) << none << " is only ever a member";
}

// Loads a material whose controller records carry alias names, to show that an alias works through
// the whole reading path and not just in find_factory.
TEST(AnimationRegistry, RecordsOfOlderAndWiderBuildsReadIntoTheSameClasses) {
  for (const std::string& name : {color_thiscall, color_64}) {
    Bytes b;
    // The 2 after the header is the number of controllers. The first record then holds a head, a
    // zero byte, a null interpolator pair and the default colour (1, 0, 0, 1).
    b.header()
        .u32(2)
        .record(2, name)
        .head_ff02(true, false, 1, 0, 1)
        .u8(0)
        .ref(0)
        .ref(0)
        .f32(1)
        .f32(0)
        .f32(0)
        .f32(1);
    // The second record uses the talvo::g alias of the visibility controller. Its body differs
    // from the colour controller's: a 32-bit zero follows the head, then a null pair, with no
    // default value after it.
    b.record(3, "class talvo::g::VisibilityController")
        .head_ff02(true, false, 1, 0, 1)
        .u32(0)
        .ref(0)
        .ref(0);
    Reader r(b.data());
    Material m;
    m.load(r.stream());
    ASSERT_FALSE(r.bad()) << name;
    // The size has to be established before front and back are used, since both are undefined on
    // an empty list. Stream order is kept, so the colour controller is first and the visibility
    // controller last.
    ASSERT_EQ(m.controllers.size(), 2u) << name;
    EXPECT_NE(dynamic_cast<MaterialColorController*>(m.controllers.front().get()), nullptr) << name;
    EXPECT_NE(dynamic_cast<VisibilityController*>(m.controllers.back().get()), nullptr) << name;
    // The colour controller has no interpolator, so the update applies its default: red 1 becomes
    // 255. This shows that the record's body was read correctly, not only its name. The visibility
    // controller has an empty handle and changes nothing.
    m.update(0);
    EXPECT_EQ(m.diffuse_color.mRed, 255) << name;
  }
}

// Copying sees the controllers only through Controller handles, so each clone has to be made by
// its dynamic class. Copying through the base type would lose the derived part, and the casts
// below would give null.
TEST(AnimationRegistry, ClonesCarryTheClassOfTheSource) {
  register_animation_classes();
  Fog fog;
  fog.attach(talvo::RefPtr<Controller>(new FogDensityController()));
  // A texture controller does not act on a fog, but it is still attached and cloned: copying
  // depends on the controller's class and not on whether it suits the target.
  fog.attach(talvo::RefPtr<Controller>(new DiscreteTextureTransformationController()));
  Fog copy(fog);
  EXPECT_NE(dynamic_cast<FogDensityController*>(copy.controllers.front().get()), nullptr);
  EXPECT_NE(dynamic_cast<DiscreteTextureTransformationController*>(copy.controllers.back().get()),
            nullptr);
}

}  // namespace registry_test
