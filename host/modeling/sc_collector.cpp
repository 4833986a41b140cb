// Selection collectors and sections.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <functional>
#include <map>
#include <set>

#include "modeling_internal.h"
#include "sc_body_occurrence.h"
#include "sc_delete_links.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_notify.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

namespace Vemo {

// Keeps selections as flat stored lists. A collector holds rules, each with a kind, an angle and a
// count of tags in one shared tag list; a section holds elements whose members are laid out in the
// same way. The SC_ functions check the caller's tags and pass them to ScAccess, which reads and
// writes the lists with offsets summed from the counts. Faces, loops and start directions are
// worked out from the lists when asked for and are not stored. Changes to a collector's rules end
// with a call to its observer, if it has one.
int SC_collectorClassId = 0;
int SC_sectionClassId = 0;
SC_collector::~SC_collector() = default;
SC_section::~SC_section() = default;
// Builds the object in memory supplied by the caller and gives nullptr when there is none.
// registerClasses hands this function to the class registration.
OM::Object* SC_collector::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SC_collector(classId, context) : nullptr;
}
OM::Object* SC_section::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SC_section(classId, context) : nullptr;
}

// The ids name the stored lists and fields to the OM calls. A new stored field needs an id here,
// its definition below the struct and an entry in the table of registerClasses.
struct ScAccess {
    static OM::AttributeId kindsAttId, anglesAttId, countsAttId, tagsAttId, refsAttId, optionsAttId;
    static OM::AttributeId elementCountsAttId, membersAttId, tolerancesAttId, helpPointsAttId, startMemberAttId,
        startPointAttId, chainedCountsAttId, chainedObjectsAttId, associativeAttId, sectionTolerancesAttId;

    // Raises for a tag that is no collector, so the methods below use the result without testing
    // it. The section method does the same for sections.
    static SC_collector* collector(tag_t tag) {
        auto* c = static_cast<SC_collector*>(Modeling::ObjectOfClass(tag, SC_collectorClassId));
        if (!c) Modeling::Raise(ERROR_INVALID_ARGUMENT, "tag %u is no collector", tag);
        return c;
    }
    static SC_section* section(tag_t tag) {
        auto* s = static_cast<SC_section*>(Modeling::ObjectOfClass(tag, SC_sectionClassId));
        if (!s) Modeling::Raise(ERROR_INVALID_ARGUMENT, "tag %u is no section", tag);
        return s;
    }
    template <typename V>
    static int count(const V* v) {
        // A null list counts as empty, so loops bounded by count do not touch a list that has not
        // been made yet.
        return v ? v->GetCount() : 0;
    }
    // The list comes in as a reference to the object's own pointer, because setting the length may
    // put another list there; the value is written through the pointer as it stands afterwards.
    // Appending to a list of 3 sets the length to 4 and writes index 3.
    static void appendInt(OM::Object* o, const OM::AttributeId& id, OM::IntVla*& list, int value) {
        int n = count(list);
        OM_set_array_length(o, id, n + 1);
        list->SetValue(n, value);
    }
    static void appendTag(OM::Object* o, const OM::AttributeId& id, OM::TagVla*& list, tag_t value) {
        int n = count(list);
        OM_set_array_length(o, id, n + 1);
        list->SetOneWayTagValue(id, n, value);
    }

    // Adds one entry each to the kinds, angles and counts, and the tags to the end of the shared
    // list. Two rules with 2 and 3 tags own tags 0 to 1 and 2 to 4. An angle is stored whatever
    // the kind, so that one rule index serves all three lists.
    static void addRule(tag_t tag, int kind, double angle, const std::vector<tag_t>& tags) {
        SC_collector* c = collector(tag);
        appendInt(c, kindsAttId, c->m_ruleKinds, kind);
        int n = count(c->m_ruleAngles);
        OM_set_array_length(c, anglesAttId, n + 1);
        c->m_ruleAngles->SetValue(n, angle);
        appendInt(c, countsAttId, c->m_ruleCounts, static_cast<int>(tags.size()));
        for (tag_t t : tags) appendTag(c, tagsAttId, c->m_ruleTags, t);
        // Comes last, so that the observer finds the new rule complete, with its count and its
        // tags in agreement.
        notifyChange(tag);
    }
    // Observers of collectors whose selection changes (a builder that moves
    // its start point onto the first face selected). Kept for the session.
    static std::map<tag_t, std::pair<SC_change_fn, void*>>& observers() {
        static std::map<tag_t, std::pair<SC_change_fn, void*>> o;
        return o;
    }
    static void notifyChange(tag_t tag) {
        auto it = observers().find(tag);
        if (it != observers().end() && it->second.first) it->second.first(it->second.second, tag);
    }

    static std::vector<tag_t> faces(tag_t tag) {
        SC_collector* c = collector(tag);
        std::vector<tag_t> out;
        std::set<tag_t> seen;
        // Passes over NULL_TAG and faces already given, so the result holds each face once, in the
        // order in which it was first met.
        auto add = [&](tag_t f) {
            if (f && seen.insert(f).second) out.push_back(f);
        };
        // Offset of the current rule's first tag. It moves on by n after a rule of any kind, also
        // one that gives no faces; otherwise the later rules would read the wrong tags.
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            if (c->m_ruleKinds->GetValue(r) == SC_RULE_FACES) {
                for (int i = 0; i < n; ++i) add(c->m_ruleTags->GetValue(at + i));
            } else if (c->m_ruleKinds->GetValue(r) == SC_RULE_REFERENCES) {
                // Datum planes' references name no face and give none.
                for (int i = 0; i < n; ++i) add(FACEREF_ask_face(c->m_ruleTags->GetValue(at + i)));
            } else if (c->m_ruleKinds->GetValue(r) == SC_RULE_BODY_FACES) {
                // The body's faces as it is now: the rule follows its rebuilds.
                for (int i = 0; i < n; ++i)
                    for (tag_t f : BODY_ask_faces(c->m_ruleTags->GetValue(at + i))) add(f);
            } else if (c->m_ruleKinds->GetValue(r) == SC_RULE_DATUM_PLANES) {
                // Datum planes are no faces.
            } else if (n > 0) {
                // Only the seed is stored for a tangent rule. Its neighbours are searched on each
                // call, so the result follows the body as it is now.
                tag_t seed = c->m_ruleTags->GetValue(at);
                tag_t kseed = TOPOL_ask_kernel_entity(seed);
                if (kseed) {
                    add(seed);
                    // Flood from the seed across smooth edges.
                    tag_t kbody = 0;
                    QG_FACE_ask_body(kseed, &kbody);
                    int nf = 0;
                    tag_t* all = nullptr;
                    QG_BODY_ask_faces(kbody, &nf, &all);
                    // The candidates are the body's faces not reached so far, while order keeps
                    // the sequence in which the body lists them. Both copies must be taken before
                    // the array is freed.
                    std::set<tag_t> candidates(all, all + nf), found;
                    std::vector<tag_t> order(all, all + nf);
                    SM_free(all);
                    candidates.erase(kseed);
                    ModlDirect::TangentIndex index(0.0, c->m_ruleAngles->GetValue(r));
                    std::vector<tag_t> pending{kseed};
                    // A face leaves the candidates when it is queued, so it is queued only once
                    // and the loop must end. If A and B meet smoothly, and B and C do too, seed A
                    // brings in B and B then brings in C, although A and C need not touch.
                    while (!pending.empty()) {
                        tag_t key = pending.back();
                        pending.pop_back();
                        std::set<tag_t> near;
                        index.FindTangentRelation(key, candidates, near);
                        for (tag_t f : near) {
                            candidates.erase(f);
                            found.insert(f);
                            pending.push_back(f);
                        }
                    }
                    // The faces found are added in the body's own order and not in that of the
                    // flood, with the seed already ahead of them.
                    for (tag_t k : order)
                        if (found.count(k)) add(TOPOL_ask_object_of_kernel(k));
                }
            }
            at += n;
        }
        return out;
    }

    // The collector's face reference of a face, made once and kept.
    static tag_t referenceOf(tag_t tag, tag_t face) {
        SC_collector* c = collector(tag);
        // Searches by face among the references already kept, so that asking again gives the same
        // tag. resetRules leaves this list alone, and a reference can thus outlive the rule it was
        // made for.
        for (int i = 0; i < count(c->m_references); ++i)
            if (FACEREF_ask_face(c->m_references->GetValue(i)) == face) return c->m_references->GetValue(i);
        // Without the scope the reference would be made in whatever partition is current, and not
        // beside the collector that keeps it.
        OM::PartitionScope scope(OM::OM_ask_object_partition(c));
        tag_t ref = FACEREF_create(face);
        appendTag(c, refsAttId, c->m_references, ref);
        return ref;
    }

    static std::vector<tag_t> references(tag_t tag) {
        std::vector<tag_t> result;
        for (tag_t f : faces(tag)) result.push_back(referenceOf(tag, f));
        return result;
    }

    // What the rules store, rule by rule, without expanding them: the
    // references of a references rule as given, a face reference for each
    // face of a faces rule and for the seed of a tangent rule.
    static std::vector<tag_t> storedMembers(tag_t tag) {
        SC_collector* c = collector(tag);
        // Filled completely before the first reference is made, because referenceOf may append to
        // the collector while the rules are still being read.
        std::vector<std::pair<int, tag_t>> stored;
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            int kind = c->m_ruleKinds->GetValue(r);
            // A tangent rule gives only its tag at index 0, the seed; the other kinds give all n
            // tags.
            for (int i = 0; i < n && (kind != SC_RULE_TANGENT_FACES || i == 0); ++i)
                stored.emplace_back(kind, member(c, kind, at + i));
            at += n;
        }
        std::vector<tag_t> out;
        for (auto& [kind, t] : stored) {
            // These kinds already hold what the caller gets. A body whose occurrence is not found
            // comes through as NULL_TAG here, whereas ruleTags leaves it out. Tags of the other
            // kinds pass only if they are faces, so datum planes and the bodies of body faces
            // rules give nothing.
            if (kind == SC_RULE_REFERENCES || kind == SC_RULE_EDGES || kind == SC_RULE_BODIES)
                out.push_back(t);
            else if (Modeling::IsHostTopol(t, QG_CLASS_face))
                out.push_back(referenceOf(tag, t));
        }
        return out;
    }

    // A stored tag as the session sees it: a bodies rule keeps a body of a
    // component by a stored name of its occurrence.
    static tag_t member(const SC_collector* c, int kind, int index) {
        // The index counts through the whole tag list and not within one rule, so callers add the
        // rule's offset first.
        const tag_t t = c->m_ruleTags->GetValue(index);
        return kind == SC_RULE_BODIES && Modeling::IsBodyOccurrenceName(t) ? Modeling::FindNamedBodyOccurrence(t) : t;
    }

    // The tags the rules of a kind store, each once, in rule order.
    static std::vector<tag_t> ruleTags(tag_t tag, int kind) {
        SC_collector* c = collector(tag);
        std::vector<tag_t> out;
        // Shared by all rules of the kind: rules holding tags 7, 8 and 8, 9 give 7, 8, 9. A body
        // name that is not found gives NULL_TAG and is left out.
        std::set<tag_t> seen;
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            if (c->m_ruleKinds->GetValue(r) == kind)
                for (int i = 0; i < n; ++i)
                    if (tag_t t = member(c, kind, at + i); t && seen.insert(t).second) out.push_back(t);
            at += n;
        }
        return out;
    }
    static void resetRules(tag_t tag) {
        SC_collector* c = collector(tag);
        // The four lists are emptied together, since rule indexes and tag offsets run across them.
        // The options and the kept face references stay.
        OM__log(c);
        OM_set_array_length(c, kindsAttId, 0);
        OM_set_array_length(c, anglesAttId, 0);
        OM_set_array_length(c, countsAttId, 0);
        OM_set_array_length(c, tagsAttId, 0);
        notifyChange(tag);
    }
    // Rebuilds the rules without the members `pick` chooses (as the session
    // sees them); a tangent rule goes with its seed, any rule left empty
    // goes. The number of members dropped.
    static int removeMembers(tag_t tag, const std::function<bool(tag_t)>& pick) {
        SC_collector* c = collector(tag);
        // What is to stay is gathered first, and the collector is left alone until it is known
        // that a member goes.
        std::vector<std::pair<int, double>> kinds;
        std::vector<std::vector<tag_t>> kept;
        int at = 0, dropped = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            const int n = c->m_ruleCounts->GetValue(r), kind = c->m_ruleKinds->GetValue(r);
            std::vector<tag_t> tags;
            // Judged by its seed alone, and dropped or kept as a whole.
            if (kind == SC_RULE_TANGENT_FACES) {
                if (n > 0 && pick(member(c, kind, at)))
                    ++dropped;
                else
                    for (int i = 0; i < n; ++i) tags.push_back(c->m_ruleTags->GetValue(at + i));
            } else {
                // The choice is made on the tag as the session sees it, but the tag kept is the
                // stored one. A body name that stays is thus put back as it was and not made anew.
                // A name that is not found reaches `pick` as NULL_TAG.
                for (int i = 0; i < n; ++i) {
                    if (pick(member(c, kind, at + i)))
                        ++dropped;
                    else
                        tags.push_back(c->m_ruleTags->GetValue(at + i));
                }
            }
            if (!tags.empty()) {
                kinds.emplace_back(kind, c->m_ruleAngles->GetValue(r));
                kept.push_back(std::move(tags));
            }
            at += n;
        }
        // With nothing dropped the rules are not rewritten and the observer is not called.
        if (!dropped) return 0;
        resetRules(tag);
        // The observer is called after the reset and again after each rule, so before the last
        // call it sees only part of the rules.
        for (std::size_t r = 0; r < kinds.size(); ++r) addRule(tag, kinds[r].first, kinds[r].second, kept[r]);
        return dropped;
    }
    // Tags are copied as stored, so a body name is then shared by both collectors. Face references
    // and the observer stay with the source; the new collector makes its own references when asked
    // for them.
    static tag_t copy(tag_t tag) {
        SC_collector* c = collector(tag);
        tag_t out = OM_ask_object_tag(OM_create_object(SC_collectorClassId));
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            std::vector<tag_t> tags;
            for (int i = 0; i < n; ++i) tags.push_back(c->m_ruleTags->GetValue(at + i));
            addRule(out, c->m_ruleKinds->GetValue(r), c->m_ruleAngles->GetValue(r), tags);
            at += n;
        }
        if (c->m_options) OM::OM_set_int(collector(out), optionsAttId, c->m_options);
        return out;
    }

    // The source is read in full before the target is emptied. Only rules are carried over: the
    // target keeps its options, face references and observer. Assigning a collector to itself
    // returns at once, without a notification.
    static void assign(tag_t target, tag_t source) {
        if (target == source) return;
        SC_collector* c = collector(source);
        // Called for its check alone: a wrong target raises before any rule is read or changed.
        collector(target);
        std::vector<std::pair<int, double>> kinds;
        std::vector<std::vector<tag_t>> members;
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            std::vector<tag_t> tags;
            for (int i = 0; i < n; ++i) tags.push_back(c->m_ruleTags->GetValue(at + i));
            kinds.emplace_back(c->m_ruleKinds->GetValue(r), c->m_ruleAngles->GetValue(r));
            members.push_back(tags);
            at += n;
        }
        resetRules(target);
        for (std::size_t r = 0; r < kinds.size(); ++r) addRule(target, kinds[r].first, kinds[r].second, members[r]);
    }

    static void setOption(tag_t tag, int option, bool on) {
        if (option != SC_OPTION_OTHER_PARTS_PASSIVE && option != SC_OPTION_NON_MODELING_OWNER &&
            option != SC_OPTION_NO_UPDATE_ORDER)
            Modeling::Raise(ERROR_INVALID_ARGUMENT, "%d is no collector option", option);
        SC_collector* c = collector(tag);
        // Turns one option on or off and leaves the rest. For example, a stored 5 with 4 turned
        // off gives 1.
        const int options = on ? (c->m_options | option) : (c->m_options & ~option);
        // An option that already has the wanted state causes neither a log entry nor a write.
        if (options == c->m_options) return;
        OM__log(c);
        OM::OM_set_int(c, optionsAttId, options);
    }
    static int options(tag_t tag) { return collector(tag)->m_options; }

    static int ruleCount(tag_t tag) { return count(collector(tag)->m_ruleKinds); }
    static int ruleKind(tag_t tag, int rule) {
        SC_collector* c = collector(tag);
        // With no rules no index is valid, and the range given in the error is 0 to -1.
        if (rule < 0 || rule >= count(c->m_ruleKinds)) OM::ThrowIndexOutOfRange(rule, 0, count(c->m_ruleKinds) - 1);
        return c->m_ruleKinds->GetValue(rule);
    }

    // The position n runs on from the old length while the values are written: three values added
    // to a list of 6 go to indexes 6, 7 and 8.
    static void appendReals(OM::Object* o, const OM::AttributeId& id, OM::DoubleVla*& list,
                            std::initializer_list<double> values) {
        int n = count(list);
        OM_set_array_length(o, id, n + static_cast<int>(values.size()));
        for (double v : values) list->SetValue(n++, v);
    }
    // Overload for sections, told apart from the collector one by its second argument. Each call
    // adds one element, three tolerances and four help point values.
    static void addRule(tag_t tag, const std::vector<tag_t>& members, double chaining, double distance, double angle,
                        const double* help) {
        SC_section* s = section(tag);
        OM__log(s);
        addElement(tag, members);
        appendReals(s, tolerancesAttId, s->m_tolerances, {chaining, distance, angle});
        // The first of the four values tells whether a help point was given, so a point at the
        // origin differs from none: (0, 0, 0) is stored as 1, 0, 0, 0 and nullptr as 0, 0, 0, 0.
        appendReals(s, helpPointsAttId, s->m_helpPoints,
                    {help ? 1.0 : 0.0, help ? help[0] : 0.0, help ? help[1] : 0.0, help ? help[2] : 0.0});
    }
    static int checkedElement(SC_section* s, int element) {
        int n = count(s->m_elementCounts);
        if (element < 0 || element >= n) OM::ThrowIndexOutOfRange(element, 0, n - 1);
        return element;
    }
    static void tolerances(tag_t tag, int element, double out[3]) {
        SC_section* s = section(tag);
        checkedElement(s, element);
        // The list is read in threes, in the order chaining, distance, angle. Element 2 reads
        // indexes 6 to 8 and needs a list of at least 9 values; a shorter list gives zeros, and
        // for a zero distance SC_section_ask_loops takes the general tolerance.
        for (int i = 0; i < 3; ++i)
            out[i] = count(s->m_tolerances) >= 3 * (element + 1) ? s->m_tolerances->GetValue(3 * element + i) : 0.0;
    }
    static bool helpPoint(tag_t tag, int element, double out[3]) {
        SC_section* s = section(tag);
        checkedElement(s, element);
        // Element 1 has its flag at index 4 and its point at 5 to 7. A list that is too short and
        // a flag of 0 both mean no help point, and `out` is then left untouched.
        if (count(s->m_helpPoints) < 4 * (element + 1) || s->m_helpPoints->GetValue(4 * element) == 0.0) return false;
        for (int i = 0; i < 3; ++i) out[i] = s->m_helpPoints->GetValue(4 * element + 1 + i);
        return true;
    }
    static void reset(tag_t tag) {
        SC_section* s = section(tag);
        OM__log(s);
        OM_set_array_length(s, elementCountsAttId, 0);
        OM_set_array_length(s, membersAttId, 0);
        OM_set_array_length(s, tolerancesAttId, 0);
        OM_set_array_length(s, helpPointsAttId, 0);
        OM_set_array_length(s, chainedCountsAttId, 0);
        OM_set_array_length(s, chainedObjectsAttId, 0);
        // Clearing the member is enough for start to report that there is none. The start point,
        // the associative flag and the tolerances of the section as a whole keep their values.
        s->m_startMember = NULL_TAG;
    }
    static void replaceMembers(tag_t tag, int element, const std::vector<tag_t>& members) {
        SC_section* s = section(tag);
        checkedElement(s, element);
        std::vector<std::vector<tag_t>> all;
        // All elements are copied out before the list is emptied, because an element is found by
        // the counts of those before it. The call goes through SC_section_members since the
        // parameter called members hides the method of that name.
        for (int e = 0; e < count(s->m_elementCounts); ++e) all.push_back(e == element ? members : SC_section_members(tag, e));
        OM__log(s);
        OM_set_array_length(s, membersAttId, 0);
        // Counts and members are rewritten together. With counts 2, 3, giving element 0 four
        // members makes them 4, 3 and moves element 1 from indexes 2 to 4 to indexes 4 to 6. The
        // number of elements does not change.
        for (std::size_t e = 0; e < all.size(); ++e) {
            s->m_elementCounts->SetValue(static_cast<int>(e), static_cast<int>(all[e].size()));
            for (tag_t m : all[e]) appendTag(s, membersAttId, s->m_members, m);
        }
    }
    static std::vector<tag_t> SC_section_members(tag_t tag, int element) { return members(tag, element); }
    static void setStart(tag_t tag, tag_t member, const double point[3]) {
        SC_section* s = section(tag);
        // The fields below are written directly and not through an OM_set call, so the object is
        // logged before they change.
        OM__log(s);
        s->m_startMember = member;
        // The point is stored as zeros when there is no member or no point. Passing NULL_TAG as
        // the member thus removes the start.
        for (int i = 0; i < 3; ++i) s->m_startPoint[i] = member && point ? point[i] : 0.0;
    }
    // Either output may be null. The point is copied even when there is no start, so a caller must
    // go by the result.
    static bool start(tag_t tag, tag_t* member, double point[3]) {
        SC_section* s = section(tag);
        if (member) *member = s->m_startMember;
        if (point)
            for (int i = 0; i < 3; ++i) point[i] = s->m_startPoint[i];
        return s->m_startMember != NULL_TAG;
    }

    static void setAssociative(tag_t tag, bool associative) {
        SC_section* s = section(tag);
        OM__log(s);
        s->m_associative = associative ? 1 : 0;
    }
    static bool associative(tag_t tag) { return section(tag)->m_associative != 0; }
    static void setTolerances(tag_t tag, const double tolerances[3]) {
        SC_section* s = section(tag);
        OM__log(s);
        for (int i = 0; i < 3; ++i) s->m_sectionTolerances[i] = tolerances[i];
    }
    static void sectionTolerances(tag_t tag, double out[3]) {
        SC_section* s = section(tag);
        for (int i = 0; i < 3; ++i) out[i] = s->m_sectionTolerances[i];
    }

    // A chained count of -1 marks an element added without chained objects. It differs from 0,
    // which is a chained rule whose object list was empty.
    static void addElement(tag_t tag, const std::vector<tag_t>& members) {
        SC_section* s = section(tag);
        appendInt(s, elementCountsAttId, s->m_elementCounts, static_cast<int>(members.size()));
        for (tag_t m : members) appendTag(s, membersAttId, s->m_members, m);
        // Elements without a chained entity (sections of older files have no
        // entries for theirs).
        while (count(s->m_chainedCounts) < count(s->m_elementCounts))
            appendInt(s, chainedCountsAttId, s->m_chainedCounts, -1);
    }
    static void addChainedRule(tag_t tag, const std::vector<tag_t>& objects, const std::vector<tag_t>& members,
                               double chaining, double distance, double angle, const double* help) {
        addRule(tag, members, chaining, distance, angle, help);
        SC_section* s = section(tag);
        // addRule has just given the new element a chained count of -1, which is replaced here.
        // The element is the last one, so its objects can simply go to the end of the list.
        s->m_chainedCounts->SetValue(count(s->m_elementCounts) - 1, static_cast<int>(objects.size()));
        for (tag_t o : objects) appendTag(s, chainedObjectsAttId, s->m_chainedObjects, o);
    }
    static bool chainedObjects(tag_t tag, int element, std::vector<tag_t>* out) {
        SC_section* s = section(tag);
        checkedElement(s, element);
        if (out) out->clear();
        // An element with no entry or with -1 gives false and an empty `out`; a count of 0 gives
        // true, also with nothing in it.
        if (element >= count(s->m_chainedCounts) || s->m_chainedCounts->GetValue(element) < 0) return false;
        int at = 0;
        // Entries of -1 own no objects and must add 0 to the offset. With counts 2, -1, 3, element
        // 2 starts at index 2; adding the -1 as it is would start it at 1.
        for (int e = 0; e < element; ++e) at += std::max(0, s->m_chainedCounts->GetValue(e));
        for (int i = 0; out && i < s->m_chainedCounts->GetValue(element); ++i)
            out->push_back(s->m_chainedObjects->GetValue(at + i));
        return true;
    }
    static int elementCount(tag_t tag) { return count(section(tag)->m_elementCounts); }
    static std::vector<tag_t> members(tag_t tag, int element) {
        SC_section* s = section(tag);
        int n = count(s->m_elementCounts);
        if (element < 0 || element >= n) OM::ThrowIndexOutOfRange(element, 0, n - 1);
        // Sum of the counts before the element: with counts 2, 3, 1, element 2 has its only member
        // at index 5.
        int at = 0;
        for (int i = 0; i < element; ++i) at += s->m_elementCounts->GetValue(i);
        std::vector<tag_t> out;
        for (int i = 0; i < s->m_elementCounts->GetValue(element); ++i) out.push_back(s->m_members->GetValue(at + i));
        return out;
    }

    static void registerClasses();
};

OM::AttributeId ScAccess::kindsAttId, ScAccess::anglesAttId, ScAccess::countsAttId, ScAccess::tagsAttId,
    ScAccess::refsAttId, ScAccess::optionsAttId, ScAccess::elementCountsAttId, ScAccess::membersAttId, ScAccess::tolerancesAttId,
    ScAccess::helpPointsAttId, ScAccess::startMemberAttId, ScAccess::startPointAttId, ScAccess::chainedCountsAttId,
    ScAccess::chainedObjectsAttId, ScAccess::associativeAttId, ScAccess::sectionTolerancesAttId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ScAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    const unsigned int ints = 0xffff0003, reals = 0xffff0006, tags = 0xffff0009;
    // The registrations below are told the table lengths as plain numbers, 6 for collectors and 10
    // for sections. Adding an entry to a table means raising its number too.
    static OM::ClassAttributeStruct collector[] = {
        HostAttribute(&SC_collectorClassId, &kindsAttId, "m_ruleKinds", offsetof(SC_collector, m_ruleKinds), ints, 1,
                      0x200),
        HostAttribute(&SC_collectorClassId, &anglesAttId, "m_ruleAngles", offsetof(SC_collector, m_ruleAngles), reals,
                      2, 0x200),
        HostAttribute(&SC_collectorClassId, &countsAttId, "m_ruleCounts", offsetof(SC_collector, m_ruleCounts), ints,
                      3, 0x200),
        HostAttribute(&SC_collectorClassId, &tagsAttId, "m_ruleTags", offsetof(SC_collector, m_ruleTags), tags, 4,
                      0x200),
        HostAttribute(&SC_collectorClassId, &refsAttId, "m_references", offsetof(SC_collector, m_references), tags,
                      5, 0x200),
        HostAttribute(&SC_collectorClassId, &optionsAttId, "m_options", offsetof(SC_collector, m_options),
                      OM::OM_TYPE_INTEGER, 6),
    };
    static OM::ClassAttributeStruct section[] = {
        HostAttribute(&SC_sectionClassId, &elementCountsAttId, "m_elementCounts",
                      offsetof(SC_section, m_elementCounts), ints, 1, 0x200),
        HostAttribute(&SC_sectionClassId, &membersAttId, "m_members", offsetof(SC_section, m_members), tags, 2,
                      0x200),
        HostAttribute(&SC_sectionClassId, &tolerancesAttId, "m_tolerances", offsetof(SC_section, m_tolerances), reals,
                      3, 0x200),
        HostAttribute(&SC_sectionClassId, &helpPointsAttId, "m_helpPoints", offsetof(SC_section, m_helpPoints), reals,
                      3, 0x200),
        HostAttribute(&SC_sectionClassId, &startMemberAttId, "m_startMember", offsetof(SC_section, m_startMember),
                      OM::OM_TYPE_TAG, 3),
        HostAttribute(&SC_sectionClassId, &startPointAttId, "m_startPoint", offsetof(SC_section, m_startPoint),
                      (3u << 16) | OM::OM_TYPE_REAL, 3),
        HostAttribute(&SC_sectionClassId, &chainedCountsAttId, "m_chainedCounts",
                      offsetof(SC_section, m_chainedCounts), ints, 4, 0x200),
        HostAttribute(&SC_sectionClassId, &chainedObjectsAttId, "m_chainedObjects",
                      offsetof(SC_section, m_chainedObjects), tags, 4, 0x200),
        HostAttribute(&SC_sectionClassId, &associativeAttId, "m_associative", offsetof(SC_section, m_associative),
                      OM::OM_TYPE_INTEGER, 5),
        HostAttribute(&SC_sectionClassId, &sectionTolerancesAttId, "m_sectionTolerances",
                      offsetof(SC_section, m_sectionTolerances), (3u << 16) | OM::OM_TYPE_REAL, 6),
    };
    static HostClassRegistration r1("Vemo::SC_collector", "Vemo::OM::TaggedObject", &SC_collectorClassId, 0,
                                    collector, 6, &SC_collector::Create,
                                    [](void*) -> unsigned int { return sizeof(SC_collector); });
    static HostClassRegistration r2("Vemo::SC_section", "Vemo::OM::TaggedObject", &SC_sectionClassId, 0, section, 10,
                                    &SC_section::Create, [](void*) -> unsigned int { return sizeof(SC_section); });
    // Has to follow r1, which is given the address of the class id that this call reads.
    FEATURE_set_delete_links_handler(SC_collectorClassId, &Modeling::CollectorDeleteLinks);
}
#pragma GCC diagnostic pop

namespace {
struct ScCollectorRegistrar {
    // The registrar stands after the attribute ids because statics of one source file are
    // initialized in order, and registration must find them ready.
    ScCollectorRegistrar() { ScAccess::registerClasses(); }
} g_scCollectorRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::ScAccess;

// No partition scope is set, so the collector goes where the caller's current partition is.
// References and body names made for it later follow the collector's partition.
tag_t SC_create_face_collector() { return OM_ask_object_tag(OM_create_object(Vemo::SC_collectorClassId)); }

void SC_set_option(tag_t collector, int option, bool on) { ScAccess::setOption(collector, option, on); }
// The option is not checked here as it is in setOption. Given several options joined together, one
// that is on is enough for true.
bool SC_ask_option(tag_t collector, int option) { return (ScAccess::options(collector) & option) != 0; }
void SC_set_non_modeling_owner(tag_t collector, bool nonModeling) {
    ScAccess::setOption(collector, SC_OPTION_NON_MODELING_OWNER, nonModeling);
}
// The stored option has the opposite sense, hence the negation: `modify` false turns on
// SC_OPTION_NO_UPDATE_ORDER, and SC_add_parents_to_set then adds nothing for this collector.
void SC_modify_update_order(tag_t collector, bool modify) {
    ScAccess::setOption(collector, SC_OPTION_NO_UPDATE_ORDER, !modify);
}

void SC_add_tangent_face_rule(tag_t collector, tag_t seedFace, double angleTolerance) {
    if (!Vemo::Modeling::IsHostTopol(seedFace, QG_CLASS_face))
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_tangent_face_rule: seed %u is no face", seedFace);
    ScAccess::addRule(collector, SC_RULE_TANGENT_FACES, angleTolerance, {seedFace});
}

// Takes faces and face references mixed. A reference is resolved now and its present face is
// stored, while SC_add_references_rule keeps the reference and has it resolved on each reading.
void SC_add_faces_rule(tag_t collector, const std::vector<tag_t>& faces) {
    std::vector<tag_t> v;
    for (tag_t f : faces) {
        tag_t face = Vemo::Modeling::IsHostTopol(f, QG_CLASS_face) ? f : FACEREF_ask_face(f);
        // Raised before addRule is reached, so one wrong tag leaves the collector's rules as they
        // were.
        if (!face) Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_faces_rule: tag %u is no face", f);
        v.push_back(face);
    }
    ScAccess::addRule(collector, SC_RULE_FACES, 0.0, v);
}

void SC_add_datum_planes_rule(tag_t collector, const std::vector<tag_t>& planes) {
    // Needed only as a place for the plane DPLANE_ask hands back; the check uses nothing but its
    // result.
    double o[3], n[3];
    for (tag_t p : planes)
        if (!DPLANE_ask(p, o, n))
            Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_datum_planes_rule: tag %u is no datum plane", p);
    ScAccess::addRule(collector, SC_RULE_DATUM_PLANES, 0.0, planes);
}

void SC_add_body_faces_rule(tag_t collector, tag_t body) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY)
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_body_faces_rule: tag %u is no body", body);
    ScAccess::addRule(collector, SC_RULE_BODY_FACES, 0.0, {body});
}

std::vector<tag_t> SC_ask_datum_planes(tag_t collector) {
    return ScAccess::ruleTags(collector, SC_RULE_DATUM_PLANES);
}
std::vector<tag_t> SC_ask_rule_bodies(tag_t collector) { return ScAccess::ruleTags(collector, SC_RULE_BODY_FACES); }
void SC_collector_reset(tag_t collector) { ScAccess::resetRules(collector); }
// A collector has one observer: a second call replaces the first, and a null `fn` removes it.
void SC_set_change_notify(tag_t collector, SC_change_fn fn, void* context) {
    // Called for its check, so that no entry is made under a tag that is no collector.
    ScAccess::collector(collector);
    if (fn)
        ScAccess::observers()[collector] = {fn, context};
    else
        ScAccess::observers().erase(collector);
}
tag_t SC_collector_copy(tag_t collector) { return ScAccess::copy(collector); }
void SC_collector_assign(tag_t target, tag_t source) { ScAccess::assign(target, source); }

int SC_ask_rule_count(tag_t collector) { return ScAccess::ruleCount(collector); }
int SC_ask_rule_kind(tag_t collector, int rule) { return ScAccess::ruleKind(collector, rule); }
std::vector<tag_t> SC_ask_faces(tag_t collector) { return ScAccess::faces(collector); }
std::vector<tag_t> SC_ask_face_references(tag_t collector) { return ScAccess::references(collector); }

void SC_add_references_rule(tag_t collector, const std::vector<tag_t>& references) {
    for (tag_t r : references)
        if (!Vemo::Modeling::ObjectOfClass(r, Vemo::FACE_REFERENCEClassId))
            Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_references_rule: tag %u is no face reference", r);
    ScAccess::addRule(collector, SC_RULE_REFERENCES, 0.0, references);
}

std::vector<tag_t> SC_ask_stored_members(tag_t collector) { return ScAccess::storedMembers(collector); }
int SC_remove_members(tag_t collector, const std::function<bool(tag_t)>& pick) {
    return ScAccess::removeMembers(collector, pick);
}

void SC_add_edges_rule(tag_t collector, const std::vector<tag_t>& edges) {
    // Holds for the whole loop, so that the references made by EDGEREF_create lie with the
    // collector. Looking up the collector here also raises for a wrong tag before any reference is
    // made.
    Vemo::OM::PartitionScope scope(Vemo::OM::OM_ask_object_partition(ScAccess::collector(collector)));
    std::vector<tag_t> references;
    for (tag_t e : edges) {
        // References name edges of the part; an edge occurrence (an edge of
        // a component picked in the assembly) is held as it is.
        if (Vemo::Modeling::ObjectOfClass(e, Vemo::EDGE_REFERENCEClassId) ||
            (OCC_is_occurrence(e) && Vemo::Modeling::IsHostTopol(e, QG_CLASS_edge)))
            references.push_back(e);
        else if (Vemo::Modeling::IsHostTopol(e, QG_CLASS_edge))
            references.push_back(EDGEREF_create(e));
        else
            Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_edges_rule: tag %u is no edge", e);
    }
    ScAccess::addRule(collector, SC_RULE_EDGES, 0.0, references);
}

void SC_add_bodies_rule(tag_t collector, const std::vector<tag_t>& bodies) {
    // All bodies are checked before the first is named, since naming creates objects and a wrong
    // tag further on would leave them without a rule.
    for (tag_t b : bodies) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(b, &type, &subtype);
        if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY)
            Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_bodies_rule: tag %u is no body", b);
    }
    // Occurrences are not stored with a part: a body of a component goes in
    // by a name of its occurrence that the part file keeps.
    std::vector<tag_t> stored;
    for (tag_t b : bodies) {
        const tag_t name = OCC_is_occurrence(b) ? Vemo::Modeling::NameBodyOccurrence(collector, b) : NULL_TAG;
        // An occurrence that cannot be named is stored by its own tag, as is a body that is no
        // occurrence.
        stored.push_back(name ? name : b);
    }
    ScAccess::addRule(collector, SC_RULE_BODIES, 0.0, stored);
}

std::vector<tag_t> SC_ask_edge_references(tag_t collector) { return ScAccess::ruleTags(collector, SC_RULE_EDGES); }
std::vector<tag_t> SC_ask_bodies(tag_t collector) { return ScAccess::ruleTags(collector, SC_RULE_BODIES); }

// Adds what the collector or section depends on: datum planes, the bodies that faces and edges
// belong to, and members that stand for themselves. An object of another class gives no members
// and leaves the set as it was.
void SC_add_parents_to_set(tag_t collectorOrSection, Vemo::OM::Set* set) {
    if (!set) return;
    Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(collectorOrSection);
    if (!o) return;
    std::vector<tag_t> members;
    const Vemo::PART_part* ownPart = nullptr;
    if (o->GetClassId() == Vemo::SC_collectorClassId) {
        // Options exist only for collectors. SC_OPTION_NO_UPDATE_ORDER ends the call with nothing
        // added; SC_OPTION_OTHER_PARTS_PASSIVE sets ownPart, and while that is null members of any
        // part are taken.
        const int options = ScAccess::options(collectorOrSection);
        if (options & SC_OPTION_NO_UPDATE_ORDER) return;
        if (options & SC_OPTION_OTHER_PARTS_PASSIVE) ownPart = PART_ask_part_of_object(collectorOrSection);
        members = SC_ask_stored_members(collectorOrSection);
    } else if (o->GetClassId() == Vemo::SC_sectionClassId)
        members = SC_section_ask_all_members(collectorOrSection);
    for (tag_t m : members) {
        tag_t plane = NULL_TAG;
        // A reference may stand for a datum plane. The plane itself is then the parent, and the
        // steps for faces, edges and bodies are left out.
        if (DATUM_is_a_datum_fref(m, &plane)) {
            if (plane) set->Insert(plane);
            continue;
        }
        // Tried in turn: the face of a face reference, the edge of an edge reference, then the
        // member itself, which covers edge occurrences and plain curves.
        tag_t topology = FACEREF_ask_face(m);
        if (!topology) topology = EDGEREF_ask_edge(m);
        if (!topology) topology = m;
        tag_t parent = TOPOL_ask_body(topology);
        // A member without a body, such as a curve, is its own parent, provided that its tag still
        // has an object.
        if (!parent && Vemo::OM::TAG_ask_pointer_of_tag(topology)) parent = topology;
        if (!parent) continue;
        // An occurrence stands for its prototype, which lies in its own part.
        const tag_t source = OCC_is_occurrence(parent) ? OCC_ask_prototype(parent) : parent;
        // The part is judged by the prototype, but the occurrence is what goes into the set. A
        // body of a component is therefore skipped for a passive collector of the assembly, unless
        // its prototype lies in the collector's own part.
        if (ownPart && PART_ask_part_of_object(source) != ownPart) continue;
        set->Insert(parent);
    }
}

tag_t SC_create_section() { return OM_ask_object_tag(OM_create_object(Vemo::SC_sectionClassId)); }
void SC_section_add_element(tag_t section, const std::vector<tag_t>& members) {
    ScAccess::addElement(section, members);
}
int SC_section_ask_element_count(tag_t section) { return ScAccess::elementCount(section); }
std::vector<tag_t> SC_section_ask_members(tag_t section, int element) { return ScAccess::members(section, element); }

// In effect a test of membership: the member comes back unchanged when the section holds it, and
// NULL_TAG otherwise.
tag_t SC_section_ask_curve_source(tag_t section, tag_t member) {
    std::vector<tag_t> all = SC_section_ask_all_members(section);
    for (tag_t m : all)
        if (m == member) return m;
    return NULL_TAG;
}

// Sections may hold edges directly or through edge references, and this accepts both forms.
tag_t SC_ask_edge_of_member(tag_t member) {
    if (Vemo::Modeling::IsHostTopol(member, QG_CLASS_edge)) return member;
    return EDGEREF_ask_edge(member);
}

void SC_section_add_curves_rule(tag_t section, const std::vector<tag_t>& curves, double chainingTolerance,
                                double distanceTolerance, double angleTolerance, const double* helpPoint) {
    ScAccess::addRule(section, curves, chainingTolerance, distanceTolerance, angleTolerance, helpPoint);
}
void SC_section_add_chained_rule(tag_t section, const std::vector<tag_t>& objects, const std::vector<tag_t>& curves,
                                 double chainingTolerance, double distanceTolerance, double angleTolerance,
                                 const double* helpPoint) {
    ScAccess::addChainedRule(section, objects, curves, chainingTolerance, distanceTolerance, angleTolerance,
                             helpPoint);
}
bool SC_section_ask_chained_objects(tag_t section, int element, std::vector<tag_t>* objects) {
    return ScAccess::chainedObjects(section, element, objects);
}
void SC_section_ask_rule_tolerances(tag_t section, int element, double tolerances[3]) {
    ScAccess::tolerances(section, element, tolerances);
}
bool SC_section_ask_help_point(tag_t section, int element, double point[3]) {
    return ScAccess::helpPoint(section, element, point);
}
// Joins the elements in order. A member held twice is given twice, as nothing is sorted or dropped
// here.
std::vector<tag_t> SC_section_ask_all_members(tag_t section) {
    std::vector<tag_t> all;
    for (int e = 0; e < SC_section_ask_element_count(section); ++e)
        for (tag_t m : SC_section_ask_members(section, e)) all.push_back(m);
    return all;
}
void SC_section_reset(tag_t section) { ScAccess::reset(section); }
void SC_section_replace_members(tag_t section, int element, const std::vector<tag_t>& members) {
    ScAccess::replaceMembers(section, element, members);
}
void SC_section_set_start(tag_t section, tag_t member, const double point[3]) {
    ScAccess::setStart(section, member, point);
}
bool SC_section_ask_start(tag_t section, tag_t* member, double point[3]) {
    return ScAccess::start(section, member, point);
}

namespace {

// Start and end of a section member in part units: a sketch curve through
// its sketch's placement, anything with a curve through its evaluator.
bool MemberEnds(tag_t member, double start[3], double end[3]) {
    // Sketch curve ends come in the sketch's own coordinates. Both are mapped to the model, as
    // distances to the ends of other members would mean nothing otherwise.
    if (SKETCH_is_curve(member)) {
        double s[3], e[3];
        SKETCH_ask_curve_ends(member, s, e);
        const tag_t sketch = SKETCH_ask_sketch_of_curve(member);
        SKETCH_map_to_model(sketch, s, start);
        SKETCH_map_to_model(sketch, e, end);
        return true;
    }
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(member, &evaluator) != 0 || !evaluator) return false;
    double limits[2];
    // The ends are the points at the two parameter limits. Order 0 asks for the point alone, so no
    // place for derivatives is passed.
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], end, nullptr);
    EVC_free(evaluator);
    return true;
}

using Vemo::Modeling::Distance;

}  // namespace

// Sorts the members of each element into chains whose ends meet. Elements are handled one at a
// time, so a loop does not run from one into the next, and each member lands in exactly one loop.
// SC_section_order_loops relies on both. An element with no members gives no loop.
std::vector<SC_section_loop_s> SC_section_ask_loops(tag_t section) {
    std::vector<SC_section_loop_s> loops;
    for (int element = 0; element < SC_section_ask_element_count(section); ++element) {
        double tolerances[3];
        SC_section_ask_rule_tolerances(section, element, tolerances);
        // Index 1 is the distance tolerance. Rule tolerances of 0.1, 0.02, 0.5 give 0.02; a stored
        // 0 means none was set, and the general modeling tolerance is used.
        const double tol = tolerances[1] > 0 ? tolerances[1] : MODL_ask_distance_tolerance();
        struct Piece {
            tag_t member;
            double s[3], e[3];
        };
        std::vector<Piece> rest;
        for (tag_t m : SC_section_ask_members(section, element)) {
            Piece p{m, {0, 0, 0}, {0, 0, 0}};
            // One member without a curve fails the whole call, so callers do not get loops with a
            // member left out.
            if (!MemberEnds(m, p.s, p.e))
                ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_EVALUATOR, "a section member has no curve");
            rest.push_back(p);
        }
        // Grow each chain at its tail, then at its head, while a member meets it.
        while (!rest.empty()) {
            SC_section_loop_s loop;
            Piece first = rest.front();
            rest.erase(rest.begin());
            loop.members.push_back(first.member);
            // The two free ends of the chain, copied since they move outwards as members join.
            double head[3] = {first.s[0], first.s[1], first.s[2]}, tail[3] = {first.e[0], first.e[1], first.e[2]};
            for (bool atTail : {true, false}) {
                // Scans the rest again after each member that joins, because one passed over
                // before may meet the new end.
                for (bool grew = true; grew;) {
                    grew = false;
                    for (auto it = rest.begin(); it != rest.end(); ++it) {
                        double* free = atTail ? tail : head;
                        // The member's end that meets the chain is used up, and its other end
                        // becomes the free one. Take A from (0,0) to (1,0), B from (2,0) to (1,0)
                        // and C from (0,0) to (0,1). B meets A's tail with its end, so the tail
                        // moves to (2,0); C then meets the head and moves it to (0,1). The loop is
                        // C, A, B and open. That B runs backwards is not recorded.
                        const double* other = Distance(it->s, free) <= tol   ? it->e
                                              : Distance(it->e, free) <= tol ? it->s
                                                                             : nullptr;
                        if (!other) continue;
                        for (int i = 0; i < 3; ++i) free[i] = other[i];
                        if (atTail)
                            loop.members.push_back(it->member);
                        else
                            loop.members.insert(loop.members.begin(), it->member);
                        // Erasing makes the iterator invalid, so the scan is left at once and
                        // begun anew.
                        rest.erase(it);
                        grew = true;
                        break;
                    }
                    if (Distance(head, tail) <= tol && loop.members.size() > 1) break;
                }
            }
            // A lone member also counts as closed when its own ends meet, as those of a full
            // circle do.
            loop.closed = Distance(head, tail) <= tol;
            loops.push_back(loop);
        }
    }
    return loops;
}

void SC_section_set_associative(tag_t section, bool associative) { ScAccess::setAssociative(section, associative); }
bool SC_section_is_associative(tag_t section) { return ScAccess::associative(section); }
// These tolerances belong to the section as a whole and are kept apart from those of its rules.
// SC_section_ask_loops reads the ones of the rules.
void SC_section_set_tolerances(tag_t section, double chaining, double distance, double angle) {
    const double t[3] = {chaining, distance, angle};
    ScAccess::setTolerances(section, t);
}
void SC_section_ask_tolerances(tag_t section, double tolerances[3]) { ScAccess::sectionTolerances(section, tolerances); }

namespace {

// The unit tangent of a member at its start (`atEnd` false) or end, along
// the member's own sense; false when it cannot be told.
bool MemberTangent(tag_t member, bool atEnd, double tangent[3]) {
    double d[3];
    if (SKETCH_is_curve(member)) {
        // Of the sketch curves only lines are handled; an arc or other kind gives false, and
        // SC_section_ask_start_direction then fails as well.
        if (SKETCH_ask_curve_kind(member) != SKETCH_CURVE_LINE) return false;
        double s[3], e[3];
        if (!MemberEnds(member, s, e)) return false;
        // A line has the same tangent at both ends, so `atEnd` does not matter here.
        for (int i = 0; i < 3; ++i) d[i] = e[i] - s[i];
    } else {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(member, &evaluator) != 0 || !evaluator) return false;
        double limits[2], p[3];
        EVC_ask_curve_limits(evaluator, limits);
        // Order 1 also gives the first derivative, which points along rising parameter at either
        // end. The sense is thus the member's own, and turning it round is left to the caller.
        EVC_evaluate(evaluator, 1, atEnd ? limits[1] : limits[0], p, d);
        EVC_free(evaluator);
    }
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated test so that a NaN length is refused too, as well as a zero length that
    // could not be divided by.
    if (!(l > 0)) return false;
    for (int i = 0; i < 3; ++i) tangent[i] = d[i] / l;
    return true;
}

}  // namespace

// Gives a unit vector, and false when no start is set, the start member has no ends or its tangent
// cannot be told. The stored point need not lie exactly on an end: the nearer end counts, and the
// member's start wins a tie.
bool SC_section_ask_start_direction(tag_t section, double direction[3]) {
    tag_t member = NULL_TAG;
    double point[3], s[3], e[3];
    if (!SC_section_ask_start(section, &member, point) || !MemberEnds(member, s, e)) return false;
    // Leaving the start end into the member: along the member from its start,
    // against it from its end.
    const bool fromEnd = Distance(point, e) < Distance(point, s);
    double t[3];
    if (!MemberTangent(member, fromEnd, t)) return false;
    // For a line from (0,0,0) to (4,0,0) the tangent is (1,0,0) at both ends. A start point at
    // (4,0,0) lies at the end, so the direction is (-1,0,0), back into the line.
    for (int i = 0; i < 3; ++i) direction[i] = fromEnd ? -t[i] : t[i];
    return true;
}

// Turns the direction by moving the start to the other end of the same member; the order of the
// members is not changed.
void SC_section_reverse_first_loop(tag_t section) {
    tag_t member = NULL_TAG;
    double point[3], s[3], e[3];
    if (!SC_section_ask_start(section, &member, point)) {
        // Without a stored start, the first member of the first loop is taken as starting at its
        // own start, so its end becomes the new start. A section with no members is left as it is.
        const std::vector<SC_section_loop_s> loops = SC_section_ask_loops(section);
        if (loops.empty() || loops.front().members.empty()) return;
        member = loops.front().members.front();
        if (!MemberEnds(member, s, e)) return;
        SC_section_set_start(section, member, e);
        return;
    }
    if (!MemberEnds(member, s, e)) return;
    // The exact end is stored and not the old point mirrored in some way. For a line from 0 to 4
    // on an axis, a start near 0 becomes 4, and a second call brings it to 0.
    SC_section_set_start(section, member, Distance(point, e) < Distance(point, s) ? s : e);
}

// Rewrites each element's members in loop order, with the loop that holds the start member moved
// to the front of its element. Without a start the members are still put into loop order.
void SC_section_order_loops(tag_t section) {
    tag_t start = NULL_TAG;
    SC_section_ask_start(section, &start, nullptr);
    for (int element = 0; element < SC_section_ask_element_count(section); ++element) {
        // The loops of this element alone, from a section holding only it.
        std::vector<tag_t> ordered;
        // Worked out again for each element, after the elements before it have been rewritten.
        // Those keep their number of members, so the counting below stays right.
        const std::vector<SC_section_loop_s> all = SC_section_ask_loops(section);
        int before = 0;
        // Loops do not carry their element, so they are assigned by counting members. With
        // elements of 2 and 3 members and loops of 2, 1 and 2, element 1 covers positions 2 to 4
        // and gets the loops that begin at 2 and 3.
        for (int e = 0; e < element; ++e) before += static_cast<int>(SC_section_ask_members(section, e).size());
        const std::size_t size = SC_section_ask_members(section, element).size();
        std::vector<SC_section_loop_s> mine;
        int seen = 0;
        for (const SC_section_loop_s& loop : all) {
            if (seen >= before && seen < before + static_cast<int>(size)) mine.push_back(loop);
            seen += static_cast<int>(loop.members.size());
        }
        for (std::size_t k = 0; k < mine.size(); ++k) {
            auto at = std::find(mine[k].members.begin(), mine[k].members.end(), start);
            // Loops without the start member keep their places and their order; at most one loop
            // is changed, because the search stops at the first that has it.
            if (at == mine[k].members.end()) continue;
            // Only a closed loop can begin at any member: A, B, C with start B becomes B, C, A.
            // Turning an open chain would put its two loose ends next to each other in the middle.
            if (mine[k].closed) std::rotate(mine[k].members.begin(), at, mine[k].members.end());
            // Brings loop k to the front and moves those before it back by one: L0, L1, L2 with k
            // at 2 becomes L2, L0, L1.
            std::rotate(mine.begin(), mine.begin() + k, mine.begin() + k + 1);
            break;
        }
        for (const SC_section_loop_s& loop : mine) ordered.insert(ordered.end(), loop.members.begin(), loop.members.end());
        // The list is the same members in a new order, so the element's count does not change and
        // the start member stays in the section.
        SC_section_replace_members(section, element, ordered);
    }
}

// Makes a new section that refers to the same member objects; the curves themselves are not
// copied. The section goes into the partition current at the call.
tag_t SC_section_copy(tag_t section) {
    tag_t copy = SC_create_section();
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        double tolerances[3], help[3];
        SC_section_ask_rule_tolerances(section, e, tolerances);
        // When there is no help point, help is not filled, so nullptr is passed on in its place
        // and the copy records none as well.
        const bool hasHelp = SC_section_ask_help_point(section, e, help);
        std::vector<tag_t> objects;
        // The result keeps the two sorts of element apart: a chained rule without objects is
        // copied as chained, and a plain one does not become chained.
        if (SC_section_ask_chained_objects(section, e, &objects))
            SC_section_add_chained_rule(copy, objects, SC_section_ask_members(section, e), tolerances[0], tolerances[1],
                                        tolerances[2], hasHelp ? help : nullptr);
        else
            SC_section_add_curves_rule(copy, SC_section_ask_members(section, e), tolerances[0], tolerances[1],
                                       tolerances[2], hasHelp ? help : nullptr);
    }
    tag_t member = NULL_TAG;
    double point[3];
    // The start member can be set by the same tag because the copy holds the same members.
    if (SC_section_ask_start(section, &member, point)) SC_section_set_start(copy, member, point);
    SC_section_set_associative(copy, SC_section_is_associative(section));
    return copy;
}
