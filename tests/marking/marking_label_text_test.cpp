// The texts labels show for attribute titles of a part.
#include <gtest/gtest.h>

#include <string>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgcurves/Ship_AttributeToText.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Checks the text a label gets for a title: the attribute's value if set, for the two part name
// titles the file name without its leading "@DB/", otherwise the title in a placeholder. Text
// copies the returned string, frees it and shows a null as "<null>".
std::string Text(const char* title, tag_t object) {
    char* t = Ship::SHIP_UTILS_AttributeToText(title, object);
    std::string s = t ? t : "<null>";
    SM_free(t);
    return s;
}

TEST(MarkingLabelText, AttributeFileNameOrPlaceholder) {
    KEELFORM_init_zanqkun();
    const struct {
        const char* file;
        bool named;
    } parts[] = {{"@DB/1234/A", false}, {"hull_block_7", false}, {"@DB/99/B", true}};
    for (const auto& p : parts) {
        PART_part* part = PART_create_part(p.file, PART_UNITS_METRIC);
        const tag_t tag = OM_ask_object_tag(part);
        Ship::SHIP_UTILS_SetAttributeValue(tag, "SHIP_NO", UString("S-100"));
        if (p.named) Ship::SHIP_UTILS_SetAttributeValue(tag, "PART_NAME", UString("given"));
        std::string file = p.file;
        if (file.rfind("@DB/", 0) == 0) file.erase(0, 4);
        EXPECT_EQ(Text("SHIP_NO", tag), "S-100") << p.file;
        EXPECT_EQ(Text("PART_NAME", tag), p.named ? "given" : file) << p.file;
        // The revision title gives the file name even where PART_NAME is set: "@DB/99/B" yields
        // "99/B", not "given".
        EXPECT_EQ(Text("PART_NAME_REV", tag), file) << p.file;
        EXPECT_EQ(Text("BLOCK", tag), "<?BLOCK?>") << p.file;
        // The backslash keeps the two question marks and the bracket from being read as a
        // trigraph.
        EXPECT_EQ(Text("", tag), "<?\?>") << p.file;
    }
    EXPECT_EQ(Text("BLOCK", NULL_TAG), "<?BLOCK?>");
    PART_close_all();
}

}  // namespace
