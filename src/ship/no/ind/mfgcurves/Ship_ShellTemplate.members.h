// Hand-written members of Vemo::Ship::ShellTemplate: the feature that makes
// template boards for a curved plate, one per template plane, with the
// section curve of the plate in each plane.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#include <vector>

#include "vemo/csys.h"
#include "vemo/math.h"
namespace Vemo {
class EXP_expression;
// One template location: filled in order by the location step, completed by
// the body step.
struct ShipShellTemplateOutput_s {
    tag_t plane = NULL_TAG;  // the plane the location came from; 0 for a computed one
    Math::Point3 origin;     // a point of the template plane (moved for a centre plane)
    Math::Vector3 normal;    // unit normal of the template plane
    tag_t body = NULL_TAG;   // the kernel body of the template, 0 until made
    Math::Vector3 direction;  // the way the template curve runs
    EXP_expression* startOffset = nullptr;
    EXP_expression* endOffset = nullptr;
};
}  // namespace Vemo
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
    enum ShipShellTemplateTypes : int { Manual = 0, InferCoordinateSystem = 1 };
    enum ShipShellTemplatePlaneMethod : int { Existing = 0, Offset = 1 };
#else
public:
    Vemo::UString GetName() override;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::ShellTemplate"; }
    const char* ask_icon() const { return "orvo_ship_template"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    bool CanCreateBodyRef() const override { return true; }

    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int kind, int b, int c, OM::Set* set) override;
    void UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves) override;

    // The whole computation for a record (or none, for a preview): the
    // locations with their bodies and one curve per body. Errors are raised
    // after the working sheet is deleted.
    int CreateBodies(const Vemo::FEATURE_RECORD* record, std::vector<Vemo::ShipShellTemplateOutput_s>& locations,
                     std::vector<tag_t>& curves);
    // The live bodies become the record's tool bodies, each found again by
    // its plane (or the feature) across updates.
    static void SetToolBodies(Vemo::FEATURE_RECORD* record, std::vector<Vemo::ShipShellTemplateOutput_s>& locations);
    static void DeleteBodies(std::vector<Vemo::ShipShellTemplateOutput_s>& locations);
    // Forgets the inputs and the output list (the preview's temporary feature).
    void Empty();

    std::vector<Vemo::Ship::ShellTemplatePlane*> GetPlaneAutomaticArray() const;
    bool IsPlaneCenterline() const { return m_planeCenterline; }
    bool IsCreateWithNoBodies() const { return m_createWithNoBodies; }

    // The template coordinate system and the two corners of the sheet's box
    // in it (part units).
    struct TemplateFrame {
        CSYS_s csys;
        double lower[3] = {0, 0, 0};
        double upper[3] = {0, 0, 0};
    };
    // The coordinate-system step on a kernel sheet (public for the checks of
    // its rules).
    TemplateFrame GetCoordinateSystemInformation(tag_t sheet) const;
    // The locations of a frame.
    void GetLocationInformation(const TemplateFrame& frame,
                                std::vector<Vemo::ShipShellTemplateOutput_s>& locations) const;
    // Whether the point lies between the planes through the two corners
    // normal to n, within the tolerance.
    static bool IsBetweenBoxCorners(const double point[3], const double normal[3], const double lower[3],
                                    const double upper[3], double tolerance);
    // Adds the locations stepped from the base plane (its base location is
    // the caller's).
    static void AddSteppedTemplateLocations(const double point[3], const double normal[3], double step, bool centre,
                                            double thickness, const double lower[3], const double upper[3],
                                            double tolerance, const Vemo::Math::Vector3& direction,
                                            Vemo::EXP_expression* startOffset, Vemo::EXP_expression* endOffset,
                                            std::vector<Vemo::ShipShellTemplateOutput_s>& locations);

private:
    tag_t CreateSurfaceBody() const;
    void GetSurfaceNormal(double normal[3]) const;
    std::vector<Vemo::Math::Vector3> GetUserLocationNormals() const;
    std::vector<Vemo::Math::Point3> GetUserLocationPositions() const;
    void CreateTemplateBodies(const Vemo::FEATURE_RECORD* record, tag_t sheet, const TemplateFrame& frame,
                              std::vector<Vemo::ShipShellTemplateOutput_s>& locations, std::vector<tag_t>& curves);
    void DeletePlanes();
    double ThicknessValue() const;
#endif
