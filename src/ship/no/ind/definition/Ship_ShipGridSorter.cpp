// Sorting the planes of a grid reference set by their grid attributes.
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"

#include <cmath>
#include <set>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace {

// The attribute's text, "" when the object has none; `found` tells the two
// apart where it matters.
std::string attribute(tag_t object, const char* title, bool* found = nullptr) {
    Vemo::UString value;
    bool has = Vemo::Ship::SHIP_UTILS_GetAttributeValue(object, title, &value);
    if (found) *found = has;
    return value.str();
}

bool textContains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
// A search from position 0 backwards can match only at the start, so this tests a prefix: "TF12"
// starts with "TF", while "ITF12" does not.
bool startsWith(const std::string& text, const char* part) { return text.rfind(part, 0) == 0; }

// The feature an entity belongs to: the datum feature wrapping a plane, or
// the record that builds a body; null for neither.
Vemo::FEATURE_RECORD* featureOf(tag_t entity) {
    if (tag_t datum = DATUM_ask_feature_of_entity(entity)) return FREC_ask_frec_of_object(datum);
    return FREC_ask_frec_of_object(entity);
}

bool isSheetBody(tag_t entity) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return false;
    // An entity without a kernel body, or one whose type query gives a nonzero code, counts as no
    // sheet; bodyType is read only after the query has succeeded.
    tag_t kernel = SOLID_ask_kernel_body(entity);
    int bodyType = 0;
    return kernel && QG_BODY_ask_type(kernel, &bodyType) == 0 && bodyType == QG_BODY_type_sheet;
}

}  // namespace

namespace Vemo {
namespace Ship {

ShipGridSorter::ShipGridSorter() = default;
ShipGridSorter::~ShipGridSorter() = default;

void ShipGridSorter::SortGridPlanes(tag_t referenceSet, bool withLists) {
    // The match is on the whole number: "MID" is held back, "MID1" is not. Planes with these
    // numbers stay out of the coordinate maps, where they would otherwise replace a frame standing
    // at the same coordinate.
    static const std::set<std::string> kSkipped = {"APP", "BASE", "FPP", "CWL", "MID"};
    for (tag_t member : REFSET_ask_members(referenceSet)) {
        FEATURE_RECORD* feature = featureOf(member);
        // A member for which no feature is found is still sorted; only a feature known to be
        // suppressed takes its member out.
        if (feature && FREC_is_suppressed(feature)) continue;
        std::string number = attribute(member, "GSDNUMBER");
        if (!kSkipped.count(number) && DATUM_ask_feature_of_entity(member))
            SortPlane(member, number);
        else if (isSheetBody(member))
            m_sheetBodiesByName[OBJ_ask_name(member).str()] = member;
    }
    // The lists come after the whole loop because a limit or main plane may stand anywhere in the
    // member order, and FillNameLists needs their slots filled.
    if (withLists) FillNameLists();
}

// Files one plane by its attributes alone; the geometry is not asked. GSDDIR gives axis and side,
// GSDDIMENSION the map key, the start of GSDNUMBER the family. For example "TF12" with "+X" and
// "9600.000000" goes under 9600 into m_xPlanes, m_transverseFrames and m_transverseFramesPlus.
void ShipGridSorter::SortPlane(tag_t plane, const std::string& number) {
    bool hasDir = false, hasDimension = false;
    std::string dir = attribute(plane, "GSDDIR", &hasDir);
    std::string dimension = attribute(plane, "GSDDIMENSION", &hasDimension);
    char axis = 0;
    if (hasDir && hasDimension) {
        // The first of X, Y and Z found anywhere in the text wins, with or without a sign before
        // it. If either attribute is absent the axis stays 0 and the plane is treated as a
        // coordinate plane.
        for (char a : {'X', 'Y', 'Z'})
            if (dir.find(a) != std::string::npos) {
                axis = a;
                break;
            }
    }
    if (!axis) {
        // The coordinate planes carry only their GSDNUMBER.
        if (number.empty()) return;
        // The order of the table matters: "X_MIN" also contains "X", so the bare letters must stay
        // behind the limits or a limit plane would land in a main plane's slot.
        struct {
            const char* text;
            tag_t* slot;
        } const tests[] = {{"X_MIN", &m_xMinPlane}, {"Y_MIN", &m_yMinPlane}, {"Z_MIN", &m_zMinPlane},
                           {"X_MAX", &m_xMaxPlane}, {"Y_MAX", &m_yMaxPlane}, {"Z_MAX", &m_zMaxPlane},
                           {"X", &m_mainPlaneX},    {"Y", &m_mainPlaneY},    {"Z", &m_mainPlaneZ}};
        for (const auto& t : tests)
            if (textContains(number, t.text)) {
                *t.slot = plane;
                return;
            }
        return;
    }
    // The side follows the direction text, not the sign of the coordinate: a plane at 9600 with
    // "-X" is filed on the minus side.
    bool minus = textContains(dir, "-");
    // strtod reads no number as 0, the coordinate of a dimension without one.
    double at = StrtodC(dimension.c_str(), nullptr);
    if (axis == 'X') {
        // A limit plane fills its slot and stays out of m_xPlanes, so the name lists show it once,
        // through the limit pair, and not a second time as a frame.
        if (textContains(number, "X_MIN")) {
            m_xMinPlane = plane;
        } else if (textContains(number, "X_MAX")) {
            m_xMaxPlane = plane;
        } else {
            m_xPlanes[at] = plane;
            if (startsWith(number, "ITF")) {
                (minus ? m_interTransverseFramesMinus : m_interTransverseFramesPlus)[at] = plane;
            } else if (startsWith(number, "TF")) {
                m_transverseFrames[at] = plane;
                (minus ? m_transverseFramesMinus : m_transverseFramesPlus)[at] = plane;
            } else if (startsWith(number, "BH")) {
                m_bulkheads[at] = plane;
                (minus ? m_bulkheadsMinus : m_bulkheadsPlus)[at] = plane;
            }
        }
    } else if (axis == 'Y') {
        if (textContains(number, "Y_MIN")) {
            m_yMinPlane = plane;
        } else if (textContains(number, "Y_MAX")) {
            m_yMaxPlane = plane;
        } else {
            bool hasIndex = false;
            std::string index = attribute(plane, "GSDINDEX", &hasIndex);
            // Presence of the attribute decides here, not its text. A Y plane without GSDINDEX
            // enters no collection, as there is no index to file it under.
            if (!hasIndex) return;
            m_yPlanes[at] = plane;
            (minus ? m_yFramesMinusByIndex : m_yFramesPlusByIndex)[UString(index)][at] = plane;
        }
    } else {
        if (textContains(number, "Z_MIN")) {
            m_zMinPlane = plane;
        } else if (textContains(number, "Z_MAX")) {
            m_zMaxPlane = plane;
        } else {
            // A deck holds its coordinate against the Z frames that come after it.
            if (!m_decksMinus.count(at) && !m_decksPlus.count(at)) m_zPlanes[at] = plane;
            // The family maps take the plane even when a deck has kept the coordinate in
            // m_zPlanes. In the opposite order, a deck that comes after an LFZ plane replaces it
            // in m_zPlanes, while m_zFrames keeps the LFZ plane.
            if (startsWith(number, "LFZ")) {
                m_zFrames[at] = plane;
                (minus ? m_zFramesMinus : m_zFramesPlus)[at] = plane;
            } else if (startsWith(number, "DECK")) {
                m_decks[at] = plane;
                (minus ? m_decksMinus : m_decksPlus)[at] = plane;
            }
        }
    }
}

namespace {

// Origin and normal mean something only while ok is set; it stays false for a null plane or one
// that DPLANE_ask cannot answer for.
struct GridPlaneFrame {
    bool ok = false;
    double origin[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
};

GridPlaneFrame planeFrame(tag_t plane) {
    GridPlaneFrame f;
    f.ok = plane && DPLANE_ask(plane, f.origin, f.normal);
    return f;
}

// Appends the map's planes that carry a GSDNUMBER, as (object name,
// coordinate), optionally only those whose number passes the filter.
void appendPlanes(ShipGridSorter::NamePositions& list, const ShipGridSorter::PlaneMap& planes,
                  bool (*keep)(const std::string& number) = nullptr) {
    for (const auto& [at, plane] : planes) {
        bool has = false;
        std::string number = attribute(plane, "GSDNUMBER", &has);
        // A plane with direction and dimension but no GSDNUMBER does reach m_xPlanes or m_zPlanes;
        // it is dropped here, so a list can be shorter than its map.
        if (!has || (keep && !keep(number))) continue;
        list.push_back({OBJ_ask_name(plane), at});
    }
}

}  // namespace

void ShipGridSorter::FillNameLists() {
    // The point of the X main plane serves as the zero point for all three axes, so without that
    // plane no list gets a limit pair, not even for Y or Z.
    GridPlaneFrame origin = planeFrame(m_mainPlaneX);
    GridPlaneFrame mains[3] = {origin, planeFrame(m_mainPlaneY), planeFrame(m_mainPlaneZ)};
    // A limit pair needs the limit plane, the origin and its axis' main plane:
    // without one of them there is no coordinate to give, so no pair.
    auto limit = [&](NamePositions& list, tag_t plane, int axis, const char* name) {
        const GridPlaneFrame& main = mains[axis];
        GridPlaneFrame p = planeFrame(plane);
        if (!p.ok || !origin.ok || !main.ok) return;
        const double* n = main.normal;
        // The normal is not taken to have length 1. With normal (0, 0, 2) and a limit 3000 above
        // the origin the sum is 6000, and dividing by 2 gives 3000 back. A normal of length 0
        // gives no pair, which avoids a division by zero.
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length <= 0.0) return;
        double d = 0.0;
        // Projects the way from the origin to the limit plane onto the main normal: sideways
        // distance drops out, and a limit behind the origin comes out negative.
        for (int i = 0; i < 3; ++i) d += (p.origin[i] - origin.origin[i]) * n[i];
        list.push_back({UString(name), d / length});
    };
    auto framed = [&](NamePositions& list, int axis, const std::vector<const PlaneMap*>& maps,
                      bool (*keep)(const std::string&) = nullptr) {
        static const char* const kMin[] = {"X_MIN", "Y_MIN", "Z_MIN"};
        static const char* const kMax[] = {"X_MAX", "Y_MAX", "Z_MAX"};
        tag_t mins[] = {m_xMinPlane, m_yMinPlane, m_zMinPlane};
        tag_t maxs[] = {m_xMaxPlane, m_yMaxPlane, m_zMaxPlane};
        // The lists are made anew on each call. The plane maps are not: SortGridPlanes adds to
        // what an earlier call left in them.
        list.clear();
        limit(list, mins[axis], axis, kMin[axis]);
        // Each map gives its planes in ascending order, but the maps follow one another, so a list
        // made from a plus and a minus map is not sorted as a whole.
        for (const PlaneMap* m : maps) appendPlanes(list, *m, keep);
        limit(list, maxs[axis], axis, kMax[axis]);
    };
    // m_xPlanes also holds the ITF planes, which this list must not show, hence the filter.
    framed(m_xNamePositions, 0, {&m_xPlanes}, [](const std::string& n) { return !startsWith(n, "ITF"); });
    framed(m_transverseFrameNamePositions, 0, {&m_transverseFramesPlus, &m_transverseFramesMinus});
    framed(m_bulkheadNamePositions, 0, {&m_bulkheadsPlus, &m_bulkheadsMinus});
    framed(m_zNamePositions, 2, {&m_zPlanes});
    framed(m_zFrameNamePositions, 2, {&m_zFramesPlus, &m_zFramesMinus});
    framed(m_deckNamePositions, 2, {&m_decksPlus, &m_decksMinus});

    m_yIndexNames.clear();
    m_yFrameNamePositions.clear();
    // An empty map that outlives the call, so the pointer handed to framed is valid for an index
    // without a minus side.
    static const PlaneMap kNone;
    for (const auto& [index, plus] : m_yFramesPlusByIndex) {
        m_yIndexNames.push_back(index);
        auto minus = m_yFramesMinusByIndex.find(index);
        // Grows in step with m_yIndexNames: entry i of one vector belongs to entry i of the other.
        m_yFrameNamePositions.emplace_back();
        framed(m_yFrameNamePositions.back(), 1, {&plus, minus == m_yFramesMinusByIndex.end() ? &kNone : &minus->second});
    }
    // Without Y frames one list with just the limit pairs is still given, while m_yIndexNames
    // stays empty; the two vectors then differ in length.
    if (m_yFramesPlusByIndex.empty()) {
        m_yFrameNamePositions.emplace_back();
        framed(m_yFrameNamePositions.back(), 1, {});
    }
}

}  // namespace Ship
}  // namespace Vemo
