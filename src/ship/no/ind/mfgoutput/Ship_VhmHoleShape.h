// The outlines of vent holes on a vent-hole diagram: the hole's dimension
// text turned into a plain size text ("200x400"), the shape class its type
// name chooses, and the curves each shape draws in the diagram's plane.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/csys.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// One vent hole read from a hole face of a profile.
struct KEELFORM_EXPORT VhmHoleRecord {
    tag_t face = NULL_TAG;
    Math::Point3 insertPoint;
    Math::Vector3 xAxis;
    Math::Vector3 yAxis;
    std::string parameterText;      // the hole's dimensions, "(B)=200, (L)=400"
    std::string typeText;           // the hole's type name, "Rechteck"
    std::string featureIdentifier;  // what cut the hole

    // The dimensions without designations: "B=200, L=400", "B=200, L=400,
    // RE=25", "B=100" for a width alone, or "RE=" and the diameter for a
    // text of a corner radius only.
    // A text the designations do not make sense of comes back unchanged.
    std::string NormalisedParameterText() const;
    // The values of the normalised text joined by "x": "200x400". Empty
    // when the text holds no "name=value" parts or still holds designations
    // normalising could not read.
    std::string SizeValuesText() const;
};

// One hole as the diagram shows it.
struct KEELFORM_EXPORT VhmHoleEntry {
    double distance = 0.0;  // along the base line
    double height = 0.0;    // above the base line
    double angle = 0.0;     // degrees, the hole's x axis against the base line
    std::string distanceText;
    std::string heightText;
    std::string angleText;
    std::string typeText;
    std::string sizeText;
};

class KEELFORM_EXPORT VhmHoleShape {
public:
    VhmHoleShape();
    virtual ~VhmHoleShape();
    VhmHoleShape(const VhmHoleShape&) = delete;
    VhmHoleShape& operator=(const VhmHoleShape&) = delete;

    // Draws the outline about (distance, height + vOffset) of the diagram.
    virtual void DrawOutline(double vOffset);
    // Keeps the part to draw in, the entry and the diagram coordinate system.
    virtual void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys);
    // Reads the entry's size text.
    virtual void ParseSize();

    const VhmHoleEntry& GetEntry() const { return m_entry; }
    const Math::Point3& GetCentre() const { return m_centre; }
    // The curves and points drawn, in drawing order.
    const std::vector<tag_t>& GetCurves() const { return m_curves; }

protected:
    // origin + u * X + v * Y of the diagram.
    Math::Point3 MapPoint(double u, double v) const;
    // The mapped point turned about the centre by the rotation matrix.
    Math::Point3 MapTurned(double u, double v) const;
    void SetCentre(double vOffset);
    // Turns the shape in the diagram plane by the entry's angle.
    void TurnByEntryAngle();
    // Gives a made curve the outline style and keeps it; a null tag is ignored.
    void AddCurve(tag_t curve);
    // Outline pieces in diagram coordinates; ends that coincide draw nothing.
    void AddLine(const Math::Point3& start, const Math::Point3& end);
    void AddArc(const Math::Point3& centre, double radius, double startAngle, double endAngle);
    void AddEllipse(double xRadius, double yRadius, double rotation);
    void AddCentrePoint();

    tag_t m_part = NULL_TAG;
    VhmHoleEntry m_entry;
    CSYS_s m_csys;
    Math::Point3 m_centre;
    double m_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<tag_t> m_curves;
};

class KEELFORM_EXPORT VhmCircularHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
    void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) override;
    void ParseSize() override;
    double GetRadius() const { return m_radius; }

private:
    double m_radius = 0.0;
};

class KEELFORM_EXPORT VhmEllipticHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
    void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) override;
    void ParseSize() override;

private:
    double m_firstSize = 0.0;
    double m_secondSize = 0.0;
    bool m_valid = false;
};

class KEELFORM_EXPORT VhmManHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
    void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) override;
    void ParseSize() override;

private:
    double m_halfWidth = 0.0;
    double m_length = 0.0;
    bool m_valid = false;
};

class KEELFORM_EXPORT VhmRectangularHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
    void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) override;
    void ParseSize() override;

private:
    double m_firstSize = 0.0;
    double m_secondSize = 0.0;
    double m_cornerRadius = 0.0;
    bool m_valid = false;
};

class KEELFORM_EXPORT VhmRlrHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
    void Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) override;
    void ParseSize() override;

private:
    double m_width = 0.0;
    double m_radius = 0.0;
    bool m_valid = false;
};

class KEELFORM_EXPORT VhmUnknownHole : public VhmHoleShape {
public:
    void DrawOutline(double vOffset) override;
};

// The shape the entry's type text names (the type names of the vent-hole
// settings), appended to the list that owns it, set up, and returned.
KEELFORM_EXPORT VhmHoleShape* CreateVhmHoleShape(std::vector<std::unique_ptr<VhmHoleShape>>& shapes, tag_t part,
                                                 const VhmHoleEntry& entry, const CSYS_s& csys);

// The text split at every separator character, each piece read as a number.
// Blank pieces are left out; a piece that is no number makes the whole
// result empty, so that a malformed size never draws a wrong hole.
KEELFORM_EXPORT std::vector<double> VhmSplitNumbers(const std::string& text, const std::string& separators);
// The same, each piece read as one word without blanks (leading blanks
// skipped); blank pieces are left out.
KEELFORM_EXPORT std::vector<std::string> VhmSplitWords(const std::string& text, const std::string& separators);

}  // namespace Ship
}  // namespace Vemo
