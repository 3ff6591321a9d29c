// The application keys of the configuration: their defaults, the defaults
// replaced before the load, and the values read back.

#include <gtest/gtest.h>

#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace app_config_values_test {

namespace {

using namespace talvo::kiln;

// Checks the application's configuration values through the shared store that app_config()
// returns: the values are registered, defaults or stored texts are changed, sync_values() runs,
// and only then are the getters compared. The changed defaults are not part of a test object, so
// TearDown puts back 0.032, false and true before the base fixture's teardown.
class AppConfigValuesTest : public kilntest::KilnFixture {
 protected:
  void TearDown() override {
    set_dt_default(0.032f);
    set_dt_fixed_default(false);
    set_allow_sleep_default(true);
    KilnFixture::TearDown();
  }
};

TEST_F(AppConfigValuesTest, AFreshStoreReceivesEveryKeyWithItsDefault) {
  register_app_config_values();
  // Changed after registration and before the sync, so the sync has to use the default as it
  // stands when it writes the missing key.
  set_dt_default(0.01f);
  EXPECT_TRUE(app_config().sync_values());
  bool found = false;
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"app/@dt", "0.00999999978"},      {"app/@dt_fixed", "false"},
      {"app/@allow_sleep", "true"},      {"app/@use_visual_property_holders", "false"},
      {"app/@save_window_pos", "false"}, {"app/@mouse_hover_time", "-1"},
      {"app/@grm_create", "false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_config().find(c.key, found).text(), c.text) << c.key;
    EXPECT_TRUE(found) << c.key;
  }
  EXPECT_FLOAT_EQ(app_dt(), 0.01f);
  EXPECT_FALSE(app_dt_fixed());
  EXPECT_TRUE(allow_sleep());
  EXPECT_EQ(mouse_hover_time(), -1);
}

TEST_F(AppConfigValuesTest, StoredValuesWinOverTheDefaults) {
  register_app_config_values();
  // Each stored text is the opposite of its key's default, so a getter that fell back to the
  // default would fail below.
  app_config().set("app/@allow_sleep", "false");
  app_config().set("app/@save_window_pos", "true");
  app_config().set("app/@grm_create", "true");
  app_config().set("app/@use_visual_property_holders", "true");
  set_allow_sleep_default(true);
  app_config().sync_values();
  EXPECT_FALSE(allow_sleep());
  EXPECT_TRUE(save_window_pos_enabled());
  EXPECT_TRUE(grm_create());
  EXPECT_TRUE(use_visual_property_holders());
}

}  // namespace

}  // namespace app_config_values_test
