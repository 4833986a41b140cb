// The flat pattern builder: plate parts prepared by flatten and shrink rule
// instances, each part under its own undo mark.
#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"

#include <cctype>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/klink.h"
#include "vemo/listwin.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Prepares plate parts by placing rule-language child instances in them and giving those instances
// the builder's two shrink factors. InitCreate fills the length and width expressions, either from
// the instance that drives a given record or as two new ones of 1.00. A commit without a record
// makes the listed parts the work part one after another, adds flatten or shrink instances, writes
// the factors and updates. The factors are written by instance name alone, so flatPatternDisplay
// has to switch the work part first. Errors travel as exceptions, which commit_feature catches per
// part.
const char kFlatPatternSource[] = "src/ship/no/ind/ShipJA_ShipFlatPatternBuilder";

// Null gives an empty string, and text beyond 255 bytes is cut off. The cast to unsigned char is
// needed because toupper is undefined for negative char values.
std::string flatPatternUpper(const char* text) {
    std::string out = text ? text : "";
    if (out.size() > 255) out.resize(255);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string flatPatternConfig(const char* key) {
    // The value is copied in upper case before it is freed. A null value becomes an empty string,
    // which commit_feature reads as no form title being configured.
    char* value = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", key);
    std::string out = flatPatternUpper(value);
    SM_free(value);
    return out;
}

// The expression of the instance's rule ("root:shrinkfactor:LengthFactor:").
EXP_expression* flatPatternExpression(const std::string& chain, const char* name) {
    // The chain has to bring its own trailing colon; only the one after the name is added here.
    TEXT_s* rule = TEXT_create(FormatC("%s%s:", chain.c_str(), name).c_str());
    tag_t object = NULL_TAG, instance = NULL_TAG;
    const int code = SHIPZR_ask_tag_from_name(rule, &object, &instance);
    TEXT_free(rule);
    // A lookup that finds nothing is an expected result here, so its error is cleared and the
    // caller gets null.
    KBL_clear_error();
    OM::Object* o = code == 0 && object ? OM::TAG_ask_pointer_of_tag(object) : nullptr;
    // An object of another class raises an error only when the debug check level is above 0;
    // otherwise it gives null, like a missing object.
    if (RDEBUG_ask_check_level() > 0 && object && (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)))
        ERROR_raisef(kFlatPatternSource, __LINE__, ERROR_INVALID_ARGUMENT, "%s%s: is no expression", chain.c_str(), name);
    return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
}

// The part an entry names (a file, or under product-data management the
// encoded item and revision a command line takes), loaded or opened, made
// the work part.
PART_part* flatPatternDisplay(const char* entry) {
    std::string file = entry ? entry : "";
    if (ZANMGR_is_active()) {
        char* managed = nullptr;
        // When decoding fails, the entry itself is used as the file name.
        if (ZANMGR_decode_cli_part_file(file.c_str(), &managed) == 0 && managed) file = managed;
        SM_free(managed);
    }
    // A part already in the session is reused; PART_open runs only when none is found under this
    // name.
    PART_part* part = PART_ask_part_of_filename(file.c_str());
    if (!part) part = PART_open(file);
    if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part(part);
    return part;
}

void flatPatternChild(PART_part* part, const char* parent, const char* name, const char* ruleClass, bool version) {
    char vName[] = "orvoVersion";
    std::string one = FormatC("%d", 1);
    char* names[] = {vName};
    char* values[] = {&one[0]};
    char* made = nullptr;
    // Without a version the parameter count is 0 and both arrays are null. The arrays point into
    // locals, which live until the call returns.
    const int code = SHIPZR_create_zr_child_rule(OM_ask_object_tag(part), parent, name, ruleClass, version ? 1 : 0,
                                                 version ? names : nullptr, version ? values : nullptr, &made);
    SM_free(made);
    // A positive code becomes an exception, so that the loop in commit_feature undoes the part and
    // goes on with the next one.
    if (code > 0) ERROR_raise(kFlatPatternSource, __LINE__, code, ERROR_decode(code));
}

}  // namespace

void ShipFlatPatternBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    PART_part* owner = CM_ask_part(part);
    if (record) {
        IM::Instance* instance = ZR_ask_instance_of_object(OM_ask_object_tag(record));
        // For a record without an instance the chain is empty, and the lookup is then for the bare
        // "LengthFactor:".
        const std::string chain = instance ? instance->AskNameChain() : std::string();
        OM::SetReferencedObject(this, m_lengthAttId, static_cast<OM::Object*>(flatPatternExpression(chain, "LengthFactor")));
        OM::SetReferencedObject(this, m_widthAttId, static_cast<OM::Object*>(flatPatternExpression(chain, "WidthFactor")));
        return;
    }
    // The new expressions are created while the owning part's partition is current, so that they
    // belong to that part.
    OM::PartitionScope scope(PART_ask_partition(owner));
    const tag_t partTag = OM_ask_object_tag(owner);
    OM::SetReferencedObject(this, m_lengthAttId,
                            static_cast<OM::Object*>(EXP_create_sys_exp_with_units_all_errors(partTag, "1.00", nullptr)));
    OM::SetReferencedObject(this, m_widthAttId,
                            static_cast<OM::Object*>(EXP_create_sys_exp_with_units_all_errors(partTag, "1.00", nullptr)));
}

char* ShipFlatPatternBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipFlatPatternBuilder");
}

int ShipFlatPatternBuilder::commit_feature(FEATURE_RECORD**) {
    const std::string formTitle = flatPatternConfig("COMPONENT_FORM");
    const std::string formed = flatPatternConfig("FORMED_FORM");
    if (get_frec()) {
        // An edit changes no instance: it shows the first part listed.
        if (GetPartNamesLength() > 0) flatPatternDisplay(GetPartNames(0));
        return 0;
    }
    PART_part* work = CONTEXT_ask_work_part();
    // The right-hand side is passed on as text, not as an evaluated number; "1.00" stands in when
    // there is no expression.
    const std::string length = m_length ? EXP_ask_rhs(m_length) : "1.00";
    const std::string width = m_width ? EXP_ask_rhs(m_width) : "1.00";
    int firstFailure = 0;
    bool prepared = false;
    for (int i = 0; i < GetPartNamesLength(); ++i) {
        const std::string entry = GetPartNames(i) ? GetPartNames(i) : "";
        // Stays 0 until the part is open and the mark is set, so the handler can tell whether
        // there is anything to undo.
        int mark = 0;
        try {
            PART_part* part = flatPatternDisplay(entry.c_str());
            mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Flat Pattern");
            UString form;
            Ship::SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), formTitle.c_str(), &form);
            const char* instance = "shrinkfactor";
            // The part's form attribute chooses the branch: a match with the configured formed
            // value gets the flatten instance, any other value the layer manager and the shrink
            // instance. An empty configured title rules out the flatten branch.
            if (!formTitle.empty() && form.str() == formed) {
                flatPatternChild(part, "root:", "flatPattern", "orvo_ship_flatten_sheet_01", true);
                instance = "flatPattern";
            } else {
                flatPatternChild(part, "Root:", "layer_manager", "orvo_layer_manager", false);
                flatPatternChild(part, "root:", "shrinkfactor", "orvo_ship_shrink_sheet_01", true);
            }
            // The name in "instance" has to be that of the child just made, since both branches
            // share these two edits.
            SHIPZR_edit_zr_expression_value(instance, "LengthFactor", length.c_str(), Exp::UNIT_NONE);
            SHIPZR_edit_zr_expression_value(instance, "WidthFactor", width.c_str(), Exp::UNIT_NONE);
            KBL_clear_error();
            // The update runs while the mark still exists, so an exception from it also takes back
            // the instances made above.
            UPDATE_do_update();
            UNDO_ZAN_delete_mark(mark, nullptr);
            prepared = true;
        } catch (Error::Exception& e) {
            // A mark of 0 means that opening the part failed, before anything in it was changed.
            if (mark) {
                UNDO_ZAN_undo_to_mark(mark, nullptr);
                UNDO_ZAN_delete_mark(mark, nullptr);
            }
            // An exception without a code counts as ERROR_INTERNAL; with 0, firstFailure would
            // look as if nothing had failed.
            const int code = e.askCode() ? e.askCode() : ERROR_INTERNAL;
            if (!firstFailure) firstFailure = code;
            ERROR_lprintf("File %s, line %d, error %d:\n  %s\n", e.askFile().c_str(), e.askLine(), code,
                          ERROR_decode(code) ? ERROR_decode(code) : e.askText().c_str());
            if (!BASE_LISTWIN_is_open()) BASE_LISTWIN_open_device();
            base_ListWin_AddLine(FormatC("Plate Preparation: did not process %s correctly.\n", entry.c_str()).c_str());
        }
    }
    // The loop leaves the last part opened as the work part, so the caller's is restored. The
    // result then depends on both flags: if two of three parts fail the commit gives 0, if all
    // three fail it gives the first one's code.
    if (work && CONTEXT_ask_work_part() != work) CONTEXT_set_work_part(work);
    // A commit that prepared nothing of what it was given failed.
    return prepared || !firstFailure ? 0 : firstFailure;
}

}  // namespace ShipJA
}  // namespace Vemo
