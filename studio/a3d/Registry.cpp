/*
 * Makes the animation classes creatable from the type-name strings kept in saved data. The work is
 * done by the constructors of function-local statics, so none of these names is registered here
 * until the function first runs, and it has to run before animation data that uses them is read. A
 * class has one Named entry with the name it saves under, and some classes add Alias entries that
 * lead other spellings to the same class. The strings belong to the data format: when a C++ class,
 * method or namespace is renamed, they must stay as they are.
 */
#include "studio/a3d/Registry.h"

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/Controllers.h"
#include "studio/a3d/Interpolator.h"
#include "studio/a3d/TextureAnimation.h"
#include "studio/a3d/TextureControllers.h"
#include "talvo/Factory.h"

namespace talvo::kiln::a3d {

namespace {

using namespace talvo::g;

// The class's own name, which its save writes.
template <class T>
using Named = PersistentClass<T, 3>;
// A name of older or 64-bit builds.
template <class T>
using Alias = Factory<T, 3>;

}  // namespace

// The first call builds the statics from top to bottom and they live until the program exits.
// Later calls find them built and do nothing, and concurrent first calls wait for one another. If
// a constructor throws, the entries above it stay registered and the next call resumes at the one
// that failed.
void register_animation_classes() {
  static const Named<Material> material("class talvo::kiln::a3d::Material");
  // The names follow the Visual C++ spelling of a type: the words class and struct are part of it,
  // and so is the space between two closing brackets, as in "LinearKey<float> >".
  static const Named<LinearInterpolator<LinearKey<float>>> linear_float(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<float> >");
  static const Named<MeshMorph> mesh_morph("class talvo::kiln::a3d::MeshMorph");
  static const Named<TextureTransformationController> texture_transformation(
      "class talvo::kiln::a3d::TextureTransformationController");
  static const Named<TextureAnimationController> texture_animation(
      "class talvo::kiln::a3d::TextureAnimationController");
  static const Named<TextureSequence> texture_sequence("class talvo::kiln::a3d::TextureSequence");
  static const Named<TextureSwitcher> texture_switcher("class talvo::kiln::a3d::TextureSwitcher");
  // Adjacent literals join with nothing between them, so the space after the last "class" must
  // stay: the pieces give "LinearKey<class talvo::math::Vector3<float> > >".
  static const Named<LinearInterpolator<LinearKey<Vector3f>>> linear_vector(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
      "talvo::math::Vector3<float> > >");
  static const Named<LinearInterpolator<LinearKey<Quaternionf>>> linear_quaternion(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<class "
      "talvo::math::Quaternion<float> > >");
  static const Named<DiscreteTextureTransformationController> discrete_texture_transformation(
      "class talvo::kiln::a3d::DiscreteTextureTransformationController");
  static const Named<DiscreteInterpolator<DiscreteKey<Vector3f>>> discrete_vector(
      "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
      "talvo::math::Vector3<float> > >");
  static const Named<DiscreteInterpolator<DiscreteKey<Quaternionf>>> discrete_quaternion(
      "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
      "talvo::math::Quaternion<float> > >");
  // The key type is part of the name, so this entry and the one for LinearKey<float> are separate
  // classes with separate strings, and neither stands in for the other.
  static const Named<LinearInterpolator<LinearFloatKey>> linear_float_key(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearFloatKey>");
  static const Named<Map> map("class talvo::kiln::a3d::Map");
  // std::string appears written out in full, with its traits and allocator and no space after the
  // commas.
  static const Named<DiscreteInterpolator<DiscreteKey<std::string>>> discrete_string(
      "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteKey<class "
      "std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > > >");
  static const Named<Camera> camera("class talvo::kiln::a3d::Camera");
  static const Named<DiscreteInterpolator<DiscreteFloatKey>> discrete_float_key(
      "class talvo::g::DiscreteInterpolator<struct talvo::g::DiscreteFloatKey>");
  static const Named<Fog> fog("class talvo::kiln::a3d::Fog");
  static const Named<MapVideoTextureController> map_video(
      "class talvo::kiln::a3d::MapVideoTextureController");

  // A method controller's name holds the target class, the value type and the whole signature of
  // the method it drives. A change in any of these, even in the calling convention, gives another
  // string, hence the aliases below.
  static const Named<MaterialColorController> material_color(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
      "talvo::kiln::a3d::RgbaF,{public: void __thiscall "
      "talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::kiln::a3d::RgbaF),0}>");
  // The same controller with the colour type in talvo::g. RgbaF occurs twice in the string, as the
  // value type and as the method's parameter, and both differ from the own name.
  static Alias<MaterialColorController> material_color_g(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
      "talvo::g::RgbaF,{public: void __thiscall "
      "talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::g::RgbaF),0}>");
  // In 64-bit builds the signature reads __cdecl in place of __thiscall and ends in __ptr64; the
  // rest equals the own name.
  static Alias<MaterialColorController> material_color_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,struct "
      "talvo::kiln::a3d::RgbaF,{public: void __cdecl "
      "talvo::kiln::a3d::Material::set_diffuse_color(struct talvo::kiln::a3d::RgbaF) "
      "__ptr64,0}>");

  // No method signature is part of this name, so 32-bit and 64-bit spellings do not differ and the
  // colour type's namespace is the only variation.
  static const Named<LinearInterpolator<LinearKey<RgbaF>>> linear_color(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<struct "
      "talvo::kiln::a3d::RgbaF> >");
  static Alias<LinearInterpolator<LinearKey<RgbaF>>> linear_color_g(
      "class talvo::g::LinearInterpolator<struct talvo::g::LinearKey<struct talvo::g::RgbaF> >");

  static const Named<FogColorController> fog_color(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
      "talvo::kiln::a3d::RgbaF,{public: void __thiscall "
      "talvo::kiln::a3d::Fog::set_color(struct talvo::kiln::a3d::RgbaF),0}>");
  static Alias<FogColorController> fog_color_g(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
      "talvo::g::RgbaF,{public: void __thiscall "
      "talvo::kiln::a3d::Fog::set_color(struct talvo::g::RgbaF),0}>");
  static Alias<FogColorController> fog_color_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,struct "
      "talvo::kiln::a3d::RgbaF,{public: void __cdecl "
      "talvo::kiln::a3d::Fog::set_color(struct talvo::kiln::a3d::RgbaF) __ptr64,0}>");

  // The visibility controllers are plain classes, so their aliases differ from the own names in
  // the namespace alone.
  static const Named<VisibilityController> visibility(
      "class talvo::kiln::a3d::VisibilityController");
  static Alias<VisibilityController> visibility_g("class talvo::g::VisibilityController");
  static const Named<DiscreteVisibilityController> discrete_visibility(
      "class talvo::kiln::a3d::DiscreteVisibilityController");
  static Alias<DiscreteVisibilityController> discrete_visibility_g(
      "class talvo::g::DiscreteVisibilityController");

  // The value is a plain float, so there is no colour namespace to vary and the 64-bit spelling is
  // the only alias. The same holds for the float controllers that follow.
  static const Named<MorphTimeController> morph_time(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::MeshMorph,float,{public: "
      "void __thiscall talvo::kiln::a3d::MeshMorph::set_morph_time(float),0}>");
  static Alias<MorphTimeController> morph_time_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::MeshMorph,float,{public: "
      "void __cdecl talvo::kiln::a3d::MeshMorph::set_morph_time(float) __ptr64,0}>");

  // Shares its target class with the material colour controller; the value type and the method,
  // set_alpha against set_diffuse_color, keep the two names apart.
  static const Named<MaterialAlphaController> material_alpha(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,float,{public: "
      "void __thiscall talvo::kiln::a3d::Material::set_alpha(float),0}>");
  static Alias<MaterialAlphaController> material_alpha_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Material,float,{public: "
      "void __cdecl talvo::kiln::a3d::Material::set_alpha(float) __ptr64,0}>");

  static const Named<FogDensityController> fog_density(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,float,{public: void "
      "__thiscall talvo::kiln::a3d::Fog::set_density(float),0}>");
  static Alias<FogDensityController> fog_density_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Fog,float,{public: void "
      "__cdecl talvo::kiln::a3d::Fog::set_density(float) __ptr64,0}>");

  static const Named<CameraFovController> camera_fov(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Camera,float,{public: "
      "void __thiscall talvo::kiln::a3d::Camera::set_fov(float),0}>");
  static Alias<CameraFovController> camera_fov_64(
      "class talvo::g::MethodLinearController<class talvo::kiln::a3d::Camera,float,{public: "
      "void __cdecl talvo::kiln::a3d::Camera::set_fov(float) __ptr64,0}>");
}

}  // namespace talvo::kiln::a3d
