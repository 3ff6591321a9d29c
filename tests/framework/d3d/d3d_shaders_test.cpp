// Shader keys, the shader dictionary and its stream form, the shader
// processor's parameters and the table of shader constants.

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>

#include "framework/d3d/Shaders.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace d3d_shaders_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// Words not listed keep their default value, so two keys built here differ only in the words
// named. Valid indices are 0 to 14.
ShaderType key(std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
  ShaderType k;
  for (const auto& [index, value] : words) k.m_words[index] = value;
  return k;
}

// Returns the exact bytes written, which lets tests check sizes and offsets. The stream check is
// an EXPECT because ASSERT macros need a function returning void.
std::string save(const talvo::io::Object& object) {
  std::stringbuf buffer(std::ios::out | std::ios::binary);
  talvo::io::OStream out(&buffer, nullptr);
  object.save(out);
  EXPECT_TRUE(out.good());
  return buffer.str();
}

// With expect_good false the stream state is not checked at all, neither for success nor for
// failure; the damaged-stream tests look at what was loaded instead.
void load(talvo::io::Object& object, const std::string& bytes, bool expect_good = true) {
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  talvo::io::IStream in(&buffer, nullptr);
  object.load(in);
  if (expect_good) {
    EXPECT_TRUE(bool(in));
  }
}

TEST(ShaderKeys, CompareWordByWordUnsigned) {
  EXPECT_TRUE(key({{14, 1}}) < key({{14, 2}}));
  EXPECT_FALSE(key({{14, 2}}) < key({{14, 1}}));
  // Compared as signed numbers, 0xFFFFFFFF would be -1 and sort before 1.
  EXPECT_TRUE(key({{0, 1}}) < key({{0, 0xFFFFFFFF}}));
  // Word 0 decides before word 1 is looked at, so the 9 has no weight.
  EXPECT_TRUE(key({{0, 1}, {1, 9}}) < key({{0, 2}}));
  // A key must not be less than itself, otherwise an ordered container could not recognise equal
  // keys.
  EXPECT_FALSE(key({{3, 3}}) < key({{3, 3}}));
}

TEST(ShaderKeys, SaveAVersionByteAndFifteenWords) {
  ShaderType k = key({{0, 0x04030201}, {14, 0xAABBCCDD}});
  const std::string bytes = save(k);
  // One version byte plus 15 words of 4 bytes gives 61. Word n starts at 1 + 4n, so word 14 lies
  // at offset 57, and each word is stored with its low byte first.
  ASSERT_EQ(bytes.size(), 61u);
  EXPECT_EQ(bytes[0], '\0');
  EXPECT_EQ(bytes.substr(1, 4), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(bytes.substr(57, 4), std::string("\xDD\xCC\xBB\xAA", 4));
  ShaderType back;
  load(back, bytes);
  EXPECT_EQ(back, k);
}

TEST(ShadersDictionary, EmptyDictionaryIsFiveBytes) {
  ShadersDictionary d;
  // The five bytes are a version byte and a four-byte entry count, both 0.
  EXPECT_EQ(save(d), std::string(5, '\0'));
}

TEST(ShadersDictionary, MissingKeyIsInsertedEmpty) {
  ShadersDictionary d;
  // Looking a key up with the index operator adds it with a null pair, so even a failed lookup
  // makes the dictionary grow.
  EXPECT_FALSE(d[key({{2, 7}})]);
  EXPECT_EQ(d.entries().size(), 1u);
}

TEST(ShadersDictionary, SavedClassesRegisterUnderTheirStreamNames) {
  register_persistent_classes();
  // The repeated call is deliberate: the null next() below shows that a second registration does
  // not chain another factory under the same name.
  register_persistent_classes();
  const struct {
    const char* name;
    const std::type_info& type;
  } classes[] = {
      {"class talvo::g::d3d::ShaderType", typeid(ShaderType)},
      {"class talvo::g::d3d::ShaderPair", typeid(ShaderPair)},
      {"class talvo::g::d3d::ShadersDictionary", typeid(ShadersDictionary)},
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.name);
    talvo::AbstractFactory* factory = talvo::find_factory(c.name);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->product_type(), c.type);
    EXPECT_EQ(factory->next(), nullptr) << "registered once";
    // Checks the way back as well: the type must lead to the same name that found its factory.
    EXPECT_EQ(talvo::persistent_type_name(c.type), c.name);
  }
}

TEST(ShadersDictionary, RoundTripKeepsKeysAndSharedPairs) {
  register_persistent_classes();
  ShadersDictionary d;
  talvo::RefPtr<ShaderPair> shared(new ShaderPair);
  // Keys go in as 2, 1, 3, so the iteration below also proves that entries come back in key order
  // and not in order of insertion.
  d[key({{0, 2}})] = shared;
  d[key({{0, 1}})] = shared;
  d[key({{0, 3}})] = talvo::RefPtr<ShaderPair>(new ShaderPair);
  const std::string bytes = save(d);

  ShadersDictionary back;
  // An entry that is not in the stream. It has to be gone after loading, or the count would be 4.
  back[key({{5, 5}})] = talvo::RefPtr<ShaderPair>(new ShaderPair);
  load(back, bytes);
  ASSERT_EQ(back.entries().size(), 3u) << "loading replaces the content";
  auto it = back.entries().begin();
  EXPECT_EQ(it->first, key({{0, 1}}));
  // Sharing is judged by address: keys 1 and 2 must lead to one object, while key 3 had its own
  // pair and must get a separate one.
  const ShaderPair* first = it->second.get();
  ++it;
  EXPECT_EQ(it->second.get(), first) << "one pair shared by two keys stays shared";
  ++it;
  ASSERT_TRUE(it->second);
  EXPECT_NE(it->second.get(), first);
}

TEST(ShadersDictionary, LoadingStopsAtTheFirstBrokenEntry) {
  register_persistent_classes();
  ShadersDictionary d;
  d[key({{0, 1}})] = talvo::RefPtr<ShaderPair>(new ShaderPair);
  d[key({{0, 2}})] = talvo::RefPtr<ShaderPair>(new ShaderPair);
  std::string bytes = save(d);
  // Claim many more entries than the stream holds.
  bytes[1] = '\xFF';
  // The count follows the version byte, low byte first, so setting offsets 1 and 2 turns 2 into
  // 65535. Loading has to end when the data runs out and keep the two entries it read whole.
  bytes[2] = '\xFF';
  ShadersDictionary back;
  load(back, bytes, false);
  EXPECT_EQ(back.entries().size(), 2u);

  ShadersDictionary cut;
  // Keeps the 5 header bytes, the first key of 61 bytes and 3 bytes of what follows. The key is
  // complete, yet no entry may appear, so a key is not inserted before its pair has been read.
  load(cut, bytes.substr(0, 5 + 61 + 3), false);
  EXPECT_TRUE(cut.entries().empty()) << "the first entry's handle is cut";
}

TEST(ShadersProcessor, StartsWithItsParameterBlock) {
  ShadersProcessor p(nullptr);
  EXPECT_EQ(p.m_parameters[0], (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(p.m_parameters[2], (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(p.m_parameters[3], (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(p.m_parameters[4][0], -1.0f);
  EXPECT_EQ(p.m_parameters[5][2], 1.0f);
  ASSERT_EQ(p.m_entries.size(), 1u);
  // The first entry refers back to its processor by address.
  EXPECT_EQ(p.m_entries[0].m_processor, &p);
  // Index 47 is the last of the 48 bone matrices, so this shows that clearing reaches the end of
  // the array.
  EXPECT_EQ(p.m_bones[47][3][3], 0.0f);
  EXPECT_TRUE(p.m_flags.none());

  // Two values are changed to tell the cases apart: the one in group 0 must be reset, the one in
  // the fourth word of group 4 must survive. Code that stores something in that word can rely on
  // it across resets.
  p.m_parameters[4][3] = 7.0f;
  p.m_parameters[0][0] = 3.0f;
  p.reset_parameters();
  EXPECT_EQ(p.m_parameters[0][0], 0.0f);
  EXPECT_EQ(p.m_parameters[4][3], 7.0f) << "the fourth word of the last two groups is left";
}

TEST(ShaderParameters, TableHoldsTheTwentyConstants) {
  // An ASSERT, because the checks below index up to row 19.
  ASSERT_EQ(shader_parameters.size(), 20u);
  EXPECT_EQ(shader_parameters[0],
            (ShaderParameterInfo{"light_ambient", "light_ambient", "float4", 4, false}));
  EXPECT_EQ(shader_parameters[7],
            (ShaderParameterInfo{"ppl_pos", "ppl_position", "float4", 4, false}));
  EXPECT_EQ(shader_parameters[17], (ShaderParameterInfo{"world_view_projection", "world_view_proj",
                                                        "float4x4", 0, false}));
  EXPECT_EQ(shader_parameters[19],
            (ShaderParameterInfo{"bones", "bones[48]", "float4x4", 64, true}));
  int arrays = 0;
  for (const ShaderParameterInfo& p : shader_parameters) {
    arrays += p.is_array;
    if (p.name == "pvl_spot" || p.name == "ppl_spot") {
      EXPECT_EQ(p.alt_name, p.name);
    }
    // The alternative name is otherwise the same or a longer form. This row is the exception, as
    // world_view_proj is shorter than its name.
    if (p.name != "world_view_projection") {
      EXPECT_GE(p.alt_name.size(), p.name.size()) << p.name;
    }
  }
  EXPECT_EQ(arrays, 1);
}

TEST(ShaderParameters, EveryRowInTableOrder) {
  // Register numbers are not unique: the pvl and ppl rows overlap, with 5 used by both pvl_pos and
  // ppl_dir, so a register alone does not identify a row. A float4x4 takes four registers, so 48
  // bones starting at 64 end at 64 + 48*4 - 1 = 255.
  const ShaderParameterInfo expected[] = {
      {"light_ambient", "light_ambient", "float4", 4, false},
      {"pvl_pos", "pvl_position", "float4", 5, false},
      {"pvl_dir", "pvl_direction", "float4", 6, false},
      {"pvl_att", "pvl_attenuation", "float4", 7, false},
      {"pvl_diff", "pvl_diffuse", "float4", 8, false},
      {"pvl_spec", "pvl_specular", "float4", 9, false},
      {"pvl_spot", "pvl_spot", "float4", 10, false},
      {"ppl_pos", "ppl_position", "float4", 4, false},
      {"ppl_dir", "ppl_direction", "float4", 5, false},
      {"ppl_att", "ppl_attenuation", "float4", 6, false},
      {"ppl_diff", "ppl_diffuse", "float4", 7, false},
      {"ppl_spec", "ppl_specular", "float4", 8, false},
      {"ppl_spot", "ppl_spot", "float4", 9, false},
      {"v_eye_direction", "v_eye_direction", "float4", 54, false},
      {"p_eye_direction", "p_eye_direction", "float4", 17, false},
      {"v_eye_position", "v_eye_position", "float4", 55, false},
      {"p_eye_position", "p_eye_position", "float4", 18, false},
      {"world_view_projection", "world_view_proj", "float4x4", 0, false},
      {"inp_texture_transform", "inp_texture_transform", "float4x4", 56, false},
      {"bones", "bones[48]", "float4x4", 64, true},
  };
  // Stops the test on a size mismatch, since the loop uses one index for both tables.
  ASSERT_EQ(shader_parameters.size(), std::size(expected));
  for (std::size_t row = 0; row < std::size(expected); ++row) {
    const ShaderParameterInfo& got = shader_parameters[row];
    EXPECT_EQ(got.name, expected[row].name) << "row " << row + 1;
    EXPECT_EQ(got.alt_name, expected[row].alt_name) << "row " << row + 1;
    EXPECT_EQ(got.type_name, expected[row].type_name) << "row " << row + 1;
    EXPECT_EQ(got.register_index, expected[row].register_index) << "row " << row + 1;
    EXPECT_EQ(got.is_array, expected[row].is_array) << "row " << row + 1;
  }
}

// The table is constant data: usable while other units are still being
// initialised, with nothing to build or destroy.
static_assert(std::is_trivially_destructible_v<ShaderParameterInfo>);

}  // namespace

}  // namespace d3d_shaders_test
