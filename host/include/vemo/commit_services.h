// What feature builders need of the session beyond records and parts when
// they commit: the body references a record modifies, the target body of a
// part's modelling side, the work occurrence, the attribute holder of a part
// and the collaborative-design utilities that supply one part per design
// element, and the manufacturing/design mark of features.
//
// The work occurrence is a part occurrence made the work occurrence while
// its part is the work part, else the work part itself; making an occurrence
// the work occurrence makes its part the work part.
#pragma once
#include <string>
#include <vector>

#include "vemo/library_callback.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class FEATURE_RECORD;
class FEATURE_PARMS;
class CM_part;
}  // namespace Vemo

// The body references the record works on (a multiple-body feature's
// bodies), in order.
std::vector<tag_t> FREC__ask_modify_brefs(const Vemo::FEATURE_RECORD* record);

// One reference a record takes: `replaces` is the reference it takes the
// place of (NULL_TAG for none).
struct FREC_bref_replacement_s {
    tag_t bref = NULL_TAG;
    tag_t replaces = NULL_TAG;
    int flag = 1;
    const void* recipe = nullptr;
};
// Makes the record use the added references. The feature layer keeps a
// record's use of a reference until the record goes, so `stale` references
// are reported as no longer worked on but stay registered.
void FREC_replace_brefs(Vemo::FEATURE_RECORD* record, int count, const FREC_bref_replacement_s* added, int staleCount,
                        const tag_t* stale);
// The kernel body the next feature of the part's modelling side works on.
void BREF_set_current_target(Vemo::CM_part* part, tag_t kernelBody);
tag_t BREF_ask_current_target(const Vemo::CM_part* part);

// The work occurrence and its quiet change (no work-part callbacks run). A
// part tag stands for the part itself; an occurrence whose part is not
// loaded changes nothing.
tag_t CONTEXT_ask_work_occ();
void CONTEXT_set_work_occ_quiet(tag_t occurrence);
// Where an object occurrence's prototype is shown in the work occurrence: the
// placement (row-major, translation in part units) that takes a point of the
// prototype's part to the work part's coordinates. False and the identity
// for a tag that is no occurrence.
bool PX_ask_displaced_transform_of_occurrence(tag_t occurrence, double transform[16]);

// The object that holds a part's user attributes: the part itself.
tag_t ES_get_part_attribute_from_part(tag_t part);

// The manufacturing/design mode mark of a feature's parameters (0 none, 1
// marked as a manufacturing feature, other values kept as they are). Stored
// with the feature's record and undone with it.
int FEATURE_PARMS_ask_mfg_design_mode_tag(const Vemo::FEATURE_PARMS* parms);
void FEATURE_PARMS_set_mfg_design_mode_tag(Vemo::FEATURE_PARMS* parms, int mark);

// The orientation of the work coordinate system, row by row (its X, Y and Z
// axes in absolute coordinates); the identity until it is set.
void CONTEXT_ask_wcs_orientation(double matrix[9]);
void CONTEXT_set_wcs_orientation(const double matrix[9]);
// The origin of the work coordinate system in absolute coordinates (part
// units); the absolute origin until it is set.
void CONTEXT_ask_wcs_origin(double origin[3]);
void CONTEXT_set_wcs_origin(const double origin[3]);
// The work coordinate system as builders ask for it: its origin (part units)
// and its 3 x 3 matrix row by row (rows the X, Y and Z axes).
void WCS_ask_origin(double origin[3]);
void WCS_ask_matrix(double matrix[9]);
// result = a * b for 3 x 3 matrices row by row: the rows of a, given in the
// coordinates whose axes are the rows of b, in absolute coordinates.
void MTX3_multiply_t(const double a[9], const double b[9], double result[9]);
// The position of a point object; false for a tag that is no point.
bool SESSION_ask_point_position(tag_t point, double position[3]);

// Drops the display state an occurrence holds of its own (blanking,
// translucency), so that it shows as its part's objects do; the three flags
// select what the real host discards and are kept for its contract.
void ES_discard_part_occ_display_properties(tag_t occurrence, bool, bool, bool);

namespace Vemo {
class EXP_expression;
namespace CPD {

// The collaborative-design utilities: the parts of a design element.
class ICPDUtils {
public:
    virtual ~ICPDUtils() = default;
    // `count` part tags in host memory (SM_free), NULL_TAG where the element
    // has no part. Without collaborative design each is the work part's
    // (NULL_TAG without a work part).
    virtual tag_t* AskDesignElementParts(const char* designElement, tag_t assembly, int count) = 0;
    // Makes the part the one in which the following creation takes place.
    virtual void SetCreationPart(tag_t part) = 0;
    // Whether collaborative design is on (SetCollaborativeMode); off until
    // the session turns it on.
    virtual bool IsCollaborativeModeActive() const = 0;
    // The body of a linked copy of `body` in the work part: `reuse` (the body
    // of an earlier copy, or NULL_TAG) is kept when it is a linked copy of
    // the same body, else a new linked body feature is made and built.
    // Raises the link's code when the copy cannot be made.
    virtual tag_t CreateLinkedCopy(tag_t body, tag_t reuse) = 0;
    // The body that `body` is a linked copy of (an occurrence answers for its
    // prototype); NULL_TAG when collaborative design is off or the body is
    // no linked copy.
    virtual tag_t AskLinkedSource(tag_t body) const = 0;
    // Gives `target` the definition of `source`: its formula, in which the
    // names of the source's part become foreign names when the target lives
    // in another part, and foreign names of the target's part become plain.
    // A null target becomes a new system expression of the source's measure
    // in the work part. Nothing happens for a null source. Raises the
    // expression error when the formula does not fit the target.
    virtual void CopyExpression(EXP_expression* source, EXP_expression*& target) = 0;

    // Prepares `count` design elements of the kind ("Plate", "Stiffener",
    // "EdgeReinforcement") for the ship system in the container part: their
    // parts, in host memory (SM_free), made the first time they are asked
    // for. Null when the element cannot be prepared: collaborative design is
    // off, no system name, kind or container part, a count below 1, or the
    // session refuses (RefuseDesignElements).
    virtual tag_t* PrepareDesignElements(const char* systemName, const char* kind, int count,
                                         tag_t containerPart) = 0;
    // An object of the builder taken into the current design element (the
    // work part): always a new copy in the work part of a collector, a
    // section, a selection list or an expression; a body gives the body of
    // a linked copy, a datum plane of another part the plane of a linked
    // datum plane (one of the work part is itself). ERROR_INVALID_ARGUMENT
    // for anything else.
    virtual tag_t MapObjectIntoElement(tag_t object) = 0;
    // What an edited feature stores for the builder's object: a new copy of
    // it in the part of the object the feature holds now (the work part when
    // it holds none). NULL_TAG for a null builder object.
    virtual tag_t MapObjectForEdit(tag_t builderObject, tag_t storedObject) = 0;
    // What an edit builder works on for an object the feature holds: a new
    // copy in the work part of a collector, a section, a selection list or
    // an expression, so that the builder never owns the feature's object; a
    // datum plane, which no feature owns, is itself (a linked datum plane's
    // plane for one of another part). NULL_TAG for a null object.
    virtual tag_t MapObjectOutOfElement(tag_t storedObject) = 0;
    // The object standing for `object` in the work context. Without
    // collaborative design it is the object itself; with it, an object of
    // another part than the work part raises ERROR_INVALID_ARGUMENT, since no
    // cross-part mapping of single objects exists in this session.
    virtual tag_t MapObjectToWorkContext(tag_t object) = 0;
    // A new section of the work part holding one loop of a section (loops in
    // the order SC_loop::AskLoops gives them): the loop's members in loop
    // order as one curves rule with the tolerances of the section's first
    // element. The two trailing values select what the full host also copies
    // and are 0 here. ERROR_INVALID_ARGUMENT for a tag that is no section, a
    // loop it does not have or trailing values that are not 0.
    virtual tag_t CopySectionLoop(tag_t section, int loop, int, int) = 0;
    // A builder's face collector brought into the collector an edited feature
    // holds: the feature's collector takes the builder's rules and is
    // returned (its tag kept, so the feature goes on referring to it);
    // without a feature collector, a new copy in the work part. NULL_TAG for
    // no builder collector.
    virtual tag_t BringCollectorIntoFeature(tag_t builderCollector, tag_t featureCollector) = 0;
    // The object a feature stores for a selected one (`stored` is what it
    // stored so far), and back the object to select for a stored one; both
    // the object itself without collaborative design, and mapped as above
    // with it.
    virtual tag_t LinkObjectForFeature(tag_t selected, tag_t stored) = 0;
    virtual tag_t UnlinkObjectForSelection(tag_t stored) = 0;

    // A new part number made from a part number, in product-data
    // management: the next number of the item type of the item the given
    // number names. Raises the code of product-data management when it is
    // not active or the item is unknown, and ERROR_INTERNAL when no part
    // numbering is installed (SetPartNumbering).
    virtual Vemo::UString AskNewPartNumber(const char* partNumber) = 0;

    // Links an object of another part into the work part and gives the
    // work part's object that follows it: a body gives the body of a linked
    // body, a face the face of a linked face, a datum plane the plane of a
    // linked datum plane, a point, direction object, curve or edge the
    // point, direction or curve of a linked object (vemo/link_objects.h).
    // An occurrence stands for its prototype; an object of the work part is
    // itself; a link the work part has of the object already is reused.
    // Raises, with nothing written: FERREL_ERR_SOURCE_LOST for a null or dead
    // tag (its part is not loaded), FERREL_ERR_NO_TARGET without a work part,
    // FERREL_ERR_BAD_SOURCE for an object that cannot be linked, or the
    // link's own code.
    virtual tag_t LinkObjectIntoWorkPart(tag_t object) = 0;
    // The object an entity stands for, so that a linked copy compares equal
    // to its source: the source of a linked body, face, datum plane, point,
    // direction or curve, a face of a linked body as the source's face;
    // NULL_TAG for such a copy whose source is not loaded, and for a null or
    // dead tag. Any other entity is itself.
    virtual tag_t ResolveLinkedEntity(tag_t entity) = 0;
    // And back: the object of the part (the work part for NULL_TAG) linked
    // to the source (an occurrence stands for its prototype), as
    // LinkObjectIntoWorkPart gives it; NULL_TAG when the part has none.
    virtual tag_t AskLinkedCopy(tag_t source, tag_t part) = 0;
    // The design element of the ship system and kind ("Steel Insulation",
    // "Pillar", ...) in the container part: its part, the same that
    // PrepareDesignElements gives as the kind's first element, found
    // among the loaded parts or loaded from its file, and with `create`
    // made when it has none (the work part stays as it is). NULL_TAG when
    // there is none, when it cannot be had (no system name, kind or
    // container part, RefuseDesignElements), or its file cannot be loaded.
    // Without collaborative design every element is the work part's.
    virtual tag_t FindDesignElement(const char* systemName, const char* kind, tag_t containerPart, bool create) = 0;
};

// How AskNewPartNumber numbers: installed by product-data management (which
// lies above this layer); 0 and the new number, or a code.
typedef int (*PartNumbering)(const char* partNumber, std::string* newNumber);
void SetPartNumbering(PartNumbering numbering);

// Turns the session's collaborative-design mode on or off.
void SetCollaborativeMode(bool active);
// The session's design elements: the parts of an element of an assembly.
void RegisterDesignElementParts(const char* designElement, tag_t assembly, const std::vector<tag_t>& parts);
void ClearDesignElements();
// Makes the session refuse (or again accept) to prepare design elements.
void RefuseDesignElements(bool refuse);
// A copy in the current partition of a collector, a section, a selection
// list or an expression; NULL_TAG for a null object, ERROR_INVALID_ARGUMENT
// for anything else.
tag_t CopyInputObject(tag_t object);

}  // namespace CPD

// The session's utilities are offered through the library-callback registry
// (`System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>()`).
namespace System {
template <>
struct InterfaceName<CPD::ICPDUtils> {
    static const char* Library() { return "libvemo_host"; }
    static const char* Type() { return "Vemo::CPD::ICPDUtils"; }
};
}  // namespace System
}  // namespace Vemo
