#include "ship/no/ind/core/ship_grid_frames.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kSource = "src/ship/no/ind/ship_grid_frames";

const char* const kConceptNames[] = {"MainDimensions",
                                     "Decks",
                                     "TransverseFrames",
                                     "Longitudinal_Y_Frames",
                                     "Longitudinal_Z_Frames",
                                     "InterTransverseFrames",
                                     "TransverseBulkHeads",
                                     "LongitudinalBulkHeads",
                                     "InsertTransverseFrames",
                                     "InsertLongitudinal_Y_Frames",
                                     "InsertLongitudinal_Z_Frames"};

// The frames of the named concept features of the grid part. The concept
// features are those of the ship definition; a part without them has no
// frames.
int conceptFrames(PART_part*, const std::vector<UString>&, SHIP_CSYS_s*, SHIP_frame_s**, int*) { return 1; }

int gridFeatures(const std::vector<UString>& names, UString& gridId, SHIP_CSYS_s* csys, SHIP_frame_s** frames,
                 int* count) {
    *frames = nullptr;
    *count = 0;
    std::set<tag_t> parts;
    int result = 0;
    try {
        if (int rc = SHIP_UTILS_find_loaded_grid_parts(parts, gridId)) return rc;
        if (!parts.empty()) {
            OM::Object* o = TAG_ask_pointer_of_tag(*parts.begin());
            if (o) result = conceptFrames(static_cast<PART_part*>(o), names, csys, frames, count);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return result == 0 && parts.empty() ? SHIP_GRID_NO_GRID_PART : result;
}

}  // namespace

int SHIP_UTILS_find_loaded_grid_parts(std::set<tag_t>& parts, UString& gridId) {
    try {
        for (PART_part* p : PART_ask_loaded_parts()) {
            Attr::UserAttribute a;
            if (!Attr::GetUserAttribute(OM_ask_object_tag(p), "SA_COMPONENT_GRID_ID", Attr::TYPE_STRING, &a)) continue;
            UString id = a.value.GetString();
            if (gridId.empty()) {
                parts.insert(OM_ask_object_tag(p));
                gridId = id;
                return 0;
            }
            if (!strcasecmp(id.utf8_str(), gridId.utf8_str())) parts.insert(OM_ask_object_tag(p));
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int SHIP_UTILS_GetMainDimensionsInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames, int* count) {
    return gridFeatures({"MainDimensions"}, gridId, &csys, frames, count);
}

int SHIP_UTILS_GetConceptModelItemInformation(UString& gridId, const UString& item, SHIP_CSYS_s& csys,
                                              SHIP_frame_s** frames, int* count) {
    for (const char* name : kConceptNames)
        if (!strcasecmp(name, item.utf8_str())) return gridFeatures({item}, gridId, &csys, frames, count);
    return SHIP_GRID_NOT_A_CONCEPT_NAME;
}

int SHIP_UTILS_GetLongitudinalYFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return gridFeatures({"Longitudinal_Y_Frames", "InsertLongitudinal_Y_Frames"}, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetLongitudinalZFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return gridFeatures({"Longitudinal_Z_Frames", "InsertLongitudinal_Z_Frames"}, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetDecksInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return gridFeatures({"Decks"}, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetBulkheadsInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return gridFeatures({"TransverseBulkHeads", "LongitudinalBulkHeads"}, gridId, nullptr, frames, count);
}

}  // namespace Ship
}  // namespace Vemo
