#pragma once
// The difficulty mode of a game, asked four questions by the engine: its
// name, whether it is casual, a time factor, and the key of a setting that
// may have an expert variant. The game owns the rules and saves them by
// reference.

#include <cstdint>
#include <string>

#include "talvo/io/Object.h"

namespace talvo::kiln_game::kv_engine {

class GameDifficultRules : public talvo::io::Object {
public:
    ~GameDifficultRules() override;

    virtual std::string mode_name() const = 0;
    virtual bool is_casual() const = 0;
    virtual float time_factor() const = 0;
    virtual std::string add_key_suffix(const std::string& key) const = 0;
};

// Mode 0 casual, 1 expert; any other mode is kept as it is and answers as
// an unknown, not casual mode with the expert time factor.
class KVGameDifficultRules : public GameDifficultRules {
public:
    enum : std::int32_t { casual = 0, expert = 1 };

    KVGameDifficultRules() = default;
    explicit KVGameDifficultRules(std::int32_t mode) : mode_(mode) {}

    std::int32_t mode() const noexcept { return mode_; }

    // int32 0, then the mode.
    void save(talvo::io::OStream& stream) const override;
    void load(talvo::io::IStream& stream) override;

    // "casual", "expert" or "unknown".
    std::string mode_name() const override;
    bool is_casual() const override;
    // 1 in casual mode, 2 otherwise.
    float time_factor() const override;
    // The key with "_expert" in expert mode, else the key.
    std::string add_key_suffix(const std::string& key) const override;

private:
    std::int32_t mode_ = casual;
};

} // namespace talvo::kiln_game::kv_engine
