// Temporary display of basic-design solids through host preview bodies, kept
// in the module root: the map of shown features and the queue of replaced
// previews.
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/display.h"
#include "vemo/kernel.h"
#include "vemo/om_set.h"
#include "vemo/om_transient_map.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

namespace {

ModuleRoot* Root() { return dynamic_cast<ModuleRoot*>(Vemo::Part::AskShipModuleRoot()); }

OM_TransientObjectMap* Map(ModuleRoot* root, bool create) {
    OM_TransientObjectMap* map = root->GetDisplayedSolidsMap();
    if (!map && create) {
        map = OM_create_transient_object_map();
        root->SetDisplayedSolidsMap(map);
    }
    return map;
}

OM::TagSet* ToDelete(ModuleRoot* root, bool create) {
    OM::TagSet* set = root->GetDisplayedSolidsToDeleteSet();
    if (!set && create) {
        set = OM::OM_create_tag_set();
        root->SetDisplayedSolidsToDeleteSet(set);
    }
    return set;
}

void Queue(ModuleRoot* root, tag_t preview) {
    if (preview) ToDelete(root, true)->Insert(preview);
}

}  // namespace

bool TempDisplayAddBody(FeatureParms* parms, int color, int body) {
    ModuleRoot* root = Root();
    // A preview of no feature could never be taken down: the body stays the
    // caller's.
    if (!root || !parms) return false;
    OM_TransientObjectMap* map = Map(root, true);
    const tag_t preview = DSS_PREVIEW_create_body(static_cast<tag_t>(body));
    if (!preview) return false;
    DSS_PREVIEW_set_translucency(preview, NULL_TAG, 0);
    int faceCount = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(static_cast<tag_t>(body), &faceCount, &faces);
    for (int i = 0; i < faceCount; ++i) DSS_PREVIEW_set_translucency(preview, faces[i], 0);
    SM_free(faces);
    if (color != -1) DSS_PREVIEW_set_colour(preview, color);
    DSS_PREVIEW_set_show_through(preview, true);
    DSS_PREVIEW_set_visible(preview, true);
    // One preview a feature: an older one would otherwise stay on screen
    // with nothing left to delete it.
    if (OM::Object* older = map->Ask(parms)) Queue(root, OM_ask_object_tag(older));
    map->Set(parms, OM::TAG_ask_pointer_of_tag(preview));
    return true;
}

bool TempDisplayUpdateBody(FeatureParms* parms, int body) {
    ModuleRoot* root = Root();
    if (!root) return true;
    OM_TransientObjectMap* map = Map(root, false);
    if (!map || !map->Contains(parms)) return true;
    OM::Object* shown = map->Ask(parms);
    map->Remove(parms);
    if (!shown) return true;
    const tag_t old = OM_ask_object_tag(shown);
    const int color = DSS_PREVIEW_is_body(old) ? DSS_PREVIEW_ask_colour(old) : -1;
    Queue(root, old);
    // Colour 0 is no colour of the preview's own: the new one keeps the body's.
    return !TempDisplayAddBody(parms, color == 0 ? -1 : color, body);
}

bool IsTempDisplayBodyDisplayed(FeatureParms* parms) {
    ModuleRoot* root = Root();
    OM_TransientObjectMap* map = root ? Map(root, false) : nullptr;
    return map && map->Ask(parms) != nullptr;
}

void TempDisplayDeleteBodies() {
    ModuleRoot* root = Root();
    OM::TagSet* set = root ? ToDelete(root, false) : nullptr;
    if (!set || set->Count() == 0) return;
    std::vector<tag_t> previews = set->Members();
    set->Clear();
    DSS_PREVIEW_delete_bodies(static_cast<int>(previews.size()), previews.data());
}

void TempDisplayRemove() {
    ModuleRoot* root = Root();
    if (!root) return;
    if (OM_TransientObjectMap* map = Map(root, false)) {
        std::vector<tag_t> previews;
        for (OM::Object* key : map->Keys())
            if (OM::Object* shown = map->Ask(key)) previews.push_back(OM_ask_object_tag(shown));
        map->Clear();
        DSS_PREVIEW_delete_bodies(static_cast<int>(previews.size()), previews.data());
    }
    TempDisplayDeleteBodies();
}

void TempDisplayInit() {
    ModuleRoot* root = Root();
    if (!root) return;
    if (OM_TransientObjectMap* map = Map(root, false)) map->Clear();
    if (OM::TagSet* set = ToDelete(root, false)) set->Clear();
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
