// The last section slave: the section reference set and the section part
// linked to it.
#include <unistd.h>

#include "ship/no/ind/Ship_LastSectionSlave_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/definition/ship_section_utils.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Collects the names and bodies a section consists of for the reference set, and makes a part
// linked to that set. SetReferenceSet has to come first, because CreateSectionPart looks the set
// up by name and stops when it is not there. The part-created flag separates the first successful
// run, which makes the part, from later ones, which only tend its features. The work part is put
// back after each step that may change it.
char* LastSectionSlave::ask_icon() const { return SM_string_copy("orvo_ship_steelprofilenonlinear"); }

void LastSectionSlave::AskName(char** name) const {
    if (name) *name = SM_string_copy("LastSectionSlave");
}

void LastSectionSlave::SetReferenceSet(ShipGridSorter* sorter) {
    PART_part* work = CONTEXT_ask_work_part();
    Section::RefreshInput in;
    in.setName = GetSectionName();
    // A missing slave record or a slave without a body adds nothing; the refresh then runs without
    // that body.
    if (FEATURE_RECORD* slave = FREC_ask_frec_of_object(GetIntersectSlave()))
        if (tag_t body = FREC_ask_body(slave)) in.bodies.push_back(body);
    in.yIndexName = GetYInstanceName();
    in.extraX = {GetXMinLimitName(), GetXMaxLimitName()};
    in.extraZ = {GetZMinLimitName(), GetZMaxLimitName()};
    in.withSheets = true;
    Section::RefreshSectionSet(work, *sorter, in);
}

void LastSectionSlave::CreateSectionPart() {
    if (GetPartCreated()) {
        // Later applications only clear the names of features whose link broke.
        PART_part* made = PART_is_exact_part_loaded(GetSectionPart());
        if (!made || PART_is_part_loaded_tol(GetSectionPart()) != 2) return;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(made)))
            if (FERREL_is_link_broken(OM_ask_object_tag(r))) FREC_set_name(r, "");
        return;
    }
    PART_part* work = CONTEXT_ask_work_part();
    tag_t set = OCC_find_ref_set_by_name(work, GetSectionName());
    if (!set) return;
    std::string name = GetSectionPart();
    if (ZANMGR_is_active()) {
        char* cli = nullptr;
        // The given name stays in use when the conversion fails or yields nothing.
        if (ZANMGR_convert_to_cli_name(name.c_str(), &cli) == 0 && cli) name = cli;
        SM_free(cli);
    }
    PART_part* made = nullptr;
    // Making the linked part makes it the work part; the section's part stays
    // the work part.
    int code = FERREL_create_linked_part(set, name.c_str(), &made);
    CONTEXT_set_work_part_quiet(work);
    // A failure leaves the flag unset, so the next application tries again.
    if (code || !made) return;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(made))) {
        tag_t source = FERREL_ask_link_source(r);
        tag_t body = FREC_ask_body(r);
        // Linked bodies take the layer of their source; features without a source or a body are
        // skipped.
        if (source && body) PART_set_layer(body, PART_ask_layer(source));
    }
    PART_save(made);
    OM::OM__log(this);
    // Set before the assembly step, so the early returns below do not lead to a second part.
    SetPartCreated(true);

    std::string assembly = GetAssemblyPart();
    // The file test applies only while ZANMGR is inactive.
    if (assembly.empty() || (!ZANMGR_is_active() && access(assembly.c_str(), F_OK) != 0)) return;
    PART_part* parent = PART_is_exact_part_loaded(assembly.c_str());
    if (!parent) {
        PART_load_status_s status{};
        parent = PART_open_quiet(assembly.c_str(), &status);
        PART_free_load_status(&status);
        CONTEXT_set_work_part_quiet(work);
    }
    if (!parent) return;
    // The identity matrix places the component without rotation or offset.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSY_add_part_to_assembly(parent, made, nullptr, nullptr, -1, identity, &component);
}

}  // namespace Ship
}  // namespace Vemo
