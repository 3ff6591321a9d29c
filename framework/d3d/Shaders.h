#pragma once

// Shader keys, the shader dictionary every device owns, the shader
// processor's parameter state and the table of shader constants.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"

namespace talvo::g::d3d {

class Device;

// A shader key: 15 words compared and stored as a whole.
class ShaderType : public talvo::io::Object {
 public:
  static constexpr std::size_t word_count = 15;

  ShaderType() = default;

  // Word-by-word comparison, unsigned; the first differing word decides.
  bool operator<(const ShaderType& other) const;
  bool operator==(const ShaderType& other) const { return m_words == other.m_words; }

  // A version byte 0, then the 15 words, little-endian.
  void save(talvo::io::OStream& stream) const override;
  // Skips the version byte and reads the 15 words.
  void load(talvo::io::IStream& stream) override;

  std::array<std::uint32_t, word_count> m_words{};
};

// A pair of shaders under one key. Nothing in the wrapper fills one; it is
// written and read as a record without fields.
class ShaderPair : public talvo::io::Object {
 public:
  void save(talvo::io::OStream& stream) const override;
  void load(talvo::io::IStream& stream) override;
};

// The shaders of a device by key.
class ShadersDictionary : public talvo::io::Object {
 public:
  using Map = std::map<ShaderType, talvo::RefPtr<ShaderPair>>;

  ShadersDictionary() = default;
  ~ShadersDictionary() override;

  // The entry of the key, inserted with an empty handle when missing.
  talvo::RefPtr<ShaderPair>& operator[](const ShaderType& key);

  // A version byte 0, the entry count, then every key and its pair handle
  // in key order.
  void save(talvo::io::OStream& stream) const override;
  // Replaces the content; stops at the first entry that fails to read.
  void load(talvo::io::IStream& stream) override;

  const Map& entries() const { return m_entries; }

 private:
  Map m_entries;
};

// The parameter state of shader-based drawing.
class ShadersProcessor {
 public:
  static constexpr std::size_t bone_count = 48;
  using Matrix = std::array<std::array<float, 4>, 4>;

  struct Entry {
    Device* m_device = nullptr;
    ShadersProcessor* m_processor = nullptr;
    ShaderType m_key;
    talvo::RefPtr<ShaderPair> m_handles[2];
  };

  explicit ShadersProcessor(Device* device);
  ~ShadersProcessor();

  // (0,0,0,1) three times, (0,0,0,0), (-1,0,0,.), (1,1,1,.); the last word
  // of the last two groups is left as it is.
  void reset_parameters();

  Device* m_device;
  std::array<Matrix, bone_count> m_bones{};
  ShaderType m_current_key;
  std::vector<Entry> m_entries;
  std::vector<Entry> m_pending;
  std::vector<Entry> m_released;
  std::bitset<8> m_flags;
  std::array<std::array<float, 4>, 6> m_parameters{};
};

// One shader constant: its names, the type of one element, its first
// constant register and whether it is an array.
struct ShaderParameterInfo {
  std::string_view name;
  std::string_view alt_name;
  std::string_view type_name;
  std::int32_t register_index = 0;
  bool is_array = false;

  bool operator==(const ShaderParameterInfo&) const = default;
};

// The 20 shader constants, in table order: constant data, complete before
// any code runs.
extern const std::array<ShaderParameterInfo, 20> shader_parameters;

// Registers the factories and persistent type names of the saved classes
// above; the first call does it, later calls do nothing.
void register_persistent_classes();

}  // namespace talvo::g::d3d
