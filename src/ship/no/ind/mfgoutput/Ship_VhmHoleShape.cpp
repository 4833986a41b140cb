// The vent-hole outlines of a vent-hole diagram and their size texts.
#include "ship/no/ind/mfgoutput/Ship_VhmHoleShape.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/modeling.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns vent-hole dimension texts into sizes and draws the hole outlines as styled curves in the
// plane of the diagram. A text such as "(B)=200, (L)=400" becomes "200x400", and the shape object
// chosen by an entry's type text parses such a size while it is set up. Drawing fixes the centre
// first, because turning works about it, and sends its lines, arcs and points through one method
// that styles and records them. A size that does not parse raises no error: the shape remembers it
// and draws a centre point, or nothing, instead of an outline.
const double kVhmPi = 3.14159265358979323846;

// A text with n separators gives n + 1 pieces, empty ones included: "1,,2" split at "," gives "1",
// "" and "2". An empty text gives one empty piece, so callers drop blanks themselves.
std::vector<std::string> VhmPieces(const std::string& text, const std::string& separators) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// An empty text counts as blank, which lets VhmSplitNumbers pass over the empty piece at the end
// of "200x".
bool VhmIsBlank(const std::string& text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Leading blanks are skipped and text after the number is ignored, so "12 mm" reads as 12. A text
// that does not begin with a number gives false.
bool VhmReadNumber(const std::string& text, double* value) {
    std::istringstream in(text);
    // The classic locale fixes the point as the decimal sign, so "12.5" reads the same whatever
    // locale the program runs in.
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> *value);
}

std::string VhmUpper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Type names compare without case; "circular" and "rectangular" stand for
// "circle" and "rectangle".
std::string VhmTypeKey(const std::string& text) {
    // Settings and entries both pass through here, so a setting of "Circle" also accepts
    // "Circular" and the other way round. A name such as "Rechteck" is just put in upper case.
    std::string key = VhmUpper(text);
    if (key == "CIRCULAR") return "CIRCLE";
    if (key == "RECTANGULAR") return "RECTANGLE";
    return key;
}

JAM::CurveCollection_Interface* VhmCurves() {
    auto* curves =
        static_cast<JAM::CurveCollection_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("CurveCollection"));
    // Raised here because the outline methods use the returned pointer without testing it.
    if (!curves) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The host offers no curve collection.");
    return curves;
}

bool VhmSamePoint(const Math::Point3& a, const Math::Point3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < MODL_ask_distance_tolerance();
}

}  // namespace

// --- Size texts -------------------------------------------------------------------

std::vector<double> VhmSplitNumbers(const std::string& text, const std::string& separators) {
    std::vector<double> numbers;
    if (text.empty()) return numbers;
    for (const std::string& piece : VhmPieces(text, separators)) {
        if (VhmIsBlank(piece)) continue;
        double value = 0.0;
        // One unreadable piece discards the numbers already read: "200xabc" gives an empty list,
        // not 200, and the count checks in the ParseSize methods then reject the size.
        if (!VhmReadNumber(piece, &value)) return {};
        numbers.push_back(value);
    }
    return numbers;
}

std::vector<std::string> VhmSplitWords(const std::string& text, const std::string& separators) {
    std::vector<std::string> words;
    if (text.empty()) return words;
    for (const std::string& piece : VhmPieces(text, separators)) {
        std::istringstream in(piece);
        std::string word;
        // Takes the first word of a piece and drops the rest: "a b, c" split at "," gives "a" and
        // "c".
        if (in >> word) words.push_back(word);
    }
    return words;
}

// Writes the values in the fixed order B, L, RE whatever their order in the text: "(L)=400,
// (B)=200" becomes "B=200, L=400". The order matters because SizeValuesText drops the names and
// the shapes read the numbers by position.
std::string VhmHoleRecord::NormalisedParameterText() const {
    const std::string& p = parameterText;
    if (p.find('(') == std::string::npos) return p;
    std::string compact;
    // Blanks go first, so that "(B) = 200" splits at "=" into "(B)" and a bare "200".
    for (char c : p)
        if (c != ' ' && c != '\t') compact += c;
    const std::vector<std::string> parts = VhmPieces(compact, ",");
    if (parts.empty() || parts.size() > 3) return p;
    bool hasL = false, hasB = false, hasRE = false;
    std::string l, b, re;
    for (const std::string& part : parts) {
        bool* has = nullptr;
        std::string* value = nullptr;
        if (part.find("(L)") != std::string::npos) {
            has = &hasL;
            value = &l;
        } else if (part.find("(B)") != std::string::npos) {
            has = &hasB;
            value = &b;
        } else if (part.find("(RE)") != std::string::npos) {
            has = &hasRE;
            value = &re;
        } else {
            // A part with none of the three designations is left out of the result, though it
            // still counts towards the limit of three parts.
            continue;
        }
        // A designation counts as given when its part has exactly one "=" with something after it;
        // "(B)=" is treated as if B were absent.
        const std::vector<std::string> pieces = VhmPieces(part, "=");
        *has = pieces.size() == 2 && !pieces[1].empty();
        *value = *has ? pieces[1] : std::string();
    }
    if (!hasRE && !hasB) return p;
    if (!hasB) {
        // A length without a width gives no usable size. The text goes back with its parentheses,
        // which SizeValuesText answers with an empty size.
        if (hasL) return p;
        // A hole given by its corner radius alone is as wide as two radii.
        double radius = 0.0;
        if (!VhmReadNumber(re, &radius)) return p;
        char buffer[64];
        // "(RE)=25" becomes "RE=50.00", a diameter, which the circular hole halves back to 25.
        std::snprintf(buffer, sizeof buffer, "%.2f", 2.0 * radius);
        return "RE=" + std::string(buffer);
    }
    // A width alone is a round hole's diameter: its size is that width, or
    // the diagram would draw the hole as a point.
    if (!hasL && !hasRE) return "B=" + b;
    if (hasL && !hasRE) return "B=" + b + ", L=" + l;
    if (hasL && hasRE) return "B=" + b + ", L=" + l + ", RE=" + re;
    // Reached with a width and a radius but no length; the parentheses still in the text keep it
    // from becoming a size.
    return p;
}

std::string VhmHoleRecord::SizeValuesText() const {
    const std::string normalised = NormalisedParameterText();
    // Designations normalising could not read leave no size: their values
    // would be taken for the wrong dimensions.
    if (normalised.find('(') != std::string::npos) return std::string();
    const std::vector<std::string> parts = VhmPieces(normalised, ",");
    std::string size;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::vector<std::string> pieces = VhmPieces(parts[i], "=");
        if (pieces.size() != 2) continue;
        // "B=200, L=400" splits into "B=200" and " L=400", and the values after "=" are strung
        // together as "200x400".
        size += pieces[1];
        if (i + 1 < parts.size()) size += "x";
    }
    return size;
}

// --- The base shape ---------------------------------------------------------------

VhmHoleShape::VhmHoleShape() = default;
// Destroying a shape drops its list of tags but leaves the drawn curves in the part.
VhmHoleShape::~VhmHoleShape() = default;

void VhmHoleShape::DrawOutline(double) {}

// Stores the input without parsing it. The overrides call this first and ParseSize afterwards,
// since ParseSize reads m_entry.
void VhmHoleShape::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    m_part = part;
    m_entry = entry;
    m_csys = csys;
}

void VhmHoleShape::ParseSize() {}

// The first three matrix numbers are the X axis and the next three the Y axis. With the global
// axes and origin (10, 0, 0), the point (5, 3) maps to (15, 3, 0).
Math::Point3 VhmHoleShape::MapPoint(double u, double v) const {
    const double* m = m_csys.matrix;
    Math::Point3 p;
    p.x = m_csys.origin[0] + u * m[0] + v * m[3];
    p.y = m_csys.origin[1] + u * m[1] + v * m[4];
    p.z = m_csys.origin[2] + u * m[2] + v * m[5];
    return p;
}

// Multiplies the offset from the centre, as a row, by m_rotation. It therefore needs SetCentre for
// the current offset and TurnByEntryAngle before it; without the latter the matrix is the identity
// and nothing turns.
Math::Point3 VhmHoleShape::MapTurned(double u, double v) const {
    const Math::Point3 p = MapPoint(u, v);
    const double d[3] = {p.x - m_centre.x, p.y - m_centre.y, p.z - m_centre.z};
    const double* r = m_rotation;
    Math::Point3 q;
    q.x = m_centre.x + d[0] * r[0] + d[1] * r[3] + d[2] * r[6];
    q.y = m_centre.y + d[0] * r[1] + d[1] * r[4] + d[2] * r[7];
    q.z = m_centre.z + d[0] * r[2] + d[1] * r[5] + d[2] * r[8];
    return q;
}

void VhmHoleShape::SetCentre(double vOffset) { m_centre = MapPoint(m_entry.distance, m_entry.height + vOffset); }

void VhmHoleShape::TurnByEntryAngle() {
    // Row i is where the global axis i goes when turned by the angle about
    // the diagram's Z axis, so that sides and arc centres turn with the arcs'
    // start angles and the outline stays closed.
    const double a = m_entry.angle * kVhmPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double* k = m_csys.matrix + 6;
    for (int i = 0; i < 3; ++i) {
        double e[3] = {0, 0, 0};
        e[i] = 1.0;
        const double kxe[3] = {k[1] * e[2] - k[2] * e[1], k[2] * e[0] - k[0] * e[2], k[0] * e[1] - k[1] * e[0]};
        const double kde = k[0] * e[0] + k[1] * e[1] + k[2] * e[2];
        // This is Rodrigues' rotation formula and needs k to be of unit length. With k = (0, 0, 1)
        // and 90 degrees, row 0 becomes (0, 1, 0): the X axis goes to Y.
        for (int j = 0; j < 3; ++j) m_rotation[3 * i + j] = e[j] * c + kxe[j] * s + k[j] * kde * (1.0 - c);
    }
}

void VhmHoleShape::AddCurve(tag_t curve) {
    if (!curve) return;
    const VhmSettings& settings = VENT_HOLES_get_settings();
    SHIP_UTILS_SetAttributeValue(curve, "MK_TYPE", UString("VentilationHolesLine"));
    // A colour, font, width or layer outside its range is not applied, so a setting of -1 leaves
    // the curve with what it was created with.
    if (settings.sketchLineColour >= 0 && settings.sketchLineColour <= 216)
        DISPLAY_set_color(curve, settings.sketchLineColour);
    if (settings.sketchLineFont >= 0 && settings.sketchLineFont <= DISPLAY_MAX_LINE_FONT)
        DISPLAY_set_line_font(curve, settings.sketchLineFont);
    if (settings.sketchLineWidth >= 0 && settings.sketchLineWidth <= DISPLAY_MAX_LINE_WIDTH)
        DISPLAY_set_line_width(curve, settings.sketchLineWidth);
    if (settings.sketchLineLayer >= 1 && settings.sketchLineLayer <= 256)
        PART_set_layer(curve, settings.sketchLineLayer);
    // Nothing here empties the list, so drawing one shape twice leaves both outlines in it.
    m_curves.push_back(curve);
}

void VhmHoleShape::AddLine(const Math::Point3& start, const Math::Point3& end) {
    // Sides can shrink to nothing, as in a manhole as long as it is wide, and no line is then
    // requested from the host.
    if (VhmSamePoint(start, end)) return;
    const double a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    tag_t line = NULL_TAG;
    VhmCurves()->CreateLine(m_part, a, b, &line);
    AddCurve(line);
}

void VhmHoleShape::AddArc(const Math::Point3& centre, double radius, double startAngle, double endAngle) {
    const double c[3] = {centre.x, centre.y, centre.z};
    tag_t arc = NULL_TAG;
    // The angles are radians in the axes of the diagram, so a turned shape must add the entry's
    // angle to them itself.
    VhmCurves()->CreateArc(m_part, m_csys.matrix, c, radius, startAngle, endAngle, &arc);
    AddCurve(arc);
}

void VhmHoleShape::AddEllipse(double xRadius, double yRadius, double rotation) {
    const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
    tag_t ellipse = NULL_TAG;
    VhmCurves()->CreateEllipse(m_part, m_csys.matrix, c, xRadius, yRadius, rotation, &ellipse);
    AddCurve(ellipse);
}

void VhmHoleShape::AddCentrePoint() {
    const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
    tag_t point = NULL_TAG;
    VhmCurves()->CreatePoint(m_part, c, &point);
    AddCurve(point);
}

// --- Circle -----------------------------------------------------------------------

void VhmCircularHole::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    VhmHoleShape::Setup(part, entry, csys);
    ParseSize();
}

void VhmCircularHole::ParseSize() {
    double diameter = 0.0;
    // "100" gives a radius of 50; an unreadable text gives 0, which DrawOutline shows as a point.
    m_radius = VhmReadNumber(m_entry.sizeText, &diameter) ? diameter / 2.0 : 0.0;
}

void VhmCircularHole::DrawOutline(double vOffset) {
    SetCentre(vOffset);
    // Zero and negative radii end here as well, so the arc below has a radius of at least the
    // tolerance.
    if (MODL_ask_distance_tolerance() > m_radius) {
        AddCentrePoint();
        return;
    }
    AddArc(m_centre, m_radius, 0.0, 2.0 * kVhmPi);
}

// --- Ellipse ----------------------------------------------------------------------

void VhmEllipticHole::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    VhmHoleShape::Setup(part, entry, csys);
    ParseSize();
}

void VhmEllipticHole::ParseSize() {
    const std::vector<double> sizes = VhmSplitNumbers(m_entry.sizeText, "x");
    m_valid = sizes.size() == 1 || sizes.size() == 2;
    if (!m_valid) return;
    m_firstSize = sizes[0];
    // A single number serves both axes, so "200" draws the same outline as "200x200".
    m_secondSize = sizes.size() == 2 ? sizes[1] : sizes[0];
    m_valid = m_firstSize > 0.0 && m_secondSize > 0.0;
}

void VhmEllipticHole::DrawOutline(double vOffset) {
    SetCentre(vOffset);
    if (!m_valid) {
        AddCentrePoint();
        return;
    }
    // The second number lies along the ellipse's x axis and the first along its y axis: "200x400"
    // gives radii of 200 and 100.
    AddEllipse(m_secondSize / 2.0, m_firstSize / 2.0, -m_entry.angle * kVhmPi / 180.0);
}

// --- Manhole ----------------------------------------------------------------------

void VhmManHole::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    VhmHoleShape::Setup(part, entry, csys);
    TurnByEntryAngle();
    ParseSize();
}

void VhmManHole::ParseSize() {
    const std::vector<double> sizes = VhmSplitNumbers(m_entry.sizeText, "x");
    m_valid = sizes.size() == 2;
    if (!m_valid) return;
    m_halfWidth = sizes[0] / 2.0;
    m_length = sizes[1];
    m_valid = m_halfWidth > 0.0 && m_length > 0.0;
}

void VhmManHole::DrawOutline(double vOffset) {
    SetCentre(vOffset);
    if (!m_valid) {
        AddCentrePoint();
        return;
    }
    const double u = m_entry.distance, v = m_entry.height + vOffset;
    // For "400x600", r is 200 and d is 100: straight sides of 200 plus two half circles of radius
    // 200 make the full 600. With equal numbers d is 0, the sides vanish and the half circles
    // close into a circle.
    const double r = m_halfWidth, d = m_length / 2.0 - r;
    const double a = m_entry.angle * kVhmPi / 180.0;
    // The upper side runs backwards so that sides and ends follow each
    // other round the hole.
    AddLine(MapTurned(u + d, v + r), MapTurned(u - d, v + r));
    AddLine(MapTurned(u - d, v - r), MapTurned(u + d, v - r));
    // MapTurned moves just the arc's centre, so the entry's angle goes into the start and end
    // angles too; otherwise the arc would not meet the turned sides.
    AddArc(MapTurned(u - d, v), r, a + kVhmPi / 2.0, a + 3.0 * kVhmPi / 2.0);
    AddArc(MapTurned(u + d, v), r, a - kVhmPi / 2.0, a + kVhmPi / 2.0);
}

// --- Rectangle --------------------------------------------------------------------

void VhmRectangularHole::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    VhmHoleShape::Setup(part, entry, csys);
    TurnByEntryAngle();
    ParseSize();
}

void VhmRectangularHole::ParseSize() {
    const std::vector<double> sizes = VhmSplitNumbers(m_entry.sizeText, "x");
    m_valid = sizes.size() == 2 || sizes.size() == 3;
    if (!m_valid) return;
    m_firstSize = sizes[0];
    m_secondSize = sizes[1];
    m_cornerRadius = sizes.size() == 3 ? sizes[2] : 0.0;
    // Twice the radius must fit into both sizes, or the straight sides would run backwards.
    // Equality is allowed: "100x200x50" loses its two short sides and gets round ends.
    m_valid = m_firstSize > 0.0 && m_secondSize > 0.0 && m_cornerRadius >= 0.0 &&
              2.0 * m_cornerRadius <= m_firstSize && 2.0 * m_cornerRadius <= m_secondSize;
}

void VhmRectangularHole::DrawOutline(double vOffset) {
    SetCentre(vOffset);
    if (!m_valid) {
        AddCentrePoint();
        return;
    }
    const double u = m_entry.distance, v = m_entry.height + vOffset;
    const double H = m_firstSize, W = m_secondSize;
    // A radius below the tolerance is drawn as a sharp corner, and the method then ends before the
    // arcs.
    const double r = m_cornerRadius < MODL_ask_distance_tolerance() ? 0.0 : m_cornerRadius;
    // These are half the lengths of the straight sides: "200x400x25" gives fx 175 and fy 75.
    const double fx = W / 2.0 - r, fy = H / 2.0 - r;
    AddLine(MapTurned(u + fx, v + H / 2.0), MapTurned(u - fx, v + H / 2.0));
    AddLine(MapTurned(u - W / 2.0, v + fy), MapTurned(u - W / 2.0, v - fy));
    AddLine(MapTurned(u - fx, v - H / 2.0), MapTurned(u + fx, v - H / 2.0));
    AddLine(MapTurned(u + W / 2.0, v - fy), MapTurned(u + W / 2.0, v + fy));
    if (r <= 0.0) return;
    const double a = m_entry.angle * kVhmPi / 180.0;
    // The order of the centres is tied to the angles below: corner i sweeps the quarter that
    // starts at i times 90 degrees, beginning with the corner at positive u and v.
    const double centres[4][2] = {{u + fx, v + fy}, {u - fx, v + fy}, {u - fx, v - fy}, {u + fx, v - fy}};
    for (int i = 0; i < 4; ++i)
        AddArc(MapTurned(centres[i][0], centres[i][1]), r, a + i * kVhmPi / 2.0, a + (i + 1) * kVhmPi / 2.0);
}

// --- Round-line-round hole --------------------------------------------------------

void VhmRlrHole::Setup(tag_t part, const VhmHoleEntry& entry, const CSYS_s& csys) {
    VhmHoleShape::Setup(part, entry, csys);
    ParseSize();
}

void VhmRlrHole::ParseSize() {
    const std::vector<double> sizes = VhmSplitNumbers(m_entry.sizeText, "x");
    m_valid = sizes.size() == 2;
    if (!m_valid) return;
    m_width = sizes[0];
    m_radius = sizes[1];
    m_valid = m_width > 0.0 && m_radius > 0.0;
}

void VhmRlrHole::DrawOutline(double vOffset) {
    SetCentre(vOffset);
    // An invalid size draws nothing here, not even the centre point.
    if (!m_valid) return;
    const double u = m_entry.distance, v = m_entry.height + vOffset;
    // For a width of 200 and a radius of 50 at v = 0, h is 50 and c is -20: two quarter arcs rise
    // from -20 to 30 and a line joins their tops, leaving the outline open below. MapPoint is used
    // throughout, so the entry's angle has no effect.
    const double R = m_radius, h = m_width / 2.0 - R, c = v - 0.4 * R;
    AddArc(MapPoint(u + h, c), R, 0.0, kVhmPi / 2.0);
    AddArc(MapPoint(u - h, c), R, kVhmPi / 2.0, kVhmPi);
    AddLine(MapPoint(u - h, c + R), MapPoint(u + h, c + R));
}

// --- Unknown type -----------------------------------------------------------------

void VhmUnknownHole::DrawOutline(double vOffset) {
    // The inherited Setup and ParseSize leave the size text unread, so an unrecognised type still
    // marks its place.
    SetCentre(vOffset);
    AddCentrePoint();
}

// --- Choosing the shape -----------------------------------------------------------

VhmHoleShape* CreateVhmHoleShape(std::vector<std::unique_ptr<VhmHoleShape>>& shapes, tag_t part,
                                 const VhmHoleEntry& entry, const CSYS_s& csys) {
    const VhmSettings& settings = VENT_HOLES_get_settings();
    const std::string key = VhmTypeKey(entry.typeText);
    const std::string upper = VhmUpper(entry.typeText);
    std::unique_ptr<VhmHoleShape> shape;
    // The first match wins. Circle and rectangle accept their alternative names through
    // VhmTypeKey, ellipse and manhole compare without case alone, and "RLR" is fixed rather than a
    // setting.
    if (key == VhmTypeKey(settings.circleTypeName))
        shape = std::make_unique<VhmCircularHole>();
    else if (key == VhmTypeKey(settings.rectangleTypeName))
        shape = std::make_unique<VhmRectangularHole>();
    else if (upper == VhmUpper(settings.ellipseTypeName))
        shape = std::make_unique<VhmEllipticHole>();
    else if (upper == VhmUpper(settings.manholeTypeName))
        shape = std::make_unique<VhmManHole>();
    else if (upper == "RLR")
        shape = std::make_unique<VhmRlrHole>();
    else
        shape = std::make_unique<VhmUnknownHole>();
    // Taken before the move, which leaves shape empty. The object stays where it is when the list
    // grows, so the returned pointer holds until its owner in the list goes.
    VhmHoleShape* made = shape.get();
    shapes.push_back(std::move(shape));
    // The virtual call also parses the size for the known types, so the returned shape is ready to
    // draw.
    made->Setup(part, entry, csys);
    return made;
}

}  // namespace Ship
}  // namespace Vemo
