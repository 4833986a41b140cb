// Hand-written members of Vemo::Ship::MainDimensions: the root of the ship's
// reference grid, with its coordinate system, three axis lines and fourteen
// planes (coordinate planes, limits and help planes).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/core/ship_grid_frames.h"
#else
public:
    Vemo::UString GetName() override { return "MainDimensions"; }
    int CreateGeometries(Vemo::FEATURE_RECORD* record) override;
    int GetCSYSInformation(SHIP_CSYS_s& csys) override;
    // The non-zero planes of the fourteen, in table order.
    int GetAllFrames(std::vector<tag_t>& frames) override;
    // Takes the extents, planes, axes, coordinate system and positions of a
    // rule-language main dimensions feature over; MID comes with the next
    // update.
    int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance) override;

    // (x min, x max, -y max, y max, z min, z max) from the expressions.
    int GetBoundary(SHIP_Boundary_s& boundary) const;
    // The box of the body in the work coordinate system, y min as a magnitude.
    static int CalculateShipBoundary(tag_t body, SHIP_Boundary_s& boundary);
    // Whether a measured hull box differs from the stored one and still holds
    // the perpendiculars, the baseline and the waterline.
    bool CheckShipBodyModified(const SHIP_Boundary_s& boundary) const;
    // Takes the hull box over into the extents' expressions.
    void UpdateShipBoundary(const SHIP_Boundary_s& boundary);
    // The code the limits are refused with, 0 when they hold: the extents on
    // their sides of the origin, the perpendiculars, the baseline, the
    // waterline and the midship within them, the aft perpendicular not
    // forward of the forward one; then every value within the size the
    // kernel models, in the units of `part`. The builder checks its values
    // with it, the feature its expressions before every build, however they
    // were edited.
    static int LimitsCode(const Vemo::PART_part* part, double xMin, double xMax, double yMax, double zMin,
                          double zMax, double aft, double forward, double base, double waterline, double midship);
    int LimitsCode() const;

    // The plane features in table order (0 for a plane not made yet).
    static const int kPlaneCount = 14;
    unsigned int GetPlane(int index) const;

private:
    void SetPlane(int index, unsigned int tag);
#endif
