// Selection collectors and sections.
#include <cstddef>
#include <new>
#include <set>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {

int SC_collectorClassId = 0;
int SC_sectionClassId = 0;
SC_collector::~SC_collector() = default;
SC_section::~SC_section() = default;
OM::Object* SC_collector::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SC_collector(classId, context) : nullptr;
}
OM::Object* SC_section::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SC_section(classId, context) : nullptr;
}

struct ScAccess {
    static OM::AttributeId kindsAttId, anglesAttId, countsAttId, tagsAttId, refsAttId;
    static OM::AttributeId elementCountsAttId, membersAttId;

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
        return v ? v->GetCount() : 0;
    }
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

    static void addRule(tag_t tag, int kind, double angle, const std::vector<tag_t>& tags) {
        SC_collector* c = collector(tag);
        appendInt(c, kindsAttId, c->m_ruleKinds, kind);
        int n = count(c->m_ruleAngles);
        OM_set_array_length(c, anglesAttId, n + 1);
        c->m_ruleAngles->SetValue(n, angle);
        appendInt(c, countsAttId, c->m_ruleCounts, static_cast<int>(tags.size()));
        for (tag_t t : tags) appendTag(c, tagsAttId, c->m_ruleTags, t);
    }

    static std::vector<tag_t> faces(tag_t tag) {
        SC_collector* c = collector(tag);
        std::vector<tag_t> out;
        std::set<tag_t> seen;
        auto add = [&](tag_t f) {
            if (f && seen.insert(f).second) out.push_back(f);
        };
        int at = 0;
        for (int r = 0; r < count(c->m_ruleKinds); ++r) {
            int n = c->m_ruleCounts->GetValue(r);
            if (c->m_ruleKinds->GetValue(r) == SC_RULE_FACES) {
                for (int i = 0; i < n; ++i) add(c->m_ruleTags->GetValue(at + i));
            } else if (n > 0) {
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
                    std::set<tag_t> candidates(all, all + nf), found;
                    std::vector<tag_t> order(all, all + nf);
                    SM_free(all);
                    candidates.erase(kseed);
                    ModlDirect::TangentIndex index(0.0, c->m_ruleAngles->GetValue(r));
                    std::vector<tag_t> pending{kseed};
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
                    for (tag_t k : order)
                        if (found.count(k)) add(TOPOL_ask_object_of_kernel(k));
                }
            }
            at += n;
        }
        return out;
    }

    static std::vector<tag_t> references(tag_t tag) {
        std::vector<tag_t> result;
        for (tag_t f : faces(tag)) {
            SC_collector* c = collector(tag);
            tag_t ref = NULL_TAG;
            for (int i = 0; i < count(c->m_references) && !ref; ++i)
                if (FACEREF_ask_face(c->m_references->GetValue(i)) == f) ref = c->m_references->GetValue(i);
            if (!ref) {
                OM::PartitionScope scope(OM::OM_ask_object_partition(c));
                ref = FACEREF_create(f);
                appendTag(c, refsAttId, c->m_references, ref);
            }
            result.push_back(ref);
        }
        return result;
    }

    static int ruleCount(tag_t tag) { return count(collector(tag)->m_ruleKinds); }
    static int ruleKind(tag_t tag, int rule) {
        SC_collector* c = collector(tag);
        if (rule < 0 || rule >= count(c->m_ruleKinds)) OM::ThrowIndexOutOfRange(rule, 0, count(c->m_ruleKinds) - 1);
        return c->m_ruleKinds->GetValue(rule);
    }

    static void addElement(tag_t tag, const std::vector<tag_t>& members) {
        SC_section* s = section(tag);
        appendInt(s, elementCountsAttId, s->m_elementCounts, static_cast<int>(members.size()));
        for (tag_t m : members) appendTag(s, membersAttId, s->m_members, m);
    }
    static int elementCount(tag_t tag) { return count(section(tag)->m_elementCounts); }
    static std::vector<tag_t> members(tag_t tag, int element) {
        SC_section* s = section(tag);
        int n = count(s->m_elementCounts);
        if (element < 0 || element >= n) OM::ThrowIndexOutOfRange(element, 0, n - 1);
        int at = 0;
        for (int i = 0; i < element; ++i) at += s->m_elementCounts->GetValue(i);
        std::vector<tag_t> out;
        for (int i = 0; i < s->m_elementCounts->GetValue(element); ++i) out.push_back(s->m_members->GetValue(at + i));
        return out;
    }

    static void registerClasses();
};

OM::AttributeId ScAccess::kindsAttId, ScAccess::anglesAttId, ScAccess::countsAttId, ScAccess::tagsAttId,
    ScAccess::refsAttId, ScAccess::elementCountsAttId, ScAccess::membersAttId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ScAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    const unsigned int ints = 0xffff0003, reals = 0xffff0006, tags = 0xffff0009;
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
    };
    static OM::ClassAttributeStruct section[] = {
        HostAttribute(&SC_sectionClassId, &elementCountsAttId, "m_elementCounts",
                      offsetof(SC_section, m_elementCounts), ints, 1, 0x200),
        HostAttribute(&SC_sectionClassId, &membersAttId, "m_members", offsetof(SC_section, m_members), tags, 2,
                      0x200),
    };
    static HostClassRegistration r1("Vemo::SC_collector", "Vemo::OM::TaggedObject", &SC_collectorClassId, 0,
                                    collector, 5, &SC_collector::Create,
                                    [](void*) -> unsigned int { return sizeof(SC_collector); });
    static HostClassRegistration r2("Vemo::SC_section", "Vemo::OM::TaggedObject", &SC_sectionClassId, 0, section, 2,
                                    &SC_section::Create, [](void*) -> unsigned int { return sizeof(SC_section); });
}
#pragma GCC diagnostic pop

namespace {
struct Registrar {
    Registrar() { ScAccess::registerClasses(); }
} g_registrar;
}  // namespace

}  // namespace Vemo

using Vemo::ScAccess;

tag_t SC_create_face_collector() { return OM_ask_object_tag(OM_create_object(Vemo::SC_collectorClassId)); }

void SC_add_tangent_face_rule(tag_t collector, tag_t seedFace, double angleTolerance) {
    if (!Vemo::Modeling::IsHostTopol(seedFace, QG_CLASS_face))
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_tangent_face_rule: seed %u is no face", seedFace);
    ScAccess::addRule(collector, SC_RULE_TANGENT_FACES, angleTolerance, {seedFace});
}

void SC_add_faces_rule(tag_t collector, const std::vector<tag_t>& faces) {
    std::vector<tag_t> v;
    for (tag_t f : faces) {
        tag_t face = Vemo::Modeling::IsHostTopol(f, QG_CLASS_face) ? f : FACEREF_ask_face(f);
        if (!face) Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_add_faces_rule: tag %u is no face", f);
        v.push_back(face);
    }
    ScAccess::addRule(collector, SC_RULE_FACES, 0.0, v);
}

int SC_ask_rule_count(tag_t collector) { return ScAccess::ruleCount(collector); }
int SC_ask_rule_kind(tag_t collector, int rule) { return ScAccess::ruleKind(collector, rule); }
std::vector<tag_t> SC_ask_faces(tag_t collector) { return ScAccess::faces(collector); }
std::vector<tag_t> SC_ask_face_references(tag_t collector) { return ScAccess::references(collector); }

tag_t SC_create_section() { return OM_ask_object_tag(OM_create_object(Vemo::SC_sectionClassId)); }
void SC_section_add_element(tag_t section, const std::vector<tag_t>& members) {
    ScAccess::addElement(section, members);
}
int SC_section_ask_element_count(tag_t section) { return ScAccess::elementCount(section); }
std::vector<tag_t> SC_section_ask_members(tag_t section, int element) { return ScAccess::members(section, element); }

tag_t SC_ask_edge_of_member(tag_t member) {
    if (Vemo::Modeling::IsHostTopol(member, QG_CLASS_edge)) return member;
    return EDGEREF_ask_edge(member);
}
