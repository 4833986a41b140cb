// What the modelling features share: the parents a section gives, curves
// that keep their tags from one build to the next, and deleting what a
// feature made.
#include "feature_curves_internal.h"
#include "modeling_internal.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Modeling {

void AddSectionParents(tag_t section, OM::Set* parents) {
    if (!section) return;
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        std::vector<tag_t> objects;
        if (SC_section_ask_chained_objects(section, e, &objects))
            for (tag_t o : objects) parents->Insert(o);
        // A member curve made by a feature adds that feature's tag as parent, besides any chained
        // objects.
        for (tag_t m : SC_section_ask_members(section, e))
            if (FEATURE_RECORD* f = CM_ask_feature_of_curve(m)) parents->Insert(OM::OM_ask_object_tag(f));
    }
}

// Pairs old and new curves by index, so the order of made decides which tag survives. With two old
// curves and three made, the first two keep their old tags and the third is associated with the
// record.
std::vector<tag_t> KeepFeatureCurves(FEATURE_RECORD* record, const std::vector<tag_t>& old,
                                     const std::vector<tag_t>& made) {
    std::vector<tag_t> curves;
    for (std::size_t i = 0; i < made.size(); ++i) {
        tag_t curve = made[i];
        if (i < old.size() && CURVE_is_curve(old[i])) {
            // The new geometry must be taken over before the made curve is deleted, as it is the
            // source.
            CURVE_edit_geometry(old[i], made[i]);
            OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(made[i]));
            curve = old[i];
        } else {
            CM_associate_curve_with_feature(curve, record);
        }
        curves.push_back(curve);
    }
    // With five old curves and three made, old[3] and old[4] are deleted.
    if (made.size() < old.size()) DeleteLiveObjects(std::vector<tag_t>(old.begin() + made.size(), old.end()));
    return curves;
}

// Each tag is looked up just before its deletion, so null tags and those without an object are
// skipped.
void DeleteLiveObjects(const std::vector<tag_t>& objects) {
    for (tag_t t : objects)
        if (OM::Object* o = t ? OM::TAG_ask_pointer_of_tag(t) : nullptr) OM::OM_delete_object(o);
}

}  // namespace Modeling
}  // namespace Vemo
