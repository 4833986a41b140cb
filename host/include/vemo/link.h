// Linked geometry: features of a part that carry a copy of a face or a body
// of another part (or of the same part) and follow it, the transforms that
// position such copies, and the minimum distance between model entities that
// decides whether something is close enough to be linked.
//
// A linked feature (an "extraction") is a feature record whose parameters
// name their source by the source part's name and the time stamp of the
// record that builds the source body; a face it finds as host faces follow
// their body's builds (vemo/body_topology.h): through the host face it
// copied last in the session (which followed the builds' history, then its
// face label), then through the face label it keeps (vemo/face_label.h),
// never by the face's position. Names, stamps and labels survive saving and
// loading either part, so a link finds its source again whenever the source
// part is loaded. Each build copies the source's current geometry: a face
// becomes a sheet body of one face, a body a copy of the body, moved by the
// link's transform; the copy's faces carry their sources' labels as labels
// of the link (same number and piece).
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// Host codes of linked geometry (block 650000..650999).
enum {
    FERREL_ERR_BASE = 650000,
    FERREL_ERR_NO_GEOMETRY = 650001,   // an entity without geometry to measure or copy
    FERREL_ERR_BAD_SOURCE = 650002,    // a source of the wrong kind, or of no feature's body
    FERREL_ERR_NO_TARGET = 650003,     // no target part, or a transform of another part
    FERREL_ERR_SOURCE_LOST = 650004,   // the link's source part is not loaded or no longer has the source
    FERREL_ERR_NOT_A_LINK = 650005,    // a record that is no linked feature
    FERREL_ERR_OUT_OF_DATE = 650006,   // a link not rebuilt since its source changed
    FERREL_ERR_BAD_EXTRACT = 650007    // an extraction of a kind or with options the host does not make
};

// What a linked feature copies.
enum {
    FERREL_LINK_FACE = 1,  // one face, copied as a sheet body
    FERREL_LINK_BODY = 2,  // a whole body
    FERREL_LINK_PLANE = 3  // a datum plane, kept as a datum plane of the link's part
};

// --- Minimum distance -------------------------------------------------------
// The least distance between two bodies, faces or edges (occurrences are
// measured where their prototypes lie: this host places components without
// transforms), in the part units of the first entity's part, with the
// closest positions on each (same units, either may be null). Raises
// FERREL_ERR_NO_GEOMETRY for a null tag or an entity without live kernel
// geometry, and the kernel's error when it cannot measure.
void MEASURE_ask_minimum_distance(tag_t entity1, tag_t entity2, double* distance, double point1[3],
                                  double point2[3]);

// --- Positioning transforms -------------------------------------------------
// A transform object of the target part that places a copy of the source
// (an object or an occurrence) in the target: from the placement of the
// source's part occurrence to the target part. Components carry no
// transforms in this host, so the matrix is the identity; it stays a stored
// object of its own so that a link keeps how it was placed. 0, or
// FERREL_ERR_NO_TARGET (null target) or FERREL_ERR_BAD_SOURCE (a source of
// no part) with no object made.
int FERREL_create_link_xform(tag_t source, Vemo::PART_part* target, tag_t* xform);
// The 4 x 4 matrix (rows; translations in kernel metres); false for a tag
// that is no link transform.
bool FERREL_ask_link_xform_matrix(tag_t xform, double matrix[16]);
bool FERREL_is_link_xform(tag_t tag);
// A transform object of the target part that places a copy of what the
// source occurrence shows where it lies in the assembly, as seen from the
// target occurrence: the target occurrence's placement inverted, times the
// source occurrence's (vemo/occurrence.h), translations in kernel metres
// (the target part's scale). An object occurrence stands for its part
// occurrence; NULL_TAG for either is a part at the root part's coordinates
// (the identity), as a body picked in the work part outside any assembly
// is. The target occurrence is where the target part is taken to lie: its
// own occurrence, or for a part that takes another's place (a copy made
// of it outside the assembly), that one's. 0, or FERREL_ERR_NO_TARGET (no
// target, or a target occurrence that is no occurrence) or
// FERREL_ERR_BAD_SOURCE (a source occurrence that is none) with no object
// made.
int FERREL_create_link_xform_between(tag_t sourceOcc, tag_t targetOcc, Vemo::PART_part* target, tag_t* xform);

// --- Linked features ----------------------------------------------------------
// A new linked feature in the target part copying the face (a host face of a
// feature's body; an occurrence stands for its prototype), positioned by the
// transform (a link transform of the target part, or NULL_TAG for none),
// included in the target's history and built. The feature takes the
// transform over: deleting the feature deletes it. 0 and the record, or a
// code with nothing made: FERREL_ERR_NO_TARGET, FERREL_ERR_BAD_SOURCE (no
// face, or a face of no feature's body), FERREL_ERR_NO_GEOMETRY (a face
// without kernel geometry), or the failure of the build. A face without a
// face label is followed through its host face for the session only.
int FERREL_create_linked_face(Vemo::PART_part* target, tag_t face, tag_t xform, FEATURE_RECORD** record);
// The same, its sheet being the face without its holes: every inner loop
// of the copy is filled, on every build, so the sheet covers all the face's
// outer boundary encloses (a curve across a hole then runs through).
int FERREL_create_linked_face_without_holes(Vemo::PART_part* target, tag_t face, tag_t xform,
                                            FEATURE_RECORD** record);
// Whether the record is a face link that fills the face's holes.
bool FERREL_ask_link_fills_holes(const FEATURE_RECORD* record);
// The same for a whole body (a body object a feature builds).
int FERREL_create_linked_body(Vemo::PART_part* target, tag_t body, tag_t xform, FEATURE_RECORD** record);
// A new linked feature in the target part that keeps a datum plane of the
// target where the source datum plane (the plane of a datum feature) is,
// with its name and user attributes; each build follows the source again,
// the plane keeping its tag. The plane's datum feature is the link's slave.
// The source is found, in the session, as the plane the link followed last,
// and otherwise by its part's name, the time stamp of the record of the
// history its datum feature is or is a slave of, and its place among that
// record's datum planes. 0 and the record, or FERREL_ERR_NO_TARGET,
// FERREL_ERR_BAD_SOURCE (no plane of a datum feature of the history or of a
// record of it) with nothing made.
int FERREL_create_linked_datum_plane(Vemo::PART_part* target, tag_t plane, FEATURE_RECORD** record);
// The same, positioned by the transform (a link transform of the target
// part, FERREL_create_link_xform_between; NULL_TAG for none): the link's
// plane lies where the transform puts the source plane, on every build. The
// link takes the transform over. FERREL_ERR_NO_TARGET also for a transform
// of another part.
int FERREL_create_linked_datum(Vemo::PART_part* target, tag_t plane, tag_t xform, FEATURE_RECORD** record);
// The datum plane a plane link keeps; NULL_TAG for other records.
tag_t FERREL_ask_linked_datum_plane(const FEATURE_RECORD* record);
// A new part at the path, in the units of the reference set's part, that
// carries a linked body (FERREL_create_linked_body, no transform) of every
// body and a linked datum plane of every datum plane among the set's
// members, in member order; other members are left out. The copies are the
// members of a reference set of the new part named as the source set. The
// new part becomes the work part, as PART_create_part makes it. Returns 0
// and the part; FERREL_ERR_BAD_SOURCE (nothing made) for a tag that is no
// reference set or a set without bodies; or the code of a link (or of the
// new part's reference set) that fails, the new part closed again.
int FERREL_create_linked_part(tag_t refSet, const char* path, Vemo::PART_part** part);

// Whether the record's parameters are those of a linked feature (an
// extraction of geometry).
bool FERREL_is_extraction(const FEATURE_RECORD* record);
// FERREL_LINK_FACE, FERREL_LINK_BODY or FERREL_LINK_PLANE; 0 for a record
// that is no link.
int FERREL_ask_linking_kind(const FEATURE_RECORD* record);
// The face, body or datum plane the link copies as it is now (after the source was
// rebuilt, the face found as above); NULL_TAG for a record that is no link,
// for a link whose source part is not loaded or lost the source body, and
// for a lost face. A link whose face is lost fails to build with
// FEATURE_ERR_TOPOLOGY_LOST and keeps its last body.
tag_t FERREL_ask_link_source(const FEATURE_RECORD* record);
// The extract map of a face or body link: which entity of its source each
// entity of its copy stands for, as pairs in two parallel lists (source,
// extracted). A body link pairs the source body with the copy and then each
// source face with its copy, in the source body's face order; a face link
// pairs the source face with the face of its sheet. The map is read from the
// current source and copy, so it follows every rebuild of either. 0 and the
// lists; FERREL_ERR_NOT_A_LINK for a null record, a record that is no link
// or a plane link; FERREL_ERR_SOURCE_LOST when the source (part, body or
// face) cannot be found; FERREL_ERR_OUT_OF_DATE when the source was rebuilt
// after the link's last build (the copy no longer matches it) or the link
// has no body. The lists are emptied first and stay empty on failure.
int FERREL_ask_extract_map(const FEATURE_RECORD* record, std::vector<tag_t>* sources, std::vector<tag_t>* extracted);
// Fixes a face or body link where it stands in its part's history: its copy
// is the source as the records before it made it, and the features after it
// may go on changing the source and the copy (a design body cut further, its
// manufacturing copy cut in its own way). Updates after other parts' builds
// leave a fixed link alone, and its extract map pairs the faces by their
// face labels instead of one for one: the link keeps, with each build, the
// label each face of its copy took and the label of the source face it was
// copied from; a copy face carrying such a label pairs with the source face
// carrying the other, in the copy's face order at the build, after the pair
// of the bodies. A label that several faces of either side carry, or that
// one side no longer has, names no pair. The flag is stored with the link. 0, or FERREL_ERR_NOT_A_LINK for a record that is no
// face or body link.
int FERREL_fix_link_at_time_stamp(FEATURE_RECORD* record);
bool FERREL_ask_link_fixed(const FEATURE_RECORD* record);
// The entity of the link's copy that stands for an entity of its source
// through the extract map: the copy of the body or of a face; for an edge
// the edge where the copies of its two faces meet (of several such edges
// the one nearest the source edge). NULL_TAG when the map cannot be read
// (see FERREL_ask_extract_map) or holds no counterpart.
tag_t FERREL_map_extracted_entity(const FEATURE_RECORD* record, tag_t entity);

// The link's transform object (NULL_TAG when it has none or is no link).
tag_t FERREL_ask_link_xform(const FEATURE_RECORD* record);

// Whether the object (a feature, or an object a feature made) comes from a
// linked feature whose link is broken: the link no longer finds what it
// copies (its source part is not loaded, or the source was lost). False for
// objects of no linked feature.
bool FERREL_is_link_broken(tag_t object);

// The face edit of a face link: the link copies the face from now on (a face
// of a feature's body, in any loaded part; an occurrence stands for its
// prototype), keeping its transform and hole option, and is marked for the
// next update, which moves its copy onto the face. 0 (nothing changes when
// the link copies that face already); FERREL_ERR_NOT_A_LINK for a record
// that is no face link, FERREL_ERR_BAD_SOURCE for an entity that is no face
// of a feature's body, with the link left as it was.
int FERREL_edit_linked_face(FEATURE_RECORD* record, tag_t face);
// Points the link at a new parent of its kind (a face for a face link, a
// body a feature builds for a body link, a datum plane for a plane link; an
// occurrence stands for its prototype) and, with a transform (a link
// transform of the link's part, FERREL_create_link_xform_between), places
// the copy by it from now on, the link's former transform deleted at the
// end of the next update; NULL_TAG keeps the link's transform. The link is
// marked for the next update, which moves its copy. 0 (nothing changes when
// the link follows the parent by the transform already);
// FERREL_ERR_NOT_A_LINK for a record that is no link; FERREL_ERR_BAD_SOURCE
// for a parent of another kind or of no feature's body;
// FERREL_ERR_NO_GEOMETRY for a body without kernel geometry;
// FERREL_ERR_NO_TARGET for a transform of another part. A refused call
// leaves the link as it was.
int RELINKER_reparent_link_feat(FEATURE_RECORD* record, tag_t parent, tag_t xform);
// The name by which a template finds a link: the name of the link's body or
// datum plane, else the feature's name; empty for a record that is no link.
Vemo::UString RELINKER_ask_search_name(FEATURE_RECORD* record);
