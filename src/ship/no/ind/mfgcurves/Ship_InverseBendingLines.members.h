// Hand-written members of Vemo::Ship::InverseBendingLines: the settings of
// the inverse bending lines of one bent profile, the profile and diagram
// coordinate system they are made for, the update that runs the engine and
// takes over what it made, and the queries that read the diagram's lines.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#include <vector>

#include "vemo/csys.h"
#include "vemo/curve_plane.h"
#include "vemo/exp.h"
#include "vemo/math.h"
namespace Vemo {
class FEATURE_RECORD;
namespace Ship {
struct RbTable;
struct SHIP_frame_s;
}  // namespace Ship
}  // namespace Vemo
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
    enum MethodType { Automatic = 0, NumberOfCurves = 1, FillingCoefficient = 2 };
    enum NeutralMethodType { BaseLine = 0, CenterLine = 1, NeutralAxis = 2 };
    enum MeasureType { LeftToRight = 0, RightToLeft = 1 };
#else
public:
    // The diagram's coordinate system: origin and rows x, y, z.
    struct Csys {
        double origin[3];
        double matrix[9];
    };

    Vemo::UString GetName() override;
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::InverseBendingLines"; }
    virtual const char* ask_icon() const { return "orvo_ship_inverse_bending"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;

    // True when the record exists and its parameters are of this class.
    static bool IsInverseBendingLinesFeature(Vemo::FEATURE_RECORD* record);
    // True when the part that owns the feature is in millimetres.
    bool IsPartMetric() const;

    // The profile body: an occurrence is replaced by its prototype; 0 clears it.
    virtual void SetProfileTag(tag_t body);
    // The body behind the stored reference, 0 when unset.
    virtual tag_t GetProfileTag() const;
    // The reference coordinate system's origin and axes; origin 0 and the
    // identity without one.
    virtual Csys AskCsysCoords() const;

    // What the feature owns from the last update. Each Replace drops (logs
    // for deletion at the next update) what it held before.
    // The label; 0 stores none.
    virtual void ReplaceDiagramLabel(tag_t label);
    // The hidden copies of the marking face's base curve and of the neutral
    // curve: a new one is put to sleep and kept out of sight.
    virtual void ReplaceBaseCurve(tag_t curve);
    virtual void ReplaceNeutralCurve(tag_t curve);
    // The table note with its rows, cells and columns; 0 keeps the list's
    // length with every entry 0.
    virtual void ReplaceTable(tag_t tableNote);
    // The diagram's lines, then its texts other than the label; an empty
    // list keeps the length with every entry 0.
    virtual void ReplaceDiagramObjects(const std::vector<tag_t>& objects);
    // One line info per spline: spline i with rowCounts[i] rows taken one
    // after another from `rows` (distance and height of each).
    virtual void ReplaceBendingLinesInDiagram(const std::vector<tag_t>& splines,
                                              const std::vector<unsigned>& rowCounts,
                                              const std::vector<Vemo::Ship::RbTable>& rows);
    // The note (a section stands for its note), then each row followed by
    // its cells, then the columns; empty for a tag that is neither.
    virtual std::vector<tag_t> GetAllTableTags(tag_t tableNote) const;
    // The suppressed state: label, table, diagram, line infos and base curve
    // go; the neutral curve and the output curves stay.
    virtual void SuppressEntities();

    // The diagram's first two objects (its base line and left origin line),
    // both 0 unless there are two.
    virtual void AskDiagramOriginLines(tag_t& line1, tag_t& line2) const;
    // The base line's ends, unit direction and length; without one the
    // line is 0 and the rest describe the unit segment along +X.
    virtual void AskDiagramBaseLine(tag_t& line, Vemo::Math::Point3& start, Vemo::Math::Point3& end,
                                    Vemo::Math::Vector3& direction, double& length) const;
    // The heights of the bending lines where the plane across the base line
    // at the fraction (0 to 1) of its length cuts them: (distance, height)
    // pairs appended with their lines; returns how many were appended.
    virtual int EvaluateBendingLinesAtBaseLengthPercent(double fraction, std::vector<tag_t>& lines,
                                                        std::vector<Vemo::Math::Point2>& values);
    // The same where the plane (model coordinates of the feature's part)
    // cuts the marking face's base curve, at every crossing.
    virtual int EvaluateBendingLinesAtPlaneIntersect(const PLN3_s& plane, std::vector<tag_t>& lines,
                                                     std::vector<Vemo::Math::Point2>& values);
    // The values of each line at the frame's plane, one plane per
    // occurrence of the feature's part in the root assembly: 0, or the code
    // of a failure with both outputs empty.
    virtual int GetInverseBendingLineCurveDataAtFrame(const Vemo::Ship::SHIP_frame_s& frame,
                                                      std::vector<tag_t>& lines,
                                                      std::vector<std::vector<Vemo::Math::Point2>>& values);
    // The plane of a frame in absolute coordinates: through the work
    // coordinate system's origin moved along the frame's axis by its
    // position, normal along that axis with the frame's sign (unsigned
    // directions point along +axis).
    static PLN3_s FramePlane(const Vemo::Ship::SHIP_frame_s& frame);

    // The update: a suppressed record drops its diagram and table, any
    // other runs CreateCurves. 0, or the code of the failure (the previous
    // update's output then stays).
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int, int, OM::Set* set) override;
    // Runs the engine and its details and takes over what they made; raises
    // on failure, leaving the previous output in place.
    void CreateCurves(Vemo::FEATURE_RECORD* record);

    // Whether the extension is applied in this update (the update decides
    // it before the engine runs).
    bool AskApplyExtension() const { return m_applyExtension; }

    // The expressions' values (part units), 0 for one that is unset.
    double AskOverlap() const { return ValueOf(m_overlap); }
    double AskGridSpacing() const { return ValueOf(m_gridSpacing); }
    double AskLowerMargin() const { return ValueOf(m_lowerMargin); }
    double AskUpperMargin() const { return ValueOf(m_upperMargin); }
    double AskExtension() const { return ValueOf(m_extension); }

    // What the last update left, read by the builder and callers.
    tag_t AskDiagramLabel() const { return m_diagramLabel; }
    tag_t AskMarkingFaceBaseCurve() const { return m_markingFaceBaseCurve; }
    tag_t AskNeutralCurve() const { return m_neutralCurve; }
    bool AskProfileTwisted() const { return m_profileTwisted; }
    std::vector<tag_t> AskDiagramObjects() const;
    std::vector<tag_t> AskTableObjects() const;
    std::vector<int> AskWarnings() const;
    std::vector<Vemo::Ship::InverseBendingLineInfo*> AskBendingLineInfos() const;

    // Every object the feature owns as a child: every output curve, label,
    // diagram and table objects, the bending lines' diagram curves.
    std::vector<tag_t> OwnedChildren() const;

private:
    static double ValueOf(const Vemo::EXP_expression* expression);
    // Stores the curve as a hidden, sleeping copy after dropping the old one.
    void ReplaceHiddenCurve(tag_t current, tag_t curve, bool base);
    // Logs the non-zero entries for deletion and sets them to 0 (the
    // list's length stays).
    void DropObjectList(bool table);
#endif
