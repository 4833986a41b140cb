// Selection collectors and sections (SC_): how features hold the faces and
// curves a user picked. A collector holds rules that it evaluates to faces:
// explicit faces, and tangent faces (the faces reached from a seed face
// across edges along which the faces meet smoothly within an angle). A
// section holds elements, each a chain of members (edges or curves).
// Collectors and sections are objects of the work part, stored with it.
#pragma once
#include <functional>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"

namespace Vemo {
struct ScAccess;
class FEATURE_RECORD;
namespace OM {
class Set;
}

class SC_collector : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SC_collector(int classId, void* context) : TaggedObject(classId, context) {}
    ~SC_collector() override;

private:
    friend struct ScAccess;
    OM::IntVla* m_ruleKinds = nullptr;     // SC_RULE_*
    OM::DoubleVla* m_ruleAngles = nullptr;  // angle tolerance of tangent rules (degrees)
    OM::IntVla* m_ruleCounts = nullptr;     // number of tags of each rule in m_ruleTags
    OM::TagVla* m_ruleTags = nullptr;       // the rules' faces (seed face of a tangent rule)
    OM::TagVla* m_references = nullptr;     // face references handed out, one per face
    int m_options = 0;                      // SC_OPTION_* bits (collectors of older files have none)
};

class SC_section : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SC_section(int classId, void* context) : TaggedObject(classId, context) {}
    ~SC_section() override;

private:
    friend struct ScAccess;
    OM::IntVla* m_elementCounts = nullptr;  // members of each element
    OM::TagVla* m_members = nullptr;        // edges, edge references or curves
    // Each element is one rule: its chaining, distance and angle tolerances
    // (three values an element) and its help point (a flag and three values).
    OM::DoubleVla* m_tolerances = nullptr;
    OM::DoubleVla* m_helpPoints = nullptr;
    tag_t m_startMember = NULL_TAG;  // where the section's output starts
    double m_startPoint[3] = {0, 0, 0};
    // Elements chained from objects: per element the number of objects its
    // chained entity lists (-1 for an element without one), and the objects.
    OM::IntVla* m_chainedCounts = nullptr;
    OM::TagVla* m_chainedObjects = nullptr;
    // Whether the section follows the objects it was made from (sections of
    // older files are).
    int m_associative = 1;
    // The section's own chaining, distance and angle tolerances (0 until
    // set; sections of older files have none).
    double m_sectionTolerances[3] = {0, 0, 0};
};

extern int SC_collectorClassId;
extern int SC_sectionClassId;

}  // namespace Vemo

enum {
    SC_RULE_FACES = 1,
    SC_RULE_TANGENT_FACES = 2,
    SC_RULE_REFERENCES = 3,
    SC_RULE_EDGES = 4,          // edges, held as edge references (they give no face)
    SC_RULE_BODIES = 8,         // body objects or body occurrences, as picked (they give no face)
    SC_RULE_DATUM_PLANES = 13,  // datum planes, held as planes (they give no face)
    SC_RULE_BODY_FACES = 17     // every face of a body, as the body is when asked
};

// Options of a collector (bits, stored with it).
enum {
    // Members in another part than the collector's give it no parents: the
    // other part's bodies do not order the update of the collector's holder.
    SC_OPTION_OTHER_PARTS_PASSIVE = 1,
    // The collector belongs to no modelling feature of its part.
    SC_OPTION_NON_MODELING_OWNER = 2,
    // The collector's members do not order the update at all: it gives no parents.
    SC_OPTION_NO_UPDATE_ORDER = 4
};

// --- Collectors -----------------------------------------------------------------
tag_t SC_create_face_collector();
// Switches one SC_OPTION_* on or off (logged for undo); ERROR_INVALID_ARGUMENT
// for anything but one of them.
void SC_set_option(tag_t collector, int option, bool on);
bool SC_ask_option(tag_t collector, int option);
// The collector's holder is (not) a modelling owner.
void SC_set_non_modeling_owner(tag_t collector, bool nonModeling);
// Whether the collector's members order the update of its holder (they do
// until switched off).
void SC_modify_update_order(tag_t collector, bool modify);
// A tangent-faces rule seeded at a host face, angle tolerance in degrees.
void SC_add_tangent_face_rule(tag_t collector, tag_t seedFace, double angleTolerance);
// An explicit-faces rule holding the host faces (face references are taken
// as the faces they name).
void SC_add_faces_rule(tag_t collector, const std::vector<tag_t>& faces);
// A rule of datum planes (kind 13); ERROR_INVALID_ARGUMENT for a tag that is
// no datum plane.
void SC_add_datum_planes_rule(tag_t collector, const std::vector<tag_t>& planes);
// A rule of all faces of a body object (kind 17); ERROR_INVALID_ARGUMENT for a
// tag that is no body.
void SC_add_body_faces_rule(tag_t collector, tag_t body);
// The datum planes of the datum-plane rules (the bodies of the body-faces
// rules), each once, in rule order.
std::vector<tag_t> SC_ask_datum_planes(tag_t collector);
std::vector<tag_t> SC_ask_rule_bodies(tag_t collector);
// Removes every rule (logged for undo).
void SC_collector_reset(tag_t collector);
// A new collector with the same rules.
tag_t SC_collector_copy(tag_t collector);
// The target collector's rules replaced by copies of the source's (logged
// for undo); the target keeps its tag. Nothing for the same collector.
void SC_collector_assign(tag_t target, tag_t source);
int SC_ask_rule_count(tag_t collector);
int SC_ask_rule_kind(tag_t collector, int rule);
// The faces the rules give, each once, in rule order (a tangent rule gives its
// seed first, then the faces it reaches in the kernel's order of the body).
std::vector<tag_t> SC_ask_faces(tag_t collector);
// A face reference for each of those faces (made once per face and kept by
// the collector).
std::vector<tag_t> SC_ask_face_references(tag_t collector);
// A rule holding face references as they are given: references of faces
// (which it gives as faces) and of datum planes (which give no face).
// Raises ERROR_INVALID_ARGUMENT for anything but a face reference.
void SC_add_references_rule(tag_t collector, const std::vector<tag_t>& references);
// What the collector stores, in rule order, apart from what its rules expand
// to: the references of a references rule as given (datum planes' too), a
// face reference for each face of a faces rule and for a tangent rule's seed,
// the edge references of an edges rule and the bodies of a bodies rule.
std::vector<tag_t> SC_ask_stored_members(tag_t collector);
// Drops from the rules every member `pick` chooses, members as the session
// sees them (a references rule's references, a faces rule's faces, an
// edges rule's references, a bodies rule's bodies, a body-faces rule's body,
// a tangent rule's seed, which takes its rule along); a rule left with no
// member goes. Logged for undo; the number of members dropped.
int SC_remove_members(tag_t collector, const std::function<bool(tag_t)>& pick);

// An edges rule (kind 4): host edges (or edge references, taken as given)
// held as edge references made in the collector's part, so that the rule
// follows its edges through rebuilds; edge occurrences (edges of components)
// are held as given. ERROR_INVALID_ARGUMENT for a tag that is none of these.
void SC_add_edges_rule(tag_t collector, const std::vector<tag_t>& edges);
// A bodies rule (kind 8): body objects or occurrences of them, as given.
// ERROR_INVALID_ARGUMENT for a tag that is no body.
void SC_add_bodies_rule(tag_t collector, const std::vector<tag_t>& bodies);
// The edge references (and edge occurrences) of the edges rules and the
// bodies of the bodies rules, each once, in rule order.
std::vector<tag_t> SC_ask_edge_references(tag_t collector);
std::vector<tag_t> SC_ask_bodies(tag_t collector);

// Adds to the set what a collector's or a section's members come from, so
// that the features holding it are rebuilt after them: the body object of a
// face or edge (also named through a reference), the datum plane of a datum
// plane's face reference, a curve itself. Nothing for another object, nothing
// for a collector whose update order is off, and for one whose other parts
// are passive nothing that lies in another part than the collector.
void SC_add_parents_to_set(tag_t collectorOrSection, Vemo::OM::Set* set);

// --- Sections ---------------------------------------------------------------------
tag_t SC_create_section();
void SC_section_add_element(tag_t section, const std::vector<tag_t>& members);
int SC_section_ask_element_count(tag_t section);
std::vector<tag_t> SC_section_ask_members(tag_t section, int element);
// The object a section curve (a member) was made from: the member itself
// (an edge, an edge reference or a curve; this host makes no curves of its
// own from them). NULL_TAG for an object the section does not hold.
tag_t SC_section_ask_curve_source(tag_t section, tag_t member);
// The host edge a member stands for (an edge, or the edge of an edge
// reference); NULL_TAG for curves and anything else.
tag_t SC_ask_edge_of_member(tag_t member);

// Rules of sections: an element added as an explicit-curves rule keeps its
// chaining, distance and angle tolerances and an optional help point (an
// element added with SC_section_add_element has tolerances 0 and none).
void SC_section_add_curves_rule(tag_t section, const std::vector<tag_t>& curves, double chainingTolerance,
                                double distanceTolerance, double angleTolerance, const double* helpPoint);
// An element chained from objects: its members were gathered from the
// objects (a rule instance, a feature), which its chained entity lists. It
// is a curves rule as above otherwise.
void SC_section_add_chained_rule(tag_t section, const std::vector<tag_t>& objects, const std::vector<tag_t>& curves,
                                 double chainingTolerance, double distanceTolerance, double angleTolerance,
                                 const double* helpPoint);
// The objects the element's chained entity lists; false (and no objects)
// for an element without a chained entity.
bool SC_section_ask_chained_objects(tag_t section, int element, std::vector<tag_t>* objects);
// Tolerances of an element: chaining, distance, angle.
void SC_section_ask_rule_tolerances(tag_t section, int element, double tolerances[3]);
// The help point of an element; false without one.
bool SC_section_ask_help_point(tag_t section, int element, double point[3]);
// Every member of every element, in order.
std::vector<tag_t> SC_section_ask_all_members(tag_t section);
// A new section of the work part with the same elements (members, rule
// tolerances, help points, chained objects) and the same start.
tag_t SC_section_copy(tag_t section);
// Removes every element and the start (logged for undo).
void SC_section_reset(tag_t section);
// Replaces the members of an element, keeping its tolerances.
void SC_section_replace_members(tag_t section, int element, const std::vector<tag_t>& members);
// Where the output starts: a member and a point on it (part units); the
// start is cleared with a null member.
void SC_section_set_start(tag_t section, tag_t member, const double point[3]);
// False without a start.
bool SC_section_ask_start(tag_t section, tag_t* member, double point[3]);

// --- Tangent edge chains -------------------------------------------------------
// The host edges that continue the edge of an edge reference tangentially:
// the reference's own edge first, then, walking on from each of its ends in
// turn, every edge that meets the chain's end at a vertex with a tangent
// turned by at most `angle` (degrees), for as long as exactly one such edge
// goes on. With `seedFace` (a host face; 0 for none) only edges of that face
// join. Without `tangent` the chain is the edge alone. Empty when the
// reference names no live edge.
std::vector<tag_t> SC_EDGE_ask_tangent_edges(tag_t edgeReference, tag_t seedFace, bool tangent, double angle);

// --- Curves of a feature ----------------------------------------------------------
// Host code of features that hold no curves (block 670000..671999).
enum { SC_ERR_NO_FEATURE_CURVES = 670461 };  // "No curves were found in the feature."
// The curves a feature holds, in order: a sketch feature's members
// (construction lines and points included), or the curves tied to any other
// feature (CM_ask_curves_of_feature); host memory the caller frees (`curves`
// may be null for the count alone). 0, SC_ERR_NO_FEATURE_CURVES for a null
// record or one without curves, ERROR_NULL_PTR for a null count.
int SC_CURVE_ask_feature_curves(const Vemo::FEATURE_RECORD* record, int* n_curves, tag_t** curves);
// The same with a choice of view: `all` lists every member as above; without
// it a sketch feature gives its outline only, leaving out its reference
// members (construction lines and points). Other features give their curves
// either way.
int SC_CURVE_ask_feature_curves(const Vemo::FEATURE_RECORD* record, bool all, int* n_curves, tag_t** curves);

// --- Rules of features' curves and the section's output ------------------------
enum { SC_SECTION_RULE_FEATURE_CURVES = 29 };
// An element of the curves a feature made (its curves tied to it,
// CM_ask_curves_of_feature), chained from the feature with the rule's
// tolerances. ERROR_INVALID_ARGUMENT for a tag that is no feature record.
void SC_section_add_feature_curves_rule(tag_t section, tag_t feature, double chainingTolerance,
                                        double distanceTolerance, double angleTolerance);
// What the section gives: each element's members as they are now (in an
// associative section an element chained from one feature takes that
// feature's current curves), split into chains of members meeting end to end
// within the largest of the element's chaining and distance tolerances and
// the section's own chaining tolerance (at least the kernel's precision); elements
// in order, the chains of an element in the order of their first members.
std::vector<std::vector<tag_t>> SC_section_ask_output(tag_t section);
// Whether the curves lie in one plane: every point within the larger of the
// point and curve tolerances (part units) of it, every tangent turned out of
// it by no more than the angle tolerance (degrees). The plane's point (part
// units) and unit normal. False for an empty list or anything that is no
// curve.
bool SC_curves_ask_plane(const std::vector<tag_t>& curves, double pointTolerance, double curveTolerance,
                         double angleTolerance, double origin[3], double normal[3]);

// Whether the section follows its input objects on update. A section made
// of curves the caller manages (library curves edited in place) is cleared.
void SC_section_set_associative(tag_t section, bool associative);
bool SC_section_is_associative(tag_t section);
// The section's own tolerances (chaining, distance, angle), which its output
// chains with where they exceed the rules' own.
void SC_section_set_tolerances(tag_t section, double chaining, double distance, double angle);
void SC_section_ask_tolerances(tag_t section, double tolerances[3]);
// The direction in which the output leaves its start: the unit tangent of
// the start member at its end nearest the start point, pointing into the
// member. False without a start, or for a start member whose tangent is not
// known (a sketch member other than a line).
bool SC_section_ask_start_direction(tag_t section, double direction[3]);
// Turns the output of the first loop round: the start moves to the other end
// of the start member; a section without a start starts at the end of its
// first member. Nothing for a section without members. Logged for undo.
void SC_section_reverse_first_loop(tag_t section);
// Puts each element's members into the order of their loops (as
// SC_section_ask_loops chains them), a closed loop that holds the start
// member beginning with it. Logged for undo.
void SC_section_order_loops(tag_t section);

// The loops of a section: per element, its members chained end to end at the
// element's distance tolerance (the modelling tolerance for an element
// without one), in the order they join; a loop is closed when its two free
// ends meet. Raises MODL_ERR_NO_EVALUATOR for a member without a curve.
struct SC_section_loop_s {
    std::vector<tag_t> members;
    bool closed = false;
};
std::vector<SC_section_loop_s> SC_section_ask_loops(tag_t section);

// Journal members of curves and sections (host/jam): a line of the part of
// the curve collection between two points of the part, and curves or edges
// added to a section as one element chained within the section's own
// tolerances. 0 or the refusal's code.
int XJA_CURVE_COLLECTION_create_line(void* part, const double start[3], const double end[3], tag_t* line);
int XJA_SECTION_add_curves(void* section, int count, const tag_t* curves);
