#include "framework/d3d/Shaders.h"

#include "talvo/Factory.h"
#include "talvo/io/SharedPtr.h"
#include "talvo/io/Stream.h"

namespace talvo::g::d3d {

namespace {

constexpr std::uint8_t version = 0;

}  // namespace

void register_persistent_classes() {
  static const PersistentClass<ShaderType> shader_type_class("class talvo::g::d3d::ShaderType");
  static const PersistentClass<ShaderPair> shader_pair_class("class talvo::g::d3d::ShaderPair");
  static const PersistentClass<ShadersDictionary> dictionary_class(
      "class talvo::g::d3d::ShadersDictionary");
}

constinit const std::array<ShaderParameterInfo, 20> shader_parameters = {{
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
}};

// Keys.

bool ShaderType::operator<(const ShaderType& other) const {
  for (std::size_t i = 0; i < word_count; ++i)
    if (m_words[i] != other.m_words[i]) return m_words[i] < other.m_words[i];
  return false;
}

void ShaderType::save(talvo::io::OStream& stream) const {
  stream.write_value(version);
  for (std::uint32_t word : m_words) stream.write_uint32(word);
}

void ShaderType::load(talvo::io::IStream& stream) {
  std::uint8_t stored_version = 0;
  stream.read_value(stored_version);
  for (std::uint32_t& word : m_words) stream.read_uint32(word);
}

// Pairs.

void ShaderPair::save(talvo::io::OStream&) const {}

void ShaderPair::load(talvo::io::IStream&) {}

// The dictionary.

ShadersDictionary::~ShadersDictionary() = default;

talvo::RefPtr<ShaderPair>& ShadersDictionary::operator[](const ShaderType& key) {
  return m_entries[key];
}

void ShadersDictionary::save(talvo::io::OStream& stream) const {
  stream.write_value(version);
  stream.write_uint32(static_cast<std::uint32_t>(m_entries.size()));
  for (const auto& [key, pair] : m_entries) {
    key.save(stream);
    talvo::io::write_ref(stream, pair);
  }
}

void ShadersDictionary::load(talvo::io::IStream& stream) {
  std::uint8_t stored_version = 0;
  stream.read_value(stored_version);
  m_entries.clear();
  std::uint32_t count = 0;
  if (!stream.read_uint32(count)) return;
  // The count comes from the stream: entries are read one by one until it
  // is reached or the stream fails, never allocated ahead.
  for (std::uint32_t i = 0; i < count; ++i) {
    ShaderType key;
    key.load(stream);
    if (!stream) break;
    talvo::RefPtr<ShaderPair> pair;
    if (!talvo::io::read_ref(stream, pair) || !stream) break;
    (*this)[key] = pair;
  }
}

// The processor.

ShadersProcessor::ShadersProcessor(Device* device) : m_device(device) {
  Entry first;
  first.m_device = device;
  first.m_processor = this;
  m_entries.push_back(first);
  reset_parameters();
}

ShadersProcessor::~ShadersProcessor() = default;

void ShadersProcessor::reset_parameters() {
  m_parameters[0] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_parameters[1] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_parameters[2] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_parameters[3] = {0.0f, 0.0f, 0.0f, 0.0f};
  m_parameters[4][0] = -1.0f;
  m_parameters[4][1] = 0.0f;
  m_parameters[4][2] = 0.0f;
  m_parameters[5][0] = 1.0f;
  m_parameters[5][1] = 1.0f;
  m_parameters[5][2] = 1.0f;
}

}  // namespace talvo::g::d3d
