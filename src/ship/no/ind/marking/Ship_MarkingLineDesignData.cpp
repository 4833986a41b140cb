// One record of a marking-line design feature: the body that leaves marks on
// the plate, and the classification of marking curves that the cutting
// output reads.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/mfgcurves/Ship_AttributeToText.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// A customer default read once for the life of the library.
struct OnceDefault {
    // The read sits in the constructor, so a function-local static of this type reads its default
    // on the first pass through the declaration, and a value changed later in the session is not
    // picked up.
    explicit OnceDefault(const char* key) { ReadCustomerDefault(key, &value); }
    std::string value;
};

// A missing attribute and one with empty text both come back as "", so a caller that must tell
// them apart looks at found. The text is copied before the host's string is freed.
std::string StringAttribute(tag_t object, const char* title, bool* found) {
    char* value = nullptr;
    *found = SHIPZR_get_string_attribute(object, title, &value);
    std::string text = value ? value : "";
    SM_free(value);
    return text;
}

}  // namespace

void MarkingLineDesignData::MarkingLineDesignData_ClassConstructor(OM::ClassConstructorCallReason) {
    // The tokens that switch on the performance logs of the two kinds of
    // mark; they are offered only while the host checks.
    static bool done = false;
    if (done) return;
    // The flag is set before the check level is read, so the first call settles the matter:
    // raising the level later does not register the tokens.
    done = true;
    if (RDEBUG_ask_check_level() < 1) return;
    RDEBUG_register_token("Ship_MARKING_LINE_CreateAttachmentMark");
    RDEBUG_register_token("Ship_MARKING_LINE_CreateMatchMark");
}

bool MarkingLineDesignData::IsProfile(tag_t body) { return IsAnOrvoStiffener(body, 0); }

bool MarkingLineDesignData::IsPlate(tag_t body) { return IsAnOrvoPlate(body, 0); }

// Works in two steps. "MK_TYPE" has to equal one of the two default names, for lines or for their
// symbols; otherwise the curve is no marking line. A curve that passes but has a missing or
// unfamiliar "MK_ATTACH_TYPE" is still a marking line, of unknown kind.
MarkingLineDesignData::AttachmentMarkType MarkingLineDesignData::GetMarkingLineType(tag_t curve) {
    if (curve == NULL_TAG) return NotAMarkingLine;
    try {
        static const OnceDefault lineName("PMAN_Ship_Manufacturing_Marking_Line_Name");
        static const OnceDefault symbolName("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Name");
        bool found = false;
        const std::string type = StringAttribute(curve, "MK_TYPE", &found);
        if (!found || (type != lineName.value && type != symbolName.value)) return NotAMarkingLine;
        const std::string attach = StringAttribute(curve, "MK_ATTACH_TYPE", &found);
        if (!found) return UnknownAttachType;
        if (attach == "design") return DesignMark;
        if (attach == "manufacturing") return ManufacturingMark;
        return UnknownAttachType;
    } catch (Error::Exception&) {
        // A default whose read raised is tried again on the next call, because the construction of
        // its static was not completed.
        return NotAMarkingLine;
    }
}

// Text outside the brackets is copied as it stands. With A = "X" and B without a value, "<A>-<B>"
// gives "X-". An opening bracket that is not closed ends the search and stays as text, so "P<NO"
// gives "P<NO".
std::string MarkingLineDesignData::SourceTextOfPart(const std::string& sourceTemplate, tag_t part) {
    std::string text;
    size_t at = 0;
    while (at < sourceTemplate.size()) {
        const size_t open = sourceTemplate.find('<', at);
        if (open == std::string::npos) break;
        const size_t close = sourceTemplate.find('>', open + 1);
        if (close == std::string::npos) break;
        text.append(sourceTemplate, at, open - at);
        const std::string title = sourceTemplate.substr(open + 1, close - open - 1);
        char* value = SHIP_UTILS_AttributeToText(title.c_str(), part);
        text += value ? value : "";
        SM_free(value);
        at = close + 1;
    }
    if (at < sourceTemplate.size()) text.append(sourceTemplate, at, std::string::npos);
    return text;
}

std::string MarkingLineDesignData::SourceText(tag_t body) {
    try {
        static const OnceDefault sourceTemplate("PMAN_Ship_Manufacturing_Marking_Line_Attribute");
        const tag_t prototype = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
        PART_part* part = PART_ask_part_of_object(prototype);
        if (!part) ERROR_RAISE(ERROR_INVALID_ARGUMENT, "The marked body belongs to no part.");
        return SourceTextOfPart(sourceTemplate.value, OM_ask_object_tag(part));
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        // The fallback runs outside the try block, so a raise here goes up to the caller. A body
        // without the attribute gives an empty text.
        bool found = false;
        return StringAttribute(body, "SA_PART_ID", &found);
    }
}

int MarkingLineDesignData::GetCurrentMatchMarkAttachmentType() const {
    // Zero is MatchMarkAttachUnset, so a record's own non-zero choice wins and zero falls back to
    // the customer default, which is read once.
    if (m_matchMarkAttachType != 0) return m_matchMarkAttachType;
    static const int fromDefault = PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type");
    return fromDefault;
}

std::vector<tag_t> MarkingLineDesignData::MarkingCurves() const {
    std::vector<tag_t> curves;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) curves.push_back(GetMarkingCurve(i));
    return curves;
}

std::vector<tag_t> MarkingLineDesignData::CantedProfileMarks() const {
    std::vector<tag_t> marks;
    for (int i = 0; i < GetNumCantedProfileMark(); ++i) marks.push_back(GetCantedProfileMark(i));
    return marks;
}

tag_t MarkingLineDesignData::ProfileBodyCollector() const {
    const SC_collector* c = GetProfileBody();
    return c ? OM_ask_object_tag(reinterpret_cast<const OM::Object*>(c)) : NULL_TAG;
}

// The two sides are not mixed: one reference on the far side is enough to leave the cutting side
// out. Since references without a face are skipped, an index into the result need not match the
// index of the reference.
std::vector<tag_t> MarkingLineDesignData::TargetFaces() const {
    const bool opposite = GetNumOppositeCuttingSideFaces() > 0;
    const int n = opposite ? GetNumOppositeCuttingSideFaces() : GetNumCuttingSideFaces();
    std::vector<tag_t> faces;
    for (int i = 0; i < n; ++i) {
        const FACE_REFERENCE* ref = opposite ? GetOppositeCuttingSideFace(i) : GetCuttingSideFace(i);
        if (!ref) continue;
        if (tag_t face = FACEREF_ask_face(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(ref))))
            faces.push_back(face);
    }
    return faces;
}

void MarkingLineDesignData::CleanTransientData() { SetTempBodyInCollector(NULL_TAG); }

bool MarkingLineDesignData::ShouldDelete() const {
    const tag_t collector = ProfileBodyCollector();
    if (!collector) return true;
    const std::vector<tag_t> bodies = SC_ask_bodies(collector);
    // One body in a part that is not fully loaded answers false before the stored members are
    // looked at, so a member that merely seems gone for that reason does not cost the record.
    for (tag_t body : bodies) {
        PART_part* part = PART_ask_part_of_object(body);
        if (!part || !PART_is_fully_loaded(part)) return false;
    }
    // What the collector was given that no longer exists, or a collector
    // that selects nothing any more.
    for (tag_t member : SC_ask_stored_members(collector))
        if (!TAG_ask_pointer_of_tag(member)) return true;
    return bodies.empty();
}

}  // namespace Ship
}  // namespace Vemo
