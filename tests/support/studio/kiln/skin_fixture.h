#pragma once
// Skins over the two standard property managers: the common one reads
// "props/common.xml", the language one "props/lang.xml" (both closed, so
// nothing is written back). The skin's own properties file and text
// document are written by each test.

#include <string>

#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/properties/PropertySet.h"

namespace kilntest {

class SkinFixture : public KilnFixture {
 protected:
  void SetUp() override {
    KilnFixture::SetUp();
    talvo::kiln::skin_testing::reset_skins();
    talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
    selecter.close_all();
  }
  void TearDown() override {
    talvo::kiln::skin_testing::reset_skins();
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    KilnFixture::TearDown();
  }

  // Registers the two managers over the files as they are now.
  void RegisterManagers(const std::string& common = "<root/>",
                        const std::string& lang = "<root/>") {
    Write("props/common.xml", common);
    Write("props/lang.xml", lang);
    selecter.register_property_manager(talvo::kiln::common_property_manager_id, "props/common.xml");
    selecter.register_property_manager(talvo::kiln::lang_property_manager_id, "props/lang.xml");
  }

  // The stored value, "<none>" when the set or the property is missing.
  std::string Stored(const std::string& id, const std::string& name, bool common = false) {
    talvo::properties::Properties* set =
        talvo::kiln::common_or_lang_property_manager(common)->find(id);
    talvo::properties::Property* property = set ? set->own_property(name) : nullptr;
    return property ? property->value() : "<none>";
  }

  talvo::kiln::PropertyManagerSelecter selecter;
};

}  // namespace kilntest
