// Hand-written members of Vemo::Ship::Profile: the older profile feature,
// whose body is that of its slave features. It keeps the inputs, places the
// section's coordinate systems and end-cut frames along the guide, measures
// and fills the library or plate section, and finds the finished body's
// molding-line face; the create-body callback (Ship_Profile_method) drives
// the slaves with these operations on every update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>

#include "vemo/math.h"
namespace Vemo {
class CM_profile;
}
// Host codes the profile reports.
enum {
    SHIP_PROFILE_ERR_PLATE_SECTION = 674538,  // a plate section below the distance tolerance
    SHIP_PROFILE_ERR_NO_FACE = 674604         // no placement face, or no molding-line face on the body
};
#else
public:
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Profile"; }
    const char* ask_icon() const { return "orvo_ship_steelprofilenonlinear"; }
    // A new host string of the profile's name ("" when unset).
    char* ask_name_prefix() const;
    // The kernel body of the body slave; 0 without one.
    tag_t AskOwningBody() const;

    virtual void AskName(char** name) const;
    // Places the section frame m_coordSystem at the guide's start (extrude
    // case); the chord of the trace goes to *length. Returns the start
    // tangent ((0, 0, 1) when there is no face or trace).
    virtual Vemo::Math::Vector3 CreateDatumCsys(double h, double* length);
    // Places m_csysElements along the guide (sweep case); returns the start
    // tangent.
    virtual Vemo::Math::Vector3 CreateDatumCsysElements(double h, double* length);
    virtual Vemo::Math::Vector3 GetFaceNormalAtPoint(Vemo::Math::Point3 point);
    virtual void CreateSectionFromCurveLength(int which);
    virtual Vemo::SC_section* CreateSectionFromFeature(tag_t feature);
    virtual bool SectionIsLinear(Vemo::SC_section* section);
    virtual bool SectionHasLine(Vemo::SC_section* section);
    virtual bool CollectorIsPlanar();
    virtual void SetExtrudeBodyAttrs() {}
    // The section's height; its offset goes to *offset.
    virtual double GetMaxSectionHeight(double* offset);
    // The height of a section of the belt or profile library, from the
    // bounding box of its record in the current work part's template
    // library; its offset (minimum x) to *offset. 0 and the offset as it was
    // for a library that does not evaluate or a name it does not hold.
    static double LibrarySectionHeight(bool belt, const std::string& name, double* offset);
    virtual void SetEndCutFrames(double h);
    virtual tag_t GetMoldLineFace(bool* flipped);
    virtual void GetLibSection(Vemo::SC_section* section, tag_t csys, double* first, double* second);
    virtual tag_t GetSectionFromCMProfile(Vemo::CM_profile* profile);
    virtual void SortDatumCsysSlaves();
    virtual void ReOrientCsys(tag_t csys, int where, bool endCut, Vemo::Math::Point3* origin,
                              Vemo::Math::Vector3* x, Vemo::Math::Vector3* y);
    virtual void ConvertZrParms();

    // The library the section comes from and its name ("<type>_<size>").
    const char* LibraryName() const { return GetType() == 1 ? "BeltLib" : "ProfileLib"; }
    std::string SectionName() const;
    // The plate-section kind: the profile kind, for belts the alignment + 1.
    int PlateSectionKind() const { return GetType() == 1 ? GetBeltAlignment() + 1 : GetType(); }

private:
    struct Trace;
    // The start of the trace: its point, tangent and face normal, and the
    // chord to *length. False when the placement ends there, its answer in
    // *result (the tangent, or (0, 0, 1) without face or trace).
    bool StartOfTrace(double* length, Vemo::Math::Vector3* p0, Vemo::Math::Vector3* t, Vemo::Math::Vector3* n,
                      Vemo::Math::Vector3* result);
    // The frame (origin, x, y) into the datum coordinate-system feature the
    // field holds, or a new one stored with the setter.
    void PlaceFrame(tag_t held, void (Profile::*store)(unsigned int), const double origin[3], const double x[3],
                    const double y[3]);
    // The offset along the in-face direction G that a belt's thickness gives.
    double BeltShift(const double g[3], double h, bool endCutFrame) const;
#endif
