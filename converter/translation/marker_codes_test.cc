#include "converter/translation/marker_codes.h"

#include <string_view>

#include "gtest/gtest.h"
#include "testing/support/model_codes.h"

namespace {

// The models the translation is compared with have their own list of the
// codes: the table must be that list, in its order, which decides chains of
// markers that share an "@" ("@D@DD@", "@CA@C@").
TEST(MarkerCodesTest, AreTheCodesOfTheModelsInTheirOrder) {
  ASSERT_EQ(MarkerCodes.size(), kModelCodes.size());
  for (size_t i = 0; i < kModelCodes.size(); ++i) {
    EXPECT_EQ(std::string_view(MarkerCodes[i].data(), MarkerCodes[i].length()),
              kModelCodes[i])
        << "code " << i;
  }
}

}  // namespace
