// Features of a part found by name for programs and journals
// ("Features.FeatureCollection(part).FindObject(name)"): the part's one
// feature whose name (FREC_ask_name) is the text, so that a journal can hand
// a feature the user sees by name, a split set say, to a builder.
#include <string>
#include <vector>

#include "jam_internal.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/text.h"

namespace Vemo {
namespace {

JAM_type_class_s* g_collectionFeatures = nullptr;
JAM_type_class_s* g_collectionFeature = nullptr;

void findFeatureAdapter(JAM::Call& call);

// A name that several features carry would make a replay pick one by
// chance: it is refused, as is a name no feature carries.
int findFeatureBody(void* part, const TEXT_s* name, tag_t* feature) {
    return JAM::Internal::RunHostBody(
        g_collectionFeatures, 0, "FindObject", findFeatureAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_utf8_string(name, "name");
            JAM_result_tag(g_collectionFeature, feature, "feature");
        },
        [&] {
            if (!name || !feature) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            const std::string wanted = TEXT_ask_utf8(name);
            std::vector<FEATURE_RECORD*> found;
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)))
                if (FREC_ask_name(r).str() == wanted) found.push_back(r);
            if (found.empty())
                JAM::Internal::Raise(JAM_ERR_UNKNOWN_OBJECT, "part %s has no feature named \"%s\"",
                                     PART_ask_name(p).utf8_str(), wanted.c_str());
            if (found.size() > 1)
                JAM::Internal::Raise(JAM_ERR_UNKNOWN_OBJECT, "part %s has %zu features named \"%s\"",
                                     PART_ask_name(p).utf8_str(), found.size(), wanted.c_str());
            *feature = OM_ask_object_tag(found[0]);
        });
}

void findFeatureAdapter(JAM::Call& call) {
    call.SetResult(findFeatureBody(call.Object(), call.InText(0), call.Out<tag_t>(1)));
}

struct FeatureCollectionAutomation {
    FeatureCollectionAutomation() {
        g_collectionFeatures = JAM_lookup_or_create_class("Features.FeatureCollection");
        g_collectionFeature = JAM_lookup_or_create_class("Features.Feature");
        JAM_declare_call_adapter(g_collectionFeatures, 0, "FindObject", findFeatureAdapter);
    }
} g_featureCollectionAutomation;

}  // namespace
}  // namespace Vemo
