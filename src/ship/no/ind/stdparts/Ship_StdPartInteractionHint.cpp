/*
 * Finds the live object that stands in for one gone asleep by comparing text attributes, trimmed
 * and in upper case on both sides. The values the old object still carries decide which configured
 * texts apply, and these become a short list of filters. The first filter is run over the entities
 * of the part that held the object; with two filters the search then goes down from the accepted
 * bodies to their faces or edges. SetFilters has to come before FindObject for a selection, since
 * without texts a sleeping tag comes back unchanged.
 */
#include "ship/no/ind/stdparts/Ship_StdPartInteractionHint.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <unordered_set>

#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/object.h"
#include "vemo/object_asleep.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

StdPartInteractionHint::~StdPartInteractionHint() = default;

namespace {

std::string HintTrimmedUpper(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    std::string t = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII text.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// The object whose attributes answer for a tag: an occurrence's prototype.
tag_t HintAttributeHolder(tag_t object) { return OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object; }

// The text values of the object's attributes, trimmed and in upper case;
// an object asleep answers with what it carried.
std::vector<std::string> HintTextValues(tag_t object) {
    std::vector<std::string> values;
    for (const Attr::UserAttribute& a : Attr::GetUserAttributesOfAsleep(HintAttributeHolder(object)))
        if (a.value.GetType() == Attr::TYPE_STRING) values.push_back(HintTrimmedUpper(a.value.GetString().str()));
    return values;
}

// The entities of a part of a type and subtype, in the host's order: the
// faces and edges of its bodies body by body, other objects as the part
// lists them. Occurrences are left out.
std::vector<tag_t> HintEntitiesOfKind(PART_part* part, int type, int subtype) {
    std::vector<tag_t> out;
    if (!part) return out;
    // Faces and edges are reached through their bodies: for a face request the loop lists the
    // solid-body type, keeps the entries of subtype body and appends the faces of each.
    const bool topology =
        type == OBJ_TYPE_SOLID_BODY && (subtype == OBJ_SUBTYPE_FACE || subtype == OBJ_SUBTYPE_EDGE);
    for (tag_t t : OBJ_ask_objects_of_type(part, topology ? OBJ_TYPE_SOLID_BODY : type)) {
        // Candidates are gathered as prototypes here; CollectCandidates maps them into the old
        // object's occurrence afterwards.
        if (OCC_is_occurrence(t)) continue;
        int ty = OBJ_TYPE_NONE, sub = 0;
        OBJ_ask_type_and_subtype(t, &ty, &sub);
        if (topology) {
            if (sub != OBJ_SUBTYPE_BODY) continue;
            const std::vector<tag_t> pieces = subtype == OBJ_SUBTYPE_FACE ? BODY_ask_faces(t) : BODY_ask_edges(t);
            out.insert(out.end(), pieces.begin(), pieces.end());
        } else if (sub == subtype) {
            out.push_back(t);
        }
    }
    return out;
}

class StdPartInteractionHintImpl : public StdPartInteractionHint {
public:
    // Accepts an object when one of its text attributes holds one of the
    // values (upper case).
    class AttrValueFilter {
    public:
        // The 2 is a minimum bucket count, not contents: the set starts empty, and a filter
        // without values accepts nothing.
        AttrValueFilter() : m_values(2) {}
        virtual ~AttrValueFilter() = default;
        void Add(const std::string& value) { m_values.insert(value); }
        virtual bool Accept(tag_t object) const {
            for (const std::string& v : HintTextValues(object))
                if (m_values.count(v)) return true;
            return false;
        }

    private:
        std::unordered_set<std::string> m_values;
    };
    // Accepts an object only when none of its text attributes holds a listed value, so an object
    // without text attributes passes.
    class NotAttrValueFilter : public AttrValueFilter {
    public:
        bool Accept(tag_t object) const override { return !AttrValueFilter::Accept(object); }
    };

    class InteractionHint {
    public:
        virtual ~InteractionHint() = default;
        void SetFilters(const std::vector<UString>& texts) { m_texts = texts; }
        tag_t FindObject(tag_t tag, const SEL_filter_triple_s& triple) const;
        virtual void CollectCandidates(tag_t seed, std::vector<tag_t>& candidates, const int kind[2],
                                       const AttrValueFilter& filter) const;

    private:
        // Built anew for each search, because the texts that apply depend on what the old object
        // carries.
        std::vector<std::unique_ptr<AttrValueFilter>> BuildFilters(tag_t old) const;
        std::vector<UString> m_texts;
    };

    void SetFilters(int index, const std::vector<UString>& filterTexts) override {
        if (index >= 0 && index < kSelections) m_hints[index].SetFilters(filterTexts);
    }
    tag_t FindObject(int index, tag_t tag, const SEL_filter_triple_s& triple) override {
        if (index < 0 || index >= kSelections) return NULL_TAG;
        return m_hints[index].FindObject(tag, triple);
    }

private:
    // Valid indices run from 0 to 4; each selection has its own hint, so their filters never mix.
    static constexpr int kSelections = 5;
    InteractionHint m_hints[kSelections];
};

// The number of filters steers FindObject: none keeps the tag, one is applied to the requested
// kind, and two mean a body filter followed by a face or edge filter. For example, "hole::plate"
// with an old object carrying "Hole" gives {PLATE}, then {HOLE}.
std::vector<std::unique_ptr<StdPartInteractionHintImpl::AttrValueFilter>>
StdPartInteractionHintImpl::InteractionHint::BuildFilters(tag_t old) const {
    std::vector<std::unique_ptr<AttrValueFilter>> filters;
    if (m_texts.empty()) return filters;
    // A backward search starting at position 0 can only match there, so this tests whether the
    // trimmed first text begins with "!".
    if (HintTrimmedUpper(m_texts.front().str()).rfind('!', 0) == 0) {
        // All texts go into this one filter, so carrying any one of them rejects an object. The
        // old object's own attributes play no part.
        auto negative = std::make_unique<NotAttrValueFilter>();
        // Each text is taken by copy, so m_texts keeps its configured form for later searches.
        for (UString text : m_texts) {
            RemoveFilterStringToken(text);
            negative->Add(HintTrimmedUpper(text.str()));
        }
        filters.push_back(std::move(negative));
        return filters;
    }
    const std::vector<std::string> carried = HintTextValues(old);
    for (const UString& text : m_texts) {
        const std::string t = text.str();
        std::string first = t, second;
        bool hasSecond = false;
        const std::size_t at = t.find("::");
        if (at != std::string::npos) {
            const std::size_t again = t.find("::", at + 2);
            if (again == std::string::npos) {
                first = t.substr(0, at);
                second = t.substr(at + 2);
                hasSecond = true;
            } else {
                first.clear();  // more than two pieces name nothing
            }
        }
        const std::string wanted = HintTrimmedUpper(first);
        // A text applies only if the old object carried its first value; the others are skipped.
        if (std::find(carried.begin(), carried.end(), wanted) == carried.end()) continue;
        if (hasSecond) {
            // The body value goes in ahead of the piece value, because FindObject uses the front
            // filter for bodies and the next one for their pieces.
            filters.push_back(std::make_unique<AttrValueFilter>());
            filters.back()->Add(HintTrimmedUpper(second));
        }
        filters.push_back(std::make_unique<AttrValueFilter>());
        filters.back()->Add(wanted);
    }
    return filters;
}

tag_t StdPartInteractionHintImpl::InteractionHint::FindObject(tag_t tag, const SEL_filter_triple_s& triple) const {
    if (!tag) return NULL_TAG;
    const tag_t holder = HintAttributeHolder(tag);
    // An occurrence is judged by its prototype; if that is missing, the tag itself is tested.
    if (!OBJ_is_asleep(holder ? holder : tag)) return tag;
    const std::vector<std::unique_ptr<AttrValueFilter>> filters = BuildFilters(tag);
    if (filters.empty()) return tag;
    const bool throughBodies = filters.size() == 2;
    // With two filters the first search looks for bodies, whatever subtype the caller asked for.
    const int kind[2] = {throughBodies ? static_cast<int>(OBJ_TYPE_SOLID_BODY) : triple.type,
                         throughBodies ? static_cast<int>(OBJ_SUBTYPE_BODY) : triple.subtype};
    std::vector<tag_t> candidates;
    CollectCandidates(tag, candidates, kind, *filters.front());
    if (!throughBodies) return candidates.empty() ? tag : candidates.front();
    if (triple.type != OBJ_TYPE_SOLID_BODY) return tag;
    for (tag_t body : candidates) {
        // Stays empty for a subtype other than face or edge, so the old tag is returned in the
        // end.
        std::vector<tag_t> pieces;
        if (triple.subtype == OBJ_SUBTYPE_FACE) pieces = BODY_ask_faces(body);
        else if (triple.subtype == OBJ_SUBTYPE_EDGE) pieces = BODY_ask_edges(body);
        for (tag_t piece : pieces)
            if (filters[1]->Accept(piece)) return piece;
    }
    return tag;
}

void StdPartInteractionHintImpl::InteractionHint::CollectCandidates(tag_t seed, std::vector<tag_t>& candidates,
                                                                    const int kind[2],
                                                                    const AttrValueFilter& filter) const {
    const bool occurrence = OCC_is_occurrence(seed);
    const tag_t partOcc = occurrence ? OCC_ask_part_occ(seed) : NULL_TAG;
    // The part comes from the part occurrence or from the sleeping object itself. If it is null,
    // the entity list is empty and no candidate is added.
    PART_part* part = occurrence ? OCC_ask_part_of_part_occ(partOcc) : OBJ_ask_part_of_asleep(seed);
    for (tag_t entity : HintEntitiesOfKind(part, kind[0], kind[1])) {
        if (!filter.Accept(entity)) continue;
        if (!occurrence) {
            candidates.push_back(entity);
        } else if (const tag_t inOcc = OCC_find_occurrence(partOcc, entity)) {
            // An entity without an occurrence under this part occurrence is left out, so a
            // replacement stays in the same placed component as the old object.
            candidates.push_back(inOcc);
        }
    }
}

}  // namespace

StdPartInteractionHint* CreateStdPartInteractionHint() { return new StdPartInteractionHintImpl; }

}  // namespace Ship
}  // namespace Vemo
