// Divide-face parameters owned by another feature's parameters: the faces of
// the bodies selected in a face collector are divided by the curves of a
// section, as a body-modifying step of the owner's record (the owner's update
// applies them to the bodies it names among its body parents). The division
// labels every face next to a dividing curve in a label table: which section
// element divided it and on which side of that element's curve it lies, so
// that the owner can find the face sets the curves bound again after each
// update.
//
// Label of a divided face (a TRACK_curve_target_entity of the table, whose
// "curve" is the host face): the origination's first source is the section
// member (curve) that bounds the face, its index the section element, and
// its flag the side: 0 for side 1, 1 for side 2. Side 1 lies to the left of
// the curve's direction seen from the face's normal side, side 2 to its
// right. DIVIDEFACE_side_of_label decodes it.
//
// An edge of the bodies that the curves split is labelled too, on each piece
// that did not keep the edge's own object: the origination's source is the
// edge it came from and its index -1 (DIVIDEFACE_side_of_label passes these
// over; AskSplitEdges lists them).
//
// Lengths in part units.
#pragma once
#include <utility>
#include <vector>

#include "vemo/om_object.h"
#include "vemo/types.h"

namespace Vemo {

class FEATURE_RECORD;
class TRACK_label_table;
class TRACK_curve_target_entity;
namespace OM {
class Set;
}

class DIVIDEFACE_PARMS : public OM::SubObject {
public:
    // New empty parameters in the current partition, owned by nobody until
    // an owning reference takes them.
    static DIVIDEFACE_PARMS* CreateNew();
    static OM::Object* Create(void* memory, int classId, void* context);

    // The section of dividing curves (a host section); NULL_TAG for none.
    tag_t GetSection() const { return m_section; }
    void SetSection(tag_t section);
    // The face collector of the bodies to divide; NULL_TAG for none.
    tag_t GetFaceCollector() const { return m_faces; }
    void SetFaceCollector(tag_t collector);
    // The distance within which a curve is taken to lie on a face.
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance);
    // The output labels of the last division (owned); null until one is set.
    TRACK_label_table* GetLabelTable() const { return m_labels; }
    void SetLabelTable(TRACK_label_table* table);

    // The body objects of the collector's faces, each once, in face order.
    std::vector<tag_t> AskBodies() const;
    // Divides the bodies in place along every member of every section
    // element (projected onto the faces along their normals) and rewrites
    // the label table. The owner's record is made a user of each body's
    // reference first, so that the update builds the bodies before it.
    // Raises FACEF_ERR_NO_FACES without faces, or the kernel's code (the
    // bodies then are as the kernel left them: the caller undoes to its
    // mark).
    void Apply(FEATURE_RECORD* owner);
    // The faces the division labelled for the element on the side (1 or 2),
    // host faces that still exist, in table order.
    std::vector<tag_t> AskFacesOfElement(int element, int side) const;
    // The pieces of edges the last division split, each with the edge it
    // came from (host edges that still exist), in table order.
    std::vector<std::pair<tag_t, tag_t>> AskSplitEdges() const;
    // The parents of the data: the section and the collector with their
    // members' parents.
    void AddParents(OM::Set* parents) const;
    // Logs the section, the collector and the label table for deletion and
    // lets them go.
    void DeleteData();

protected:
    DIVIDEFACE_PARMS(int classId, void* context) : SubObject(classId, context) {}
    ~DIVIDEFACE_PARMS() override;

private:
    friend struct DivideFaceParmsAccess;
    tag_t m_section = NULL_TAG;
    tag_t m_faces = NULL_TAG;
    double m_tolerance = 0.0;
    TRACK_label_table* m_labels = nullptr;  // owned
};

extern int DIVIDEFACE_PARMSClassId;

// The side (1 or 2) and section element of a label of a divided face; false
// for an entity that is no such label.
bool DIVIDEFACE_side_of_label(const TRACK_curve_target_entity* entity, int* side, int* element);

// A section of the work part holding the curves as one curve-list element
// with the chaining and distance tolerance and the angle tolerance; NULL_TAG
// for no curves.
tag_t DIVIDEFACE_create_seam_section(const std::vector<tag_t>& curves, double distanceTolerance,
                                     double angleTolerance);
// Adds the curves to the section as one more element; nothing for none.
void DIVIDEFACE_add_seam_curves(tag_t section, const std::vector<tag_t>& curves, double distanceTolerance,
                                double angleTolerance);
// A face collector of the work part of one rule holding every face of the
// body object (SC_RULE_BODY_FACES).
tag_t DIVIDEFACE_create_body_collector(tag_t body);

}  // namespace Vemo
